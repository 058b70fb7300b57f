// The choice of a fast path: which instruction set a call may use, asked of
// the CPU inside the call. The library keeps no flag of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelt {

enum class Isa { kScalar, kSse2, kAvx2 };

// The widest instruction set the fast paths may use: SSE2 is the baseline of
// both builds (x86-64, and the 32-bit DLL built with -msse2); AVX2 where the
// CPU and the operating system support it, as the compiler's runtime reports
// it. With ZELT_FORCE_SCALAR, and off x86, always kScalar.
inline Isa simd_isa() noexcept {
#if defined(ZELT_FORCE_SCALAR) || !(defined(__x86_64__) || defined(__i386__))
  return Isa::kScalar;
#else
  return __builtin_cpu_supports("avx2") ? Isa::kAvx2 : Isa::kSse2;
#endif
}

// True when the byte ranges [a, a + a_bytes) and [b, b + b_bytes) share a
// byte. Compared as integers: the two ranges may lie in different blocks.
inline bool spans_overlap(const void* a, std::size_t a_bytes, const void* b,
                          std::size_t b_bytes) noexcept {
  const auto x = reinterpret_cast<std::uintptr_t>(a);
  const auto y = reinterpret_cast<std::uintptr_t>(b);
  return x < y + b_bytes && y < x + a_bytes;
}

}  // namespace zelt
