// The scene effects' reordered, fused and vector walks against their ordered
// walks: random pixels and arguments, odd sizes, and every condition under
// which the order can show (the same bitmap twice, overlapping pixels,
// records and arrays inside the pixels drawn on), where the ordered walk
// must be the one that runs.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "effects/effects.h"
#include "zeltcore.h"
#include "simd_test_support.h"
#include "test_host.h"

namespace {

using zelt::BitmapView;
using zelt_test::HostArena;

BitmapView view_of(std::int32_t id) { return *zelt::resolve_bitmap(id); }

// The bytes of a bitmap's pixels, bottom row first, through its records.
std::vector<std::uint8_t> bytes_of(std::int32_t id) {
  const BitmapView v = view_of(id);
  const std::uint8_t* low = v.pixel_at(0, v.height - 1);
  return {low, low + v.pixel_count() * 4};
}

// A bitmap record of w × h pixels whose top row starts at `top` (a host
// address): lets two bitmaps share pixel memory in any arrangement. Its
// records take 64 bytes at `records` (16-byte aligned) when given, else
// fresh host memory: the object at 0, the host bitmap at 20, the pixel
// store at 32, the header at 52.
std::int32_t bitmap_at(HostArena& host, std::uint32_t top, std::int32_t w, std::int32_t h,
                       std::uint8_t* records = nullptr) {
  std::uint8_t* r =
      records != nullptr ? records : zelt::host_address(static_cast<std::uint32_t>(host.block(64)));
  const auto at = [r](std::size_t offset) {
    return static_cast<std::uint32_t>(zelt_test::address_of(r + offset));
  };
  const auto put = [r](std::size_t offset, std::uint32_t v) { std::memcpy(r + offset, &v, 4); };
  const std::uint32_t base =
      top - static_cast<std::uint32_t>(h > 0 ? h - 1 : 0) * static_cast<std::uint32_t>(w) * 4u;
  put(16, at(20));
  put(28, at(32));
  put(40, at(52));
  put(44, top);
  put(48, base);
  put(56, static_cast<std::uint32_t>(w));
  put(60, static_cast<std::uint32_t>(h));
  return static_cast<std::int32_t>(at(0) / 2);
}

// ---- tile map -------------------------------------------------------------------

struct TileFixture {
  std::int32_t sheet, dst_fast, dst_ordered, ids, keys, record;
};

// Two equal destinations and one sheet, with random tiles: some ids below
// 384 or below the sheet, keys that match about three times in four.
TileFixture tile_fixture(HostArena& host, std::int32_t w, std::int32_t h, std::int32_t sheet_w,
                         std::int32_t sheet_h, std::int32_t layers, std::uint32_t seed) {
  std::mt19937 rng(seed);
  TileFixture f{};
  f.sheet = host.bitmap(sheet_w, sheet_h);
  host.randomize(f.sheet, seed + 1);
  f.dst_fast = host.bitmap(w, h);
  host.randomize(f.dst_fast, seed + 2);
  f.dst_ordered = host.bitmap(w, h);
  std::memcpy(host.base(f.dst_ordered), host.base(f.dst_fast), host.bytes(f.dst_fast).size());
  const std::size_t n = std::size_t(w / 32) * std::size_t(h / 32) * std::size_t(layers);
  std::vector<std::int32_t> ids(n), keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto r = rng();
    ids[i] = r % 16 == 0 ? 383 - static_cast<std::int32_t>(r >> 8) % 400
             : r % 16 == 1 ? 384 + 8 * 64 + static_cast<std::int32_t>(r >> 8) % 64
                           : 384 + static_cast<std::int32_t>((r >> 8) % 96);
    keys[i] = (r >> 4) % 4 == 0 ? 6 : 7;
  }
  f.ids = host.array(ids);
  f.keys = host.array(keys);
  f.record = host.array({0, 0, layers});
  return f;
}

TEST(EffectsSimdCore, TilemapBandWalkGivesTheOrderedWalksBytes) {
  struct Case {
    std::int32_t w, h, sheet_w, sheet_h, layers;
  } cases[] = {
      {32, 32, 256, 256, 1},     {97, 70, 256, 96, 1},    {200, 130, 200, 90, 2},
      {1100, 65, 256, 256, 1},   // runs longer than the gathering buffer
      {161, 99, 37, 300, 3},     // tiles cut at the sheet's right edge
      {64, 64, 0, 0, 1},         // an empty sheet: nothing is drawn
      {300, 40, 256, 256, 0},    // no layers
  };
  std::uint32_t seed = 1;
  for (const Case& c : cases) {
    HostArena host(std::size_t{16} << 20);
    const TileFixture f = tile_fixture(host, c.w, c.h, c.sheet_w, c.sheet_h, c.layers, seed += 10);
    const zelt::TilemapCall fast{f.ids, f.keys, f.record, f.sheet, f.dst_fast, 7};
    const zelt::TilemapCall ordered{f.ids, f.keys, f.record, f.sheet, f.dst_ordered, 7};
    ASSERT_TRUE(zelt::tilemap_fast(view_of(f.dst_fast), fast)) << c.w << "x" << c.h;
    zelt::tilemap_walk(view_of(f.dst_ordered), ordered);
    EXPECT_EQ(host.bytes(f.dst_fast), host.bytes(f.dst_ordered)) << c.w << "x" << c.h;
  }
}

