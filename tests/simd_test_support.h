// Shared pieces of the tests that hold a fast path against its scalar rule:
// widths around the vector widths, random pixels whose bytes favour the
// values where the rules branch, and which fast paths this CPU can run.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "frame/simd.h"

namespace zelt_test {

// Row lengths around 4 and 8 pixels, the SSE2 and AVX2 widths.
inline const std::vector<std::int32_t> kSimdWidths = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 67};

// Random bytes; a quarter of them are 0, 1, 254 or 255, the values where
// the rules change branch (empty or opaque pixels, coverage 0 or full).
inline void random_pixels(std::uint8_t* p, std::size_t bytes, std::uint32_t seed) {
  std::mt19937 rng(seed);
  const std::uint8_t edges[4] = {0, 1, 254, 255};
  for (std::size_t i = 0; i < bytes; ++i) {
    const auto r = static_cast<std::uint32_t>(rng());
    p[i] = (r & 3) == 0 ? edges[(r >> 2) & 3] : static_cast<std::uint8_t>(r >> 24);
  }
}

inline std::vector<std::uint8_t> random_bytes(std::size_t bytes, std::uint32_t seed) {
  std::vector<std::uint8_t> v(bytes);
  random_pixels(v.data(), bytes, seed);
  return v;
}

// The fast paths this CPU can run, by name.
struct FastPath {
  std::string name;
  zelt::Isa isa;
};
inline std::vector<FastPath> runnable_fast_paths() {
  std::vector<FastPath> paths;
#if defined(__x86_64__) || defined(__i386__)
  paths.push_back({"sse2", zelt::Isa::kSse2});
  if (__builtin_cpu_supports("avx2")) paths.push_back({"avx2", zelt::Isa::kAvx2});
#endif
  return paths;
}

// Whether this CPU has the AVX-512 forms' instruction sets (F and BW), as
// the library asks it, but without the build's cap: the 512-bit kernels are
// built and tested under every cap.
inline bool have_avx512() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
  return false;
#endif
}

// Opacities of every class: the smallest, where u truncates to 0 for most
// alphas, the middle, the largest partial, full.
inline const std::vector<std::int32_t> kOpacities = {1, 2, 3, 100, 127, 128, 200, 254, 255};

}  // namespace zelt_test
