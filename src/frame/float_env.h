// The floating-point environment the exports compute in, whatever the host
// left in the SSE control register.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace zelt {

// MXCSR with round to nearest (bits 13-14 clear), every exception masked
// (bits 7-12 set), flush-to-zero (bit 15) and denormals-are-zero (bit 6)
// off, and no exception flag raised (bits 0-5 clear).
inline constexpr std::uint32_t kComputeMxcsr = 0x1F80;

// Holds the control register at kComputeMxcsr for its lifetime and then
// puts back the caller's value exactly, exception flags included: the host's
// rounding mode, flush-to-zero or unmasked exceptions change no byte of a
// result and the host finds its register as it left it. One read and two
// writes of the register per export call, none per pixel (about 4 ns a call
// on the machine it was measured on).
//
// An export holds one before it does any work. The work runs in functions of
// other translation units, so the compiler cannot move floating-point
// instructions across the register writes.
class FloatEnvironment {
 public:
#if defined(__x86_64__) || defined(__i386__)
  FloatEnvironment() noexcept : saved_(_mm_getcsr()) { _mm_setcsr(kComputeMxcsr); }
  ~FloatEnvironment() { _mm_setcsr(saved_); }
#else
  FloatEnvironment() noexcept {}
  ~FloatEnvironment() {}
#endif
  FloatEnvironment(const FloatEnvironment&) = delete;
  FloatEnvironment& operator=(const FloatEnvironment&) = delete;

 private:
#if defined(__x86_64__) || defined(__i386__)
  std::uint32_t saved_;
#endif
};

}  // namespace zelt
