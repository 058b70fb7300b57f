// The BLT pixel rule, 4 pairs at a time (SSE2); the rule's lanes are
// described in compose_simd.h (BltAlpha).
#include "compose/compose.h"
#include "compose/compose_simd.h"
#include "frame/simd_sse2.h"

namespace zelt {

void blt_alpha_rows_sse2(std::uint8_t* d, std::ptrdiff_t d_stride, const std::uint8_t* s,
                         std::ptrdiff_t s_stride, std::int32_t w, std::int32_t h,
                         std::int32_t opacity) noexcept {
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