// Where the order can show the fast walk declines and changes nothing; the
// export then gives the ordered walk's bytes. The destination is 96 × 100:
// three rows of cells, and 4 rows at the bottom (the lowest addresses) that
// no cell covers, where records are placed that drawing must not reach.
TEST(EffectsSimdCore, TilemapKeepsTheOrderedWalkWhereItsOrderCanShow) {
  enum Where { kSheetIsDestination, kSheetInDestination, kIdsDrawnOver, kKeysDrawnOver,
               kRecordInDestination, kSheetRecordsInDestination, kDestinationRecordsInItself };
  for (const Where where : {kSheetIsDestination, kSheetInDestination, kIdsDrawnOver,
                            kKeysDrawnOver, kRecordInDestination, kSheetRecordsInDestination,
                            kDestinationRecordsInItself}) {
    HostArena host(std::size_t{16} << 20);
    // The same arrangement twice: once for the export, once for the walk.
    std::int32_t dst[2], sheet[2], ids[2], keys[2], record[2];
    for (int k = 0; k < 2; ++k) {
      dst[k] = host.bitmap(96, 100);
      host.randomize(dst[k], 5);
      std::uint8_t* uncovered = host.base(dst[k]);           // row 99
      std::uint8_t* drawn = uncovered + 4 * 96 * 4 + 40;     // row 95, in cell (0, 2)
      std::vector<std::int32_t> id_values(9), key_values(9, 0);
      for (int i = 0; i < 9; ++i) id_values[std::size_t(i)] = 384 + 5 * i;
      sheet[k] = host.bitmap(256, 64);
      host.randomize(sheet[k], 6);
      ids[k] = host.array(id_values);
      keys[k] = host.array(key_values);
      record[k] = host.array({0, 0, 1});
      switch (where) {
        case kSheetIsDestination:
          sheet[k] = dst[k];
          break;
        case kSheetInDestination:  // a 64 × 64 sheet over the destination's lowest rows
          sheet[k] = bitmap_at(host, static_cast<std::uint32_t>(zelt_test::address_of(uncovered)) +
                                         63 * 64 * 4,
                               64, 64);
          break;
        case kIdsDrawnOver:  // cell (0, 2) draws over elements that later cells read
          std::memcpy(drawn, id_values.data(), 36);
          ids[k] = zelt_test::address_of(drawn);
          break;
        case kKeysDrawnOver:
          std::memcpy(drawn, key_values.data(), 36);
          keys[k] = zelt_test::address_of(drawn);
          break;
        case kRecordInDestination: {
          const std::int32_t one = 1;
          std::memcpy(uncovered + 48, &one, 4);
          record[k] = zelt_test::address_of(uncovered + 40);
          break;
        }
        case kSheetRecordsInDestination:
          sheet[k] = bitmap_at(host,
                               static_cast<std::uint32_t>(zelt_test::address_of(host.base(sheet[k]))) +
                                   63 * 256 * 4,
                               256, 64, uncovered + 64);
          break;
        case kDestinationRecordsInItself:
          dst[k] = bitmap_at(host,
                             static_cast<std::uint32_t>(zelt_test::address_of(host.base(dst[k]))) +
                                 99 * 96 * 4,
                             96, 100, uncovered + 64);
          break;
      }
    }
    const auto before = bytes_of(dst[0]);
    const zelt::TilemapCall call{ids[0], keys[0], record[0], sheet[0], dst[0], 0};
    EXPECT_FALSE(zelt::tilemap_fast(view_of(dst[0]), call)) << where;
    EXPECT_EQ(bytes_of(dst[0]), before) << where;
    EXPECT_EQ(BitmapTilemap(ids[0], keys[0], record[0], sheet[0], 0, dst[0], 0, 0, 0), 1);
    zelt::tilemap_walk(view_of(dst[1]), {ids[1], keys[1], record[1], sheet[1], dst[1], 0});
    // The cells' rows; the uncovered ones hold records that point into
    // each arrangement's own memory.
    const auto cells = [](std::int32_t id) {
      const auto b = bytes_of(id);
      return std::vector<std::uint8_t>(b.begin() + 4 * 96 * 4, b.end());
    };
    EXPECT_EQ(cells(dst[0]), cells(dst[1])) << where;
    EXPECT_NE(bytes_of(dst[0]), before) << where;
  }
}

}  // namespace
