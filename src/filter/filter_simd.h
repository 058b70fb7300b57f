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

// Whole strips of kConvolveGroups × O::kPixels columns from x while they
// end at or before `last`; returns the first column not done. Each vector
// holds the blue, green, red, alpha sums of one pixel (two with AVX2), and
// every lane adds its own terms in the list's order (mulps and addps round
// as mulss and addss do; no fused multiply-add), so each pixel gets the
// scalar sums; the alpha lane is dropped.
template <class O>
std::int32_t convolve_strips(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                             std::int32_t first, const float* const* frow, const float* weights,
                             std::size_t count, float divisor) noexcept {
  using F = typename O::F;
  constexpr int kPixelsPerVector = O::kPixels / 4;
  constexpr std::int32_t kStrip = kConvolveGroups * O::kPixels;
  constexpr int kVectors = kStrip / kPixelsPerVector;
  const F div = O::setf(divisor);
  for (; x + kStrip - 1 <= last; x += kStrip) {
    F acc[kVectors];
    for (auto& a : acc) a = O::zerof();
    for (std::size_t i = 0; i < count; ++i) {
      const float* p = frow[i] + 4 * (std::ptrdiff_t{x} - first);
      const F w = O::setf(weights[i]);
      for (int j = 0; j < kVectors; ++j)
        acc[j] = O::addf(O::mulf(O::loadf(p + 4 * kPixelsPerVector * j), w), acc[j]);
    }
    std::uint8_t* dst = dst_row + 4 * std::ptrdiff_t{x};
    for (int j = 0; j < kVectors; j += O::kSumVectors)
      O::store_color_sums(dst + 16 * (j / O::kSumVectors), acc + j, div);
  }
  return x;
}

}  // namespace zelt::filter_simd
