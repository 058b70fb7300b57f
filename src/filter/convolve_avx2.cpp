// The convolution's interior strips with 256-bit vectors: two pixels' blue,
// green, red, alpha sums per vector, each lane adding its own terms in the
// list's order (vmulps and vaddps round as mulss and addss do; no fused
// multiply-add).
#include <immintrin.h>

#include "filter/filter.h"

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
  const __m128i bytes = _mm_packus_epi16(words0, words1);
  const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  __m128i* out = reinterpret_cast<__m128i*>(dst);
  const __m128i old = _mm_loadu_si128(out);
  _mm_storeu_si128(
      out, _mm_or_si128(_mm_andnot_si128(alpha_mask, bytes), _mm_and_si128(alpha_mask, old)));
}

}  // namespace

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
