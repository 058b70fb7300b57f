// The instruction-set query and the lane helpers every fast path builds on,
// against the CPU's own answer and the direct divisions.
#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cstdint>
#include <random>
#include <vector>

#include "frame/simd.h"
#include "frame/simd_sse2.h"
#include "simd_kernels.h"

namespace {

// The runtime's CPU model, which simd_isa reads, against the CPU's own
// answer: AVX2 (leaf 7, EBX bit 5) with the OS saving the YMM state (XCR0
// bits 1 and 2). The scalar build always answers scalar.
TEST(FrameSimdCore, TheFastPathFollowsTheCpu) {
#if defined(ZELT_FORCE_SCALAR)
  EXPECT_EQ(zelt::simd_isa(), zelt::Isa::kScalar);
#elif defined(ZELT_MAX_ISA) && ZELT_MAX_ISA < 2
  EXPECT_EQ(zelt::simd_isa(), zelt::Isa::kSse2) << "the build caps the fast paths at SSE2";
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

// The 512-bit forms' query against the CPU: AVX-512 F and BW (leaf 7, EBX
// bits 16 and 30) with the OS saving the YMM, opmask and ZMM state (XCR0
// bits 1, 2, 5, 6, 7); never on the scalar build or under a cap of AVX2 or
// below.
TEST(FrameSimdCore, TheAvx512FormsFollowTheCpuAndTheCap) {
#if defined(ZELT_FORCE_SCALAR) || (defined(ZELT_MAX_ISA) && ZELT_MAX_ISA < 3) || \
    !(defined(__x86_64__) || defined(__i386__))
  EXPECT_FALSE(zelt::simd_avx512());
#else
  unsigned a = 0, b = 0, c = 0, d = 0;
  bool avx512 = false;
  if (__get_cpuid(1, &a, &b, &c, &d) && (c & (1u << 27))) {
    unsigned lo, hi;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    avx512 = (lo & 0xE6u) == 0xE6u && __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 16)) &&
             (b & (1u << 30));
  }
  EXPECT_EQ(zelt::simd_avx512(), avx512);
#endif
}

// The kernel each instruction set gets: the widest one there is up to the
// set, none on the scalar rules.
int kernel_a() noexcept { return 1; }
int kernel_b() noexcept { return 2; }
TEST(FrameSimdCore, PickTakesTheWidestKernelUpToTheInstructionSet) {
  using K = int (*)() noexcept;
  using zelt::Isa;
  struct Case {
    Isa isa;
    K sse2, avx2, want;
  };
  const Case cases[] = {
      {Isa::kScalar, kernel_a, kernel_b, nullptr}, {Isa::kSse2, kernel_a, kernel_b, kernel_a},
      {Isa::kAvx2, kernel_a, kernel_b, kernel_b},  {Isa::kAvx2, kernel_a, nullptr, kernel_a},
      {Isa::kSse2, nullptr, kernel_b, nullptr},    {Isa::kAvx2, nullptr, kernel_b, kernel_b},
      {Isa::kScalar, nullptr, kernel_b, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zelt::pick(c.isa, c.sse2, c.avx2), c.want) << static_cast<int>(c.isa);
  // A missing kernel passed as nullptr.
  EXPECT_EQ(zelt::pick(Isa::kAvx2, kernel_a, nullptr), K{kernel_a});
  EXPECT_EQ(zelt::pick(Isa::kSse2, nullptr, kernel_b), K{nullptr});
  EXPECT_EQ(zelt::pick(Isa::kAvx2, nullptr, kernel_b), K{kernel_b});
}

// The SSE2 lane divisions over arrays, as the AVX2 ones in
// simd_avx2_kernels.cpp.
void sse2_div255_epu16(const std::uint16_t* in, std::uint16_t* out) noexcept {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   zelt::sse2::div255_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))));
}
void sse2_wide_divisions(const std::uint32_t* x, std::uint32_t* q255,
                         std::uint32_t* q65025) noexcept {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(q255), zelt::sse2::Ops::div255_32(v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(q65025), zelt::sse2::Ops::div65025_32(v));
}
void sse2_div_exact32(const std::uint32_t* x, const std::uint32_t* d, std::uint32_t* q) noexcept {
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(q),
      zelt::sse2::Ops::div_exact32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(d))));
}

