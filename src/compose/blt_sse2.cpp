// The BLT pixel rule, four pairs at a time, in 16-bit lanes. Per pair, with
// u = (opacity · S3) / 255:
//   D3 ≠ 0   Dk = Sk·u/255 + Dk·(255 − u)/255, D3 = min(D3 + u·u/255, 255)
//   D3 = 0   Dk = Sk, D3 = u
// The general branch already gives the rule's other two cases: at full
// coverage u = 255, so Dk = Sk and D3 saturates at 255; at u = 0 nothing
// changes. Every product is at most 255 · 255 and every division by 255 is
// the exact multiply-and-shift; the alpha sum (at most 509) saturates to 255
// when the lanes are packed back to bytes.
#include "compose/compose.h"
#include "frame/simd_sse2.h"

namespace zelt {

namespace {

// Two pairs, widened to 16-bit lanes (b, g, r, a, b, g, r, a).
inline __m128i blt_alpha_two(__m128i d, __m128i s, __m128i opacity) noexcept {
  using namespace sse2;
  const __m128i k255 = _mm_set1_epi16(255);
  const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m128i u = div255_epu16(_mm_mullo_epi16(broadcast_alpha_epi16(s), opacity));
  const __m128i colour = _mm_add_epi16(div255_epu16(_mm_mullo_epi16(s, u)),
                                       div255_epu16(_mm_mullo_epi16(d, _mm_sub_epi16(k255, u))));
  const __m128i alpha = _mm_add_epi16(d, div255_epu16(_mm_mullo_epi16(u, u)));
  const __m128i blended = select(alpha_lanes, alpha, colour);
  const __m128i empty = select(alpha_lanes, u, s);
  const __m128i d_empty = _mm_cmpeq_epi16(broadcast_alpha_epi16(d), _mm_setzero_si128());
  return select(d_empty, empty, blended);
}

}  // namespace

void blt_alpha_row_sse2(std::uint8_t* d, const std::uint8_t* s, std::int32_t n,
                        std::int32_t opacity) noexcept {
  const __m128i op = _mm_set1_epi16(static_cast<short>(opacity));
  const __m128i zero = _mm_setzero_si128();
  std::int32_t i = 0;
  for (; i + 4 <= n; i += 4, d += 16, s += 16) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i lo = blt_alpha_two(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero), op);
    const __m128i hi = blt_alpha_two(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero), op);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
  }
  for (; i < n; ++i, d += 4, s += 4) blt_alpha_pixel(d, s, opacity);
}

}  // namespace zelt
