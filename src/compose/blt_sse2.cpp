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

}  // namespace zelt
