// Lane helpers of the colour maps' AVX2 paths: eight packed pixels per
// vector, one 32-bit lane each. Included only by files compiled for AVX2.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zelt::color_avx2 {

using V = __m256i;

inline V load(const std::uint8_t* p) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const V*>(p));
}
inline void store(std::uint8_t* p, V v) noexcept { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }

// Runs map over n packed pixels; the last n mod 8 go through a buffer, so
// nothing beyond the pixels is read or written.
template <class Map>
inline void each_eight(std::uint8_t* p, std::size_t n, const Map& map) noexcept {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8, p += 32) store(p, map(load(p)));
  if (i < n) {
    alignas(32) std::uint8_t buf[32] = {};
    const std::size_t bytes = (n - i) * 4;
    std::memcpy(buf, p, bytes);
    store(buf, map(load(buf)));
    std::memcpy(p, buf, bytes);
  }
}

inline V byte_lane(V x, int k) noexcept {
  return _mm256_and_si256(_mm256_srli_epi32(x, 8 * k), _mm256_set1_epi32(0xFF));
}
inline V alpha_of(V x) noexcept {
  return _mm256_and_si256(x, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}
// Bytes 0, 1, 2 from three lanes of 0..255 and alpha from x.
inline V join(V x, V c0, V c1, V c2) noexcept {
  return _mm256_or_si256(_mm256_or_si256(alpha_of(x), c0),
                         _mm256_or_si256(_mm256_slli_epi32(c1, 8), _mm256_slli_epi32(c2, 16)));
}

// Bytes 0, 1, 2 from three lanes of at most 255, a lane below 0 giving 0
// (vpackusdw saturates it), and alpha from x: packed as (b0 × 4, b1 × 4,
// b2 × 4, alpha × 4) per half and shuffled back into pixel order.
inline V pack_color(V x, V c0, V c1, V c2) noexcept {
  const V order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
                                   0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  const V words01 = _mm256_packus_epi32(c0, c1);
  const V words2a = _mm256_packus_epi32(c2, _mm256_srli_epi32(x, 24));
  return _mm256_shuffle_epi8(_mm256_packus_epi16(words01, words2a), order);
}

// Byte k of each lane, zero-extended, by one byte shuffle.
inline V byte_lane_shuffled(V x, int k) noexcept {
  const char b = static_cast<char>(k);
  return _mm256_shuffle_epi8(
      x, _mm256_setr_epi8(b, -1, -1, -1, static_cast<char>(b + 4), -1, -1, -1, static_cast<char>(b + 8), -1, -1, -1,
                          static_cast<char>(b + 12), -1, -1, -1, b, -1, -1, -1, static_cast<char>(b + 4), -1, -1, -1,
                          static_cast<char>(b + 8), -1, -1, -1, static_cast<char>(b + 12), -1, -1, -1));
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
