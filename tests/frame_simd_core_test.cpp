// The instruction-set query and the lane helpers every fast path builds on,
// against the CPU's own answer and the direct divisions.
#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cstdint>

#include "frame/simd.h"
#include "frame/simd_sse2.h"

namespace {

// The runtime's CPU model, which simd_isa reads, against the CPU's own
// answer: AVX2 (leaf 7, EBX bit 5) with the OS saving the YMM state (XCR0
// bits 1 and 2). The scalar build always answers scalar.
TEST(FrameSimdCore, TheFastPathFollowsTheCpu) {
#if defined(ZELT_FORCE_SCALAR)
  EXPECT_EQ(zelt::simd_isa(), zelt::Isa::kScalar);
#elif defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  bool avx2 = false;
  if (__get_cpuid(1, &a, &b, &c, &d) && (c & (1u << 27)) && (c & (1u << 28))) {
    unsigned lo, hi;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    avx2 = (lo & 6u) == 6u && __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 5));
  }
  EXPECT_EQ(zelt::simd_isa(), avx2 ? zelt::Isa::kAvx2 : zelt::Isa::kSse2);
#endif
}

TEST(FrameSimdCore, Div255IsExactForEvery16BitValue) {
  for (std::uint32_t x = 0; x < 65536; x += 8) {
    alignas(16) std::uint16_t in[8], out[8];
    for (std::uint32_t k = 0; k < 8; ++k) in[k] = static_cast<std::uint16_t>(x + k);
    _mm_store_si128(reinterpret_cast<__m128i*>(out),
                    zelt::sse2::div255_epu16(_mm_load_si128(reinterpret_cast<const __m128i*>(in))));
    for (std::uint32_t k = 0; k < 8; ++k) ASSERT_EQ(out[k], (x + k) / 255) << x + k;
  }
}

TEST(FrameSimdCore, WideDivisionsAreExactBelow2To26) {
  for (std::uint32_t x = 0; x < (1u << 26); x += 4) {
    const __m128i v = _mm_set_epi32(int(x + 3), int(x + 2), int(x + 1), int(x));
    alignas(16) std::uint32_t q255[4], q65025[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(q255), zelt::sse2::Ops::div255_32(v));
    _mm_store_si128(reinterpret_cast<__m128i*>(q65025), zelt::sse2::Ops::div65025_32(v));
    for (std::uint32_t k = 0; k < 4; ++k) {
      if (q255[k] != (x + k) / 255 || q65025[k] != (x + k) / 65025) {
        FAIL() << x + k << ": " << q255[k] << ", " << q65025[k];
      }
    }
  }
}

}  // namespace
