// Fast rows of the blend modes (avx2): those whose arithmetic needs no
// division by a pixel's byte, and divide. Soft light, colour dodge and
// colour burn keep the scalar rule; dissolve draws per pixel.
#include "compose/compose.h"
#include "compose/compose_avx2.h"
#include "compose/compose_simd.h"
#include "frame/simd_avx2.h"

namespace zelt {

CopyRow blend_row_avx2(std::int32_t mode) noexcept {
  using O = avx2::Ops;
  switch (mode) {
    case kBlendNormal: return simd::kernel_row<O, avx2_bytes::NormalKernel>;
    case kBlendAdd: return simd::kernel_row<O, avx2_bytes::AddKernel>;
    case kBlendSubtract: return simd::rule_row<O, simd::Blend<O, simd::BlendSubtract<O>>>;
    case kBlendMultiply: return simd::rule_row<O, simd::Blend<O, simd::BlendMultiply<O>>>;
    case kBlendScreen: return simd::rule_row<O, simd::Blend<O, simd::BlendScreen<O>>>;
    case kBlendMultiplyOrScreen: return simd::rule_row<O, simd::Blend<O, simd::BlendMultiplyOrScreen<O>>>;
    case kBlendDivide: return simd::rule_row<O, simd::Blend<O, simd::BlendDivide<O>>>;
    case kBlendLinearBurn: return simd::rule_row<O, simd::Blend<O, simd::BlendLinearBurn<O>>>;
    case kBlendDifference: return simd::rule_row<O, simd::BlendDifference<O>>;
    default: return nullptr;
  }
}

}  // namespace zelt
