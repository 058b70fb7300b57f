// Fast rows of the transfer modes replace, atop and behind (avx2); over is
// the BLT pixel rule's own fast path.
#include "compose/compose.h"
#include "compose/compose_avx2.h"
#include "compose/compose_simd.h"
#include "frame/simd_avx2.h"

namespace zelt {

CopyRow transfer_row_avx2(std::int32_t mode) noexcept {
  using O = avx2::Ops;
  switch (mode) {
    case kTransferOver: return blt_alpha_rows_avx2;
    case kTransferReplace: return simd::rule_row<O, simd::TransferReplace<O>>;
    case kTransferAtop: return simd::rule_row<O, simd::TransferAtop<O>>;
    case kTransferBehind: return simd::kernel_row<O, avx2_bytes::BehindKernel>;
    default: return nullptr;
  }
}

}  // namespace zelt
