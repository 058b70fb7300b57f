// Fast rows of the blend modes whose arithmetic needs no division by a
// pixel's byte (sse2). Soft light, colour dodge, colour burn and divide
// divide by a byte and keep the scalar rule; dissolve draws per pixel.
#include "compose/compose.h"
#include "compose/compose_simd.h"
#include "frame/simd_sse2.h"

namespace zelt {

CopyRow blend_row_sse2(std::int32_t mode) noexcept {
  using O = sse2::Ops;
  switch (mode) {
    case kBlendNormal: return simd::rule_row<O, simd::BlendNormalRule<O>>;
    case kBlendAdd: return simd::rule_row<O, simd::BlendAddRule<O>>;
    case kBlendSubtract: return simd::rule_row<O, simd::Blend<O, simd::BlendSubtract<O>>>;
    case kBlendMultiply: return simd::rule_row<O, simd::Blend<O, simd::BlendMultiply<O>>>;
    case kBlendScreen: return simd::rule_row<O, simd::Blend<O, simd::BlendScreen<O>>>;
    case kBlendMultiplyOrScreen: return simd::rule_row<O, simd::Blend<O, simd::BlendMultiplyOrScreen<O>>>;
    case kBlendLinearBurn: return simd::rule_row<O, simd::Blend<O, simd::BlendLinearBurn<O>>>;
    case kBlendDifference: return simd::rule_row<O, simd::BlendDifference<O>>;
    default: return nullptr;
  }
}

}  // namespace zelt
