// The guarded host used by the fuzz targets: blocks against protected pages.
#include <gtest/gtest.h>

#include <cstdint>

#include "frame/frame.h"
#include "guarded_host.h"

namespace {

using zelt_test::Guard;
using zelt_test::GuardedHost;

constexpr std::uintptr_t kPage = 4096;

std::uintptr_t addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(GuardedHost, BlocksTouchTheirProtectedPage) {
  GuardedHost host;
  struct Case {
    std::int32_t w, h;
    Guard guard;
  };
  for (const Case c : {Case{3, 2, Guard::End}, Case{3, 2, Guard::Start}, Case{64, 64, Guard::End},
                       Case{1, 1, Guard::Start}, Case{0, 5, Guard::End}, Case{7, 0, Guard::Start}}) {
    const auto id = host.bitmap(c.w, c.h, c.guard);
    const auto view = zelt::resolve_bitmap(id);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->width, c.w);
    EXPECT_EQ(view->height, c.h);
    EXPECT_EQ(view->base, host.pixels(id));
    const std::size_t bytes = std::size_t(c.w) * std::size_t(c.h) * 4;
    if (c.h > 0) {
      EXPECT_EQ(view->top, view->base + (std::size_t(c.h) - 1) * std::size_t(c.w) * 4);
    }
    if (c.guard == Guard::End) {
      EXPECT_EQ((addr(view->base) + bytes) % kPage, 0u) << c.w << "x" << c.h;
    } else {
      EXPECT_EQ(addr(view->base) % kPage, 0u) << c.w << "x" << c.h;
    }
    EXPECT_LE(addr(view->base), 0xFFFFFFFFu);
  }
  EXPECT_FALSE(zelt::resolve_bitmap(host.pixelless_bitmap()));
  const auto a = host.array({7, -8, 9}, Guard::End);
  EXPECT_EQ((std::uint32_t(a) + 12) % kPage, 0u);
  EXPECT_EQ(zelt::read_host_int(std::uint32_t(a) + 4), -8);
  EXPECT_TRUE(host.canaries_intact());
}

}  // namespace
