// Colour adjustment of a whole bitmap: parametric adjustments (brightness,
// contrast, saturation, tint, colourise) and fixed tone maps (grey
// conversions, inversion, colour matrices, the bit-spreading map).
//
// Every map walks the pixel block in memory order from the base (bottom row
// first), H rows of W pixels; a width or height of 0 or below visits nothing.
// Each pixel's new bytes depend only on its own bytes and the arguments.
// Bytes are written as b0 (blue), b1 (green), b2 (red), b3 (alpha).
//
// The per-pixel rules below are the reference: each step is carried out in
// the format its comment names (single = float, double = double), in the
// order written, so the results are the same bytes on every build.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "frame/frame.h"
#include "frame/numeric.h"
#include "frame/simd.h"

namespace zelt {

// ---- walk and per-call byte maps -------------------------------------------

// The per-byte maps (brightness, contrast, tint, colourise) run through
// 256-entry tables filled per call from the scalar rule; the scalar build
// applies the rule to every byte instead. Both give the same bytes.
#if defined(ZELT_FORCE_SCALAR) && ZELT_FORCE_SCALAR
inline constexpr bool kUseByteMaps = false;
#else
inline constexpr bool kUseByteMaps = true;
#endif

// A pixel as one 32-bit word: byte k of memory is bits 8k..8k+7 (both
// targets are little-endian). Rules take and return whole words, so a walk
// loads and stores each pixel in one piece and the compiler can process
// several pixels per step; alpha is carried over by the rule.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint8_t byte_at(std::uint32_t w, int k) noexcept {
  return static_cast<std::uint8_t>(w >> (8 * k));
}

// The word of bytes b0, b1, b2, b3.
constexpr std::uint32_t pixel_word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                   std::uint8_t b3) noexcept {
  return std::uint32_t{b0} | std::uint32_t{b1} << 8 | std::uint32_t{b2} << 16 |
         std::uint32_t{b3} << 24;
}

// w with bytes 0, 1, 2 replaced and byte 3 (alpha) kept.
constexpr std::uint32_t with_color(std::uint32_t w, std::uint8_t b0, std::uint8_t b1,
                                   std::uint8_t b2) noexcept {
  return pixel_word(b0, b1, b2, byte_at(w, 3));
}

// Visits H rows of W pixels forward from the base, 4 bytes per pixel, and
// replaces each pixel word w by rule(w). Rows are packed, so this is every
// pixel once, bottom row first.
template <class Rule>
inline void walk_pixels(const BitmapView& view, Rule&& rule) noexcept {
  if (view.width <= 0 || view.height <= 0) return;
  std::uint8_t* p = view.base;
  for (std::int32_t j = 0; j < view.height; ++j) {
    std::uint8_t* const end = p + std::ptrdiff_t{view.width} * 4;
    for (; p != end; p += 4) {
      std::uint32_t w;
      std::memcpy(&w, p, 4);
      w = rule(w);
      std::memcpy(p, &w, 4);
    }
  }
}

// The value of a per-byte map for each of the 256 bytes.
struct ByteMap {
  std::uint8_t v[256];
};

template <class Map>
inline ByteMap make_byte_map(Map&& map) noexcept {
  ByteMap m;
  for (int b = 0; b < 256; ++b) m.v[b] = map(static_cast<std::uint8_t>(b));
  return m;
}

// clamp255(truncate_i32(v)) for every float v, NaN and infinities included,
// written as two compares and an in-range conversion so that it vectorises:
// NaN and everything up to 0 give 0, everything from 255 up gives 255.
inline std::uint8_t truncate_clamp255(float v) noexcept {
  float c = v > 0.0f ? v : 0.0f;
  c = c < 255.0f ? c : 255.0f;
  return static_cast<std::uint8_t>(static_cast<std::int32_t>(c));
}

// ---- brightness (double; all four bytes) -------------------------------------

// k = level × 2.55 in double. 2.55 has no exact double value, so level 100
// gives k = 254.99999999999997.
inline double brightness_factor(std::int32_t level) noexcept {
  return static_cast<double>(level) * 2.55;
}

