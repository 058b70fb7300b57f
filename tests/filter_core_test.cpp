// The filter rules through views: the working memory's refusals, the block
// grid and the ripple factors.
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
  zelt::pixelize_walk(wide, 1, 1);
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

TEST(FilterCore, RippleCircleFactorsOfOnePeriod) {
  // Length 4, amplitude 50: 0.5, 1, 1.5, 1 (the tiny sines at 0 and π vanish
  // in single).
  const float four[] = {0.5f, 1.0f, 1.5f, 1.0f};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(zelt::ripple_circle_factor(0, 4, 50, k), four[k]) << k;
  // Length 8, amplitude 100.
  const float eight[] = {0.0f, 0.2928932f, 1.0f, 1.7071068f, 2.0f, 1.7071068f, 1.0f, 0.2928932f};
  for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(zelt::ripple_circle_factor(0, 8, 100, k), eight[k]) << k;
  EXPECT_EQ(zelt::ripple_circle_factor(0, 8, 100, 0), 0.0f);
  EXPECT_EQ(zelt::ripple_circle_factor(0, 8, 100, 4), 2.0f);
  // Phase 1 shifts the wave by one step; phases near the 32-bit limits do
  // not overflow (INT_MAX + 1 rem 4 is 0).
  for (int k = 0; k < 4; ++k) EXPECT_EQ(zelt::ripple_circle_factor(1, 4, 50, k), four[(k + 1) % 4]) << k;
  EXPECT_EQ(zelt::ripple_circle_factor(INT32_MAX, 4, 50, 1), 0.5f);
  EXPECT_EQ(zelt::ripple_circle_factor(INT32_MIN, 4, 50, 0), 0.5f);
  EXPECT_EQ(zelt::ripple_circle_factor(0, 4, 0, 2), 1.0f);
}

}  // namespace
