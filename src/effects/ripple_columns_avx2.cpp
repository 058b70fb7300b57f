// The columns' wave, eight pixels per store (AVX2): a vector of columns
// meets few runs (the offset changes every few columns); where every lane
// is inside its run it takes one load per run, blended by lanes, where none
// is it stores zeros, and otherwise it is gathered, each lane from its own
// source row.
#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "effects/effects.h"
#include "frame/simd_avx2.h"

namespace zelt {

namespace {

constexpr std::int32_t kLanes = 8;
// Rows ahead of the first use at which a source row is asked for.
constexpr std::int64_t kRowsAhead = 2;

__m256i load8(const std::int32_t* p) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

}  // namespace

// The runs met in one vector of eight columns: each distinct (first, end)
// with the lanes that have it, and the rows where every lane is inside its
// run (from all_first to all_end; never where a lane has none) or none is
// (before any_first or from any_end on, the bounds of the lanes' runs;
// every row where no lane has a run).
struct VectorRuns {
  std::int32_t count;
  std::int32_t first[kLanes], end[kLanes];
  std::int32_t index[kLanes];  // x0 + i + src_width × first of the vector's first column i
  std::uint8_t lanes[kLanes];
  std::int32_t all_first, all_end, any_first, any_end;
};

void ripple_band_avx2(const RippleBand& b) noexcept {
  VectorRuns runs[kRippleBand / kLanes];
  for (std::int32_t i = 0; i + kLanes <= b.n; i += kLanes) {
    VectorRuns& r = runs[i / kLanes];
    r.count = 0;
    r.all_first = b.first[i], r.all_end = b.end[i];
    r.any_first = INT32_MAX, r.any_end = INT32_MIN;
    for (std::int32_t k = 0; k < kLanes; ++k) {
      const std::int32_t f = b.first[i + k], e = b.end[i + k];
      r.all_first = std::max(r.all_first, f), r.all_end = std::min(r.all_end, e);
      if (f < e) r.any_first = std::min(r.any_first, f), r.any_end = std::max(r.any_end, e);
      std::int32_t j = 0;
      while (j < r.count && !(r.first[j] == f && r.end[j] == e)) ++j;
      if (j == r.count) {
        r.first[j] = f, r.end[j] = e, r.lanes[j] = 0;
        r.index[j] = b.x0 + i + b.src_width * f;  // within ±(W + Ws × H)
        ++r.count;
      }
      r.lanes[j] = static_cast<std::uint8_t>(r.lanes[j] | (1u << k));
    }
  }
  const auto* s = reinterpret_cast<const int*>(b.s);
  const __m256i lane_bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
  // The last vector of a band of at least eight columns overlaps the one
  // before it: every pixel's value depends only on its column and row, so
  // storing one twice stores the same bytes.
  const std::int32_t last = b.n - kLanes;
  std::uint8_t* d = b.d;
  for (std::int32_t y = b.rows - 1; y >= 0; --y, d += b.d_stride) {
    ripple_band_ahead(b, y, kRowsAhead);
    const std::int32_t row_index = b.src_width * y;
    const __m256i yv = _mm256_set1_epi32(y), y1 = _mm256_set1_epi32(y + 1);
    const __m256i row_v = _mm256_set1_epi32(row_index);
    // Gathered: first ≤ y < end, lane by lane; only those lanes are read.
    const auto gathered = [&](std::int32_t i) {
      const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi32(y1, load8(b.first + i)),
                                              _mm256_cmpgt_epi32(load8(b.end + i), yv));
      const __m256i at = _mm256_sub_epi32(load8(b.index + i), row_v);
      return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), s, at, inside, 4);
    };
    // Every lane inside its run: each run's eight pixels of its source row
    // from the vector's first column, blended in by the run's lanes. All
    // eight columns lie in the source (each has a run), and each run's row
    // is a source row here, so every load stays in the source.
    const auto blended = [&](const VectorRuns& r) {
      const auto row = [&](std::int32_t j) {
        const std::int32_t at = r.index[j] - row_index;
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.s + std::ptrdiff_t{at} * 4));
      };
      __m256i v = row(0);
      for (std::int32_t j = 1; j < r.count; ++j) {
        const __m256i mask = _mm256_cmpeq_epi32(
            _mm256_and_si256(_mm256_set1_epi32(r.lanes[j]), lane_bits), lane_bits);
        v = _mm256_blendv_epi8(v, row(j), mask);
      }
      return v;
    };
    const bool stream = b.stream && (reinterpret_cast<std::uintptr_t>(d) & 31) == 0;
    const auto store = [d, stream](std::int32_t i, __m256i v) {
      std::uint8_t* out = d + std::ptrdiff_t{i} * 4;
      if (stream) {
        avx2::Ops::stream(out, v);
      } else {
        avx2::Ops::store(out, v);
      }
    };
    if (b.n < kLanes) {
      for (std::int32_t i = 0; i < b.n; ++i) ripple_band_pixel(b, d, i, y);
      continue;
    }
    std::int32_t i = 0;
    for (; i + kLanes <= b.n; i += kLanes) {
      const VectorRuns& r = runs[i / kLanes];
      if (r.all_first <= y && y < r.all_end) {
        store(i, blended(r));
      } else if (y < r.any_first || y >= r.any_end) {
        store(i, _mm256_setzero_si256());
      } else {
        store(i, gathered(i));
      }
    }
    if (i < b.n)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + std::ptrdiff_t{last} * 4), gathered(last));
  }
}

}  // namespace zelt