// b' = low 8 bits of truncate((b × k) / 255), double, product first. No
// clamp: levels above 100 wrap (level 200 maps 255 to 253), negative levels
// store the low 8 bits of a negative value; values beyond the 32-bit range
// saturate before the low 8 bits are taken.
inline std::uint8_t brightness_byte(std::uint8_t b, double k) noexcept {
  return low8(truncate_i32(static_cast<double>(b) * k / 255.0));
}

// ---- contrast (single; bytes 0..2) -----------------------------------------

// f = single(numerator) / single(denominator), in single, with
// numerator = (level + 255) × 259 and denominator = (259 − level) × 255 as
// wrapping 32-bit integers. Level 0 gives 1, −255 gives 0, 255 gives 129.5.
// The denominator is 0 only at level 259; f is then +infinity (the
// numerator is positive), the value the division would give.
inline float contrast_factor(std::int32_t level) noexcept {
  const std::int32_t numerator = wrap_mul(wrap_add(level, 255), 259);
  const std::int32_t denominator = wrap_mul(wrap_sub(259, level), 255);
  if (denominator == 0) return std::numeric_limits<float>::infinity();
  return static_cast<float>(numerator) / static_cast<float>(denominator);
}

// b' = clamp(truncate(single(b − 128) × f + 128)), product then sum, single.
// A negative f mirrors the colours about 128 before the clamp.
inline std::uint8_t contrast_byte(std::uint8_t b, float f) noexcept {
  return truncate_clamp255(static_cast<float>(b - 128) * f + 128.0f);
}

// ---- saturation (single; bytes 0..2) ---------------------------------------

// s = single(double(level as unsigned 32-bit)) / 1000, in single. A negative
// level acts as 2^32 + level. Level 1000 gives 1 exactly.
inline float saturation_scale(std::int32_t level) noexcept {
  const double wide = static_cast<double>(static_cast<std::uint32_t>(level));
  return static_cast<float>(wide) / 1000.0f;
}

// g = ((b0 × 0.299) + (b1 × 0.587)) + (b2 × 0.114), single, in that order
// (0.299 weighs byte 0, blue); then for each colour byte
// b' = clamp(truncate(((b − g) × s) + g)), single. Alpha is kept.
inline std::uint32_t saturation_pixel(std::uint32_t w, float s) noexcept {
  const float c0 = byte_at(w, 0), c1 = byte_at(w, 1), c2 = byte_at(w, 2);
  const float g = (c0 * 0.299f + c1 * 0.587f) + c2 * 0.114f;
  return with_color(w, truncate_clamp255((c0 - g) * s + g), truncate_clamp255((c1 - g) * s + g),
                    truncate_clamp255((c2 - g) * s + g));
}

// ---- tint and colourise (single; bytes 0..2) -------------------------------

// The per-call part of tint and colourise: p[k] = single(level) ×
// single(target k), in single, and q = single(100 − level), the difference
// a wrapping 32-bit integer.
struct MixFactors {
  float p[3];
  float q;
};

inline MixFactors mix_factors(std::int32_t level, std::int32_t t0, std::int32_t t1,
                              std::int32_t t2) noexcept {
  const float l = static_cast<float>(level);
  return {{l * static_cast<float>(t0), l * static_cast<float>(t1), l * static_cast<float>(t2)},
          static_cast<float>(wrap_sub(100, level))};
}

// c' = low 8 bits of truncate((p + q × single(c)) / 100), single, the
// product first. For levels 0..100 and targets 0..255 this is exactly the
// integer (level × t + (100 − level) × c) / 100.
inline std::uint8_t mix_byte(float p, float q, std::uint8_t c) noexcept {
  return low8(truncate_i32((p + q * static_cast<float>(c)) / 100.0f));
}

// The colourise and grey-scale grey: (b0 + b1 + b2) / 3, truncating.
inline std::uint8_t mean_grey(std::uint32_t w) noexcept {
  return static_cast<std::uint8_t>((byte_at(w, 0) + byte_at(w, 1) + byte_at(w, 2)) / 3);
}

// ---- fixed tone maps (bytes 0..2; alpha never written) ---------------------

// 255 − b.
inline std::uint8_t invert_byte(std::uint8_t b) noexcept {
  return static_cast<std::uint8_t>(255 - b);
}

