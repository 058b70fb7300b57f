// The AVX2 lane divisions over arrays, for the sweeps of
// frame_simd_core_test.cpp. This file alone of the tests is built with AVX2
// (tests/CMakeLists.txt) and holds nothing but these functions, which run
// only where the CPU has AVX2.
#include <immintrin.h>

#include <cstdint>

#include "frame/simd_avx2.h"
#include "simd_kernels.h"

namespace zelt_test::avx2_kernels {

using O = zelt::avx2::Ops;

void div255_epu16(const std::uint16_t* in, std::uint16_t* out) noexcept {
  O::store(reinterpret_cast<std::uint8_t*>(out),
           zelt::avx2::div255_epu16(O::load(reinterpret_cast<const std::uint8_t*>(in))));
}

void wide_divisions(const std::uint32_t* x, std::uint32_t* q255, std::uint32_t* q65025) noexcept {
  const O::V v = O::load(reinterpret_cast<const std::uint8_t*>(x));
  O::store(reinterpret_cast<std::uint8_t*>(q255), O::div255_32(v));
  O::store(reinterpret_cast<std::uint8_t*>(q65025), O::div65025_32(v));
}

void div_exact32(const std::uint32_t* x, const std::uint32_t* d, std::uint32_t* q) noexcept {
  O::store(reinterpret_cast<std::uint8_t*>(q),
           O::div_exact32(O::load(reinterpret_cast<const std::uint8_t*>(x)),
                          O::load(reinterpret_cast<const std::uint8_t*>(d))));
}

}  // namespace zelt_test::avx2_kernels
