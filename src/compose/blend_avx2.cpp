// Fast rows of the blend modes (avx2), and dissolve's choice over pairs
// whose draws are made.
#include "compose/compose.h"
#include "compose/compose_avx2.h"
#include "compose/compose_simd.h"

namespace zelt {

CopyRow blend_row_avx2(std::int32_t mode) noexcept {
  using O = avx2_lanes::Ops;
  switch (mode) {
    case kBlendNormal: return simd::kernel_row<O, avx2_bytes::NormalKernel>;
    case kBlendAdd: return simd::kernel_row<O, avx2_bytes::AddKernel>;
    case kBlendSubtract: return simd::rule_row<O, simd::Blend<O, simd::BlendSubtract<O>>>;
    case kBlendMultiply: return simd::rule_row<O, simd::Blend<O, simd::BlendMultiply<O>>>;
    case kBlendScreen: return simd::rule_row<O, simd::Blend<O, simd::BlendScreen<O>>>;
    case kBlendMultiplyOrScreen: return simd::rule_row<O, simd::Blend<O, simd::BlendMultiplyOrScreen<O>>>;
    case kBlendSoftLight: return simd::rule_row<O, simd::Blend<O, simd::BlendSoftLight<O>>>;
    case kBlendColorDodge: return simd::rule_row<O, simd::Blend<O, simd::BlendColorDodge<O>>>;
    case kBlendColorBurn: return simd::rule_row<O, simd::Blend<O, simd::BlendColorBurn<O>>>;
    case kBlendLinearBurn: return simd::rule_row<O, simd::Blend<O, simd::BlendLinearBurn<O>>>;
    case kBlendDivide: return simd::rule_row<O, simd::Blend<O, simd::BlendDivide<O>>>;
    case kBlendDifference: return simd::rule_row<O, simd::BlendDifference<O>>;
    default: return nullptr;
  }
}

std::int32_t dissolve_pixels_avx2(std::uint8_t* d, const std::uint8_t* s, const std::int32_t* draws,
                          std::int32_t n, std::int32_t opacity) noexcept {
  return simd::dissolve_pixels<avx2_lanes::Ops>(d, s, draws, n, opacity);
}

}  // namespace zelt
