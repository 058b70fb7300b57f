// The convolution's interior strips with 128-bit vectors (filter_simd.h),
// and the rows of the copy widened to single that the strips read.
#include <emmintrin.h>

#include "filter/filter.h"
#include "filter/filter_simd.h"
#include "frame/simd_sse2.h"

namespace zelt {

// Instantiates the shared strip templates with the SSE2 operations and widens byte rows to single.
// The float strips read such widened rows through frow, while the small-kernel strips take the
// bytes directly.
std::int32_t convolve_small_strips_sse2(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                                        std::int32_t first, const std::uint8_t* const* src,
                                        const std::int16_t* weights, std::size_t count,
                                        const SmallDivisor& divisor) noexcept {
  return filter_simd::small_strips<sse2::Ops>(dst_row, x, last, first, src, weights, count,
                                              divisor);
}

std::int32_t convolve_strips_sse2(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                                  std::int32_t first, const float* const* frow,
                                  const float* weights, std::size_t count, float divisor) noexcept {
  return filter_simd::convolve_strips<sse2::Ops>(dst_row, x, last, first, frow, weights, count,
                                                 divisor);
}

// Writes 4 × width floats to out, so out must have room for them; a width of 0 or less writes
// nothing. Neither pointer needs alignment, as loads and stores are unaligned.
void widen_row_sse2(float* out, const std::uint8_t* row, std::int32_t width) noexcept {
  const __m128i zero = _mm_setzero_si128();
  std::int32_t x = 0;
  // Whole groups of four pixels only, so nothing past the row is read: for width 6 this does
  // columns 0 to 3 and leaves 4 and 5 to the scalar loop.
  for (; x + 4 <= width; x += 4, row += 16, out += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    // Interleaving with zero extends without sign: byte 200 becomes the word 200, then the 32-bit
    // integer 200, then 200.0f.
    const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
    _mm_storeu_ps(out + 0, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)));
    _mm_storeu_ps(out + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)));
    _mm_storeu_ps(out + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)));
    _mm_storeu_ps(out + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)));
  }
  for (; x < width; ++x, row += 4, out += 4)
    for (int c = 0; c < 4; ++c) out[c] = static_cast<float>(row[c]);
}

}  // namespace zelt
