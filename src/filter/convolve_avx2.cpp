// The convolution's interior strips with 256-bit vectors (filter_simd.h).
#include <immintrin.h>

#include "filter/filter.h"
#include "filter/filter_simd.h"
#include "frame/simd_avx2.h"

namespace zelt {

std::int32_t convolve_small_strips_avx2(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                                        std::int32_t first, const std::uint8_t* const* src,
                                        const std::int16_t* weights, std::size_t count,
                                        const SmallDivisor& divisor) noexcept {
  x = filter_simd::small_strips<avx2::Ops>(dst_row, x, last, first, src, weights, count, divisor);
  _mm256_zeroupper();
  return x;
}

std::int32_t convolve_strips_avx2(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                                  std::int32_t first, const float* const* frow,
                                  const float* weights, std::size_t count,
                                  const SumDivisor& divisor) noexcept {
  x = filter_simd::convolve_strips<avx2::Ops>(dst_row, x, last, first, frow, weights, count,
                                              divisor);
  _mm256_zeroupper();
  return x;
}

std::ptrdiff_t convolve_sum_rows_avx2(float* out, const ExactTerms& terms, std::ptrdiff_t f,
                                      std::ptrdiff_t n) noexcept {
  f = filter_simd::sum_rows<avx2::Ops>(out, terms, f, n);
  _mm256_zeroupper();
  return f;
}

std::int32_t convolve_exact_strips_avx2(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                                        const ExactTerms& terms,
                                        const SumDivisor& divisor) noexcept {
  x = filter_simd::exact_strips<avx2::Ops>(dst_row, x, last, terms, divisor);
  _mm256_zeroupper();
  return x;
}

std::ptrdiff_t convolve_sum_byte_rows_avx2(float* out, const ByteTerms& terms, std::ptrdiff_t b,
                                           std::ptrdiff_t n) noexcept {
  b = filter_simd::sum_byte_rows<avx2::Ops>(out, terms, b, n);
  _mm256_zeroupper();
  return b;
}

}  // namespace zelt
