// The choice of a fast path: which instruction set a call may use, asked of
// the CPU inside the call, and the kernel that goes with it. The library
// keeps no flag of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelt {

enum class Isa { kScalar, kSse2, kAvx2 };

// The widest instruction set the fast paths may use, the CPU query of the
// library (simd_avx512 below asks the same model for the 512-bit forms):
// SSE2 is the baseline of both builds (x86-64, and the 32-bit DLL built
// with -msse2); AVX2 where the CPU supports it and the operating
// system saves its registers, as the compiler's runtime reports it. With
// ZELT_FORCE_SCALAR, and off x86, always kScalar; with ZELT_MAX_ISA 1 (the
// build option ZELT_MAX_ISA=sse2, which CI runs natively and as the DLL)
// never more than kSse2, so every SSE2 path runs on an AVX2 machine too.
//
// Cost: __builtin_cpu_supports runs no cpuid. It tests one bit of the CPU
// model that the compiler's runtime (libgcc, linked into the DLL) fills once
// when the program or the DLL is loaded, before any export can run; the
// query is a load, a test and a branch, so core functions ask it on every
// call rather than keep an answer of their own.
inline Isa simd_isa() noexcept {
#if defined(ZELT_FORCE_SCALAR) || !(defined(__x86_64__) || defined(__i386__))
  return Isa::kScalar;
#elif defined(ZELT_MAX_ISA) && ZELT_MAX_ISA < 2
  return Isa::kSse2;
#else
  return __builtin_cpu_supports("avx2") ? Isa::kAvx2 : Isa::kSse2;
#endif
}

// AVX-512 (the foundation and the byte and word instructions) beside AVX2,
// for the few kernels that have a 512-bit form (the fixed colour matrices
// and saturation, blend add); a core function asks it before `pick`. The
// same runtime bits as simd_isa(), which also cover the operating system's
// saving of the 512-bit registers. False with ZELT_FORCE_SCALAR, off x86, and with
// ZELT_MAX_ISA 2 or below (the build options ZELT_MAX_ISA=avx2 and sse2),
// so that a capped build runs its AVX2 or SSE2 paths on this CPU too.
inline bool simd_avx512() noexcept {
#if defined(ZELT_FORCE_SCALAR) || !(defined(__x86_64__) || defined(__i386__))
  return false;
#elif defined(ZELT_MAX_ISA) && ZELT_MAX_ISA < 3
  return false;
#else
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#endif
}

// The kernel a call runs on instruction set `isa`: the AVX2 one where isa
// is kAvx2 and there is one, else the SSE2 one where isa is not kScalar;
// null where the call has no fast path and keeps its scalar rule. A missing
// kernel is passed as nullptr. Core functions choose with it, never an
// export: pick(simd_isa(), blt_alpha_rows_sse2, blt_alpha_rows_avx2).
template <class F>
constexpr F pick(Isa isa, F sse2, F avx2) noexcept {
#if defined(__x86_64__) || defined(__i386__)
  if (isa == Isa::kAvx2 && avx2 != nullptr) return avx2;
  return isa == Isa::kScalar ? nullptr : sse2;
#else
  // Off x86 there are no kernels (the WebAssembly build leaves the SIMD
  // files out): every call keeps its scalar rule, whatever isa says.
  static_cast<void>(isa), static_cast<void>(sse2), static_cast<void>(avx2);
  return nullptr;
#endif
}
template <class F>
constexpr F pick(Isa isa, F sse2, std::nullptr_t) noexcept {
  return pick(isa, sse2, F{nullptr});
}
template <class F>
constexpr F pick(Isa isa, std::nullptr_t, F avx2) noexcept {
  return pick(isa, F{nullptr}, avx2);
}

// True when the byte ranges [a, a + a_bytes) and [b, b + b_bytes) share a
// byte. Compared as integers: the two ranges may lie in different blocks.
inline bool spans_overlap(const void* a, std::size_t a_bytes, const void* b,
                          std::size_t b_bytes) noexcept {
  const auto x = reinterpret_cast<std::uintptr_t>(a);
  const auto y = reinterpret_cast<std::uintptr_t>(b);
  return x < y + b_bytes && y < x + a_bytes;
}

// Streaming stores: a call whose destination differs from every source it
// reads and that writes at least kStreamBytes may store whole aligned
// vectors past the caches (Ops::stream), then calls stream_fence once
// before it returns. They store the same bytes as ordinary stores; what
// changes is where the lines go: straight to memory, without first reading
// each destination line in (the read-for-ownership an ordinary store
// makes) and without pushing the source out of the cache. That only pays
// where the written region cannot stay in the last-level cache anyway: a
// 1920 x 1080 bitmap (8.3 MB, 17 MB with its source) stays in a 32 MB
// cache between calls and is read back from there by the next call, which
// streaming stores would send to memory instead; a 3840 x 2160 one (33 MB)
// goes to memory whatever the stores do. The threshold lies between the
// two, above the last-level caches of common desktop CPUs (8 to 32 MB) as
// far as the 4K bitmap allows. Measured warm in one process: streaming the
// 1920 x 1080 waves and resample changes their own time by under 5 % either
// way (and would leave the host's next read of the frame to memory), while
// at 3840 x 2160 it takes 10 to 30 % off.
inline constexpr std::uint64_t kStreamBytes = std::uint64_t{24} << 20;

// Whether a call that writes `bytes` streams them, given its threshold
// (kStreamBytes, or lower where a test asks for the streaming route on a
// small bitmap).
constexpr bool stream_pays(std::uint64_t bytes, std::uint64_t from) noexcept {
  return bytes >= from;
}

// Orders every streaming store made so far before any later store (sfence),
// so that the host sees the written pixels as it sees ordinary stores.
inline void stream_fence() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_sfence();
#endif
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
