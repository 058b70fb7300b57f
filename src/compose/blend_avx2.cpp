// Fast rows of the blend modes whose arithmetic needs no division by a
// pixel's byte (avx2). Soft light, colour dodge, colour burn and divide
// divide by a byte and keep the scalar rule; dissolve draws per pixel.
#include "compose/compose.h"
#include "compose/compose_simd.h"
#include "frame/simd_avx2.h"

namespace zelt {

CopyRow blend_row_avx2(std::int32_t mode) noexcept {
  using O = avx2::Ops;
  switch (mode) {
    case kBlendNormal: return simd::blend_row<O, simd::BlendNormal>;
    case kBlendAdd: return simd::blend_row<O, simd::BlendAdd>;
    case kBlendSubtract: return simd::blend_row<O, simd::BlendSubtract>;
    case kBlendMultiply: return simd::blend_row<O, simd::BlendMultiply>;
    case kBlendScreen: return simd::blend_row<O, simd::BlendScreen>;
    case kBlendMultiplyOrScreen: return simd::blend_row<O, simd::BlendMultiplyOrScreen>;
    case kBlendLinearBurn: return simd::blend_row<O, simd::BlendLinearBurn>;
    case kBlendDifference: return simd::rule_row<O, simd::BlendDifference>;
    default: return nullptr;
  }
}

}  // namespace zelt
