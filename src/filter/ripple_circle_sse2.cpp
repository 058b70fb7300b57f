// The radial ripple's row walk with 128-bit vectors, four pixels per step:
// the same single steps lane by lane as the scalar walk (cvtdq2ps, subps,
// mulps, addps and sqrtps round exactly as their scalar forms); a pixel
// outside the disc (or outside the table) takes the factor 1, which keeps
// its bytes.
#include <emmintrin.h>

#include "filter/filter.h"
#include "frame/simd_sse2.h"

namespace zelt {

std::int32_t ripple_circle_row_sse2(std::uint8_t* p, std::int32_t x, std::int32_t x1, float cx,
                                    float dy2, std::int32_t radius, const float* by_distance,
                                    std::int64_t d_min, std::int64_t n) noexcept {
  const std::int32_t x_start = x;
  const __m128 vcx = _mm_set1_ps(cx), vdy2 = _mm_set1_ps(dy2);
  const __m128 limit = _mm_set1_ps(2147483648.0f), top = _mm_set1_ps(255.0f);
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const auto lookup = [&](std::int32_t d) {
    const std::int64_t j = std::int64_t{d} - d_min;
    return j >= 0 && j < n ? by_distance[j] : 1.0f;
  };
  for (; x + 3 <= x1; x += 4, p += 16) {
    const __m128 dx = _mm_sub_ps(_mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3)), vcx);
    const __m128 root = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), vdy2));
    if (_mm_movemask_ps(_mm_cmpge_ps(root, limit)) != 0) break;  // saturating lanes
    alignas(16) std::int32_t d[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(d), _mm_cvttps_epi32(root));
    float m[4];
    for (int j = 0; j < 4; ++j) m[j] = d[j] > radius ? 1.0f : lookup(d[j]);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
    const __m128 f[4] = {_mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)),
                         _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)),
                         _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)),
                         _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero))};
    __m128i n32[4];
    for (int j = 0; j < 4; ++j) {
      const __m128 scaled = _mm_mul_ps(f[j], _mm_set1_ps(m[j]));
      n32[j] = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(scaled, _mm_setzero_ps()), top));
    }
    const __m128i bytes =
        _mm_packus_epi16(_mm_packs_epi32(n32[0], n32[1]), _mm_packs_epi32(n32[2], n32[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), sse2::select(alpha_mask, v, bytes));
  }
  return x - x_start;
}

}  // namespace zelt
