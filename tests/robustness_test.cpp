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

}  // namespace
