// BitmapFilter, BitmapFilter33, BitmapFilter34, BitmapPixelize,
// BitmapRippleCircle.
#include "filter/filter.h"
#include "frame/float_env.h"
#include "zeltcore.h"

using namespace zelt;

extern "C" {

// A working copy that cannot be allocated leaves the bitmap unchanged; the
// result is 0 either way.
ZELT_API int32_t ZELT_CALL BitmapFilter(int32_t bitmap, int32_t kernel_width, int32_t kernel_height,
                                        int32_t kernel, int32_t divisor) {
  // Declared first, so it is destroyed last and spans both the lookup and the filter.
  const FloatEnvironment fenv;
  const auto view = resolve_bitmap(bitmap);
  if (!view) return 0;
  // The cast keeps the 32 address bits, so a kernel in the upper half of the address space, which
  // arrives as a negative number, still works: -65536 becomes 0xFFFF0000.
  convolve_kernel(*view, kernel_width, kernel_height, static_cast<std::uint32_t>(kernel), divisor);
  return 0;
}

ZELT_API int32_t ZELT_CALL BitmapFilter33(int32_t bitmap, int32_t w1, int32_t w2, int32_t w3,
                                          int32_t w4, int32_t w5, int32_t w6, int32_t w7,
                                          int32_t w8, int32_t w9, int32_t divisor) {
  const FloatEnvironment fenv;
  const auto view = resolve_bitmap(bitmap);
  if (!view) return 0;
  // Keeps the argument order convolve_nine expects: w1 to w3 weight the row below, w5 lands at
  // index 4 as the centre, and w7 to w9 weight the row above.
  const std::int32_t weights[9] = {w1, w2, w3, w4, w5, w6, w7, w8, w9};
  convolve_nine(*view, weights, divisor);
  return 0;
}

ZELT_API int32_t ZELT_CALL BitmapFilter34(int32_t bitmap, int32_t a, int32_t b, int32_t c,
                                          int32_t d, int32_t e, int32_t f, int32_t g, int32_t h,
                                          int32_t k) {
  const FloatEnvironment fenv;
  const auto view = resolve_bitmap(bitmap);
  if (!view) return 0;
  // Filled by position: a, b, c form the column's numerator, d, e, f the row's, and g, h, k the
  // shared denominator.
  project(*view, ProjectiveMap{a, b, c, d, e, f, g, h, k});
  return 0;
}

ZELT_API zelt_truth ZELT_CALL BitmapPixelize(int32_t bitmap, int32_t block_width,
                                             int32_t block_height) {
  const FloatEnvironment fenv;
  const auto view = resolve_bitmap(bitmap);
  if (!view) return kRefused;
  pixelize(*view, block_width, block_height);
  // Only an unresolved bitmap is refused; pixelize returns nothing, so a block size of 0 or less
  // still reports kDone.
  return kDone;
}

ZELT_API int32_t ZELT_CALL BitmapRippleCircle(int32_t bitmap, int32_t cx, int32_t cy, int32_t phase,
                                              int32_t length, int32_t amplitude, int32_t radius) {
  const FloatEnvironment fenv;
  const auto view = resolve_bitmap(bitmap);
  if (!view) return 0;
  // The result is 1 only when the ripple ran; a length of 0 or less gives 0, just like an
  // unresolved bitmap, so callers cannot tell the two apart.
  return ripple_circle(*view, RippleCircleArgs{cx, cy, phase, length, amplitude, radius}) ? 1 : 0;
}

}  // extern "C"
