// The projective resample, eight pixels at a time (AVX2).
#include <immintrin.h>

#include "filter/filter.h"
#include "frame/numeric.h"
#include "frame/simd_avx2.h"

namespace zelt {

// The mapping of project_pixel in eight lanes: the forms start + factor ×
// lane in wrapping 32-bit lanes (vpmulld keeps the low 32 bits of the
// product, vpaddd wraps), converted to single (vcvtdq2ps rounds as the
// scalar conversion does), the zero denominator replaced by 0.001, each
// quotient one correctly rounded single division (vdivps, as divss), the
// bounds tested before truncation, and the copy's pixel fetched only for
// the lanes inside (a masked gather; the others stay 0). An inside pixel's
// index trunc(V) × W + trunc(U) lies below W × H.
std::int32_t project_row_avx2(std::uint8_t* row, std::int32_t first, const BitmapView& copy,
                              const ProjectiveMap& t, std::int32_t nu, std::int32_t nv,
                              std::int32_t nw, bool stream, std::int32_t* history) noexcept {
  const std::int32_t width = copy.width, height = copy.height;
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const auto lane_forms = [&](std::int32_t factor, std::int32_t start) {
    return _mm256_add_epi32(_mm256_set1_epi32(start),
                            _mm256_mullo_epi32(_mm256_set1_epi32(factor), lanes));
  };
  __m256i vu = lane_forms(t.a, nu), vv = lane_forms(t.d, nv), vw = lane_forms(t.g, nw);
  const __m256i step_u = _mm256_set1_epi32(wrap_mul(t.a, 8));
  const __m256i step_v = _mm256_set1_epi32(wrap_mul(t.d, 8));
  const __m256i step_w = _mm256_set1_epi32(wrap_mul(t.g, 8));
  const __m256 zero = _mm256_setzero_ps(), thousandth = _mm256_set1_ps(0.001f);
  const __m256 wv = _mm256_set1_ps(static_cast<float>(width));
  const __m256 hv = _mm256_set1_ps(static_cast<float>(height));
  const __m256i width_v = _mm256_set1_epi32(width);
  const auto* base = reinterpret_cast<const int*>(copy.base);
  std::int32_t x = first;
  for (; x <= width - 8; x += 8) {
    const __m256 is_zero = _mm256_castsi256_ps(_mm256_cmpeq_epi32(vw, _mm256_setzero_si256()));
    const __m256 den = _mm256_blendv_ps(_mm256_cvtepi32_ps(vw), thousandth, is_zero);
    const __m256 u = _mm256_div_ps(_mm256_cvtepi32_ps(vu), den);
    const __m256 v = _mm256_div_ps(_mm256_cvtepi32_ps(vv), den);
    const __m256 inside =
        _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(u, zero, _CMP_GE_OQ), _mm256_cmp_ps(u, wv, _CMP_LT_OQ)),
                      _mm256_and_ps(_mm256_cmp_ps(v, zero, _CMP_GE_OQ), _mm256_cmp_ps(v, hv, _CMP_LT_OQ)));
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_cvttps_epi32(v), width_v),
                                           _mm256_cvttps_epi32(u));
    if (history != nullptr) {
      // Lanes outside the copy give any index: the hint is formed as an
      // integer in wrapping lanes and never faults.
      auto* h = reinterpret_cast<__m256i*>(history + x);
      const __m256i last = _mm256_loadu_si256(h);
      _mm256_storeu_si256(h, index);
      const __m256i next = _mm256_sub_epi32(_mm256_add_epi32(index, index), last);
      prefetch_at(base, std::ptrdiff_t{_mm256_cvtsi256_si32(next)} * 4);
      prefetch_at(base, std::ptrdiff_t{_mm256_extract_epi32(next, 7)} * 4);
    }
    const __m256i px = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, index,
                                                   _mm256_castps_si256(inside), 4);
    std::uint8_t* out = row + std::ptrdiff_t{x} * 4;
    if (stream) {
      avx2::Ops::stream(out, px);
    } else {
      avx2::Ops::store(out, px);
    }
    vu = _mm256_add_epi32(vu, step_u);
    vv = _mm256_add_epi32(vv, step_v);
    vw = _mm256_add_epi32(vw, step_w);
  }
  return x;
}

}  // namespace zelt
