// AVX2 building blocks of the fast paths; include only from *_avx2.cpp
// files. Each helper is the 256-bit form of its namesake in simd_sse2.h,
// working on each 128-bit half alike.
#pragma once

#include <immintrin.h>

namespace zelt::avx2 {

// x / 255, truncated, in every unsigned 16-bit lane, exact for 0..65535.
inline __m256i div255_epu16(__m256i x) noexcept {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

inline __m256i broadcast_alpha_epi16(__m256i px) noexcept {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px, 0xFF), 0xFF);
}

inline __m256i select(__m256i mask, __m256i a, __m256i b) noexcept {
  return _mm256_blendv_epi8(b, a, mask);
}

}  // namespace zelt::avx2
