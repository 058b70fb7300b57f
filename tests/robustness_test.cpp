// Exports on bitmaps that end against protected pages (the guarded host).
#include <gtest/gtest.h>

#include "guarded_host.h"
#include "zeltcore.h"

namespace {

using zelt_test::Guard;
using zelt_test::GuardedHost;

// Whole-bitmap writes on both layouts stay inside the block: a byte beyond
// either end would fault or break a canary.
TEST(GuardedHost, FillsAndCopiesStayInsideTheBlocks) {
  GuardedHost host;
  for (const Guard g : {Guard::End, Guard::Start}) {
    const auto a = host.bitmap(5, 3, g);
    const auto b = host.bitmap(5, 3, g == Guard::End ? Guard::Start : Guard::End);
    EXPECT_EQ(BitmapFillRect(a, -1, -1, 100, 100, 1, 2, 3, 4), 1);
    EXPECT_EQ(BitmapSimpleBLT(b, a, -3, -3, 0, 0, 1000, 1000), 1);
    EXPECT_EQ(BitmapClearRect(a, 0, 0, 5, 3), 1);
    EXPECT_EQ(host.pixels(b)[0], 3);
    EXPECT_EQ(host.pixels(b)[5 * 3 * 4 - 1], 4);
    EXPECT_EQ(host.pixels(a)[5 * 3 * 4 - 1], 0);
  }
  EXPECT_TRUE(host.canaries_intact());
}

// Outlines with huge radii and thickness: only the rings that reach the
// bitmap matter. Centre 1000 columns left of column 0 with both radii 1000:
// the outer ring's right end reaches column 0 on every row near the centre
// row (the ring stays within half a pixel of column 1000 there), and every
// smaller ring ends left of column 0.
TEST(GuardedHost, HugeThickEllipseDrawsTheRingsThatReachTheBitmap) {
  GuardedHost host;
  const auto id = host.bitmap(4, 4, Guard::End);
  for (const std::int32_t thickness : {1, 3, 5000, 2147483647}) {
    BitmapClearRect(id, 0, 0, 4, 4);
    EXPECT_EQ(BitmapDrawEllipse(id, -1000, 1, 1000, 1000, thickness, 0, 0, 9, 8, 7, 6), 1);
    for (std::int32_t y = 0; y < 4; ++y)
      for (std::int32_t x = 0; x < 4; ++x) {
        const std::uint8_t* p = host.pixels(id) + ((3 - y) * 4 + x) * 4;
        EXPECT_EQ(p[2], x == 0 ? 9 : 0) << thickness << " at " << x << ", " << y;
      }
  }
  // The same radii around the bitmap's centre, thickness INT_MAX: rings
  // of every radius from 2^20 down run through it, and the call returns at
  // once with every ring that crosses the bitmap drawn.
  const auto big = host.bitmap(64, 64, Guard::Start);
  EXPECT_EQ(BitmapDrawEllipse(big, 32, 32, 1 << 20, 1 << 20, 2147483647, 0, 0, 1, 2, 3, 4), 1);
  EXPECT_EQ(host.pixels(big)[(31 * 64 + 32) * 4 + 3], 4);  // the centre pixel, ring 0
  EXPECT_EQ(host.pixels(big)[3], 4);                        // a corner, ring 45 or so
  EXPECT_TRUE(host.canaries_intact());
}

}  // namespace