// Low 8 bits of (b × 2) OR (b >> 5): bits 6..0 move up one place, bit 7 is
// dropped, and the top three bits as a number 0..7 fill the low three bits
// (32 → 65, 128 → 4, 200 → 150).
inline std::uint8_t six_bit_byte(std::uint8_t b) noexcept {
  return static_cast<std::uint8_t>((b << 1) | (b >> 5));
}

// (77 × b0 + 150 × b1 + 29 × b2) >> 8, integer; 77 weighs byte 0 (blue).
inline std::uint8_t monochrome_grey(std::uint32_t w) noexcept {
  return static_cast<std::uint8_t>(
      (77 * byte_at(w, 0) + 150 * byte_at(w, 1) + 29 * byte_at(w, 2)) >> 8);
}

// A row of a fixed colour matrix: s = (b0 × w0 + b1 × w1) + b2 × w2 in the
// matrix's format, truncated, and limited to 255 from above. The sum is
// never negative (the weights are positive) and below 2^31, so the
// conversion is in range, and limiting after truncating gives the same byte
// as limiting s itself (s >= 255 exactly when its truncation is).
template <class Real>
inline std::uint8_t matrix_row(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, Real w0, Real w1,
                               Real w2) noexcept {
  const Real s =
      (static_cast<Real>(b0) * w0 + static_cast<Real>(b1) * w1) + static_cast<Real>(b2) * w2;
  const std::int32_t t = static_cast<std::int32_t>(s);
  return static_cast<std::uint8_t>(t < 255 ? t : 255);
}

// Weights of the fixed matrices, row by row (row r makes byte r; within a
// row they multiply bytes 0, 1, 2). Sepia is single, the second matrix
// double; the fast paths read the same tables.
inline constexpr float kSepiaWeights[9] = {0.583f, 0.959f, 0.379f, 0.539f, 0.879f,
                                           0.358f, 0.362f, 0.524f, 0.321f};
inline constexpr double kCarmimWeights[9] = {0.483, 0.359, 0.279, 0.339, 0.379,
                                             0.158, 0.362, 0.224, 0.221};

// A fixed matrix in its format, rows in place and in order: row 2 reads the
// new byte 0, row 3 the new bytes 0 and 1.
template <class Real>
inline std::uint32_t fixed_matrix_pixel(std::uint32_t w, const Real (&m)[9]) noexcept {
  std::uint8_t b0 = byte_at(w, 0), b1 = byte_at(w, 1), b2 = byte_at(w, 2);
  b0 = matrix_row(b0, b1, b2, m[0], m[1], m[2]);
  b1 = matrix_row(b0, b1, b2, m[3], m[4], m[5]);
  b2 = matrix_row(b0, b1, b2, m[6], m[7], m[8]);
  return with_color(w, b0, b1, b2);
}

// Sepia, single.
inline std::uint32_t sepia_pixel(std::uint32_t w) noexcept {
  return fixed_matrix_pixel(w, kSepiaWeights);
}

// The second fixed matrix, double. Only row 1 can reach the limit; rows 2
// and 3 stay below 224 and 206.
inline std::uint32_t carmim_pixel(std::uint32_t w) noexcept {
  return fixed_matrix_pixel(w, kCarmimWeights);
}

// The caller's matrix, row by row: m[0..2] make byte 0, m[3..5] byte 1,
// m[6..8] byte 2; within a row the weights multiply bytes 0, 1, 2.
struct BustMatrix {
  std::int32_t m[9];
};

// s = w0 × b0 + w1 × b1 + w2 × b2, wrapping signed 32-bit; 255 when
// s >= 255 (signed), otherwise the low 8 bits of s: there is no lower
// limit, so −1 stores 255 and −10 stores 246.
inline std::uint8_t bust_row(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                             const std::int32_t* w) noexcept {
  const std::int32_t s =
      wrap_add(wrap_add(wrap_mul(w[0], b0), wrap_mul(w[1], b1)), wrap_mul(w[2], b2));
  return s >= 255 ? std::uint8_t{255} : low8(s);
}

