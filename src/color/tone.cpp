// The fixed tone maps: grey conversions, inversion, colour matrices and the
// bit-spreading map. None of them writes alpha.
#include "color/color.h"

namespace zelt {

void color_grayscale(const BitmapView& view) noexcept {
  walk_pixels(view, [](std::uint8_t* p) {
    const std::uint8_t g = mean_grey(p);
    p[0] = g;
    p[1] = g;
    p[2] = g;
  });
}

void color_monochrome(const BitmapView& view) noexcept {
  walk_pixels(view, [](std::uint8_t* p) {
    const std::uint8_t g = monochrome_grey(p);
    p[0] = g;
    p[1] = g;
    p[2] = g;
  });
}

void color_invert(const BitmapView& view) noexcept {
  walk_pixels(view, [](std::uint8_t* p) {
    p[0] = invert_byte(p[0]);
    p[1] = invert_byte(p[1]);
    p[2] = invert_byte(p[2]);
  });
}

void color_sepia(const BitmapView& view) noexcept {
  walk_pixels(view, [](std::uint8_t* p) { sepia_pixel(p); });
}

void color_carmim(const BitmapView& view) noexcept {
  walk_pixels(view, [](std::uint8_t* p) { carmim_pixel(p); });
}

void color_bust(const BitmapView& view, const BustMatrix& m) noexcept {
  walk_pixels(view, [&m](std::uint8_t* p) { bust_pixel(p, m); });
}

void color_6bit(const BitmapView& view) noexcept {
  walk_pixels(view, [](std::uint8_t* p) {
    p[0] = six_bit_byte(p[0]);
    p[1] = six_bit_byte(p[1]);
    p[2] = six_bit_byte(p[2]);
  });
}

}  // namespace zelt
