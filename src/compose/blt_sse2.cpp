// The BLT pixel rule, 4 pairs at a time (SSE2); the rule's lanes are
// described in compose_simd.h (BltAlpha).
#include "compose/compose.h"
#include "compose/compose_simd.h"
#include "frame/simd_sse2.h"

namespace zelt {

void blt_alpha_row_sse2(std::uint8_t* d, const std::uint8_t* s, std::int32_t n,
                        std::int32_t opacity) noexcept {
  simd::rule_row<sse2::Ops, simd::BltAlpha<sse2::Ops>>(d, s, n, opacity);
}

}  // namespace zelt
