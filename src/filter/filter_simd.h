// The convolution's interior strips, written once over the lane operations
// of one instruction set (sse2::Ops, avx2::Ops) and instantiated in
// convolve_sse2.cpp and convolve_avx2.cpp. Include only from those files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter/filter.h"

namespace zelt::filter_simd {

// min(floor(max(s, 0) / d), 255) of every 16-bit sum s: the mulhi and shift
// of SmallDivisor (d = 1 leaves s), then the saturating pack of the store.
template <class O>
struct SmallDivide {
  using V = typename O::V;
  explicit SmallDivide(const SmallDivisor& d) noexcept
      : magic(O::set(d.magic)), shift(_mm_cvtsi32_si128(d.shift)), one(d.one) {}
  V operator()(V s) const noexcept {
    const V n = O::max_s(s, O::zero());
    return one ? n : O::srl16(O::mulhi(n, magic), shift);
  }
  V magic;
  __m128i shift;
  bool one;
};

// A small kernel's strip of kConvolveGroups × O::kPixels columns: 16-bit
// sums of the bytes times the 16-bit weights, in any order (they are
// exact). src[i] + 4 × k is term i's sample for the k-th column after the
// first interior one; weights holds eight copies of each term's weight.
template <class O>
inline void small_strip(std::uint8_t* dst, std::ptrdiff_t k, const std::uint8_t* const* src,
                        const std::int16_t* weights, std::size_t count,
                        const SmallDivide<O>& divide) noexcept {
  using V = typename O::V;
  constexpr int kGroups = kConvolveGroups;
  V acc[2 * kGroups];
  for (auto& a : acc) a = O::zero();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = src[i] + 4 * k;
    const V w = O::load_repeat16(reinterpret_cast<const std::uint8_t*>(weights + 8 * i));
    for (int g = 0; g < kGroups; ++g) {
      const V v = O::load(p + 4 * O::kPixels * g);
      acc[2 * g] = O::add(acc[2 * g], O::mul(O::widen_lo(v), w));
      acc[2 * g + 1] = O::add(acc[2 * g + 1], O::mul(O::widen_hi(v), w));
    }
  }
  for (int g = 0; g < kGroups; ++g)
    O::store_color(dst + 4 * O::kPixels * g, O::narrow(divide(acc[2 * g]), divide(acc[2 * g + 1])));
}

// Strips from x to `last` inclusive, the last one moved back to end at
// `last` (it rewrites some columns with the same bytes); x itself when
// fewer than a strip's columns remain.
template <class O>
std::int32_t small_strips(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                          std::int32_t first, const std::uint8_t* const* src,
                          const std::int16_t* weights, std::size_t count,
                          const SmallDivisor& divisor) noexcept {
  constexpr std::int32_t kStrip = kConvolveGroups * O::kPixels;
  if (std::int64_t{last} - x + 1 < kStrip) return x;
  const SmallDivide<O> divide(divisor);
  for (; x + kStrip - 1 <= last; x += kStrip)
    small_strip<O>(dst_row + std::ptrdiff_t{x} * 4, x - first, src, weights, count, divide);
  if (x <= last) {
    const std::int32_t start = last + 1 - kStrip;
    small_strip<O>(dst_row + std::ptrdiff_t{start} * 4, start - first, src, weights, count, divide);
    x = last + 1;
  }
  return x;
}

// The float strips' shape: kConvolveGroups × O::kPixels pixels, each
// vector holding the blue, green, red, alpha sums of kPixelsPerVector.
template <class O>
struct FloatStrip {
  static constexpr int kPixelsPerVector = O::kPixels / 4;
  static constexpr std::int32_t kPixels = kConvolveGroups * O::kPixels;
  static constexpr int kVectors = kPixels / kPixelsPerVector;
};

// Whole float strips from x while they end at or before `last`; returns the
// first column not done. sums(acc, x) gives the strip's sums from column x;
// each quotient is the sum divided by the divisor, or times its reciprocal
// where that is exact (SumDivisor), limited to 0..255 and truncated, and
// the colour bytes are stored (the alpha lane dropped).
template <class O, bool kReciprocal, class Sums>
std::int32_t float_strips_by(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                             float divisor, const Sums& sums) noexcept {
  using F = typename O::F;
  constexpr int kVectors = FloatStrip<O>::kVectors;
  const F div = O::setf(divisor);
  for (; x + FloatStrip<O>::kPixels - 1 <= last; x += FloatStrip<O>::kPixels) {
    F acc[kVectors];
    sums(acc, x);
    for (auto& a : acc) a = kReciprocal ? O::mulf(a, div) : O::divf(a, div);
    std::uint8_t* dst = dst_row + 4 * std::ptrdiff_t{x};
    for (int j = 0; j < kVectors; j += O::kSumVectors)
      O::store_color_quotients(dst + 16 * (j / O::kSumVectors), acc + j);
  }
  return x;
}

template <class O, class Sums>
std::int32_t float_strips(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                          const SumDivisor& divisor, const Sums& sums) noexcept {
  return divisor.reciprocal ? float_strips_by<O, true>(dst_row, x, last, divisor.value, sums)
                            : float_strips_by<O, false>(dst_row, x, last, divisor.value, sums);
}

