// The filter rules through views: SIMD against the scalar reference, the
// working memory's refusals, the block grid and the ripple factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "filter/filter.h"
#include "frame/frame.h"
#include "test_host.h"

namespace {

using zelt_test::HostArena;
using zelt_test::Px;

zelt::BitmapView view_of(std::int32_t id) { return *zelt::resolve_bitmap(id); }

// Random cell lists against the scalar rule, each run both from a separate
// copy and in place (the bitmap its own source, only the spanned rows kept
// aside). Rounds alternate between wide weights (single sums that round)
// and small kernels, whose weights' magnitudes add up to at most 128 (exact
// 16-bit sums; zero weights, negative and large divisors, offsets all on
// one side).
TEST(FilterCore, ConvolveCellsSimdMatchesScalar) {
  HostArena host;
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> small(-300, 300), offset(-3, 3), coin(0, 3);
  std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
  const int widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 11, 15, 16, 17, 18, 19, 23, 24, 25, 31, 33, 64, 67};
  for (int round = 0; round < 400; ++round) {
    const int width = widths[round % std::size(widths)], height = 1 + round % 7;
    const bool small_kernel = round % 2 == 1;
    std::vector<zelt::KernelCell> cells(static_cast<std::size_t>(1 + round % 13));
    int budget = round % 6 == 1 ? 128 : 1 + round % 128;
    for (auto& c : cells) {
      c.dx = offset(rng);
      c.dy = offset(rng);
      if (round % 10 == 3) c.dy = -std::abs(c.dy);
      if (round % 10 == 5) c.dx = std::abs(c.dx);
      if (small_kernel) {
        // The whole budget on the first cell now and then (a weight of
        // ±128), otherwise a share of it; zero weights included.
        const int m = round % 6 == 1 && &c == &cells[0]
                          ? budget
                          : std::uniform_int_distribution<int>(0, std::min(budget, 40))(rng);
        budget -= m;
        c.weight = coin(rng) == 0 ? -m : m;
      } else {
        // Mostly weights whose products are exact in single; now and then
        // any 32-bit weight, which takes the scalar path.
        c.weight = coin(rng) == 0 && round % 4 == 0 ? any(rng) : small(rng);
      }
      c.single_product = coin(rng) == 0;
    }
    const std::int32_t divisors[] = {0, 1, -1, 2, 3, 7, 9, 16, -16, 255, 1000, 32767, -32767, 32768};
    const std::int32_t divisor = round % 7 == 0 ? any(rng)
                                 : small_kernel ? divisors[round % std::size(divisors)]
                                                : small(rng);
    const auto a = host.bitmap(width, height), b = host.bitmap(width, height),
               source = host.bitmap(width, height);
    host.randomize(a, static_cast<std::uint32_t>(round));
    host.randomize(b, static_cast<std::uint32_t>(round));
    host.randomize(source, static_cast<std::uint32_t>(round) + 1000);
    ASSERT_TRUE(
        zelt::convolve_cells(view_of(a), view_of(source), cells.data(), cells.size(), divisor));
    ASSERT_TRUE(zelt::convolve_cells_scalar(view_of(b), view_of(source), cells.data(), cells.size(),
                                            divisor));
    ASSERT_EQ(host.pixels(a), host.pixels(b)) << "round " << round << ", width " << width;
    // In place: the source itself becomes the result (its alpha kept).
    const auto expected = host.bitmap(width, height);
    host.randomize(expected, static_cast<std::uint32_t>(round) + 1000);
    ASSERT_TRUE(zelt::convolve_cells_scalar(view_of(expected), view_of(source), cells.data(),
                                            cells.size(), divisor));
    ASSERT_TRUE(
        zelt::convolve_cells_in_place(view_of(source), cells.data(), cells.size(), divisor));
    ASSERT_EQ(host.pixels(source), host.pixels(expected)) << "in place, round " << round;
  }
}

