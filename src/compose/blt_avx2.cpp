// The BLT pixel rule, eight pairs at a time: the rule and its arithmetic
// are those of blt_sse2.cpp, on both 128-bit halves alike.
#include "compose/compose.h"
#include "frame/simd_avx2.h"

namespace zelt {

namespace {

inline __m256i blt_alpha_two(__m256i d, __m256i s, __m256i opacity) noexcept {
  using namespace avx2;
  const __m256i k255 = _mm256_set1_epi16(255);
  const __m256i alpha_lanes =
      _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
  const __m256i u = div255_epu16(_mm256_mullo_epi16(broadcast_alpha_epi16(s), opacity));
  const __m256i colour =
      _mm256_add_epi16(div255_epu16(_mm256_mullo_epi16(s, u)),
                       div255_epu16(_mm256_mullo_epi16(d, _mm256_sub_epi16(k255, u))));
  const __m256i alpha = _mm256_add_epi16(d, div255_epu16(_mm256_mullo_epi16(u, u)));
  const __m256i blended = select(alpha_lanes, alpha, colour);
  const __m256i empty = select(alpha_lanes, u, s);
  const __m256i d_empty = _mm256_cmpeq_epi16(broadcast_alpha_epi16(d), _mm256_setzero_si256());
  return select(d_empty, empty, blended);
}

}  // namespace

void blt_alpha_row_avx2(std::uint8_t* d, const std::uint8_t* s, std::int32_t n,
                        std::int32_t opacity) noexcept {
  const __m256i op = _mm256_set1_epi16(static_cast<short>(opacity));
  const __m256i zero = _mm256_setzero_si256();
  std::int32_t i = 0;
  for (; i + 8 <= n; i += 8, d += 32, s += 32) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i lo =
        blt_alpha_two(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero), op);
    const __m256i hi =
        blt_alpha_two(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero), op);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_packus_epi16(lo, hi));
  }
  if (i + 4 <= n) {
    blt_alpha_row_sse2(d, s, n - i, opacity);
    return;
  }
  for (; i < n; ++i, d += 4, s += 4) blt_alpha_pixel(d, s, opacity);
}

}  // namespace zelt
