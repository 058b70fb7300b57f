// The projective resample: every pixel fetches the nearest pixel of a
// working copy at a position given by two linear forms over a third.
#include <cstring>

#include "filter/filter.h"
#include "frame/numeric.h"

#if defined(__SSE2__) && !defined(ZELT_FORCE_SCALAR)
#include <emmintrin.h>
#define ZELT_PROJECT_SSE2 1
#endif

namespace zelt {

namespace {

// Denominator of the mapping: single(nw), or 0.001 in single when nw is 0.
inline float project_denominator(std::int32_t nw) noexcept {
  return nw == 0 ? 0.001f : static_cast<float>(nw);
}

// U = single(nu) / den and V = single(nv) / den. Inside when 0 <= U < W and
// 0 <= V < H, tested before truncation (-0.0 is inside, -0.5 outside); the
// pixel then copies all four bytes of the copy's pixel at column trunc(U),
// memory row trunc(V). Outside gives 0, 0, 0, 0. Since W (as single) is the
// single nearest W, a single U below it truncates to at most W - 1, and the
// same for V and H.
inline void project_pixel(std::uint8_t* dst, const BitmapView& copy, float width_f, float height_f,
                          std::int32_t nu, std::int32_t nv, std::int32_t nw) noexcept {
  const float den = project_denominator(nw);
  const float u = static_cast<float>(nu) / den;
  const float v = static_cast<float>(nv) / den;
  if (u < 0.0f || u >= width_f || v < 0.0f || v >= height_f) {
    std::memset(dst, 0, 4);
    return;
  }
  const std::uint8_t* src = copy.base + copy.row_stride() * static_cast<std::int32_t>(v) +
                            std::ptrdiff_t{static_cast<std::int32_t>(u)} * 4;
  std::memcpy(dst, src, 4);
}

bool project_run(const BitmapView& view, const ProjectiveMap& t, Isa isa) noexcept {
  const WorkingCopy wc(view);
  if (!wc.ok()) return false;
  const std::int32_t width = view.width, height = view.height;
  if (width <= 0 || height <= 0) return true;
  const float width_f = static_cast<float>(width), height_f = static_cast<float>(height);
#if !defined(ZELT_PROJECT_SSE2)
  static_cast<void>(isa);
#endif

  // Memory row m runs from the bottom row (at base) upward. The forms are
  // stepped by their column factors; in wrapping arithmetic this equals
  // forming a·x + b·m + c afresh.
  std::uint8_t* row = view.base;
  for (std::int32_t m = 0; m < height; ++m, row += view.row_stride()) {
    std::int32_t nu = wrap_add(wrap_mul(t.b, m), t.c);
    std::int32_t nv = wrap_add(wrap_mul(t.e, m), t.f);
    std::int32_t nw = wrap_add(wrap_mul(t.h, m), t.k);
    std::int32_t x = 0;
#if defined(ZELT_PROJECT_SSE2)
    if (isa != Isa::kScalar && width >= 4) {
      const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
      const auto lane_forms = [&](std::int32_t factor, std::int32_t start) {
        // start + factor × lane, 32-bit wrapping (paddd and the low half of
        // the product both wrap).
        const __m128i f = _mm_set1_epi32(factor);
        const __m128i even = _mm_mul_epu32(f, lanes);
        const __m128i odd = _mm_mul_epu32(f, _mm_srli_si128(lanes, 4));
        const __m128i prod = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                                _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
        return _mm_add_epi32(_mm_set1_epi32(start), prod);
      };
      __m128i vu = lane_forms(t.a, nu), vv = lane_forms(t.d, nv), vw = lane_forms(t.g, nw);
      const __m128i step_u = _mm_set1_epi32(wrap_mul(t.a, 4));
      const __m128i step_v = _mm_set1_epi32(wrap_mul(t.d, 4));
      const __m128i step_w = _mm_set1_epi32(wrap_mul(t.g, 4));
      const __m128 zero = _mm_setzero_ps(), thousandth = _mm_set1_ps(0.001f);
      const __m128 wv = _mm_set1_ps(width_f), hv = _mm_set1_ps(height_f);
      for (; x + 4 <= width; x += 4) {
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
        for (int j = 0; j < 4; ++j) {
          std::uint8_t* dst = row + std::ptrdiff_t{x + j} * 4;
          if (in[j] == 0) {
            std::memset(dst, 0, 4);
          } else {
            std::memcpy(dst,
                        wc.copy.base + wc.copy.row_stride() * sv[j] + std::ptrdiff_t{su[j]} * 4, 4);
          }
        }
        vu = _mm_add_epi32(vu, step_u);
        vv = _mm_add_epi32(vv, step_v);
        vw = _mm_add_epi32(vw, step_w);
      }
      nu = wrap_add(nu, wrap_mul(t.a, x));
      nv = wrap_add(nv, wrap_mul(t.d, x));
      nw = wrap_add(nw, wrap_mul(t.g, x));
    }
#endif
    for (; x < width; ++x) {
      project_pixel(row + std::ptrdiff_t{x} * 4, wc.copy, width_f, height_f, nu, nv, nw);
      nu = wrap_add(nu, t.a);
      nv = wrap_add(nv, t.d);
      nw = wrap_add(nw, t.g);
    }
  }
  return true;
}

}  // namespace

bool project(const BitmapView& view, const ProjectiveMap& map) noexcept {
  return project_run(view, map, simd_isa());
}

bool project_walk(const BitmapView& view, const ProjectiveMap& map) noexcept {
  return project_run(view, map, Isa::kScalar);
}

}  // namespace zelt