// The 16-bit path's quotient: for every sum n of 0 .. 32767 and divisors
// across the range, floor(n / d) capped at 255 equals n / d in single,
// clamped and truncated.
TEST(FilterCore, SmallDivisorMatchesSingleQuotient) {
  const std::int32_t divisors[] = {1,   2,   3,    5,    7,    9,    16,    25,    81,    127,
                                   128, 129, 255,  256,  257,  1000, 4095,  4097,  16383, 16384,
                                   16385, 21845, 32766, 32767};
  for (const std::int32_t d : divisors) {
    const zelt::SmallDivisor divisor(d);
    for (std::int32_t n = 0; n < 32768; ++n) {
      const float q = static_cast<float>(n) / static_cast<float>(d);
      const int expected = q > 255.0f ? 255 : static_cast<int>(q);
      const int got = std::min<int>(divisor.quotient(static_cast<std::uint16_t>(n)), 255);
      ASSERT_EQ(got, expected) << n << " / " << d;
    }
  }
}

TEST(FilterCore, ProjectSimdMatchesScalar) {
  HostArena host;
  std::mt19937 rng(77);
  std::uniform_int_distribution<std::int32_t> small(-6, 6), any(INT32_MIN, INT32_MAX);
  for (int round = 0; round < 200; ++round) {
    const int width = 1 + round % 19, height = 1 + round % 6;
    zelt::ProjectiveMap m{};
    for (std::int32_t* v : {&m.a, &m.b, &m.c, &m.d, &m.e, &m.f, &m.g, &m.h, &m.k})
      *v = round % 5 == 4 ? any(rng) : small(rng);
    const auto a = host.bitmap(width, height), b = host.bitmap(width, height);
    host.randomize(a, static_cast<std::uint32_t>(round));
    host.randomize(b, static_cast<std::uint32_t>(round));
    ASSERT_TRUE(zelt::project(view_of(a), m));
    ASSERT_TRUE(zelt::project_scalar(view_of(b), m));
    ASSERT_EQ(host.pixels(a), host.pixels(b)) << "round " << round;
  }
}

TEST(FilterCore, RippleSimdMatchesScalar) {
  HostArena host;
  std::mt19937 rng(31);
  std::uniform_int_distribution<std::int32_t> near(-20, 60), any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<std::int32_t> length(1, 40), amplitude(-300, 300);
  // Rounds from 150 on: discs of radius up to 150 over bitmaps up to
  // 200 × 120, centred anywhere near them, with periods up to 400.
  std::uniform_int_distribution<std::int32_t> far(-60, 260), big_radius(0, 150), long_length(1, 400);
  for (int round = 0; round < 190; ++round) {
    const bool big = round >= 150;
    const int width = big ? 60 + round * 7 % 141 : 1 + round % 37;
    const int height = big ? 30 + round * 11 % 91 : 1 + round % 9;
    const bool wild = round % 6 == 5;  // centres, radii and phases anywhere
    const zelt::RippleArgs args =
        big ? zelt::RippleArgs{far(rng), far(rng), near(rng), round % 2 ? length(rng) : long_length(rng),
                               amplitude(rng), big_radius(rng)}
            : zelt::RippleArgs{wild ? any(rng) : near(rng),      wild ? any(rng) : near(rng),
                               wild ? any(rng) : near(rng),      length(rng),
                               wild ? any(rng) : amplitude(rng), wild ? any(rng) : near(rng)};
    const auto a = host.bitmap(width, height), b = host.bitmap(width, height);
    host.randomize(a, static_cast<std::uint32_t>(round));
    host.randomize(b, static_cast<std::uint32_t>(round));
    ASSERT_TRUE(zelt::ripple_circle(view_of(a), args));
    ASSERT_TRUE(zelt::ripple_circle_scalar(view_of(b), args));
    ASSERT_EQ(host.pixels(a), host.pixels(b)) << "round " << round;
  }
}

