// Fast rows of the transfer modes replace, atop and behind (sse2); over is
// the BLT pixel rule's own fast path.
#include "compose/compose.h"
#include "compose/compose_simd.h"
#include "frame/simd_sse2.h"

namespace zelt {

CopyRow transfer_row_sse2(std::int32_t mode) noexcept {
  return simd::transfer_row<sse2::Ops, blt_alpha_rows_sse2>(mode);
}

}  // namespace zelt
