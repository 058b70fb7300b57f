// SSE2 building blocks of the fast paths. Every helper gives exactly the
// integer result its comment states, for the whole input range named there.
#pragma once

#include <emmintrin.h>

namespace zelt::sse2 {

// x / 255, truncated, in every unsigned 16-bit lane, exact for 0..65535:
// (x · 0x8081) >> 23.
inline __m128i div255_epu16(__m128i x) noexcept {
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Lane 3 of every pixel of two pixels widened to 16-bit lanes, copied into
// all four lanes of that pixel.
inline __m128i broadcast_alpha_epi16(__m128i px) noexcept {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xFF), 0xFF);
}

// mask ? a : b, bit by bit.
inline __m128i select(__m128i mask, __m128i a, __m128i b) noexcept {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

}  // namespace zelt::sse2