TEST(FilterCore, PixelizeByBlockRowsMatchesBlockByBlock) {
  HostArena host;
  const int sizes[][2] = {{1, 1}, {2, 2}, {3, 2}, {1, 7}, {5, 1}, {16, 16}, {40, 3}, {7, 100}};
  for (int round = 0; round < 64; ++round) {
    const int width = 1 + round % 23, height = 1 + round % 7;
    const auto& s = sizes[round % std::size(sizes)];
    const auto a = host.bitmap(width, height), b = host.bitmap(width, height);
    host.randomize(a, static_cast<std::uint32_t>(round));
    host.randomize(b, static_cast<std::uint32_t>(round));
    zelt::pixelize(view_of(a), s[0], s[1]);
    zelt::pixelize_by_block(view_of(b), s[0], s[1]);
    ASSERT_EQ(host.pixels(a), host.pixels(b)) << "round " << round;
  }
}

TEST(FilterCore, WorkingMemoryThatCannotBeHadChangesNothing) {
  // A view claiming more pixels than any object may hold: its working
  // memory is refused before the allocator is asked, and no pixel is
  // touched.
  std::vector<std::uint8_t> block(64, 0x5A);
  zelt::BitmapView huge;
  huge.width = INT32_MAX;
  huge.height = INT32_MAX;
  huge.base = huge.top = block.data();
  const auto before = block;
  HostArena host;
  const std::int32_t w[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_FALSE(zelt::convolve_kernel(
      huge, 3, 3, static_cast<std::uint32_t>(host.array({1, 1, 1, 1, 1, 1, 1, 1, 1})), 9));
  EXPECT_FALSE(zelt::convolve_nine(huge, w, 9));
  EXPECT_FALSE(zelt::project(huge, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(block, before);

  EXPECT_FALSE(zelt::ScratchBuffer(std::uint64_t{1} << 62, 4).ok());
  EXPECT_FALSE(zelt::ScratchBuffer(UINT64_MAX, 1).ok());
  EXPECT_TRUE(zelt::ScratchBuffer(0, 8).ok());
}

TEST(FilterCore, EffectiveKernelSize) {
  const std::int64_t cases[][2] = {{4, 3},
                                   {3, 3},
                                   {2, 1},
                                   {1, 1},
                                   {0, -1},
                                   {-1, -3},
                                   {-2, -3},
                                   {INT32_MAX, INT32_MAX},
                                   {INT32_MIN, std::int64_t{INT32_MIN} - 1}};
  for (const auto& c : cases)
    EXPECT_EQ(zelt::effective_kernel_size(static_cast<std::int32_t>(c[0])), c[1]) << c[0];
}

TEST(FilterCore, BlockCountGoesThroughSingleAndDouble) {
  struct Case {
    std::int32_t size, block, expected;
  } cases[] = {
      {5, 2, 3},
      {4, 2, 2},
      {1, 7, 1},
      {0, 3, 0},
      {7, 0, 0},
      {7, -1, 0},
      {7, INT32_MIN, 0},
      // single(2^24 + 1) is 2^24: one column short. single(2^24 + 3) is
      // 2^24 + 4: one block past the edge.
      {16777217, 1, 16777216},
      {16777219, 1, 16777220},
      {INT32_MAX, 1, INT32_MAX},  // 2^31 saturates
      {INT32_MAX, INT32_MAX, 1},
      {1, INT32_MAX, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zelt::block_count(c.size, c.block), c.expected) << c.size << " / " << c.block;
}

TEST(FilterCore, PixelizeSkipsBlocksPastTheEdge) {
  // 2^24 + 3 columns in blocks of 1 give 2^24 + 4 block columns; the last
  // one starts past the edge, holds no pixel and is skipped.
  constexpr std::int32_t kWidth = 16777219;
  std::vector<std::uint8_t> pixels(std::size_t{kWidth} * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  const auto before = pixels;
  zelt::BitmapView wide;
  wide.width = kWidth;
  wide.height = 1;
  wide.base = wide.top = pixels.data();
  zelt::pixelize(wide, 1, 2);  // blocks cut to one pixel by the bottom edge
  EXPECT_TRUE(pixels == before);
  zelt::pixelize_by_block(wide, 1, 1);
  EXPECT_TRUE(pixels == before);
  zelt::pixelize(wide, 2, 5);  // pairs of columns; the last column alone
  EXPECT_EQ(pixels[std::size_t{kWidth} * 4 - 4], before[std::size_t{kWidth} * 4 - 4]);
  EXPECT_EQ(pixels[0], static_cast<std::uint8_t>((before[0] + before[4]) / 2));
}

TEST(FilterCore, BlockDividerTruncatesExactly) {
  // The quotient changes at multiples of the count: check on both sides of
  // every one, for every count that uses the multiplier and some beyond.
  std::vector<std::int64_t> counts;
  for (std::int64_t c = 1; c < zelt::BlockDivider::kMagicLimit + 50; ++c) counts.push_back(c);
  for (const std::int64_t c : {100000LL, 8421504LL, 1LL << 30, (1LL << 32) + 7})
    counts.push_back(c);
  for (const std::int64_t c : counts) {
    const zelt::BlockDivider d(c);
    for (std::int64_t k = 0; k <= 255; ++k) {
      ASSERT_EQ(d.divide(k * c), k) << c;
      if (k > 0) {
        ASSERT_EQ(d.divide(k * c - 1), k - 1) << c;
      }
    }
    ASSERT_EQ(d.divide(255 * c), 255);
  }
}

TEST(FilterCore, AccumulateRegionClipsWithoutShorteningAtZero) {
  HostArena host;
  // 3 × 2, blue byte = 1 + x + 3y, alpha 10.
  const auto id = host.bitmap(
      3, 2,
      {{1, 0, 0, 10}, {2, 0, 0, 10}, {3, 0, 0, 10}, {4, 0, 0, 10}, {5, 0, 0, 10}, {6, 0, 0, 10}});
  struct Case {
    const char* name;
    zelt::Rect r;
    std::int64_t count, blue;
  } cases[] = {
      {"whole", {0, 0, 3, 2}, 6, 21},
      {"negative origin moves without shortening", {-2, -5, 2, 1}, 2, 3},
      {"origin past the edge moves to it", {7, 0, 3, 2}, 0, 0},
      {"cut at the far edges", {1, 1, 10, 10}, 2, 11},
      {"x + w beyond 32 bits", {1, 0, INT32_MAX, 1}, 2, 5},
      {"negative size", {0, 0, -1, 2}, 0, 0},
      {"INT_MIN origin", {INT32_MIN, INT32_MIN, 1, 1}, 1, 1},
  };
  for (const Case& c : cases) {
    zelt::ColorSum sum;
    zelt::accumulate_region(view_of(id), c.r, sum);
    EXPECT_EQ(sum.count, c.count) << c.name;
    EXPECT_EQ(sum.blue, c.blue) << c.name;
    EXPECT_EQ(sum.alpha, 10 * c.count) << c.name;
  }
}

TEST(FilterCore, RippleFactorsOfOnePeriod) {
  // Length 4, amplitude 50: 0.5, 1, 1.5, 1 (the tiny sines at 0 and π vanish
  // in single).
  const float four[] = {0.5f, 1.0f, 1.5f, 1.0f};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(zelt::ripple_factor(0, 4, 50, k), four[k]) << k;
  // Length 8, amplitude 100.
  const float eight[] = {0.0f, 0.2928932f, 1.0f, 1.7071068f, 2.0f, 1.7071068f, 1.0f, 0.2928932f};
  for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(zelt::ripple_factor(0, 8, 100, k), eight[k]) << k;
  EXPECT_EQ(zelt::ripple_factor(0, 8, 100, 0), 0.0f);
  EXPECT_EQ(zelt::ripple_factor(0, 8, 100, 4), 2.0f);
  // Phase 1 shifts the wave by one step; phases near the 32-bit limits do
  // not overflow (INT_MAX + 1 rem 4 is 0).
  for (int k = 0; k < 4; ++k) EXPECT_EQ(zelt::ripple_factor(1, 4, 50, k), four[(k + 1) % 4]) << k;
  EXPECT_EQ(zelt::ripple_factor(INT32_MAX, 4, 50, 1), 0.5f);
  EXPECT_EQ(zelt::ripple_factor(INT32_MIN, 4, 50, 0), 0.5f);
  EXPECT_EQ(zelt::ripple_factor(0, 4, 0, 2), 1.0f);
}

}  // namespace
