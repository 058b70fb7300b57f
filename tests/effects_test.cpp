// The scene effects end to end through the exports: tile map, split, wave
// displacement and grey-map transition.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "test_host.h"
#include "zeltcore.h"

namespace {

using zelt_test::HostArena;
using zelt_test::Px;

constexpr Px kClear{0, 0, 0, 0};

// ---- BitmapTilemap -------------------------------------------------------------

// A sheet whose opaque pixel (x, y) is (x, y, 77, 255): any copied pixel
// tells where on the sheet it came from.
std::int32_t coordinate_sheet(HostArena& host, std::int32_t w, std::int32_t h) {
  const auto id = host.bitmap(w, h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      host.set(id, x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 77, 255});
  return id;
}

// Expects destination cell (cx, cy) to be a copy of the sheet tile at (sx, sy).
void expect_tile(const HostArena& host, std::int32_t dst, std::int32_t cx, std::int32_t cy,
                 std::int32_t sx, std::int32_t sy) {
  for (std::int32_t j = 0; j < 32; ++j)
    for (std::int32_t i = 0; i < 32; ++i)
      ASSERT_EQ(host.get(dst, 32 * cx + i, 32 * cy + j),
                (Px{static_cast<std::uint8_t>(sx + i), static_cast<std::uint8_t>(sy + j), 77, 255}))
          << "cell (" << cx << ", " << cy << ") pixel (" << i << ", " << j << ")";
}

void expect_filled(const HostArena& host, std::int32_t id, std::int32_t x0, std::int32_t y0,
                   std::int32_t x1, std::int32_t y1, Px p) {
  for (std::int32_t y = y0; y < y1; ++y)
    for (std::int32_t x = x0; x < x1; ++x) ASSERT_EQ(host.get(id, x, y), p) << x << ", " << y;
}

std::int32_t layer_record(HostArena& host, std::int32_t layers) {
  return host.array({-1, -1, layers, -1});
}

TEST(Effects, TilemapDrawsColumnByColumnFromTheSheetByTileId) {
  HostArena host;
  const auto sheet = coordinate_sheet(host, 256, 96);
  const Px mark{9, 9, 9, 9};
  const auto dst = host.bitmap(100, 70, mark);  // 3 columns, 2 rows
  // Running index x × rows + y with one layer.
  const auto ids = host.array({383, 384, 391, 392, 400, 407});
  const auto keys = host.array({5, 5, 5, 5, 5, 5});
  EXPECT_EQ(BitmapTilemap(ids, keys, layer_record(host, 1), sheet, INT32_MIN, dst, -1, INT32_MAX, 5),
            1);
  expect_filled(host, dst, 0, 0, 32, 32, mark);  // id 383 is not drawn
  expect_tile(host, dst, 0, 1, 0, 0);
  expect_tile(host, dst, 1, 0, 224, 0);
  expect_tile(host, dst, 1, 1, 0, 32);
  expect_tile(host, dst, 2, 0, 0, 64);
  expect_tile(host, dst, 2, 1, 224, 64);
  expect_filled(host, dst, 96, 0, 100, 70, mark);  // no cell reaches the right 4 columns
  expect_filled(host, dst, 0, 64, 100, 70, mark);  // nor the bottom 6 rows
}

TEST(Effects, TilemapDrawsOnlyLayersWithTheKeyAndBlendsUpperOverLower) {
  HostArena host;
  // Tile 0 opaque, tile 1 half covering, tile 2 a marker.
  const auto sheet = host.bitmap(96, 32);
  for (std::int32_t y = 0; y < 32; ++y)
    for (std::int32_t x = 0; x < 96; ++x)
      host.set(sheet, x, y, x < 32 ? Px{40, 80, 120, 255} : x < 64 ? Px{200, 100, 50, 128} : Px{1, 2, 3, 255});
  const auto dst = host.bitmap(64, 64);  // 2 columns, 2 rows, 2 layers: 8 cell layers
  // Cell (0, 0): layers 384, 385 -> 385 blended over 384.
  // Cell (0, 1): 386 with another key, then 385 -> 385 alone onto transparent.
  // Cell (1, 0): layer 1 is index (1 × 2 + 0) × 2 + 1 = 5.
  // Cell (1, 1): 385, 384 -> the opaque tile last.
  const auto ids = host.array({384, 385, 386, 385, 0, 386, 385, 384});
  const auto keys = host.array({7, 7, 8, 7, 7, 7, 7, 7});
  EXPECT_EQ(BitmapTilemap(ids, keys, layer_record(host, 2), sheet, 0, dst, 0, 0, 7), 1);
  expect_filled(host, dst, 0, 0, 32, 32, {119, 89, 84, 255});
  expect_filled(host, dst, 0, 32, 32, 64, {200, 100, 50, 128});
  expect_filled(host, dst, 32, 0, 64, 32, {1, 2, 3, 255});
  expect_filled(host, dst, 32, 32, 64, 64, {40, 80, 120, 255});
}

TEST(Effects, TilemapReadsTheLayerCountBeforeEveryLayerStep) {
  HostArena host;
  // Tile 0's top-left pixel is (1, 0, 0, 0): copied onto a transparent pixel it
  // is stored as is.
  const auto sheet = coordinate_sheet(host, 64, 32);
  host.set(sheet, 0, 0, {1, 0, 0, 0});
  const auto dst = host.bitmap(32, 64);  // one column of two cells
  // The layer record lies in the destination: its count is pixel (0, 0),
  // which starts at 3 and becomes 1 when the first tile lands on it.
  host.set(dst, 0, 0, {3, 0, 0, 0});
  const std::uint8_t* top_left = host.base(dst) + 32 * 4 * 63;
  const std::int32_t record = zelt_test::address_of(top_left) - 8;
  const auto ids = host.array({384, 385, 0, 0, 0, 0});
  const auto keys = host.array({0, 0, 0, 0, 0, 0});
  EXPECT_EQ(BitmapTilemap(ids, keys, record, sheet, 0, dst, 0, 0, 0), 1);
  // Cell (0, 0) stops after layer 0; cell (0, 1) has one layer, element 1.
  EXPECT_EQ(host.get(dst, 1, 0), (Px{1, 0, 77, 255}));
  expect_tile(host, dst, 0, 1, 32, 0);
}

TEST(Effects, TilemapWithoutDrawableCellsOrSheetChangesNothing) {
  HostArena host;
  const auto sheet = coordinate_sheet(host, 256, 32);
  const Px mark{9, 9, 9, 9};
  const auto one = host.array({384, 384, 384, 384});
  const auto key0 = host.array({0, 0, 0, 0});
  struct Case {
    const char* name;
    std::int32_t w, h, layers, sheet, ids, keys;
  } cases[] = {
      {"narrower than a tile", 31, 64, 1, sheet, one, key0},
      {"lower than a tile", 64, 31, 1, sheet, one, key0},
      {"no layers (arrays never read)", 64, 64, 0, sheet, 0, 0},
      {"negative layer count", 64, 64, INT32_MIN, sheet, 0, 0},
      {"sheet without pixels", 64, 32, 1, host.pixelless_bitmap(), one, key0},
      {"tile rows below the sheet", 64, 32, 1, sheet, host.array({392, INT32_MAX}), key0},
  };
  for (const Case& c : cases) {
    const auto dst = host.bitmap(c.w, c.h, mark);
    const auto before = host.pixels(dst);
    EXPECT_EQ(BitmapTilemap(c.ids, c.keys, layer_record(host, c.layers), c.sheet, 0, dst, 0, 0, 0),
              1)
        << c.name;
    EXPECT_EQ(host.pixels(dst), before) << c.name;
  }
  EXPECT_EQ(BitmapTilemap(one, key0, layer_record(host, 1), sheet, 0, host.pixelless_bitmap(), 0, 0,
                          0),
            0);
  // A destination without pixels reads nothing, not even the layer record.
  EXPECT_EQ(BitmapTilemap(0, 0, 0, sheet, 0, host.pixelless_bitmap(), 0, 0, 0), 0);
}

// ---- BitmapSplit ---------------------------------------------------------------

// An opaque picture whose pixel (x, y) is (x, y, 33, 255).
std::int32_t coordinate_picture(HostArena& host, std::int32_t w, std::int32_t h) {
  const auto id = host.bitmap(w, h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      host.set(id, x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 33, 255});
  return id;
}

TEST(Effects, SplitMovesThePartBeyondTheSteppedCut) {
  // rows: starts[y] is the first column that moves in row y;
  // otherwise starts[x] is the first row that moves in column x.
  struct Case {
    std::int32_t w, h, p, q;
    bool rows;
    std::vector<std::int32_t> starts;
  } cases[] = {
      {12, 8, 1, 0, true, {6, 6, 6, 6, 6, 6, 6, 6}},
      {12, 8, -1, 0, true, {6, 6, 6, 6, 6, 6, 6, 6}},
      {12, 8, 1, 1, true, {2, 3, 4, 5, 6, 7, 8, 9}},
      {12, 8, -3, 1, true, {6, 6, 5, 5, 5, 4, 4, 4}},
      {12, 8, 0, 1, false, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
      {8, 12, 0, 1, false, {6, 6, 6, 6, 6, 6, 6, 6}},
      {8, 12, 1, 0, true, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
      {8, 12, 1, 3, false, {4, 4, 4, 5, 5, 5, 6, 6}},
      {8, 12, 1, -3, false, {6, 6, 5, 5, 5, 4, 4, 4}},
      {8, 8, 0, 1, false, {4, 4, 4, 4, 4, 4, 4, 4}},
      // Steps of 2^31 and INT_MAX: one strip, clipped to the bitmap.
      {12, 8, INT32_MAX, 0, true, {6, 6, 6, 6, 6, 6, 6, 6}},
      {12, 8, INT32_MIN, 0, true, {6, 6, 6, 6, 6, 6, 6, 6}},
      {12, 8, INT32_MIN, INT32_MAX, true, {2, 2, 2, 2, 2, 2, 2, 2}},
      {12, 8, 0, INT32_MIN, false, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
      {12, 8, 1, INT32_MIN, false, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
  };
  for (const Case& c : cases) {
    HostArena host;
    const auto first = coordinate_picture(host, c.w, c.h);
    const auto second = host.bitmap(c.w, c.h);
    const auto original = host.pixels(first);
    ASSERT_EQ(BitmapSplit(first, second, c.p, c.q), 1);
    for (std::int32_t y = 0; y < c.h; ++y)
      for (std::int32_t x = 0; x < c.w; ++x) {
        const bool moved = c.rows ? x >= c.starts[y] : y >= c.starts[x];
        const Px was = original[y * c.w + x];
        ASSERT_EQ(host.get(first, x, y), moved ? kClear : was)
            << c.w << "x" << c.h << " p " << c.p << " q " << c.q << " at " << x << ", " << y;
        ASSERT_EQ(host.get(second, x, y), moved ? was : kClear)
            << c.w << "x" << c.h << " p " << c.p << " q " << c.q << " at " << x << ", " << y;
      }
  }
}

TEST(Effects, SplitBlendsEachMovedPixelIntoTheSecondBitmap) {
  HostArena host;
  const auto first = host.bitmap(3, 1, {{1, 2, 3, 255}, {200, 100, 50, 128}, {5, 5, 5, 255}});
  const auto second = host.bitmap(3, 1, Px{40, 80, 120, 100});
  ASSERT_EQ(BitmapSplit(first, second, 1, 0), 1);  // columns 1 and 2 move
  EXPECT_EQ(host.pixels(first), (std::vector<Px>{{1, 2, 3, 255}, kClear, kClear}));
  EXPECT_EQ(host.pixels(second),
            (std::vector<Px>{{40, 80, 120, 100}, {119, 89, 84, 164}, {5, 5, 5, 255}}));
}

TEST(Effects, SplitRefusesWithoutStepsPixelsOrEqualSizes) {
  HostArena host;
  const auto a = coordinate_picture(host, 12, 8);
  const auto b = host.bitmap(12, 8);
  const auto taller = host.bitmap(12, 9);
  const auto wider = host.bitmap(13, 8);
  const auto none = host.pixelless_bitmap();
  const auto before = host.pixels(a);
  EXPECT_EQ(BitmapSplit(a, b, 0, 0), 0);
  EXPECT_EQ(BitmapSplit(a, taller, 1, 0), 0);
  EXPECT_EQ(BitmapSplit(a, wider, 1, 0), 0);
  EXPECT_EQ(BitmapSplit(a, none, 1, 0), 0);
  EXPECT_EQ(BitmapSplit(none, b, 1, 0), 0);
  EXPECT_EQ(host.pixels(a), before);
  EXPECT_EQ(host.pixels(b), std::vector<Px>(96, kClear));
  // Zero-sized bitmaps are carried out and change nothing.
  EXPECT_EQ(BitmapSplit(host.bitmap(0, 5), host.bitmap(0, 5), 1, 1), 1);
  EXPECT_EQ(BitmapSplit(host.bitmap(5, 0), host.bitmap(5, 0), INT32_MIN, INT32_MIN), 1);
}

TEST(Effects, SplitWithExtremeStepsMovesOrKeepsEveryPixel) {
  const std::int32_t steps[] = {INT32_MIN, INT32_MIN + 1, -2, -1, 0, 1, 2, INT32_MAX};
  const std::int32_t sizes[][2] = {{1, 1}, {3, 1}, {1, 3}, {5, 4}, {7, 7}};
  for (const auto& size : sizes)
    for (const std::int32_t p : steps)
      for (const std::int32_t q : steps) {
        HostArena host(std::size_t{1} << 20);
        const auto first = coordinate_picture(host, size[0], size[1]);
        const auto second = host.bitmap(size[0], size[1]);
        const auto original = host.pixels(first);
        EXPECT_EQ(BitmapSplit(first, second, p, q), p == 0 && q == 0 ? 0 : 1);
        const auto a = host.pixels(first), b = host.pixels(second);
        for (std::size_t i = 0; i < original.size(); ++i)
          ASSERT_TRUE((a[i] == original[i] && b[i] == kClear) || (a[i] == kClear && b[i] == original[i]))
              << size[0] << "x" << size[1] << " p " << p << " q " << q << " pixel " << i;
      }
}

// ---- BitmapRipple --------------------------------------------------------------

// Expects every row (direction 0) or column of `dst` to be the same row
// (column) of `src` moved right (down) by offsets[i], transparent before it,
// cut at the far edge; src and dst are the same size.
void expect_shifted(const HostArena& host, std::int32_t dst, std::int32_t src, bool rows,
                    const std::vector<std::int32_t>& offsets) {
  const std::int32_t w = host.width(dst), h = host.height(dst);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      const std::int32_t i = rows ? y : x;
      const std::int32_t along = rows ? x : y;
      const std::int32_t from = along - offsets[i];
      const Px expected = from < 0 ? kClear : rows ? host.get(src, from, y) : host.get(src, x, from);
      ASSERT_EQ(host.get(dst, x, y), expected) << "at " << x << ", " << y;
    }
}

TEST(Effects, RippleShiftsRowsOrColumnsAlongTheSine) {
  struct Case {
    std::int32_t period, amplitude;
    std::vector<std::int32_t> offsets;
  } cases[] = {
      {2, 10, {10, 14, 18, 19}},
      {3, -16, {16, 11, 7, 3}},  // sin(1) × −16 = −13.46: 16 − 13
      {2, 1, {1, 1, 1, 1}},
      {9, 0, {0, 0, 0, 0}},
      {0, 5, {0, 0, 0, 0}},      // period 0: unshifted
  };
  for (const Case& c : cases)
    for (const std::int32_t direction : {0, 1, -1, INT32_MIN}) {
      SCOPED_TRACE(testing::Message() << "P " << c.period << " A " << c.amplitude << " direction "
                                      << direction);
      HostArena host(std::size_t{1} << 20);
      const bool rows = direction == 0;
      const auto src = rows ? coordinate_picture(host, 24, 4) : coordinate_picture(host, 4, 24);
      const auto dst = rows ? host.bitmap(24, 4, Px{5, 6, 7, 8}) : host.bitmap(4, 24, Px{5, 6, 7, 8});
      ASSERT_EQ(BitmapRipple(dst, src, c.period, c.amplitude, direction), 1);
      expect_shifted(host, dst, src, rows, c.offsets);
    }
}

TEST(Effects, RippleLeavesWhatNoSourceRowCoversTransparent) {
  HostArena host;
  const Px mark{5, 6, 7, 8};
  // A destination taller and wider than the source.
  const auto src = coordinate_picture(host, 3, 2);
  const auto dst = host.bitmap(5, 4, mark);
  ASSERT_EQ(BitmapRipple(dst, src, 2, 1, 0), 1);
  for (std::int32_t y = 0; y < 4; ++y)
    for (std::int32_t x = 0; x < 5; ++x) {
      const bool copied = y < 2 && x >= 1 && x <= 3;
      EXPECT_EQ(host.get(dst, x, y), copied ? host.get(src, x - 1, y) : kClear) << x << ", " << y;
    }
  // The same bitmap as source: cleared before the copies.
  const auto self = coordinate_picture(host, 4, 4);
  ASSERT_EQ(BitmapRipple(self, self, 2, 1, 0), 1);
  EXPECT_EQ(host.pixels(self), std::vector<Px>(16, kClear));
  // A source without pixels leaves the destination cleared.
  const auto lone = host.bitmap(4, 4, mark);
  ASSERT_EQ(BitmapRipple(lone, host.pixelless_bitmap(), 2, 1, 1), 1);
  EXPECT_EQ(host.pixels(lone), std::vector<Px>(16, kClear));
  // A destination without pixels refuses.
  EXPECT_EQ(BitmapRipple(host.pixelless_bitmap(), src, 2, 1, 0), 0);
}

TEST(Effects, RippleWithExtremeAmplitudesCopiesOnlyRowsThatLand) {
  HostArena host;
  // Offsets of 2^31 × (1 − sin i) and more lie far beyond 8 columns.
  const auto src = coordinate_picture(host, 8, 8);
  const auto dst = host.bitmap(8, 8, Px{5, 6, 7, 8});
  ASSERT_EQ(BitmapRipple(dst, src, 1, INT32_MIN, 0), 1);
  EXPECT_EQ(host.pixels(dst), std::vector<Px>(64, kClear));
  ASSERT_EQ(BitmapRipple(dst, src, 1, INT32_MAX, 1), 1);
  EXPECT_EQ(host.pixels(dst), std::vector<Px>(64, kClear));

  // With period 226 only sin(355 / 226) and sin(1065 / 226) round to ±1 in
  // single precision. At amplitude INT_MAX (2^31 in single) row 355's
  // product 2^31 leaves the 32-bit range: copied unshifted. Row 1065 gets
  // offset INT_MIN + INT_MAX = −1, which the copy moves to column 0. Every
  // other row lands at least 127 columns to the right.
  const auto tall_src = host.bitmap(4, 1066);
  host.randomize(tall_src, 11);
  const auto tall = host.bitmap(4, 1066, Px{5, 6, 7, 8});
  ASSERT_EQ(BitmapRipple(tall, tall_src, 226, INT32_MAX, 0), 1);
  for (std::int32_t y = 0; y < 1066; ++y)
    for (std::int32_t x = 0; x < 4; ++x)
      ASSERT_EQ(host.get(tall, x, y), y == 355 || y == 1065 ? host.get(tall_src, x, y) : kClear)
          << x << ", " << y;

  for (const std::int32_t period : {INT32_MIN, -1, 1, INT32_MAX})
    for (const std::int32_t amplitude : {INT32_MIN, INT32_MIN + 1, -1, 1, INT32_MAX})
      for (const std::int32_t direction : {0, 1}) {
        EXPECT_EQ(BitmapRipple(dst, src, period, amplitude, direction), 1);
      }
}

// ---- BitmapTransitionIN --------------------------------------------------------

// A one-row grey map with the given red bytes (the other bytes are noise).
std::int32_t grey_row(HostArena& host, const std::vector<std::uint8_t>& reds) {
  const auto id = host.bitmap(static_cast<std::int32_t>(reds.size()), 1);
  for (std::size_t i = 0; i < reds.size(); ++i)
    host.set(id, static_cast<std::int32_t>(i), 0, {91, 92, reds[i], 93});
  return id;
}

TEST(Effects, TransitionScalesAlphaByTheGreyMapThreshold) {
  struct Case {
    const char* name;
    std::int32_t level, span, ramp;
    std::vector<std::uint8_t> reds;
    std::vector<std::uint8_t> alphas;  // of a target whose alpha is 255 everywhere
  } cases[] = {
      {"ramp 55", 100, 255, 55, {0, 128, 64, 255}, {255, 0, 231, 0}},
      {"ramp 0 keeps or clears", 100, 255, 0, {0, 99, 100, 255}, {255, 255, 0, 0}},
      {"a negative ramp too", 100, 250, -5, {0, 99, 100, 255}, {255, 255, 0, 0}},
      {"level 0 clears all", 0, 255, 55, {0, 64, 128, 255}, {0, 0, 0, 0}},
      {"a × t in 64 bits", 1000000000, 2000000000, 2000000000, {0, 1, 200, 255}, {127, 127, 127, 127}},
      // span − ramp wraps to INT_MIN; g = 1 gives −8421504, g = 2 wraps to 0.
      {"wrapping thresholds", -8421503, INT32_MAX, -1, {1, 2, 0, 1}, {255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    HostArena host(std::size_t{1} << 20);
    const auto n = static_cast<std::int32_t>(c.reds.size());
    const auto target = host.bitmap(n, 1, Px{10, 20, 30, 255});
    const auto map = grey_row(host, c.reds);
    ASSERT_EQ(BitmapTransitionIN(target, map, c.level, c.span, c.ramp), 1) << c.name;
    for (std::int32_t x = 0; x < n; ++x)
      EXPECT_EQ(host.get(target, x, 0), (Px{10, 20, 30, c.alphas[x]})) << c.name << " pixel " << x;
  }
}

TEST(Effects, TransitionReadsTheMapsTopLeftPartPixelForPixel) {
  HostArena host;
  // Target 2 × 2 with alpha 200; map 3 × 3 with reds: 0 keeps, 255 clears.
  const auto target = host.bitmap(2, 2, {{1, 1, 1, 200}, {2, 2, 2, 200}, {3, 3, 3, 200}, {4, 4, 4, 200}});
  const auto map = host.bitmap(3, 3, {{0, 0, 0, 0},
                                      {0, 0, 255, 0},
                                      {0, 0, 0, 0},
                                      {0, 0, 255, 0},
                                      {0, 0, 0, 0},
                                      {0, 0, 255, 0},
                                      {0, 0, 0, 0},
                                      {0, 0, 0, 0},
                                      {0, 0, 0, 0}});
  ASSERT_EQ(BitmapTransitionIN(target, map, 10, 20, 0), 1);
  EXPECT_EQ(host.pixels(target),
            (std::vector<Px>{{1, 1, 1, 200}, {2, 2, 2, 0}, {3, 3, 3, 0}, {4, 4, 4, 200}}));

  // The same bitmap as target and map: each red byte controls its own alpha.
  const auto self = host.bitmap(3, 1, {{9, 9, 0, 255}, {9, 9, 128, 255}, {9, 9, 64, 255}});
  ASSERT_EQ(BitmapTransitionIN(self, self, 100, 255, 55), 1);
  EXPECT_EQ(host.pixels(self), (std::vector<Px>{{9, 9, 0, 255}, {9, 9, 128, 0}, {9, 9, 64, 231}}));
}

TEST(Effects, TransitionRefusesASmallerMapOrMissingPixels) {
  HostArena host;
  const auto target = host.bitmap(3, 2, Px{1, 2, 3, 4});
  const auto before = host.pixels(target);
  EXPECT_EQ(BitmapTransitionIN(target, host.bitmap(2, 2), 0, 0, 0), 0);
  EXPECT_EQ(BitmapTransitionIN(target, host.bitmap(3, 1), 0, 0, 0), 0);
  EXPECT_EQ(BitmapTransitionIN(target, host.pixelless_bitmap(), 0, 0, 0), 0);
  EXPECT_EQ(BitmapTransitionIN(host.pixelless_bitmap(), target, 0, 0, 0), 0);
  EXPECT_EQ(host.pixels(target), before);
  EXPECT_EQ(BitmapTransitionIN(host.bitmap(0, 0), host.bitmap(0, 0), 0, 0, 0), 1);
  for (const std::int32_t v : {INT32_MIN, -1, 0, 1, INT32_MAX})
    EXPECT_EQ(BitmapTransitionIN(target, host.bitmap(3, 2, Px{0, 0, 255, 0}), v, ~v, v), 1);
}

}  // namespace
