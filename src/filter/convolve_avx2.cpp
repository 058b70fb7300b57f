// The convolution's interior strips with 256-bit vectors (filter_simd.h).
#include <immintrin.h>

#include "filter/filter.h"
#include "filter/filter_simd.h"
#include "frame/simd_avx2.h"

namespace zelt {

// Runs the interior strips of both convolution paths, 16-bit sums and single sums, by
// instantiating the shared strip templates with the AVX2 operations. Each function hands back the
// template's column, from which the caller carries on.
std::int32_t convolve_small_strips_avx2(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                                        std::int32_t first, const std::uint8_t* const* src,
                                        const std::int16_t* weights, std::size_t count,
                                        const SmallDivisor& divisor) noexcept {
  x = filter_simd::small_strips<avx2::Ops>(dst_row, x, last, first, src, weights, count, divisor);
  // Clears the upper register halves so that SSE code running afterwards pays no transition
  // penalty; x is an integer and is unaffected.
  _mm256_zeroupper();
  return x;
}

std::int32_t convolve_strips_avx2(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                                  std::int32_t first, const float* const* frow,
                                  const float* weights, std::size_t count, float divisor) noexcept {
  x = filter_simd::convolve_strips<avx2::Ops>(dst_row, x, last, first, frow, weights, count,
                                              divisor);
  // Has to follow the strips, which work in the 256-bit registers.
  _mm256_zeroupper();
  return x;
}

}  // namespace zelt