// Byte weights: every weight in −128..127 and, per row, the magnitudes
// adding up to at most 128. Then every product pair and every row sum lies
// within ±128 · 255 = ±32640, inside the signed 16-bit range, so the
// wrapping 32-bit sums of bust_row never wrap, and products of pixel bytes
// and signed weight bytes added in pairs (vpmaddubsw, which saturates only
// past ±32767) give each row's sum exactly with one 16-bit addition.
inline bool bust_byte_weights(const std::int32_t* w) noexcept {
  for (int r = 0; r < 3; ++r) {
    std::int32_t magnitude = 0;
    for (int i = 3 * r; i < 3 * r + 3; ++i) {
      if (w[i] < -128 || w[i] > 127) return false;
      magnitude += w[i] < 0 ? -w[i] : w[i];
    }
    if (magnitude > 128) return false;
  }
  return true;
}

// Rows chained in place: row 2 reads the new byte 0, row 3 the new bytes 0
// and 1, so (0 0 1, 0 1 0, 1 0 0) copies byte 2 into byte 0 and back.
inline std::uint32_t bust_pixel(std::uint32_t w, const BustMatrix& m) noexcept {
  std::uint8_t b0 = byte_at(w, 0), b1 = byte_at(w, 1), b2 = byte_at(w, 2);
  b0 = bust_row(b0, b1, b2, m.m + 0);
  b1 = bust_row(b0, b1, b2, m.m + 3);
  b2 = bust_row(b0, b1, b2, m.m + 6);
  return with_color(w, b0, b1, b2);
}

// ---- whole-bitmap maps -------------------------------------------------------

void color_brightness(const BitmapView& view, std::int32_t level) noexcept;
void color_contrast(const BitmapView& view, std::int32_t level) noexcept;
void color_saturation(const BitmapView& view, std::int32_t level) noexcept;
// t0, t1, t2 are the targets for bytes 0, 1, 2 (blue, green, red).
void color_tint(const BitmapView& view, std::int32_t level, std::int32_t t0, std::int32_t t1,
                std::int32_t t2) noexcept;
void color_colorize(const BitmapView& view, std::int32_t level, std::int32_t t0, std::int32_t t1,
                    std::int32_t t2) noexcept;

// AVX2 fast paths over n packed pixels from p (the whole-bitmap walk:
// rows are packed, so a bitmap is one run of width × height pixels). Each
// gives the bytes of its rule above. color_mix_avx2 is the integer form of
// the tint (grey false) and colourise (grey true) mix,
// (a[k] + q × c) / 100 with a[k] = level × target k and q = 100 − level,
// valid where every a[k] + q × 255 is at most 25500.
// color_brightness_avx2 gives, for level 0..100, b × level / 100 less one
// where bit b of `exact` is clear, for all four bytes.
void color_brightness_avx2(std::uint8_t* p, std::size_t n, std::int32_t level,
                           const std::uint8_t exact[32]) noexcept;
void color_invert_avx2(std::uint8_t* p, std::size_t n) noexcept;
void color_6bit_avx2(std::uint8_t* p, std::size_t n) noexcept;
void color_greyscale_avx2(std::uint8_t* p, std::size_t n) noexcept;
void color_monochrome_avx2(std::uint8_t* p, std::size_t n) noexcept;
void color_bust_avx2(std::uint8_t* p, std::size_t n, const std::int32_t* m) noexcept;
void color_sepia_avx2(std::uint8_t* p, std::size_t n) noexcept;
void color_carmim_avx2(std::uint8_t* p, std::size_t n) noexcept;
void color_saturation_avx2(std::uint8_t* p, std::size_t n, float s) noexcept;
void color_contrast_avx2(std::uint8_t* p, std::size_t n, float f) noexcept;
void color_mix_avx2(std::uint8_t* p, std::size_t n, const std::int32_t a[3], std::int32_t q,
                    bool grey) noexcept;

void color_greyscale(const BitmapView& view) noexcept;
void color_monochrome(const BitmapView& view) noexcept;
void color_invert(const BitmapView& view) noexcept;
void color_sepia(const BitmapView& view) noexcept;
void color_carmim(const BitmapView& view) noexcept;
void color_bust(const BitmapView& view, const BustMatrix& m) noexcept;
void color_6bit(const BitmapView& view) noexcept;

}  // namespace zelt
