// The parametric adjustments: brightness, contrast, saturation, tint and
// colourise over a whole bitmap.
#include "color/color.h"

namespace zelt {

namespace {

// Byte k of w through map k, for bytes 0, 1, 2; alpha kept.
inline std::uint32_t map_color(std::uint32_t w, const ByteMap& m0, const ByteMap& m1,
                               const ByteMap& m2) noexcept {
  return with_color(w, m0.v[byte_at(w, 0)], m1.v[byte_at(w, 1)], m2.v[byte_at(w, 2)]);
}

// The integer form of the tint and colourise mix for this call, where it
// applies: level 0..100 and targets 0..255, where the single-precision rule
// gives exactly (level × t + (100 − level) × c) / 100. Checked against the
// rule for every byte before it is used.
bool integer_mix(std::int32_t level, const std::int32_t (&t)[3], const MixFactors& f,
                 std::int32_t (&a)[3]) noexcept {
  if (level < 0 || level > 100) return false;
  for (int k = 0; k < 3; ++k) {
    if (t[k] < 0 || t[k] > 255) return false;
    a[k] = level * t[k];
    for (int c = 0; c < 256; ++c)
      if (mix_byte(f.p[k], f.q, static_cast<std::uint8_t>(c)) != (a[k] + (100 - level) * c) / 100)
        return false;
  }
  return true;
}

// For levels 0..100 the double rule lands on b × level / 100 or one below
// it (2.55 has no exact double value, so exact quotients may fall just
// short): where the map of this call is of that form for every byte, bit b
// of `exact` tells which (set: the quotient itself).
bool brightness_near_integer(const ByteMap& m, std::int32_t level,
                             std::uint8_t (&exact)[32]) noexcept {
  if (level < 0 || level > 100) return false;
  for (auto& e : exact) e = 0;
  for (int b = 0; b < 256; ++b) {
    const std::int32_t q = b * level / 100;
    if (m.v[b] == q) {
      exact[b >> 3] = static_cast<std::uint8_t>(exact[b >> 3] | (1 << (b & 7)));
    } else if (m.v[b] != q - 1) {
      return false;
    }
  }
  return true;
}

}  // namespace

void color_brightness(const BitmapView& view, std::int32_t level) noexcept {
  const double k = brightness_factor(level);
  if constexpr (kUseByteMaps) {
    const ByteMap m = make_byte_map([k](std::uint8_t b) { return brightness_byte(b, k); });
    std::uint8_t exact[32];
    const auto fast = pick(simd_isa(), nullptr, color_brightness_avx2);
    if (fast != nullptr && brightness_near_integer(m, level, exact))
      return fast(view.base, view.pixel_count(), level, exact);
    walk_pixels(view, [&m](std::uint32_t w) {
      return pixel_word(m.v[byte_at(w, 0)], m.v[byte_at(w, 1)], m.v[byte_at(w, 2)],
                        m.v[byte_at(w, 3)]);
    });
  } else {
    walk_pixels(view, [k](std::uint32_t w) {
      return pixel_word(brightness_byte(byte_at(w, 0), k), brightness_byte(byte_at(w, 1), k),
                        brightness_byte(byte_at(w, 2), k), brightness_byte(byte_at(w, 3), k));
    });
  }
}

void color_contrast(const BitmapView& view, std::int32_t level) noexcept {
  const float f = contrast_factor(level);
  if (const auto fast = pick(simd_isa(), nullptr, color_contrast_avx2))
    return fast(view.base, view.pixel_count(), f);
  if constexpr (kUseByteMaps) {
    const ByteMap m = make_byte_map([f](std::uint8_t b) { return contrast_byte(b, f); });
    walk_pixels(view, [&m](std::uint32_t w) { return map_color(w, m, m, m); });
  } else {
    walk_pixels(view, [f](std::uint32_t w) {
      return with_color(w, contrast_byte(byte_at(w, 0), f), contrast_byte(byte_at(w, 1), f),
                        contrast_byte(byte_at(w, 2), f));
    });
  }
}

void color_saturation(const BitmapView& view, std::int32_t level) noexcept {
  const float s = saturation_scale(level);
  if (simd_avx512()) return color_saturation_avx512(view.base, view.pixel_count(), s);
  if (const auto fast = pick(simd_isa(), nullptr, color_saturation_avx2))
    return fast(view.base, view.pixel_count(), s);
  walk_pixels(view, [s](std::uint32_t w) { return saturation_pixel(w, s); });
}

void color_tint(const BitmapView& view, std::int32_t level, std::int32_t t0, std::int32_t t1,
                std::int32_t t2) noexcept {
  const MixFactors f = mix_factors(level, t0, t1, t2);
  std::int32_t a[3];
  const auto fast = pick(simd_isa(), nullptr, color_mix_avx2);
  if (fast != nullptr && integer_mix(level, {t0, t1, t2}, f, a))
    return fast(view.base, view.pixel_count(), a, 100 - level, false);
  if constexpr (kUseByteMaps) {
    ByteMap m[3];
    for (int c = 0; c < 3; ++c)
      m[c] = make_byte_map([&f, c](std::uint8_t b) { return mix_byte(f.p[c], f.q, b); });
    walk_pixels(view, [&m](std::uint32_t w) { return map_color(w, m[0], m[1], m[2]); });
  } else {
    walk_pixels(view, [&f](std::uint32_t w) {
      return with_color(w, mix_byte(f.p[0], f.q, byte_at(w, 0)),
                        mix_byte(f.p[1], f.q, byte_at(w, 1)), mix_byte(f.p[2], f.q, byte_at(w, 2)));
    });
  }
}

void color_colorize(const BitmapView& view, std::int32_t level, std::int32_t t0, std::int32_t t1,
                    std::int32_t t2) noexcept {
  const MixFactors f = mix_factors(level, t0, t1, t2);
  std::int32_t a[3];
  const auto fast = pick(simd_isa(), nullptr, color_mix_avx2);
  if (fast != nullptr && integer_mix(level, {t0, t1, t2}, f, a))
    return fast(view.base, view.pixel_count(), a, 100 - level, true);
  if constexpr (kUseByteMaps) {
    ByteMap m[3];
    for (int c = 0; c < 3; ++c)
      m[c] = make_byte_map([&f, c](std::uint8_t g) { return mix_byte(f.p[c], f.q, g); });
    walk_pixels(view, [&m](std::uint32_t w) {
      const std::uint8_t g = mean_grey(w);
      return with_color(w, m[0].v[g], m[1].v[g], m[2].v[g]);
    });
  } else {
    walk_pixels(view, [&f](std::uint32_t w) {
      const std::uint8_t g = mean_grey(w);
      return with_color(w, mix_byte(f.p[0], f.q, g), mix_byte(f.p[1], f.q, g),
                        mix_byte(f.p[2], f.q, g));
    });
  }
}

}  // namespace zelt
