// The parametric adjustments: brightness, contrast, saturation, tint and
// colourise over a whole bitmap.
#include "color/color.h"

namespace zelt {

void color_brightness(const BitmapView& view, std::int32_t level) noexcept {
  const double k = brightness_factor(level);
  if constexpr (kUseByteMaps) {
    const ByteMap m = make_byte_map([k](std::uint8_t b) { return brightness_byte(b, k); });
    walk_pixels(view, [&m](std::uint8_t* p) {
      p[0] = m.v[p[0]];
      p[1] = m.v[p[1]];
      p[2] = m.v[p[2]];
      p[3] = m.v[p[3]];
    });
  } else {
    walk_pixels(view, [k](std::uint8_t* p) {
      for (int c = 0; c < 4; ++c) p[c] = brightness_byte(p[c], k);
    });
  }
}

void color_contrast(const BitmapView& view, std::int32_t level) noexcept {
  const float f = contrast_factor(level);
  if constexpr (kUseByteMaps) {
    const ByteMap m = make_byte_map([f](std::uint8_t b) { return contrast_byte(b, f); });
    walk_pixels(view, [&m](std::uint8_t* p) {
      p[0] = m.v[p[0]];
      p[1] = m.v[p[1]];
      p[2] = m.v[p[2]];
    });
  } else {
    walk_pixels(view, [f](std::uint8_t* p) {
      for (int c = 0; c < 3; ++c) p[c] = contrast_byte(p[c], f);
    });
  }
}

void color_saturation(const BitmapView& view, std::int32_t level) noexcept {
  const float s = saturation_scale(level);
  walk_pixels(view, [s](std::uint8_t* p) { saturation_pixel(p, s); });
}

void color_tint(const BitmapView& view, std::int32_t level, std::int32_t t0, std::int32_t t1,
                std::int32_t t2) noexcept {
  const MixFactors f = mix_factors(level, t0, t1, t2);
  if constexpr (kUseByteMaps) {
    ByteMap m[3];
    for (int c = 0; c < 3; ++c)
      m[c] = make_byte_map([&f, c](std::uint8_t b) { return mix_byte(f.p[c], f.q, b); });
    walk_pixels(view, [&m](std::uint8_t* p) {
      p[0] = m[0].v[p[0]];
      p[1] = m[1].v[p[1]];
      p[2] = m[2].v[p[2]];
    });
  } else {
    walk_pixels(view, [&f](std::uint8_t* p) {
      for (int c = 0; c < 3; ++c) p[c] = mix_byte(f.p[c], f.q, p[c]);
    });
  }
}

void color_colorize(const BitmapView& view, std::int32_t level, std::int32_t t0,
                    std::int32_t t1, std::int32_t t2) noexcept {
  const MixFactors f = mix_factors(level, t0, t1, t2);
  if constexpr (kUseByteMaps) {
    ByteMap m[3];
    for (int c = 0; c < 3; ++c)
      m[c] = make_byte_map([&f, c](std::uint8_t g) { return mix_byte(f.p[c], f.q, g); });
    walk_pixels(view, [&m](std::uint8_t* p) {
      const std::uint8_t g = mean_grey(p);
      p[0] = m[0].v[g];
      p[1] = m[1].v[g];
      p[2] = m[2].v[g];
    });
  } else {
    walk_pixels(view, [&f](std::uint8_t* p) {
      const std::uint8_t g = mean_grey(p);
      for (int c = 0; c < 3; ++c) p[c] = mix_byte(f.p[c], f.q, g);
    });
  }
}

}  // namespace zelt
