// The BLT pixel rule, 8 pairs at a time (AVX2); the rule's lanes are
// described in compose_avx2.h (BltKernel).
#include "compose/compose.h"
#include "compose/compose_avx2.h"
#include "compose/compose_simd.h"
#include "frame/simd_avx2.h"

namespace zelt {

void blt_alpha_rows_avx2(std::uint8_t* d, std::ptrdiff_t d_stride, const std::uint8_t* s,
                         std::ptrdiff_t s_stride, std::int32_t w, std::int32_t h,
                         std::int32_t opacity) noexcept {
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
