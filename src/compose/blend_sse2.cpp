// Fast rows of the blend modes (sse2), and dissolve's choice over pairs
// whose draws are made.
#include "compose/compose.h"
#include "compose/compose_simd.h"
#include "frame/simd_sse2.h"

namespace zelt {

CopyRow blend_row_sse2(std::int32_t mode) noexcept { return simd::blend_row<sse2::Ops>(mode); }

std::int32_t dissolve_pixels_sse2(std::uint8_t* d, const std::uint8_t* s, const std::int32_t* draws,
                          std::int32_t n, std::int32_t opacity) noexcept {
  return simd::dissolve_pixels<sse2::Ops>(d, s, draws, n, opacity);
}

}  // namespace zelt
