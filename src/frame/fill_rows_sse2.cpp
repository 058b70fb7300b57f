// The rectangle fill with 16-byte stores: four pixels per store, the last
// 1..3 pixels of a run one by one.
#include <emmintrin.h>

#include <cstring>

#include "frame/fill_rows.h"

namespace zelt {

namespace {

void fill_run_sse2(std::uint8_t* p, std::size_t n, __m128i four,
                   const std::uint8_t px[4]) noexcept {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16, p += 64) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 48), four);
  }
  for (; i + 4 <= n; i += 4, p += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
  for (; i < n; ++i, p += 4) std::memcpy(p, px, 4);
}

}  // namespace

void fill_rows_sse2(std::uint8_t* row, std::ptrdiff_t row_stride, std::int32_t w, std::int32_t h,
                    const std::uint8_t px[4]) noexcept {
  std::int32_t word;
  std::memcpy(&word, px, 4);
  const __m128i four = _mm_set1_epi32(word);
  const auto n = static_cast<std::size_t>(w);
  if (std::ptrdiff_t{w} * 4 == row_stride) {
    // Whole rows: one block in memory, from the start of the bottom row.
    fill_run_sse2(row - row_stride * (h - 1), n * static_cast<std::size_t>(h), four, px);
    return;
  }
  for (std::int32_t j = 0; j < h; ++j, row -= row_stride) fill_run_sse2(row, n, four, px);
}

}  // namespace zelt