// The interior strips of convolve_cells: every lane adds its own terms in
// the list's order (mulps and addps round as mulss and addss do; no fused
// multiply-add), so each pixel gets the scalar sums.
template <class O>
std::int32_t convolve_strips(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                             std::int32_t first, const float* const* frow, const float* weights,
                             std::size_t count, const SumDivisor& divisor) noexcept {
  using F = typename O::F;
  using S = FloatStrip<O>;
  return float_strips<O>(dst_row, x, last, divisor, [&](F* acc, std::int32_t at) {
    for (int j = 0; j < S::kVectors; ++j) acc[j] = O::zerof();
    for (std::size_t i = 0; i < count; ++i) {
      const float* p = frow[i] + 4 * (std::ptrdiff_t{at} - first);
      const F w = O::setf(weights[i]);
      for (int j = 0; j < S::kVectors; ++j)
        acc[j] = O::addf(O::mulf(O::loadf(p + 4 * S::kPixelsPerVector * j), w), acc[j]);
    }
  });
}

// acc[j] = the sum of the terms at float `at` + step × j of their rows, in
// any order (ExactTerms).
template <class O, int kVectors>
inline void exact_sums(typename O::F* acc, const ExactTerms& terms, std::ptrdiff_t at,
                       std::ptrdiff_t step) noexcept {
  using F = typename O::F;
  for (int j = 0; j < kVectors; ++j) acc[j] = O::zerof();
  const float* const* rows = terms.rows;
  for (std::size_t t = 0; t < terms.pairs; ++t, rows += 2) {
    const F w = O::setf(terms.weights[t]);
    for (int j = 0; j < kVectors; ++j) {
      const std::ptrdiff_t i = at + step * j;
      acc[j] = O::addf(O::mulf(O::addf(O::loadf(rows[0] + i), O::loadf(rows[1] + i)), w), acc[j]);
    }
  }
  for (std::size_t t = 0; t < terms.singles; ++t, ++rows) {
    const F w = O::setf(terms.weights[terms.pairs + t]);
    for (int j = 0; j < kVectors; ++j)
      acc[j] = O::addf(O::mulf(O::loadf(rows[0] + at + step * j), w), acc[j]);
  }
}

// out[f] = the terms' sum at float f, for the floats from `f` while whole
// vectors fit below n; returns the first float not done.
template <class O>
std::ptrdiff_t sum_rows(float* out, const ExactTerms& terms, std::ptrdiff_t f,
                        std::ptrdiff_t n) noexcept {
  using F = typename O::F;
  constexpr std::ptrdiff_t kLanes = sizeof(F) / sizeof(float);
  constexpr int kVectors = 2 * kConvolveGroups;
  for (; f + kVectors * kLanes <= n; f += kVectors * kLanes) {
    F acc[kVectors];
    exact_sums<O, kVectors>(acc, terms, f, kLanes);
    for (int j = 0; j < kVectors; ++j) O::storef(out + f + kLanes * j, acc[j]);
  }
  for (; f + kLanes <= n; f += kLanes) {
    F acc[1];
    exact_sums<O, 1>(acc, terms, f, kLanes);
    O::storef(out + f, acc[0]);
  }
  return f;
}

// The pass down from the byte rows of the terms (ByteTerms): out[b] = the
// 16-bit sum at byte b of the rows, in single, for the bytes from `b` while
// whole vectors fit below n; returns the first byte not done.
template <class O>
std::ptrdiff_t sum_byte_rows(float* out, const ByteTerms& terms, std::ptrdiff_t b,
                             std::ptrdiff_t n) noexcept {
  using V = typename O::V;
  constexpr std::ptrdiff_t kBytes = 2 * O::kPixels;
  constexpr std::ptrdiff_t kHalf = kBytes / 2;
  for (; b + kBytes <= n; b += kBytes) {
    V acc = O::zero();
    const std::uint8_t* const* rows = terms.rows;
    for (std::size_t t = 0; t < terms.pairs; ++t, rows += 2)
      acc = O::add(acc, O::mul(O::add(O::load_widen(rows[0] + b), O::load_widen(rows[1] + b)),
                               O::set(terms.weights[t])));
    for (std::size_t t = 0; t < terms.singles; ++t, ++rows)
      acc = O::add(acc, O::mul(O::load_widen(rows[0] + b), O::set(terms.weights[terms.pairs + t])));
    O::storef(out + b, O::floats_lo(acc));
    O::storef(out + b + kHalf, O::floats_hi(acc));
  }
  return b;
}

// The pass across: pixel x's sums are the terms' sums at its four floats.
template <class O>
std::int32_t exact_strips(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                          const ExactTerms& terms, const SumDivisor& divisor) noexcept {
  using S = FloatStrip<O>;
  return float_strips<O>(dst_row, x, last, divisor, [&](typename O::F* acc, std::int32_t at) {
    exact_sums<O, S::kVectors>(acc, terms, 4 * std::ptrdiff_t{at}, 4 * S::kPixelsPerVector);
  });
}

}  // namespace zelt::filter_simd
