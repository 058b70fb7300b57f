// The projective resample's row with 128-bit vectors: four columns at a
// time, the same single steps lane by lane as project_pixel (cvtdq2ps and
// divps round as their scalar forms do).
#include <emmintrin.h>

#include <cstring>

#include "filter/filter.h"
#include "frame/numeric.h"
#include "frame/simd_sse2.h"

namespace zelt {

std::int32_t project_row_sse2(std::uint8_t* row, std::int32_t first, const BitmapView& copy,
                              const ProjectiveMap& t, std::int32_t nu, std::int32_t nv,
                              std::int32_t nw, bool stream, std::int32_t*) noexcept {
  const std::int32_t width = copy.width;
  using O = sse2::Ops;
  const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
  // start + factor × lane, 32-bit wrapping (paddd and the low half of the
  // product both wrap).
  const auto lane_forms = [&](std::int32_t factor, std::int32_t start) {
    return _mm_add_epi32(_mm_set1_epi32(start), O::mullo32(_mm_set1_epi32(factor), lanes));
  };
  __m128i vu = lane_forms(t.a, nu), vv = lane_forms(t.d, nv), vw = lane_forms(t.g, nw);
  const __m128i step_u = _mm_set1_epi32(wrap_mul(t.a, 4));
  const __m128i step_v = _mm_set1_epi32(wrap_mul(t.d, 4));
  const __m128i step_w = _mm_set1_epi32(wrap_mul(t.g, 4));
  const __m128 zero = _mm_setzero_ps(), thousandth = _mm_set1_ps(0.001f);
  const __m128 wv = _mm_set1_ps(static_cast<float>(copy.width));
  const __m128 hv = _mm_set1_ps(static_cast<float>(copy.height));
  std::int32_t x = first;
  for (; x <= width - 4; x += 4) {
    const __m128i is_zero = _mm_cmpeq_epi32(vw, _mm_setzero_si128());
    const __m128 den = _mm_or_ps(_mm_and_ps(_mm_castsi128_ps(is_zero), thousandth),
                                 _mm_andnot_ps(_mm_castsi128_ps(is_zero), _mm_cvtepi32_ps(vw)));
    const __m128 u = _mm_div_ps(_mm_cvtepi32_ps(vu), den);
    const __m128 v = _mm_div_ps(_mm_cvtepi32_ps(vv), den);
    const __m128 inside = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(u, zero), _mm_cmplt_ps(u, wv)),
                                     _mm_and_ps(_mm_cmpge_ps(v, zero), _mm_cmplt_ps(v, hv)));
    alignas(16) std::int32_t su[4], sv[4], in[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(su), _mm_cvttps_epi32(u));
    _mm_store_si128(reinterpret_cast<__m128i*>(sv), _mm_cvttps_epi32(v));
    _mm_store_si128(reinterpret_cast<__m128i*>(in), _mm_castps_si128(inside));
    const auto fetch = [&](int j) {
      std::int32_t px = 0;
      if (in[j] != 0)
        std::memcpy(&px, copy.base + copy.row_stride() * sv[j] + std::ptrdiff_t{su[j]} * 4, 4);
      return px;
    };
    if (stream) {  // the four pixels put together, one streaming store
      O::stream(row + std::ptrdiff_t{x} * 4, _mm_setr_epi32(fetch(0), fetch(1), fetch(2), fetch(3)));
    } else {
      for (int j = 0; j < 4; ++j) {
        const std::int32_t px = fetch(j);
        std::memcpy(row + std::ptrdiff_t{x + j} * 4, &px, 4);
      }
    }
    vu = _mm_add_epi32(vu, step_u);
    vv = _mm_add_epi32(vv, step_v);
    vw = _mm_add_epi32(vw, step_w);
  }
  return x;
}

}  // namespace zelt
