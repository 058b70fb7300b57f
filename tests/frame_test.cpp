// The host binding and the queries, end to end through the exports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_host.h"
#include "zeltcore.h"

#if defined(_WIN32)
#include <windows.h>
#endif

// Declared by hand with C linkage, so this signature has to stay in step with the definition. The
// result is compared with the length of INFO() to show that both sides agree on the text.
extern "C" int zelt_c_header_info_length(void);

namespace {

using zelt_test::HostArena;
using zelt_test::Px;

// rfind with position 0 can match only at the start, which makes it a prefix test. What follows
// the prefix must be non-empty and hold no newline, which keeps the text at three lines.
TEST(Frame, InfoTextHasThreeLinesAndEndsWithTheAddress) {
  const std::string text = INFO();
  EXPECT_EQ(INFO(), INFO());
  EXPECT_EQ(text.rfind("Created by Zelt Ondrix.\nVersion: 0.411.1\nVisit: ", 0), 0u);
  const std::string address = text.substr(std::strlen("Created by Zelt Ondrix.\nVersion: 0.411.1\nVisit: "));
  EXPECT_FALSE(address.empty());
  EXPECT_EQ(address.find('\n'), std::string::npos);
  EXPECT_EQ(zelt_c_header_info_length(), static_cast<int>(text.size()));
}

TEST(Frame, GetPixelReadsBytesByRowFromTheTop) {
  HostArena host;
  // The pixels are listed top row first, so (0, 1) is the third one, {9, 10, 11, 12}, and its byte
  // 1 is 10. Coordinates or byte indexes out of range read as 0.
  const auto id = host.bitmap(2, 2, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
  // Memory order is bottom row first: the base holds (0, 1).
  EXPECT_EQ(host.base(id)[0], 9);
  struct Case {
    int x, y, index, expected;
  } cases[] = {
      {0, 0, 0, 1},  {0, 0, 3, 4},  {1, 0, 2, 7},   {0, 1, 1, 10}, {1, 1, 3, 16},
      {2, 0, 0, 0},  {0, -1, 0, 0}, {-1, 0, 0, 0},  {0, 2, 0, 0},  {1, 1, 4, 0},
      {1, 1, -1, 0}, {0, 0, INT32_MIN, 0}, {INT32_MAX, INT32_MAX, 0, 0}, {INT32_MIN, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BitmapGetPixel(id, c.x, c.y, c.index), c.expected)
        << "x " << c.x << " y " << c.y << " index " << c.index;
}

// For a size of 0 even x = 0 is out of range, so the loop tries both sides of it as well.
TEST(Frame, GetPixelRefusesEmptyAndPixellessBitmaps) {
  HostArena host;
  for (const auto id : {host.bitmap(0, 3), host.bitmap(3, 0), host.pixelless_bitmap()})
    for (int x = -1; x <= 1; ++x) EXPECT_EQ(BitmapGetPixel(id, x, 0, 0), 0);
}

#if defined(_WIN32)
TEST(Frame, KeyboardTriggerIsTrueForKeysDownOrToggled) {
  // SetKeyboardState replaces the whole 256-byte table of the calling thread, so 'B' is up because
  // the array starts zeroed.
  BYTE keys[256] = {};
  keys[VK_CAPITAL] = 0x01;  // up, toggled on
  keys['A'] = 0x80;         // down
  ASSERT_TRUE(SetKeyboardState(keys));
  EXPECT_EQ(KeyboardTrigger(VK_CAPITAL), 1);
  EXPECT_EQ(KeyboardTrigger('A'), 1);
  EXPECT_EQ(KeyboardTrigger('B'), 0);
}
#endif

}  // namespace
