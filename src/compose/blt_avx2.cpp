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

}  // namespace zelt
