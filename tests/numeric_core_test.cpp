// The library's own sine and the numeric helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "frame/numeric.h"
#include "frame/sine.h"

namespace {

// Comparing bit patterns tells -0.0 from 0.0, which == on doubles does not.
std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}

#if !defined(_WIN32)
// Counts the representable doubles between a and b. Negative doubles have integer patterns that
// grow with magnitude, so they are mirrored below zero: -0.0 maps to 0, the same as 0.0, and the
// smallest negative denormal maps to -1. Neighbours then differ by 1, also across zero.
std::int64_t ulps_apart(double a, double b) {
  std::int64_t ia, ib;
  std::memcpy(&ia, &a, 8);
  std::memcpy(&ib, &b, 8);
  if (ia < 0) ia = std::numeric_limits<std::int64_t>::min() - ia;
  if (ib < 0) ib = std::numeric_limits<std::int64_t>::min() - ib;
  return ia > ib ? ia - ib : ib - ia;
}

// Against the host's C library: never more than one ulp apart, and once
// rounded to single precision (as every rule that takes a sine does) equal
// almost everywhere.
TEST(Sine, WithinOneUlpOfTheCLibrary) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> small(-8.0, 8.0), large(-8.2e5, 8.2e5);
  int differ = 0;
  const int n = 400000;
  for (int i = 0; i < n; ++i) {
    // One draw in four comes from the wide range, the rest from a few periods around zero.
    const double x = i % 4 == 0 ? large(rng) : small(rng);
    const std::int64_t d = ulps_apart(zelt::sine(x), std::sin(x));
    ASSERT_LE(d, 1) << x;
    differ += static_cast<float>(zelt::sine(x)) != static_cast<float>(std::sin(x));
  }
  // Allows 4 mismatches in 400000 draws.
  EXPECT_LE(differ, n / 100000);
}
#endif

// Fixed bits, the same on every build.
TEST(Sine, GivesTheSameBitsOnEveryBuild) {
  struct Case {
    double x;
    std::uint64_t expected;
  } cases[] = {
      {0.0, 0x0000000000000000ull},
      {-0.0, 0x8000000000000000ull},
      {0.5, 0x3fdeaee8744b05f0ull},
      {4.71238898038469, 0xbff0000000000000ull},
      {static_cast<double>(10.0f / 3.0f), 0xbfc8648748919938ull},
      {1e-9, 0x3e112e0be826d695ull},
      {1.5707963267948966, 0x3ff0000000000000ull},
      {3.141592653589793, 0x3ca1a62633145c07ull},
      {100000.0, 0x3fa24daa9c527e96ull},
      {800000.0, 0xbfd20f02e8178612ull},
      {823000.5, 0xbfe270a203ad7631ull},
  };
  for (const Case& c : cases) EXPECT_EQ(bits(zelt::sine(c.x)), c.expected) << c.x;
  // Only NaN-ness is checked here, as a NaN has many bit patterns.
  EXPECT_TRUE(std::isnan(zelt::sine(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(zelt::sine(std::numeric_limits<double>::quiet_NaN())));
}

TEST(Numeric, TruncationSaturatesAndMapsNanToZero) {
  // The pairs sit on both sides of each limit: 2147483647.9 still truncates into range, while
  // 2147483648.0 has to saturate. INT32_MIN is spelled as a difference because 2147483648 does not
  // fit an int.
  struct Case {
    double v;
    std::int32_t expected;
  } cases[] = {
      {7.9, 7},
      {-7.9, -7},
      {2147483647.9, 2147483647},
      {2147483648.0, 2147483647},
      {-2147483648.9, -2147483647 - 1},
      {-1e300, -2147483647 - 1},
      {std::numeric_limits<double>::infinity(), 2147483647},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(zelt::truncate_i32(c.v), c.expected) << c.v;
  // The true quotient, 2147483648, is one above INT32_MAX, and plain C++ division would be
  // undefined here.
  EXPECT_EQ(zelt::safe_div(INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(zelt::safe_div(7, 0), 0);
  // The product is 2^32, whose low 32 bits are all 0.
  EXPECT_EQ(zelt::wrap_mul(65536, 65536), 0);
}

}  // namespace
