// The BLT pixel rule, 4 pairs at a time (SSE2); the rule's lanes are
// described in compose_simd.h (BltAlpha).
#include <cstring>

#include "compose/compose.h"
#include "compose/compose_simd.h"
#include "frame/simd_sse2.h"

namespace zelt {

namespace {

std::int32_t load_pixel(const std::uint8_t* p) noexcept {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void store_pixel(std::uint8_t* p, __m128i v) noexcept {
  const std::int32_t x = _mm_cvtsi128_si32(v);
  std::memcpy(p, &x, 4);
}

// How many rows ahead of the one it works on a walk of narrow rows asks for
// memory: rows lie a stride apart, too far for the hardware to guess, and
// each row holds too little work to wait for its lines.
constexpr std::ptrdiff_t kNarrowRowsAhead = 16;

// Rows of 1 to 7 pairs (w), h rows as in a CopyRow, from the lowest row in
// memory up. A vector holds the pairs of four rows of 1 pair, of two rows
// of 2 pairs, or of one row of 3 pairs; loads and stores of 4 or 8 bytes
// reach no byte outside the rectangle. Rows of 4 to 7 pairs take one
// vector, or two overlapping ones computed before either is stored
// (walk_row_vectors). Every vector is loaded whole (source and
// destination) before it is stored, so the same pixels read and written in
// place give the rule's bytes. Lanes that hold no pair are zero; their
// results are not stored.
template <bool kFullOpacity>
void blt_alpha_narrow(std::uint8_t* d, std::ptrdiff_t d_stride, const std::uint8_t* s,
                      std::ptrdiff_t s_stride, std::int32_t w, std::int32_t h,
                      std::int32_t opacity) noexcept {
  using O = sse2::Ops;
  const auto rule = simd::pixel_rule_on<O, kFullOpacity>(opacity, simd::BltAlpha<O>{});
  simd::lowest_row_first(d, d_stride, s, s_stride, h);
  const std::ptrdiff_t d_ahead = -kNarrowRowsAhead * d_stride;
  const std::ptrdiff_t s_ahead = -kNarrowRowsAhead * s_stride;
  const auto ahead = [&](const std::uint8_t* dp, const std::uint8_t* sp) {
    prefetch_at<true>(dp, d_ahead);
    prefetch_at(sp, s_ahead);
  };
  const auto one = [](const std::uint8_t* p) { return _mm_cvtsi32_si128(load_pixel(p)); };
  const auto two = [](const std::uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  };
  std::int32_t j = 0;
  if (w == 1) {
    const auto four = [&one](const std::uint8_t* p, std::ptrdiff_t stride) {
      return _mm_unpacklo_epi64(_mm_unpacklo_epi32(one(p), one(p - stride)),
                                _mm_unpacklo_epi32(one(p - 2 * stride), one(p - 3 * stride)));
    };
    for (; j + 4 <= h; j += 4, d -= 4 * d_stride, s -= 4 * s_stride) {
      for (std::ptrdiff_t r = 0; r < 4; ++r) ahead(d - r * d_stride, s - r * s_stride);
      const __m128i v = rule(four(d, d_stride), four(s, s_stride));
      store_pixel(d, v);
      store_pixel(d - d_stride, _mm_shuffle_epi32(v, 1));
      store_pixel(d - 2 * d_stride, _mm_shuffle_epi32(v, 2));
      store_pixel(d - 3 * d_stride, _mm_shuffle_epi32(v, 3));
    }
    for (; j < h; ++j, d -= d_stride, s -= s_stride) store_pixel(d, rule(one(d), one(s)));
  } else if (w == 2) {
    const auto pair = [&two](const std::uint8_t* p, std::ptrdiff_t stride) {
      return _mm_unpacklo_epi64(two(p), two(p - stride));
    };
    for (; j + 2 <= h; j += 2, d -= 2 * d_stride, s -= 2 * s_stride) {
      ahead(d, s);
      ahead(d - d_stride, s - s_stride);
      const __m128i v = rule(pair(d, d_stride), pair(s, s_stride));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d - d_stride), _mm_unpackhi_epi64(v, v));
    }
    if (j < h) _mm_storel_epi64(reinterpret_cast<__m128i*>(d), rule(two(d), two(s)));
  } else if (w == 3) {
    const auto three = [&one, &two](const std::uint8_t* p) {
      return _mm_unpacklo_epi64(two(p), one(p + 8));
    };
    for (; j < h; ++j, d -= d_stride, s -= s_stride) {
      ahead(d, s);
      ahead(d + 8, s + 8);
      const __m128i v = rule(three(d), three(s));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v);
      store_pixel(d + 8, _mm_unpackhi_epi64(v, v));
    }
  } else {
    const auto compute = [&rule](const std::uint8_t* dp, const std::uint8_t* sp) {
      const __m128i sv = O::load(sp);
      return rule(O::load(dp), sv);
    };
    const std::ptrdiff_t last = std::ptrdiff_t{w} * 4 - 1;
    for (; j < h; ++j, d -= d_stride, s -= s_stride) {
      ahead(d, s);
      ahead(d + last, s + last);
      simd::walk_row_vectors<O>(d, s, w, compute, simd::StoreDestination<O>{});
    }
  }
}

}  // namespace

void blt_alpha_rows_sse2(std::uint8_t* d, std::ptrdiff_t d_stride, const std::uint8_t* s,
                         std::ptrdiff_t s_stride, std::int32_t w, std::int32_t h,
                         std::int32_t opacity) noexcept {
  if (w < 8) {
    if (w <= 0 || h <= 0) return;
    if (opacity == 255) {
      blt_alpha_narrow<true>(d, d_stride, s, s_stride, w, h, opacity);
    } else {
      blt_alpha_narrow<false>(d, d_stride, s, s_stride, w, h, opacity);
    }
    return;
  }
  simd::rule_row<sse2::Ops, simd::BltAlpha<sse2::Ops>>(d, d_stride, s, s_stride, w, h, opacity);
}

void blt_alpha_pieces_sse2(std::uint8_t* d, std::ptrdiff_t d_step, const std::uint8_t* const* s,
                           std::ptrdiff_t s_step, std::int32_t count, std::int32_t piece,
                           std::int32_t rows, std::int32_t opacity) noexcept {
  using O = sse2::Ops;
  const auto walk = [&](auto full_opacity) {
    simd::walk_pieces<O>(d, d_step, s, s_step, count, piece, rows,
                         simd::pixel_rule<O, decltype(full_opacity)::value>(opacity, simd::BltAlpha<O>{}));
  };
  if (opacity == 255) {
    walk(std::true_type{});
  } else {
    walk(std::false_type{});
  }
}

void blt_move_row_sse2(std::uint8_t* d, std::uint8_t* s, std::int32_t n, std::ptrdiff_t d_ahead,
                       std::ptrdiff_t s_ahead) noexcept {
  using O = sse2::Ops;
  simd::walk_row_vectors<O>(d, s, n, simd::pixel_rule<O, true>(255, simd::BltAlpha<O>{}),
                            simd::StoreAndClearSource<O>{}, simd::Ahead{d_ahead, s_ahead});
}

}  // namespace zelt
