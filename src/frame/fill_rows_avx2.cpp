// The rectangle fill with 32-byte stores. A run of at least 32 bytes is
// one unaligned store at its start, aligned stores (four to a step) over
// its body, and one unaligned store ending at its last byte; the head and
// tail stores overlap the body. Overlap cannot change a byte: every store
// writes the pattern in the phase of the run (the same byte at the same
// distance from the start, modulo 4), so a byte written twice is written
// the same value twice. Runs of 16 to 31 bytes are two overlapping 16-byte
// stores, shorter ones pixel by pixel.
#include <immintrin.h>

#include <cstring>

#include "frame/fill_rows.h"

namespace zelt {

namespace {

// Bytes from p to p + bytes (a multiple of 4) set to the repeated word, whose
// byte k lands at the distance k (mod 4) from p. Any alignment of p.
void fill_run_avx2(std::uint8_t* p, std::size_t bytes, std::uint32_t word) noexcept {
  if (bytes < 32) {
    if (bytes >= 16) {
      const __m128i v = _mm_set1_epi32(static_cast<int>(word));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + bytes - 16), v);
      return;
    }
    for (std::size_t i = 0; i < bytes; i += 4) std::memcpy(p + i, &word, 4);
    return;
  }
  const __m256i v = _mm256_set1_epi32(static_cast<int>(word));
  std::uint8_t* const end = p + bytes;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), v);
  // The aligned body starts s bytes past p (1..32); its pattern starts at
  // byte s mod 4 of the word: the word turned right by that many bytes
  // (little-endian lanes).
  const std::size_t s = 32 - (reinterpret_cast<std::uintptr_t>(p) & 31);
  const unsigned turn = static_cast<unsigned>(s & 3) * 8;
  const std::uint32_t body_word = turn == 0 ? word : (word >> turn) | (word << (32 - turn));
  const __m256i b = _mm256_set1_epi32(static_cast<int>(body_word));
  std::uint8_t* q = p + s;
  // Every whole aligned vector before end (q is at most end, the run being
  // 32 bytes or more); the tail store covers the rest.
  std::uint8_t* const stop = q + (static_cast<std::size_t>(end - q) & ~std::size_t{31});
  for (; q + 128 <= stop; q += 128) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(q), b);
    _mm256_store_si256(reinterpret_cast<__m256i*>(q + 32), b);
    _mm256_store_si256(reinterpret_cast<__m256i*>(q + 64), b);
    _mm256_store_si256(reinterpret_cast<__m256i*>(q + 96), b);
  }
  for (; q < stop; q += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(q), b);
}

}  // namespace

void fill_rows_avx2(std::uint8_t* row, std::ptrdiff_t row_stride, std::int32_t w, std::int32_t h,
                    const std::uint8_t px[4]) noexcept {
  std::uint32_t word;
  std::memcpy(&word, px, 4);
  const std::size_t bytes = static_cast<std::size_t>(w) * 4;
  if (std::ptrdiff_t{w} * 4 == row_stride) {
    // Whole rows: one block in memory, from the start of the bottom row.
    fill_run_avx2(row - row_stride * (h - 1), bytes * static_cast<std::size_t>(h), word);
    return;
  }
  for (std::int32_t j = 0; j < h; ++j, row -= row_stride) fill_run_avx2(row, bytes, word);
}

}  // namespace zelt
