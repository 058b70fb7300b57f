// Fast rows of the transfer modes replace, atop and behind (sse2); over is
// the BLT pixel rule's own fast path.
#include "compose/compose.h"
#include "compose/compose_simd.h"
#include "frame/simd_sse2.h"

namespace zelt {

CopyRow transfer_row_sse2(std::int32_t mode) noexcept {
  using O = sse2::Ops;
  switch (mode) {
    case kTransferOver: return blt_alpha_rows_sse2;
    case kTransferReplace: return simd::rule_row<O, simd::TransferReplace<O>>;
    case kTransferAtop: return simd::rule_row<O, simd::TransferAtop<O>>;
    case kTransferBehind: return simd::rule_row<O, simd::TransferBehind<O>>;
    default: return nullptr;
  }
}

}  // namespace zelt
