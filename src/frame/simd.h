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

// Asks for the cache line `offset` bytes from p (either way) ahead of a
// read, or with kForWrite ahead of a write. A hint that never faults: the
// address is formed as an integer and may lie past the row or the bitmap.
template <bool kForWrite = false>
inline void prefetch_at(const void* p, std::ptrdiff_t offset) noexcept {
  const auto* q = reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) +
                                                static_cast<std::uintptr_t>(offset));
  __builtin_prefetch(q, kForWrite ? 1 : 0);
}

}  // namespace zelt
