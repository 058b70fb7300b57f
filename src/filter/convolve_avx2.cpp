// The convolution's interior strips with 256-bit vectors: two pixels' blue,
// green, red, alpha sums per vector, each lane adding its own terms in the
// list's order (vmulps and vaddps round as mulss and addss do; no fused
// multiply-add).
#include <immintrin.h>

#include "filter/filter.h"
#include "frame/simd_avx2.h"
#include "frame/simd_sse2.h"

namespace zelt {

namespace {

#if defined(__x86_64__)
constexpr std::int32_t kStripAvx2 = 16;
#else
constexpr std::int32_t kStripAvx2 = 8;
#endif
constexpr int kVectors = kStripAvx2 / 2;

// q = sum / divisor, clamped to 0..255 and truncated, for four pixels (two
// vectors); alpha comes from the pixels already there.
inline void store_four(std::uint8_t* dst, __m256 a, __m256 b, __m256 divisor) noexcept {
  const __m256 zero = _mm256_setzero_ps(), top = _mm256_set1_ps(255.0f);
  const __m256i ia =
      _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_div_ps(a, divisor), zero), top));
  const __m256i ib =
      _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_div_ps(b, divisor), zero), top));
  const __m128i words0 =
      _mm_packs_epi32(_mm256_castsi256_si128(ia), _mm256_extracti128_si256(ia, 1));
  const __m128i words1 =
      _mm_packs_epi32(_mm256_castsi256_si128(ib), _mm256_extracti128_si256(ib, 1));
  sse2::store_color(dst, _mm_packus_epi16(words0, words1));
}

// A small kernel's strip: kSmallGroupsAvx2 × 8 pixels, 16-bit sums (exact,
// so in any order), the quotient min(floor(max(s, 0) / d), 255) by mulhi and
// shift, then the saturating pack (lane by lane, undoing the unpacks).
#if defined(__x86_64__)
constexpr int kSmallGroupsAvx2 = 2;
#else
constexpr int kSmallGroupsAvx2 = 1;
#endif
constexpr std::int32_t kSmallStripAvx2 = 8 * kSmallGroupsAvx2;

struct SmallDivideAvx2 {
  explicit SmallDivideAvx2(const SmallDivisor& d) noexcept
      : magic(_mm256_set1_epi16(static_cast<short>(d.magic))),
        shift(_mm_cvtsi32_si128(d.shift)),
        one(d.one) {}
  __m256i operator()(__m256i s) const noexcept {
    const __m256i n = _mm256_max_epi16(s, _mm256_setzero_si256());
    return one ? n : _mm256_srl_epi16(_mm256_mulhi_epu16(n, magic), shift);
  }
  __m256i magic;
  __m128i shift;
  bool one;
};

inline void small_strip(std::uint8_t* dst, std::ptrdiff_t k, const std::uint8_t* const* src,
                        const std::int16_t* weights, std::size_t count,
                        const SmallDivideAvx2& divide) noexcept {
  const __m256i zero = _mm256_setzero_si256();
  __m256i acc[2 * kSmallGroupsAvx2];
  for (auto& a : acc) a = zero;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = src[i] + 4 * k;
    const __m256i w =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * i)));
    for (int g = 0; g < kSmallGroupsAvx2; ++g) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * g));
      acc[2 * g] =
          _mm256_add_epi16(acc[2 * g], _mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), w));
      acc[2 * g + 1] =
          _mm256_add_epi16(acc[2 * g + 1], _mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), w));
    }
  }
  for (int g = 0; g < kSmallGroupsAvx2; ++g)
    avx2::store_color(dst + 32 * g,
                       _mm256_packus_epi16(divide(acc[2 * g]), divide(acc[2 * g + 1])));
}

}  // namespace

std::int32_t convolve_small_strips_avx2(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                                        std::int32_t first, const std::uint8_t* const* src,
                                        const std::int16_t* weights, std::size_t count,
                                        const SmallDivisor& divisor) noexcept {
  if (std::int64_t{last} - x + 1 < kSmallStripAvx2) return x;
  const SmallDivideAvx2 divide(divisor);
  for (; x + kSmallStripAvx2 - 1 <= last; x += kSmallStripAvx2)
    small_strip(dst_row + std::ptrdiff_t{x} * 4, x - first, src, weights, count, divide);
  if (x <= last) {
    const std::int32_t start = last + 1 - kSmallStripAvx2;
    small_strip(dst_row + std::ptrdiff_t{start} * 4, start - first, src, weights, count, divide);
    x = last + 1;
  }
  _mm256_zeroupper();
  return x;
}

std::int32_t convolve_strips_avx2(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                                  std::int32_t first, const float* const* frow,
                                  const float* weights, std::size_t count, float divisor) noexcept {
  const __m256 div = _mm256_set1_ps(divisor);
  for (; x + kStripAvx2 - 1 <= last; x += kStripAvx2) {
    __m256 acc[kVectors];
    for (auto& v : acc) v = _mm256_setzero_ps();
    for (std::size_t i = 0; i < count; ++i) {
      const float* p = frow[i] + 4 * (std::ptrdiff_t{x} - first);
      const __m256 w = _mm256_set1_ps(weights[i]);
      for (int j = 0; j < kVectors; ++j)
        acc[j] = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(p + 8 * j), w), acc[j]);
    }
    std::uint8_t* dst = dst_row + 4 * std::ptrdiff_t{x};
    for (int j = 0; j < kVectors; j += 2) store_four(dst + 8 * j, acc[j], acc[j + 1], div);
  }
  _mm256_zeroupper();
  return x;
}

}  // namespace zelt
