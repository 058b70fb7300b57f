// The fixed tone maps: grey conversions, inversion, colour matrices and the
// bit-spreading map. None of them changes alpha.
#include "color/color.h"

namespace zelt {

// Recolours a view in place, by a vector kernel where the processor has one and otherwise pixel by
// pixel. A kernel gets only the base pointer and the pixel count, so it treats the pixels as one
// unbroken run of 32-bit words. Both routes must give the same bytes, so a change to a pixel rule
// has to be made in its kernels too.
void color_greyscale(const BitmapView& view) noexcept {
  if (const auto fast = pick(simd_isa(), nullptr, color_greyscale_avx2))
    return fast(view.base, view.pixel_count());
  walk_pixels(view, [](std::uint32_t w) {
    const std::uint8_t g = mean_grey(w);
    return with_color(w, g, g, g);
  });
}

void color_monochrome(const BitmapView& view) noexcept {
  if (const auto fast = pick(simd_isa(), nullptr, color_monochrome_avx2))
    return fast(view.base, view.pixel_count());
  walk_pixels(view, [](std::uint32_t w) {
    // Weighted, unlike the plain mean above: (77·b0 + 150·b1 + 29·b2) >> 8, so bytes (100, 0, 0)
    // give 7700 >> 8 = 30 where the mean gives 33.
    const std::uint8_t g = monochrome_grey(w);
    return with_color(w, g, g, g);
  });
}

void color_invert(const BitmapView& view) noexcept {
  if (const auto fast = pick(simd_isa(), nullptr, color_invert_avx2))
    return fast(view.base, view.pixel_count());
  walk_pixels(view, [](std::uint32_t w) {
    return with_color(w, invert_byte(byte_at(w, 0)), invert_byte(byte_at(w, 1)),
                      invert_byte(byte_at(w, 2)));
  });
}

void color_sepia(const BitmapView& view) noexcept {
  // Tested first, since the AVX2 choice below would otherwise return before the wider kernel is
  // reached.
  if (simd_avx512()) return color_sepia_avx512(view.base, view.pixel_count());
  if (const auto fast = pick(simd_isa(), nullptr, color_sepia_avx2))
    return fast(view.base, view.pixel_count());
  walk_pixels(view, [](std::uint32_t w) { return sepia_pixel(w); });
}

void color_carmim(const BitmapView& view) noexcept {
  if (simd_avx512()) return color_carmim_avx512(view.base, view.pixel_count());
  if (const auto fast = pick(simd_isa(), nullptr, color_carmim_avx2))
    return fast(view.base, view.pixel_count());
  // The rows are chained, each reading the new bytes before it: (255, 255, 255) gives 285 limited
  // to 255, then 223, then 198 from 255, 223 and the old byte 2.
  walk_pixels(view, [](std::uint32_t w) { return carmim_pixel(w); });
}

void color_bust(const BitmapView& view, const BustMatrix& m) noexcept {
  if (const auto fast = pick(simd_isa(), nullptr, color_bust_avx2))
    return fast(view.base, view.pixel_count(), m.m);
  // A copy of the weights, so that the compiler knows the pixel stores
  // cannot change them.
  const BustMatrix weights = m;
  walk_pixels(view, [&weights](std::uint32_t w) { return bust_pixel(w, weights); });
}

void color_6bit(const BitmapView& view) noexcept {
  if (const auto fast = pick(simd_isa(), nullptr, color_6bit_avx2))
    return fast(view.base, view.pixel_count());
  walk_pixels(view, [](std::uint32_t w) {
    // Each byte becomes (b << 1) | (b >> 5) in 8 bits: 200 gives 144 | 6 = 150.
    return with_color(w, six_bit_byte(byte_at(w, 0)), six_bit_byte(byte_at(w, 1)),
                      six_bit_byte(byte_at(w, 2)));
  });
}

}  // namespace zelt
