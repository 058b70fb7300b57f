// The BLT pixel rule, 8 pairs at a time (AVX2); the rule's lanes are
// described in compose_simd.h (BltAlpha).
#include "compose/compose.h"
#include "compose/compose_simd.h"
#include "frame/simd_avx2.h"

namespace zelt {

void blt_alpha_row_avx2(std::uint8_t* d, const std::uint8_t* s, std::int32_t n,
                        std::int32_t opacity) noexcept {
  simd::rule_row<avx2::Ops, simd::BltAlpha<avx2::Ops>>(d, s, n, opacity);
}

}  // namespace zelt
