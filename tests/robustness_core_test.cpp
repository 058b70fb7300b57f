// The guarded host used by the fuzz targets: blocks against protected pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/alloc_seam.h"
#include "frame/frame.h"
#include "guarded_host.h"
#include "zeltcore.h"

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

#if defined(ZELT_ALLOC_SEAM)
// Temporary memory that cannot be had: a call that needs it is refused with
// every byte unchanged; one that only goes faster with it gives the same
// bytes without it.
struct FailAllocations {
  FailAllocations() { zelt::alloc_fail_hook() = [](std::size_t) noexcept { return true; }; }
  ~FailAllocations() { zelt::alloc_fail_hook() = nullptr; }
};

std::vector<std::uint8_t> block_of(const GuardedHost& host, std::int32_t id) {
  return {host.pixels(id), host.pixels(id) + host.byte_count(id)};
}

TEST(AllocationFailure, RefusesOrGivesTheSameBytes) {
  GuardedHost host;
  const auto id = host.bitmap(9, 7, Guard::Start);
  for (std::size_t i = 0; i < host.byte_count(id); ++i)
    host.pixels(id)[i] = static_cast<std::uint8_t>(i * 37 + 11);
  const auto original = block_of(host, id);
  const std::int32_t kernel = host.array({1, 2, 1, 2, 4, 2, 1, 2, 1});
  {
    FailAllocations fail;
    EXPECT_EQ(BitmapFilter(id, 3, 3, kernel, 16), 0);
    EXPECT_EQ(BitmapFilter33(id, 1, 2, 1, 2, 4, 2, 1, 2, 1, 16), 0);
    EXPECT_EQ(BitmapFilter34(id, 1, 0, 1, 0, 1, 0, 0, 0, 1), 0);
    EXPECT_EQ(BitmapRippleCircle(id, 4, 3, 0, 4, 50, 10), 0);
    EXPECT_EQ(block_of(host, id), original);
    EXPECT_EQ(BitmapPixelize(id, 2, 3), 1);
  }
  const auto without_memory = block_of(host, id);
  std::memcpy(host.pixels(id), original.data(), original.size());
  EXPECT_EQ(BitmapPixelize(id, 2, 3), 1);
  EXPECT_EQ(block_of(host, id), without_memory);
  EXPECT_NE(without_memory, original);
}

// A header that cannot describe its block makes no export that works with
// temporary memory ask for any: the record is refused before a size is
// formed from it (2^31 bytes and more, or a count that wraps in 32 bits,
// would otherwise ask for a working copy of that size).
TEST(AllocationFailure, RecordsThatCannotDescribePixelsAskForNoMemory) {
  static std::size_t asked = 0;
  zelt::alloc_fail_hook() = [](std::size_t) noexcept {
    ++asked;
    return false;
  };
  GuardedHost host;
  const std::int32_t kernel = host.array({1, 2, 1, 2, 4, 2, 1, 2, 1});
  const std::int32_t grey = host.bitmap(200, 200);
  struct Raw {
    std::int32_t w, h;
  };
  for (const Raw r : {Raw{1 << 16, 1 << 13}, Raw{1 << 30, 1}, Raw{2, (1 << 30) + 2},
                      Raw{INT32_MAX, INT32_MAX}, Raw{-4, 1000}, Raw{1000, INT32_MIN}}) {
    const std::int32_t id = host.raw_bitmap(r.w, r.h, 64, 0);
    asked = 0;
    EXPECT_EQ(BitmapFilter(id, 3, 3, kernel, 16), 0);
    EXPECT_EQ(BitmapFilter33(id, 1, 2, 1, 2, 4, 2, 1, 2, 1, 16), 0);
    EXPECT_EQ(BitmapFilter34(id, 1, 0, 1, 0, 1, 0, 0, 0, 1), 0);
    EXPECT_EQ(BitmapPixelize(id, 2, 3), 0);
    EXPECT_EQ(BitmapRippleCircle(id, 4, 3, 0, 4, 50, 10), 0);
    EXPECT_EQ(BitmapTransitionIN(id, grey, 9, 287, 32), 0);
    EXPECT_EQ(asked, 0u) << r.w << " x " << r.h;
  }
  zelt::alloc_fail_hook() = nullptr;
  EXPECT_TRUE(host.canaries_intact());
}
#endif

}  // namespace
