// Fast rows of the transfer modes replace, atop and behind (avx2; behind by
// the byte-lane kernel of compose_avx2.h); over is the BLT pixel rule's own
// fast path.
#include "compose/compose.h"
#include "compose/compose_avx2.h"
#include "compose/compose_simd.h"

namespace zelt {

CopyRow transfer_row_avx2(std::int32_t mode) noexcept {
  using O = avx2::Ops;
  return simd::transfer_row<O, blt_alpha_rows_avx2, simd::kernel_row<O, avx2_bytes::BehindKernel>>(
      mode);
}

}  // namespace zelt
