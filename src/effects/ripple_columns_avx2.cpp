// The columns' wave, eight pixels per store (AVX2): a vector of columns
// whose runs agree is one load of a source row; any other is gathered, each
// lane from its own source row.
#include <immintrin.h>

#include <cstring>

#include "effects/effects.h"

namespace zelt {

namespace {

constexpr std::int32_t kLanes = 8;
// Rows ahead of the first use at which a source row is asked for.
constexpr std::int64_t kRowsAhead = 2;

__m256i load8(const std::int32_t* p) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

}  // namespace

void ripple_band_avx2(const RippleBand& b) noexcept {
  // Vectors of columns whose runs are the same: their source pixels lie
  // side by side in one source row.
  bool same[kRippleBand / kLanes];
  for (std::int32_t i = 0; i + kLanes <= b.n; i += kLanes) {
    bool all = true;
    for (std::int32_t k = 1; k < kLanes; ++k)
      all = all && b.first[i + k] == b.first[i] && b.end[i + k] == b.end[i];
    same[i / kLanes] = all;
  }
  const auto* s = reinterpret_cast<const int*>(b.s);
  // The last vector of a band of at least eight columns overlaps the one
  // before it: every pixel's value depends only on its column and row, so
  // storing one twice stores the same bytes.
  const std::int32_t last = b.n - kLanes;
  std::uint8_t* d = b.d;
  for (std::int32_t y = b.rows - 1; y >= 0; --y, d += b.d_stride) {
    // The source row that the band's columns first read kRowsAhead rows on.
    const std::int64_t ahead = std::int64_t{y} - b.max_first - kRowsAhead;
    const std::int64_t ahead_at = (std::int64_t{b.x0} - std::int64_t{b.src_width} * ahead) * 4;
    for (std::int64_t at = 0; at < std::int64_t{b.n} * 4; at += 64)
      prefetch_at(b.s, static_cast<std::ptrdiff_t>(ahead_at + at));
    const std::int32_t row_index = b.src_width * y;
    const __m256i yv = _mm256_set1_epi32(y), y1 = _mm256_set1_epi32(y + 1);
    const __m256i row_v = _mm256_set1_epi32(row_index);
    const auto put = [&](std::int32_t i, bool uniform) {
      __m256i v;
      if (uniform) {
        v = b.first[i] <= y && y < b.end[i]
                ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                      b.s + std::ptrdiff_t{b.index[i] - row_index} * 4))
                : _mm256_setzero_si256();
      } else {
        // first ≤ y < end, lane by lane; only those lanes are read.
        const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi32(y1, load8(b.first + i)),
                                                _mm256_cmpgt_epi32(load8(b.end + i), yv));
        const __m256i at = _mm256_sub_epi32(load8(b.index + i), row_v);
        v = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), s, at, inside, 4);
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + std::ptrdiff_t{i} * 4), v);
    };
    if (b.n < kLanes) {
      for (std::int32_t i = 0; i < b.n; ++i) {
        std::uint32_t px = 0;
        if (b.first[i] <= y && y < b.end[i])
          std::memcpy(&px, b.s + std::ptrdiff_t{b.index[i] - row_index} * 4, 4);
        std::memcpy(d + std::ptrdiff_t{i} * 4, &px, 4);
      }
      continue;
    }
    std::int32_t i = 0;
    for (; i + kLanes <= b.n; i += kLanes) put(i, same[i / kLanes]);
    if (i < b.n) put(last, false);
  }
}

}  // namespace zelt