// The division kernels this CPU can run.
std::vector<zelt_test::DivisionKernels> division_kernels() {
  std::vector<zelt_test::DivisionKernels> k = {
      {"sse2", 4, sse2_div255_epu16, sse2_wide_divisions, sse2_div_exact32}};
  if (__builtin_cpu_supports("avx2"))
    k.push_back({"avx2", 8, zelt_test::avx2_kernels::div255_epu16,
                 zelt_test::avx2_kernels::wide_divisions, zelt_test::avx2_kernels::div_exact32});
  return k;
}

TEST(FrameSimdCore, Div255IsExactForEvery16BitValue) {
  for (const auto& k : division_kernels()) {
    const auto lanes = static_cast<std::uint32_t>(2 * k.lanes32);
    for (std::uint32_t x = 0; x < 65536; x += lanes) {
      std::uint16_t in[16], out[16];
      for (std::uint32_t j = 0; j < lanes; ++j) in[j] = static_cast<std::uint16_t>(x + j);
      k.div255_epu16(in, out);
      for (std::uint32_t j = 0; j < lanes; ++j)
        ASSERT_EQ(out[j], (x + j) / 255) << k.name << " " << x + j;
    }
  }
}

TEST(FrameSimdCore, WideDivisionsAreExactBelow2To26) {
  for (const auto& k : division_kernels()) {
    const auto lanes = static_cast<std::uint32_t>(k.lanes32);
    for (std::uint32_t x = 0; x < (1u << 26); x += lanes) {
      std::uint32_t in[8], q255[8], q65025[8];
      for (std::uint32_t j = 0; j < lanes; ++j) in[j] = x + j;
      k.wide_divisions(in, q255, q65025);
      for (std::uint32_t j = 0; j < lanes; ++j) {
        if (q255[j] != (x + j) / 255 || q65025[j] != (x + j) / 65025)
          FAIL() << k.name << " " << x + j << ": " << q255[j] << ", " << q65025[j];
      }
    }
  }
}

// x / d below 2^24: every x for the divisors where the single quotient
// lies nearest an integer from either side (3, 255, 65025, and the largest
// d, where x / d < 1), and random pairs over the whole range.
TEST(FrameSimdCore, ExactDivisionIsExactBelow2To24) {
  constexpr std::uint32_t kLimit = 1u << 24;
  for (const auto& k : division_kernels()) {
    const auto lanes = static_cast<std::uint32_t>(k.lanes32);
    std::uint32_t x[8], d[8], q[8];
    for (const std::uint32_t divisor : {1u, 3u, 255u, 65025u, kLimit - 1}) {
      for (std::uint32_t j = 0; j < lanes; ++j) d[j] = divisor;
      for (std::uint32_t base = 0; base < kLimit; base += lanes) {
        for (std::uint32_t j = 0; j < lanes; ++j) x[j] = base + j;
        k.div_exact32(x, d, q);
        for (std::uint32_t j = 0; j < lanes; ++j)
          if (q[j] != x[j] / d[j]) FAIL() << k.name << " " << x[j] << " / " << d[j] << ": " << q[j];
      }
    }
    std::mt19937 rng(5);
    std::uniform_int_distribution<std::uint32_t> any_x(0, kLimit - 1), any_d(1, kLimit - 1);
    for (int round = 0; round < (1 << 20); ++round) {
      for (std::uint32_t j = 0; j < lanes; ++j) x[j] = any_x(rng), d[j] = any_d(rng) >> (j * 3);
      for (std::uint32_t j = 0; j < lanes; ++j) d[j] = d[j] == 0 ? 1 : d[j];
      k.div_exact32(x, d, q);
      for (std::uint32_t j = 0; j < lanes; ++j)
        if (q[j] != x[j] / d[j]) FAIL() << k.name << " " << x[j] << " / " << d[j] << ": " << q[j];
    }
  }
}

}  // namespace
