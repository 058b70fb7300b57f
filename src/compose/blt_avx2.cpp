// The BLT pixel rule, 8 pairs at a time (AVX2); the rule's lanes are
// described in compose_avx2.h (BltKernel).
#include <algorithm>

#include "compose/compose.h"
#include "compose/compose_avx2.h"
#include "compose/compose_simd.h"
#include "frame/simd_avx2.h"

namespace zelt {

namespace {

// How many rows ahead of the one it works on a walk of narrow rows asks for
// memory (as the 16-byte walk of narrow rows does).
constexpr std::ptrdiff_t kNarrowRowsAhead = 16;

__m128i load16(const std::uint8_t* p) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void store16(std::uint8_t* p, __m128i v) noexcept {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The 4 pairs at lo and the 4 at hi in one vector; the kernel works within
// each 16-byte half, so the halves may come from anywhere.
__m256i halves(const std::uint8_t* lo, const std::uint8_t* hi) noexcept {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(load16(lo)), load16(hi), 1);
}

// Asks for the first and last line of rows [from, to) of both rectangles
// (rows from the lowest, each next one −stride bytes on).
void prefetch_rows(const std::uint8_t* d, std::ptrdiff_t d_stride, const std::uint8_t* s,
                   std::ptrdiff_t s_stride, std::ptrdiff_t last, std::int32_t from,
                   std::int32_t to) noexcept {
  for (std::int32_t j = from; j < to; ++j) {
    prefetch_at<true>(d, -j * d_stride);
    prefetch_at<true>(d, last - j * d_stride);
    prefetch_at(s, -j * s_stride);
    prefetch_at(s, last - j * s_stride);
  }
}

// Rows of 4 to 15 pairs (w), h rows as in a CopyRow, from the lowest row
// in memory up, asking for the rows kNarrowRowsAhead on (and for the first
// ones before the walk starts, which is all of a sprite's). A row of 4 to
// 7 pairs takes one kernel call (two rows at a time where w = 4): its
// first 4 pairs in the low half, its last 4 in the high half, overlapping
// where w < 8; a row of 8 pairs one vector, and a row of 9 to 15 pairs its
// first 8 and its last 8.
// All the vectors of a row are computed from the bytes as they were before
// any of them is stored, so a pair met twice gets the same result twice;
// the same pixels read and written in place give the rule's bytes.
template <bool kFullOpacity>
void blt_alpha_narrow_avx2(std::uint8_t* d, std::ptrdiff_t d_stride, const std::uint8_t* s,
                           std::ptrdiff_t s_stride, std::int32_t w, std::int32_t h,
                           std::int32_t opacity) noexcept {
  using O = avx2::Ops;
  const avx2_bytes::BltKernel<kFullOpacity> kernel(opacity);
  simd::lowest_row_first(d, d_stride, s, s_stride, h);
  const std::ptrdiff_t last = std::ptrdiff_t{w} * 4 - 1;
  prefetch_rows(d, d_stride, s, s_stride, last, 0, std::min<std::int32_t>(h, kNarrowRowsAhead));
  // Rows j + kNarrowRowsAhead up to the (count − 1)-th after it, seen from
  // row j (at d, s).
  const auto ahead = [&](std::int32_t j, std::int32_t count) {
    const auto from = static_cast<std::int32_t>(kNarrowRowsAhead);
    if (j + from < h)
      prefetch_rows(d, d_stride, s, s_stride, last, from, std::min(from + count, h - j));
  };
  std::int32_t j = 0;
  if (w == 8) {
    for (; j < h; ++j, d -= d_stride, s -= s_stride) {
      ahead(j, 1);
      const __m256i sv = O::load(s);
      O::store(d, kernel(O::load(d), sv));
    }
    return;
  }
  if (w > 8) {
    const std::ptrdiff_t at = std::ptrdiff_t{w - 8} * 4;
    for (; j < h; ++j, d -= d_stride, s -= s_stride) {
      ahead(j, 1);
      const __m256i first = kernel(O::load(d), O::load(s));
      const __m256i second = kernel(O::load(d + at), O::load(s + at));
      O::store(d, first);
      O::store(d + at, second);
    }
    return;
  }
  const std::ptrdiff_t at = std::ptrdiff_t{w - 4} * 4;
  if (w == 4) {
    for (; j + 2 <= h; j += 2, d -= 2 * d_stride, s -= 2 * s_stride) {
      ahead(j, 2);
      const __m256i sv = halves(s, s - s_stride);
      const __m256i v = kernel(halves(d, d - d_stride), sv);
      store16(d, _mm256_castsi256_si128(v));
      store16(d - d_stride, _mm256_extracti128_si256(v, 1));
    }
    if (j < h) {
      const __m256i sv = halves(s, s);
      store16(d, _mm256_castsi256_si128(kernel(halves(d, d), sv)));
    }
    return;
  }
  for (; j < h; ++j, d -= d_stride, s -= s_stride) {
    ahead(j, 1);
    const __m256i sv = halves(s, s + at);
    const __m256i v = kernel(halves(d, d + at), sv);
    store16(d, _mm256_castsi256_si128(v));
    store16(d + at, _mm256_extracti128_si256(v, 1));
  }
}

}  // namespace

void blt_alpha_rows_avx2(std::uint8_t* d, std::ptrdiff_t d_stride, const std::uint8_t* s,
                         std::ptrdiff_t s_stride, std::int32_t w, std::int32_t h,
                         std::int32_t opacity) noexcept {
  // Rows of fewer than two vectors: 4 to 15 pairs by the walk of narrow
  // rows above, fewer through the 16-byte one.
  if (w < 2 * avx2::Ops::kPixels) {
    if (w < 4) {
      blt_alpha_rows_sse2(d, d_stride, s, s_stride, w, h, opacity);
    } else if (h > 0 && opacity == 255) {
      blt_alpha_narrow_avx2<true>(d, d_stride, s, s_stride, w, h, opacity);
    } else if (h > 0) {
      blt_alpha_narrow_avx2<false>(d, d_stride, s, s_stride, w, h, opacity);
    }
    return;
  }
  simd::kernel_row<avx2::Ops, avx2_bytes::BltKernel>(d, d_stride, s, s_stride, w, h, opacity);
}

void blt_alpha_pieces_avx2(std::uint8_t* d, std::ptrdiff_t d_step, const std::uint8_t* const* s,
                           std::ptrdiff_t s_step, std::int32_t count, std::int32_t piece,
                           std::int32_t rows, std::int32_t opacity) noexcept {
  using O = avx2::Ops;
  const auto walk = [&](const auto& kernel) {
    simd::walk_pieces<O>(d, d_step, s, s_step, count, piece, rows,
                         [&kernel](const std::uint8_t* dp, const std::uint8_t* sp) {
                           const auto sv = O::load(sp);
                           return kernel(O::load(dp), sv);
                         });
  };
  if (opacity == 255) {
    walk(avx2_bytes::BltKernel<true>(opacity));
  } else {
    walk(avx2_bytes::BltKernel<false>(opacity));
  }
}

void blt_move_row_avx2(std::uint8_t* d, std::uint8_t* s, std::int32_t n, std::ptrdiff_t d_ahead,
                       std::ptrdiff_t s_ahead) noexcept {
  using O = avx2::Ops;
  const avx2_bytes::BltKernel<true> kernel(255);
  simd::walk_row_vectors<O>(
      d, s, n,
      [&kernel](const std::uint8_t* dp, const std::uint8_t* sp) {
        const auto sv = O::load(sp);
        return kernel(O::load(dp), sv);
      },
      simd::StoreAndClearSource<O>{}, simd::Ahead{d_ahead, s_ahead});
}

}  // namespace zelt
