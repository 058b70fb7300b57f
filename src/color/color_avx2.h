// The colour maps' AVX2 paths: eight packed pixels per vector, one 32-bit
// lane each. Included only by files compiled for AVX2.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "frame/simd_avx2.h"

namespace zelt::color_avx2 {

using V = __m256i;

inline V load(const std::uint8_t* p) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const V*>(p));
}
inline void store(std::uint8_t* p, V v) noexcept { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }

// The pixel-lane helpers of every AVX2 path (frame/simd_avx2.h).
using avx2::alpha_of;
using avx2::byte_lane;
using avx2::byte_lane_shuffled;
using avx2::each_eight;
using avx2::join;

// Bytes 0, 1, 2 from three lanes of any signed 32-bit values, each clamped
// to 0..255, and alpha from x: the packing saturates signed 32-bit to signed
// 16-bit and then to unsigned 8-bit, so every value below 0 gives 0 and
// every value above 255 gives 255.
inline V pack_clamped(V x, V c0, V c1, V c2) noexcept {
  const V order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12,
                                   1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  const V words01 = _mm256_packs_epi32(c0, c1);
  const V words2a = _mm256_packs_epi32(c2, _mm256_srli_epi32(x, 24));
  return _mm256_shuffle_epi8(_mm256_packus_epi16(words01, words2a), order);
}

// Three chained matrix rows on eight pixels: row(b0, b1, b2, r) makes byte
// r from the bytes as they are then, so row 2 sees the new byte 0 and row 3
// the new bytes 0 and 1. Alpha is kept.
template <class Row>
inline V chained_rows(V x, const Row& row) noexcept {
  V b0 = byte_lane(x, 0), b1 = byte_lane(x, 1), b2 = byte_lane(x, 2);
  b0 = row(b0, b1, b2, 0);
  b1 = row(b0, b1, b2, 1);
  b2 = row(b0, b1, b2, 2);
  return join(x, b0, b1, b2);
}

}  // namespace zelt::color_avx2
