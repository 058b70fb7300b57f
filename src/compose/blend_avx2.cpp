// Fast rows of the blend modes (avx2; normal and add by the byte-lane
// kernels of compose_avx2.h), and dissolve's choice over pairs whose draws
// are made.
#include "compose/compose.h"
#include "compose/compose_avx2.h"
#include "compose/compose_simd.h"

namespace zelt {

CopyRow blend_row_avx2(std::int32_t mode) noexcept {
  using O = avx2::Ops;
  return simd::blend_row<O, simd::kernel_row<O, avx2_bytes::NormalKernel>,
                         simd::kernel_row<O, avx2_bytes::AddKernel>>(mode);
}

std::int32_t dissolve_pixels_avx2(std::uint8_t* d, const std::uint8_t* s, const std::int32_t* draws,
                          std::int32_t n, std::int32_t opacity) noexcept {
  return simd::dissolve_pixels<avx2::Ops>(d, s, draws, n, opacity);
}

}  // namespace zelt
