// The grey-map transition's walk with one multiplier per map byte, eight
// pixels at a time.
#include <immintrin.h>

#include "effects/effects.h"

namespace zelt {

void transition_rows_avx2(std::uint8_t* t, std::ptrdiff_t t_stride, const std::uint8_t* m,
                          std::ptrdiff_t m_stride, std::int32_t w, std::int32_t h,
                          const std::uint32_t multipliers[256]) noexcept {
  const auto* table = reinterpret_cast<const int*>(multipliers);
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  for (std::int32_t y = 0; y < h; ++y, t -= t_stride, m -= m_stride) {
    std::uint8_t* tp = t;
    const std::uint8_t* mp = m;
    std::int32_t x = 0;
    // The rows below come next, at lower addresses: asking for the one two
    // rows down early gives the memory a head start across the row jumps.
    const bool ahead = std::int64_t{y} + 2 < h;
    for (; x + 8 <= w; x += 8, tp += 32, mp += 32) {
      if (ahead && (x & 15) == 0) {
        _mm_prefetch(reinterpret_cast<const char*>(tp - 2 * t_stride), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(mp - 2 * m_stride), _MM_HINT_T0);
      }
      const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tp));
      const __m256i g = _mm256_and_si256(
          _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mp)), 16), byte);
      const __m256i mult = _mm256_i32gather_epi32(table, g, 4);
      // a × M ≤ 255 × 2^24 < 2^32: the low 32 bits are the product.
      const __m256i a = _mm256_srli_epi32(px, 24);
      const __m256i q = _mm256_srli_epi32(_mm256_mullo_epi32(a, mult), 24);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(tp),
                          _mm256_or_si256(_mm256_and_si256(px, colour), _mm256_slli_epi32(q, 24)));
    }
    for (; x < w; ++x, tp += 4, mp += 4)
      tp[3] = static_cast<std::uint8_t>((tp[3] * multipliers[mp[2]]) >> 24);
  }
}

}  // namespace zelt
