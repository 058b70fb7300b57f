// The operations of sse2::Ops plus single-precision lanes, for the blend
// rules of compose_simd.h that divide by a pixel's byte or need products
// wider than 16 bits (multiply, soft light, colour dodge, colour burn,
// divide) and for dissolve's test of its draws. SSE2 has no 32-bit multiply, but single precision holds every
// integer below 2^24 exactly, and a sum, difference or product of such
// integers is exact while its value stays below 2^24: the rules keep every
// intermediate there and say why beside each step.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "frame/simd_sse2.h"

namespace zelt::sse2_lanes {

struct Ops : sse2::Ops {
  using F = __m128;

  // Unsigned 16-bit lanes 0..3 or 4..7 as single-precision values, in the
  // order of mul_wide_lo / mul_wide_hi (narrow_f undoes them).
  static F f_lo(V v) noexcept { return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, _mm_setzero_si128())); }
  static F f_hi(V v) noexcept { return _mm_cvtepi32_ps(_mm_unpackhi_epi16(v, _mm_setzero_si128())); }
  // 32-bit integer lanes (as mul_wide_lo gives them) as single precision.
  static F f_of32(V v) noexcept { return _mm_cvtepi32_ps(v); }
  // Truncated toward zero and packed back to 16-bit lanes, saturating to
  // the signed 16-bit range.
  static V narrow_f(F lo, F hi) noexcept {
    return _mm_packs_epi32(_mm_cvttps_epi32(lo), _mm_cvttps_epi32(hi));
  }
  // The value truncated toward zero, still in single precision (|x| < 2^31).
  static F ftrunc(F x) noexcept { return _mm_cvtepi32_ps(_mm_cvttps_epi32(x)); }

  static F fset(float x) noexcept { return _mm_set1_ps(x); }
  static F fadd(F a, F b) noexcept { return _mm_add_ps(a, b); }
  static F fsub(F a, F b) noexcept { return _mm_sub_ps(a, b); }
  static F fmul(F a, F b) noexcept { return _mm_mul_ps(a, b); }
  static F fdiv(F a, F b) noexcept { return _mm_div_ps(a, b); }
  static F fmin(F a, F b) noexcept { return _mm_min_ps(a, b); }
  static F fmax(F a, F b) noexcept { return _mm_max_ps(a, b); }

  // 32-bit integer lanes.
  static V trunc32(F x) noexcept { return _mm_cvttps_epi32(x); }
  static V sub32(V a, V b) noexcept { return _mm_sub_epi32(a, b); }
  static V gt32(V a, V b) noexcept { return _mm_cmpgt_epi32(a, b); }
  template <int kBits>
  static V shl32(V a) noexcept { return _mm_slli_epi32(a, kBits); }
};

}  // namespace zelt::sse2_lanes
