// The colour adjustments and tone maps. Each resolves its bitmap, recolours
// it when it has pixels, and returns 0 either way.
#include "color/color.h"
#include "frame/float_env.h"
#include "zeltcore.h"

using namespace zelt;

extern "C" {

// C entry points that turn an integer bitmap handle into a view and pass it, with the arguments as
// given, to the matching colour function, which works on the pixels through that view. They share
// one shape: set up the float environment, resolve the handle, and recolour only if a view came
// back. The constant result therefore does not tell a caller whether the handle resolved.
ZELT_API int32_t ZELT_CALL BitmapColorBrightness(int32_t bitmap, int32_t level) {
  // A named object rather than a temporary: it must live until the return, so that its scope
  // covers the pixel work.
  const FloatEnvironment fenv;
  if (const auto view = resolve_bitmap(bitmap)) color_brightness(*view, level);
  return 0;
}

ZELT_API int32_t ZELT_CALL BitmapColorContrast(int32_t bitmap, int32_t level) {
  const FloatEnvironment fenv;
  if (const auto view = resolve_bitmap(bitmap)) color_contrast(*view, level);
  return 0;
}

ZELT_API int32_t ZELT_CALL BitmapColorSaturation(int32_t bitmap, int32_t level) {
  const FloatEnvironment fenv;
  if (const auto view = resolve_bitmap(bitmap)) color_saturation(*view, level);
  return 0;
}

ZELT_API int32_t ZELT_CALL BitmapTint(int32_t bitmap, int32_t level, int32_t blue, int32_t green,
                                      int32_t red) {
  const FloatEnvironment fenv;
  // The order is level, blue, green, red here and in the call. All four share one type, so a
  // swapped pair would still compile.
  if (const auto view = resolve_bitmap(bitmap)) color_tint(*view, level, blue, green, red);
  return 0;
}

ZELT_API int32_t ZELT_CALL BitmapColorize(int32_t bitmap, int32_t level, int32_t blue,
                                          int32_t green, int32_t red) {
  const FloatEnvironment fenv;
  if (const auto view = resolve_bitmap(bitmap)) color_colorize(*view, level, blue, green, red);
  return 0;
}

ZELT_API int32_t ZELT_CALL BitmapToGrayscale(int32_t bitmap) {
  const FloatEnvironment fenv;
  if (const auto view = resolve_bitmap(bitmap)) color_greyscale(*view);
  return 0;
}

ZELT_API int32_t ZELT_CALL Monochrome(int32_t bitmap) {
  const FloatEnvironment fenv;
  if (const auto view = resolve_bitmap(bitmap)) color_monochrome(*view);
  return 0;
}

ZELT_API int32_t ZELT_CALL BitmapRGBAInvert(int32_t bitmap) {
  const FloatEnvironment fenv;
  if (const auto view = resolve_bitmap(bitmap)) color_invert(*view);
  return 0;
}

ZELT_API int32_t ZELT_CALL BitmapRGBASepia(int32_t bitmap) {
  const FloatEnvironment fenv;
  if (const auto view = resolve_bitmap(bitmap)) color_sepia(*view);
  return 0;
}

ZELT_API int32_t ZELT_CALL BitmapRGBACarmim(int32_t bitmap) {
  const FloatEnvironment fenv;
  if (const auto view = resolve_bitmap(bitmap)) color_carmim(*view);
  return 0;
}

ZELT_API int32_t ZELT_CALL BitmapRGBABust(int32_t bitmap, int32_t m1, int32_t m2, int32_t m3,
                                          int32_t m4, int32_t m5, int32_t m6, int32_t m7,
                                          int32_t m8, int32_t m9) {
  const FloatEnvironment fenv;
  // The factors go in row by row: m1..m3 form byte 0, m4..m6 byte 1, m7..m9 byte 2. They are whole
  // numbers with no divisor: with m1 = 2 and m2 = m3 = 0, a byte 0 of 100 becomes 200.
  if (const auto view = resolve_bitmap(bitmap))
    color_bust(*view, BustMatrix{{m1, m2, m3, m4, m5, m6, m7, m8, m9}});
  return 0;
}

ZELT_API int32_t ZELT_CALL BitmapColor6Bit(int32_t bitmap) {
  const FloatEnvironment fenv;
  if (const auto view = resolve_bitmap(bitmap)) color_6bit(*view);
  return 0;
}

}  // extern "C"
