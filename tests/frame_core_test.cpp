// Views over host records: addressing and the whole-bitmap walk order.
#include <gtest/gtest.h>

#include "frame/export_table.h"
#include "frame/frame.h"
#include "frame/key_state.h"
#include "test_host.h"
#include "zeltcore.h"

namespace {

using zelt_test::HostArena;

// The 3 × 2 bitmap has 12-byte rows stored bottom row first, so y = 1 is the row at base. Pixel
// (2, 1) therefore lies two 4-byte pixels in, at base + 8, while (0, 0) lies at top.
TEST(FrameCore, ResolveReadsTheRecordChain) {
  HostArena host;
  const auto id = host.bitmap(3, 2);
  const auto view = zelt::resolve_bitmap(id);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->width, 3);
  EXPECT_EQ(view->height, 2);
  EXPECT_EQ(view->base, host.base(id));
  EXPECT_EQ(view->pixel_at(0, view->height - 1), view->base);
  EXPECT_EQ(view->pixel_at(0, 0), view->top);
  EXPECT_EQ(view->pixel_at(2, 1), view->base + 8);
  // A record without pixel memory must resolve to an empty result, not to a view with null
  // pointers.
  EXPECT_FALSE(zelt::resolve_bitmap(host.pixelless_bitmap()));
}

// Ordinals start at 1 and indexes at 0, so kExports[29] has ordinal 30. The names must rise
// strictly.
TEST(FrameCore, ExportTableIsInOrdinalAndByteOrder) {
  ASSERT_EQ(zelt::kExports.size(), 32u);
  for (std::size_t i = 0; i < zelt::kExports.size(); ++i) {
    EXPECT_EQ(zelt::kExports[i].ordinal, static_cast<int>(i) + 1);
    if (i > 0) {
      EXPECT_LT(zelt::kExports[i - 1].name, zelt::kExports[i].name);
    }
  }
  EXPECT_EQ(zelt::param_count(zelt::kExports[0]), 9);   // BitmapBLT
  EXPECT_EQ(zelt::param_count(zelt::kExports[29]), 0);  // INFO
  EXPECT_EQ(zelt::param_count(zelt::kExports[9]), 12);  // BitmapDrawEllipse
}

#if !defined(_WIN32)
// 0x0100 sets neither the highest nor the lowest bit and still has to give 1, so testing just
// those two bits would fail here.
TEST(FrameCore, KeyboardTriggerIsTrueForAnySetBitOfTheKeyState) {
  struct Case {
    std::uint16_t state;
    int expected;
  } cases[] = {{0x0000, 0}, {0x0001, 1}, {0x8000, 1}, {0xFF80, 1}, {0x0100, 1}};
  for (const Case& c : cases) {
    zelt::set_key_state(20, c.state);
    EXPECT_EQ(KeyboardTrigger(20), c.expected) << std::hex << c.state;
  }
  // The key state outlives a single call, so key 20 goes back to 0 before the out-of-range codes
  // are tried.
  zelt::set_key_state(20, 0);
  EXPECT_EQ(KeyboardTrigger(-1), 0);
  EXPECT_EQ(KeyboardTrigger(INT32_MAX), 0);
}
#endif

}  // namespace
