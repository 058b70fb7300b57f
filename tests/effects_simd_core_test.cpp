// The scene effects' reordered, fused and vector walks against their ordered
// walks: random pixels and arguments, odd sizes, and every condition under
// which the order can show (the same bitmap twice, overlapping pixels,
// records and arrays inside the pixels drawn on), where the ordered walk
// must be the one that runs.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "effects/effects.h"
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

// ---- address ranges -------------------------------------------------------------

TEST(EffectsSimdCore, AddressSpansRefuseToWrapAndMeetOnASharedByte) {
  using zelt::AddressSpan;
  struct WordCase {
    std::uint32_t address;
    std::uint64_t count;
    bool formed;
    std::uint64_t lo, hi;
  } words[] = {
      {100, 0, true, 0, 0},                                    // nothing read: empty
      {100, 3, true, 100, 112},
      {0xFFFFFFFCu, 1, true, 0xFFFFFFFCu, std::uint64_t{1} << 32},  // ends at 2^32
      {0xFFFFFFFDu, 1, false, 0, 0},                           // would wrap to address 0
      {0xFFFFFF00u, 65, false, 0, 0},
      {0, (std::uint64_t{1} << 30) - 1, true, 0, (std::uint64_t{1} << 32) - 4},
      {0, std::uint64_t{1} << 30, false, 0, 0},                // covers all 2^32 bytes
  };
  for (const WordCase& c : words) {
    AddressSpan span;
    EXPECT_EQ(zelt::word_span(c.address, c.count, span), c.formed) << c.address << " × " << c.count;
    if (c.formed) {
      EXPECT_EQ(span.lo, c.lo) << c.address;
      EXPECT_EQ(span.hi, c.hi) << c.address;
    }
  }
  struct MeetCase {
    AddressSpan a, b;
    bool meet;
  } meets[] = {
      {{10, 20}, {20, 30}, false},  // adjacent
      {{10, 21}, {20, 30}, true},   // one shared byte
      {{20, 30}, {10, 21}, true},
      {{10, 30}, {15, 16}, true},   // one inside the other
      {{10, 10}, {0, 100}, false},  // empty
      {{0, 100}, {50, 50}, false},
  };
  for (const MeetCase& c : meets)
    EXPECT_EQ(zelt::spans_meet(c.a, c.b), c.meet) << c.a.lo << ".." << c.a.hi << " / " << c.b.lo << ".." << c.b.hi;
  // A bitmap's rows: from its bottom row's first byte to its top row's end.
  HostArena host;
  const auto id = host.bitmap(5, 3);
  AddressSpan span;
  ASSERT_TRUE(zelt::pixel_span(view_of(id), span));
  const auto base = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(host.base(id)));
  EXPECT_EQ(span.lo, base);
  EXPECT_EQ(span.hi, base + 60);
  // Rows that would reach below address 0 are not formed (a host record
  // that puts them there does not even resolve).
  EXPECT_FALSE(zelt::resolve_bitmap(bitmap_at(host, 16, 5, 3)));
  const BitmapView low{5, 3, zelt::host_address(16), zelt::host_address(16u - 40u)};
  EXPECT_FALSE(zelt::pixel_span(low, span));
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
    EXPECT_EQ(zelt::tilemap_by_id(call), 1);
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

// ---- split ----------------------------------------------------------------------

// Two bitmaps of w × h pixels in one block of host memory, the second's
// pixels `gap` bytes after the first's end (a negative gap overlaps them),
// the first starting `offset` bytes into the block; both random.
struct SplitPair {
  std::int32_t first, second;
};
SplitPair split_pair(HostArena& host, std::int32_t w, std::int32_t h, std::int32_t offset,
                     std::int64_t gap, std::uint32_t seed) {
  const std::int64_t bytes = std::int64_t{w} * h * 4;
  const std::int64_t size = offset + bytes + (gap > 0 ? gap : 0) + bytes + 64;
  const auto block = static_cast<std::uint32_t>(host.block(static_cast<std::size_t>(size)));
  zelt_test::random_pixels(zelt::host_address(block), static_cast<std::size_t>(size), seed);
  const std::uint32_t row = static_cast<std::uint32_t>(w) * 4u;
  const std::uint32_t a_base = block + static_cast<std::uint32_t>(offset);
  const std::uint32_t b_base = a_base + static_cast<std::uint32_t>(bytes + gap);
  return {bitmap_at(host, a_base + row * static_cast<std::uint32_t>(h - 1), w, h),
          bitmap_at(host, b_base + row * static_cast<std::uint32_t>(h - 1), w, h)};
}

// Every byte both bitmaps of a pair cover, lowest first.
std::vector<std::uint8_t> pair_bytes(const SplitPair& p) {
  const auto a = bytes_of(p.first), b = bytes_of(p.second);
  std::vector<std::uint8_t> all(a);
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

TEST(EffectsSimdCore, SplitFusedWalkGivesTheOrderedWalksBytes) {
  const std::int32_t sizes[][2] = {{1, 1}, {3, 1}, {1, 3}, {7, 5}, {9, 9}, {33, 64},
                                   {130, 7}, {300, 20}, {517, 3}};
  const std::int32_t steps[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {2, -3},
                                   {-3, 1}, {5, 2}, {-1, -1}, {1, 40}};
  std::uint32_t seed = 100;
  for (const auto& size : sizes)
    for (const auto& step : steps)
      for (const std::int32_t offset : {0, 4, 20}) {
        const std::int32_t w = size[0], h = size[1], p = step[0], q = step[1];
        HostArena host(std::size_t{4} << 20);
        const SplitPair fast = split_pair(host, w, h, offset, 12, ++seed);
        const SplitPair ordered = split_pair(host, w, h, offset, 12, seed);
        const auto plan = zelt::split_plan(w, h, p, q);
        ASSERT_TRUE(zelt::split_fast(view_of(fast.first), view_of(fast.second), fast.first,
                                     fast.second, p, q, plan));
        zelt::split_walk(ordered.first, ordered.second, p, q, plan, w, h);
        ASSERT_EQ(pair_bytes(fast), pair_bytes(ordered))
            << w << "x" << h << " p " << p << " q " << q << " offset " << offset;
      }
}

// Bitmaps that share memory, or records in the pixels: the fused walk
// declines and changes nothing, and the export gives the ordered walk's
// bytes.
TEST(EffectsSimdCore, SplitKeepsTheOrderedWalkWhereItsOrderCanShow) {
  const std::int32_t w = 40, h = 12;
  const std::int64_t bytes = std::int64_t{w} * h * 4;
  struct Case {
    const char* name;
    std::int64_t gap;  // from the end of the first's pixels to the start of the second's
  } cases[] = {
      {"the same pixels", -bytes},
      {"the second a row higher", -bytes + w * 4},
      {"the second a pixel lower", -bytes - 4},
      {"the second two bytes higher", -bytes + 2},
      {"one byte shared", -1},
  };
  for (const Case& c : cases) {
    HostArena host(std::size_t{4} << 20);
    const SplitPair a = split_pair(host, w, h, 8, c.gap, 7);
    const SplitPair b = split_pair(host, w, h, 8, c.gap, 7);
    const auto plan = zelt::split_plan(w, h, 1, 1);
    const auto before = pair_bytes(a);
    EXPECT_FALSE(zelt::split_fast(view_of(a.first), view_of(a.second), a.first, a.second, 1, 1, plan))
        << c.name;
    EXPECT_EQ(pair_bytes(a), before) << c.name;
    EXPECT_EQ(zelt::split_by_id(a.first, a.second, 1, 1), 1);
    zelt::split_walk(b.first, b.second, 1, 1, plan, w, h);
    EXPECT_EQ(pair_bytes(a), pair_bytes(b)) << c.name;
  }
  // One bitmap as both: first and second are the same id.
  HostArena host;
  const SplitPair a = split_pair(host, w, h, 0, 0, 9), b = split_pair(host, w, h, 0, 0, 9);
  const auto plan = zelt::split_plan(w, h, -2, 1);
  EXPECT_FALSE(zelt::split_fast(view_of(a.first), view_of(a.first), a.first, a.first, -2, 1, plan));
  EXPECT_EQ(zelt::split_by_id(a.first, a.first, -2, 1), 1);
  zelt::split_walk(b.first, b.first, -2, 1, plan, w, h);
  EXPECT_EQ(bytes_of(a.first), bytes_of(b.first));
  // The second's records inside the first's pixels (in a row no strip
  // reaches, the bottom row's first pixels, left of every cut).
  const std::int32_t first = host.bitmap(w, h);
  host.randomize(first, 3);
  const std::int32_t other = host.bitmap(w, h);
  const std::int32_t second = bitmap_at(
      host, static_cast<std::uint32_t>(zelt_test::address_of(host.base(other))) + (h - 1) * w * 4,
      w, h, host.base(first));
  EXPECT_FALSE(zelt::split_fast(view_of(first), view_of(second), first, second, 1, 0,
                                zelt::split_plan(w, h, 1, 0)));
}

// ---- ripple ---------------------------------------------------------------------

// A wave of `direction` onto a fresh w × h destination from a random
// src_w × src_h source, by `fast` and by the ordered walk: the same bytes.
struct RippleCase {
  std::int32_t w, h, src_w, src_h, period, amplitude;
};
template <class Fast>
void expect_ripple_like_walk(const RippleCase& c, std::int32_t direction, std::uint32_t seed,
                             const Fast& fast_wave, const std::string& name) {
  HostArena host(std::size_t{4} << 20);
  const auto src = host.bitmap(c.src_w, c.src_h);
  zelt_test::random_pixels(host.base(src), std::size_t(c.src_w) * c.src_h * 4, seed);
  const auto fast = host.bitmap(c.w, c.h), ordered = host.bitmap(c.w, c.h);
  host.randomize(fast, seed);
  std::memcpy(host.base(ordered), host.base(fast), std::size_t(c.w) * c.h * 4);
  ASSERT_TRUE(fast_wave(view_of(fast), fast, src, c.period, c.amplitude));
  zelt::ripple_walk(view_of(ordered), ordered, src, c.period, c.amplitude, direction);
  EXPECT_EQ(host.bytes(fast), host.bytes(ordered))
      << name << " " << c.w << "x" << c.h << " from " << c.src_w << "x" << c.src_h << " P "
      << c.period << " A " << c.amplitude;
}

TEST(EffectsSimdCore, RippleRowsInOnePassGiveTheOrderedWalksBytes) {
  const RippleCase cases[] = {
      {1, 1, 1, 1, 20, 10},      {37, 23, 37, 23, 5, 3},     {37, 23, 20, 30, 5, 3},
      {64, 40, 100, 10, 3, 40},  // rows past the source's bottom, offsets past the edge
      {130, 9, 130, 9, 0, 7},    // period 0: unshifted
      {50, 50, 50, 50, 1, INT32_MIN}, {50, 50, 50, 50, -7, -20}, {9, 300, 3, 300, 2, 1},
  };
  // Threshold 0: every destination takes the streaming stores that only
  // large ones take in use.
  for (const std::uint64_t stream_from : {zelt::kStreamBytes, std::uint64_t{0}}) {
    const auto rows = [stream_from](const BitmapView& dst, std::int32_t d, std::int32_t s,
                                    std::int32_t period, std::int32_t amplitude) {
      return zelt::ripple_rows_fast(dst, d, s, period, amplitude, stream_from);
    };
    std::uint32_t seed = 300;
    for (const RippleCase& c : cases)
      expect_ripple_like_walk(c, 0, ++seed, rows, stream_from == 0 ? "rows, streamed" : "rows");
  }
}

// The columns' wave in memory order on each vector walk: bands of columns
// (a destination wider than a band), vectors of columns whose runs agree
// and gathered ones (steep waves), columns past the source's right edge,
// runs cut at either bitmap's bottom, offsets past the bottom edge.
TEST(EffectsSimdCore, RippleColumnsInMemoryOrderGiveTheOrderedWalksBytes) {
  const RippleCase cases[] = {
      {1, 1, 1, 1, 20, 10},     {3, 40, 3, 40, 5, 3},       {7, 23, 7, 23, 2, 9},
      {37, 23, 37, 23, 5, 3},   {37, 23, 20, 30, 5, 3},     {40, 64, 10, 100, 3, 40},
      {9, 130, 9, 130, 0, 7},   {50, 50, 50, 50, 1, INT32_MIN}, {50, 50, 50, 50, -7, -20},
      {300, 9, 300, 3, 2, 1},   {1100, 12, 1100, 12, 20, 10}, {1030, 5, 600, 9, 1, 3},
      {64, 33, 64, 33, 40, 1},  {61, 20, 61, 20, 1, 1000},
  };
  // Threshold 0 as for the rows: the streaming stores of large destinations.
  for (const auto& path : zelt_test::runnable_fast_paths())
    for (const std::uint64_t stream_from : {zelt::kStreamBytes, std::uint64_t{0}}) {
      std::uint32_t seed = 400;
      const auto columns = [&path, stream_from](const BitmapView& dst, std::int32_t d,
                                                std::int32_t s, std::int32_t period,
                                                std::int32_t amplitude) {
        return zelt::ripple_columns_fast(dst, d, s, period, amplitude, path.isa, stream_from);
      };
      for (const RippleCase& c : cases)
        expect_ripple_like_walk(c, 1, ++seed, columns,
                                std::string(path.name) + (stream_from == 0 ? ", streamed" : ""));
    }
}

// The wave's one-pass row: zeros, the copied run, zeros, for every split
// of short and vector-sized parts and every start against the vector
// boundaries; the bytes around the row stay.
TEST(EffectsSimdCore, RippleRowWritesZerosTheRunAndZeros) {
  using Row = void (*)(std::uint8_t*, const std::uint8_t*, std::int32_t, std::int32_t,
                       std::int32_t, bool) noexcept;
  std::vector<std::int32_t> counts;
  for (std::int32_t n = 0; n <= 67; ++n) counts.push_back(n);
  for (std::int32_t n = 72; n <= 96; n += 8) counts.push_back(n);
  for (const auto& path : zelt_test::runnable_fast_paths()) {
    const Row row = path.isa == zelt::Isa::kAvx2 ? zelt::ripple_row_avx2 : zelt::ripple_row_sse2;
    std::uint32_t seed = 5;
    for (const bool stream : {false, true})
    for (const std::int32_t n : counts)
      for (const std::int32_t lead : {0, 1, 3, 8, 13, 40})
        for (const std::int32_t tail : {0, 2, 9, 21}) {
          const auto offset = static_cast<std::int32_t>(seed % 8);
          const std::int32_t w = lead + n + tail;
          auto d = zelt_test::random_bytes(std::size_t(w + offset + 1) * 4, seed++);
          const auto s = zelt_test::random_bytes(std::size_t(n + 2) * 4, seed++);
          auto ref = d;
          std::uint8_t* r = ref.data() + offset * 4;
          std::memset(r, 0, std::size_t(w) * 4);
          std::memcpy(r + lead * 4, s.data() + 4, std::size_t(n) * 4);
          row(d.data() + offset * 4, s.data() + 4, lead, n, tail, stream);
          if (stream) zelt::stream_fence();
          ASSERT_EQ(d, ref) << path.name << (stream ? " streamed" : "") << " lead " << lead
                            << " n " << n << " tail " << tail << " offset " << offset;
        }
  }
}

TEST(EffectsSimdCore, RippleKeepsTheOrderedWalkWhereItsOrderCanShow) {
  const std::int32_t w = 30, h = 20;
  const std::int64_t bytes = std::int64_t{w} * h * 4;
  struct Case {
    const char* name;
    std::int64_t gap;  // from the end of the destination's pixels to the source's start
    bool source_records_in_destination;
  } cases[] = {{"the same pixels", -bytes, false},
               {"the source a row lower", -bytes - w * 4, false},
               {"the source three bytes higher", -bytes + 3, false},
               {"the source's records in the destination", 16, true}};
  for (const Case& c : cases) {
    HostArena host(std::size_t{4} << 20);
    SplitPair pair[2];  // (destination, source), twice
    for (auto& p : pair) {
      p = split_pair(host, w, h, 256, c.gap, 21);
      if (c.source_records_in_destination) {
        // The source's records in the destination's bottom row.
        const BitmapView s = view_of(p.second);
        p.second = bitmap_at(host, static_cast<std::uint32_t>(zelt_test::address_of(s.top)), w, h,
                             view_of(p.first).pixel_at(0, h - 1));
      }
    }
    const auto before = bytes_of(pair[0].first);
    // Threshold 0: the guard decides before any streaming store could run.
    EXPECT_FALSE(
        zelt::ripple_rows_fast(view_of(pair[0].first), pair[0].first, pair[0].second, 3, 4, 0))
        << c.name;
    for (const auto& path : zelt_test::runnable_fast_paths())
      EXPECT_FALSE(zelt::ripple_columns_fast(view_of(pair[0].first), pair[0].first,
                                             pair[0].second, 3, 4, path.isa, 0))
          << c.name << " " << path.name;
    EXPECT_EQ(bytes_of(pair[0].first), before) << c.name;
    if (c.source_records_in_destination) continue;  // the clear wipes them: the source is gone
    for (const std::int32_t direction : {0, 1}) {
      HostArena again(std::size_t{4} << 20);
      SplitPair run[2];
      for (auto& p : run) p = split_pair(again, w, h, 256, c.gap, 21);
      EXPECT_EQ(zelt::ripple_by_id(run[0].first, run[0].second, 3, 4, direction), 1);
      zelt::ripple_walk(view_of(run[1].first), run[1].first, run[1].second, 3, 4, direction);
      EXPECT_EQ(pair_bytes(run[0]), pair_bytes(run[1])) << c.name << " direction " << direction;
    }
  }
}

// ---- transition ---------------------------------------------------------------

// The transition pixel by pixel, reading each map byte as the walk finds it.
void transition_reference(const BitmapView& t, const BitmapView& m, std::int32_t level,
                          std::int32_t span, std::int32_t ramp) {
  for (std::int32_t y = 0; y < t.height; ++y)
    for (std::int32_t x = 0; x < t.width; ++x) {
      std::uint8_t* p = t.pixel_at(x, y);
      const std::uint8_t g = m.pixel_at(x, y)[2];
      p[3] = zelt::transition_alpha(p[3], zelt::transition_threshold(g, level, span, ramp), ramp);
    }
}

// One call per ramp, one threshold per map byte: every threshold of every
// ramp up to 200 and the thresholds around the ramp's edges, then ramps
// across the whole range with thresholds at and around their edges and at
// random. Each multiplier gives the rule's alpha for all 256 alphas.
TEST(EffectsSimdCore, TransitionMultipliersGiveTheRulesAlpha) {
  const auto check = [](std::int32_t ramp, const std::vector<std::int32_t>& ts) {
    std::int32_t thresholds[256];
    for (std::size_t g = 0; g < 256; ++g) thresholds[g] = ts[g % ts.size()];
    std::uint32_t m[256];
    ASSERT_TRUE(zelt::transition_multipliers(m, thresholds, ramp)) << "ramp " << ramp;
    for (std::size_t g = 0; g < 256; ++g)
      for (std::uint32_t a = 0; a < 256; ++a)
        ASSERT_EQ((a * m[g]) >> 24,
                  zelt::transition_alpha(static_cast<std::uint8_t>(a), thresholds[g], ramp))
            << "a " << a << " t " << thresholds[g] << " ramp " << ramp;
  };
  for (std::int32_t ramp = 1; ramp <= 200; ++ramp) {
    std::vector<std::int32_t> ts = {INT32_MIN, INT32_MAX};
    for (std::int32_t t = -1; t <= ramp + 1; ++t) ts.push_back(t);
    check(ramp, ts);
  }
  std::mt19937 rng(11);
  for (int i = 0; i < 500; ++i) {
    const std::int32_t ramp = i == 0 ? INT32_MAX : static_cast<std::int32_t>(rng() % 0x7FFFFFFFu) + 1;
    std::vector<std::int32_t> ts = {1, 2, ramp / 255, ramp / 2, ramp - 1, ramp, INT32_MIN, INT32_MAX};
    while (ts.size() < 256) ts.push_back(static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(ramp)) + 1);
    check(ramp, ts);
  }
}

// The 16-bit rule against the rule over its whole domain, all 65536 (g, a)
// pairs: for every ramp it takes, one level and step each, and for three
// ramps every level and step of a list of edges.
TEST(EffectsSimdCore, NarrowTransitionGivesTheRulesAlphaForEveryGreyAndAlpha) {
  const auto check = [](std::int32_t level, std::int32_t span, std::int32_t ramp) {
    zelt::NarrowTransition n;
    ASSERT_TRUE(zelt::narrow_transition(level, span, ramp, n))
        << "level " << level << " span " << span << " ramp " << ramp;
    for (int g = 0; g < 256; ++g) {
      const auto t = zelt::transition_threshold(static_cast<std::uint8_t>(g), level, span, ramp);
      for (int a = 0; a < 256; ++a)
        ASSERT_EQ(zelt::narrow_transition_alpha(n, static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(a)),
                  zelt::transition_alpha(static_cast<std::uint8_t>(a), t, ramp))
            << "g " << g << " a " << a << " level " << level << " span " << span << " ramp " << ramp;
    }
  };
  const auto levels = [](std::int32_t ramp) {
    return std::vector<std::int32_t>{INT32_MIN + 257, -301, -300, -1, 0, 1, ramp, 100, 600, 601,
                                     1000, INT32_MAX - 257};
  };
  const auto steps = [](std::int32_t ramp) {
    return std::vector<std::int32_t>{-257, -ramp, -1, 0, 1, ramp, 200, 257};
  };
  std::mt19937 rng(5);
  for (std::int32_t ramp = 2; ramp <= 257; ++ramp) {
    const auto l = levels(ramp), d = steps(ramp);
    check(l[rng() % l.size()], ramp + d[rng() % d.size()], ramp);
  }
  for (const std::int32_t ramp : {2, 55, 257})
    for (const std::int32_t level : levels(ramp))
      for (const std::int32_t step : steps(ramp)) check(level, ramp + step, ramp);
  // Outside its domain the 16-bit rule declines.
  zelt::NarrowTransition n;
  EXPECT_FALSE(zelt::narrow_transition(0, 1, 1, n));
  EXPECT_FALSE(zelt::narrow_transition(0, 258, 258, n));
  EXPECT_FALSE(zelt::narrow_transition(0, 100 + 258, 100, n));
  EXPECT_FALSE(zelt::narrow_transition(0, 100 - 258, 100, n));
  EXPECT_FALSE(zelt::narrow_transition(INT32_MIN + 256, 100, 100, n));
  EXPECT_FALSE(zelt::narrow_transition(INT32_MAX - 256, 100, 100, n));
  EXPECT_FALSE(zelt::narrow_transition(0, INT32_MIN, 100, n));  // the step wraps
}

TEST(EffectsSimdCore, NarrowTransitionVectorWalkGivesTheRulesBytes) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  struct Args {
    std::int32_t level, span, ramp;
  } args[] = {{100, 255, 55}, {0, 2, 2}, {300, 40, 257}, {-50, 0, 200}, {600, 3, 260 - 3},
              {120, 0, 239}};
  std::uint32_t seed = 60;
  bool wide_magic = false, narrow_magic = false;  // both forms of the division run
  for (const Args& g : args)
    for (const std::int32_t w : zelt_test::kSimdWidths)
      for (const std::int32_t h : {1, 3}) {
        HostArena host(std::size_t{1} << 20);
        const auto target = host.bitmap(w, h), copy = host.bitmap(w, h), map = host.bitmap(w + 3, h + 1);
        zelt_test::random_pixels(host.base(target), std::size_t(w) * h * 4, ++seed);
        std::memcpy(host.base(copy), host.base(target), std::size_t(w) * h * 4);
        host.randomize(map, seed);
        zelt::NarrowTransition n;
        ASSERT_TRUE(zelt::narrow_transition(g.level, g.span, g.ramp, n));
        (n.magic >= 0x10000 ? wide_magic : narrow_magic) = true;
        const BitmapView t = view_of(target), mv = view_of(map);
        zelt::transition_rows_narrow_avx2(t.top, t.row_stride(), mv.top, mv.row_stride(), w, h, n);
        transition_reference(view_of(copy), mv, g.level, g.span, g.ramp);
        ASSERT_EQ(host.bytes(target), host.bytes(copy)) << w << "x" << h << " ramp " << g.ramp;
      }
  EXPECT_TRUE(wide_magic && narrow_magic);
}

TEST(EffectsSimdCore, TransitionVectorWalkGivesTheRulesBytes) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  struct Args {
    std::int32_t level, span, ramp;
  } args[] = {{100, 255, 55}, {0, 0, 1}, {300, -40, 7}, {INT32_MAX, INT32_MIN, INT32_MAX},
              {-5, 1000000, 123457}, {200, 200, 0}};
  std::uint32_t seed = 40;
  for (const Args& g : args)
    for (const std::int32_t w : zelt_test::kSimdWidths)
      for (const std::int32_t h : {1, 3}) {
        HostArena host(std::size_t{1} << 20);
        const auto target = host.bitmap(w, h), copy = host.bitmap(w, h), map = host.bitmap(w + 3, h + 1);
        zelt_test::random_pixels(host.base(target), std::size_t(w) * h * 4, ++seed);
        std::memcpy(host.base(copy), host.base(target), std::size_t(w) * h * 4);
        host.randomize(map, seed);
        std::int32_t thresholds[256];
        for (int i = 0; i < 256; ++i)
          thresholds[i] = zelt::transition_threshold(static_cast<std::uint8_t>(i), g.level, g.span, g.ramp);
        std::uint32_t m[256];
        ASSERT_TRUE(zelt::transition_multipliers(m, thresholds, g.ramp));
        const BitmapView t = view_of(target), mv = view_of(map);
        zelt::transition_rows_avx2(t.top, t.row_stride(), mv.top, mv.row_stride(), w, h, m);
        transition_reference(view_of(copy), mv, g.level, g.span, g.ramp);
        ASSERT_EQ(host.bytes(target), host.bytes(copy)) << w << "x" << h << " ramp " << g.ramp;
      }
}

// Through the whole walk, on bitmaps large enough for the fast paths: a map
// of its own, the target as its own map, and maps that overlap the target
// out of step (one byte or one pixel off), where a map byte may be an alpha
// byte the walk has already written.
TEST(EffectsSimdCore, TransitionKeepsTheRulesBytesWhereMapAndTargetShareMemory) {
  const std::int32_t w = 131, h = 129;
  const std::int64_t bytes = std::int64_t{w} * h * 4;
  struct Case {
    const char* name;
    std::int64_t map_offset;  // from the target's first byte; none: a map of its own
    bool own_map;
  } cases[] = {{"a map of its own", 0, true},
               {"the same pixels", 0, false},
               {"one byte higher", 1, false},
               {"one pixel lower", -4, false},
               {"one row higher", w * 4, false}};
  for (const Case& c : cases) {
    HostArena host(std::size_t{8} << 20);
    std::int32_t target[2], map[2];
    for (int k = 0; k < 2; ++k) {
      const auto block = static_cast<std::uint32_t>(host.block(static_cast<std::size_t>(3 * bytes)));
      zelt_test::random_pixels(zelt::host_address(block), static_cast<std::size_t>(3 * bytes), 77);
      const std::uint32_t t_base = block + static_cast<std::uint32_t>(bytes);
      const std::uint32_t row = static_cast<std::uint32_t>(w) * 4u * static_cast<std::uint32_t>(h - 1);
      target[k] = bitmap_at(host, t_base + row, w, h);
      map[k] = c.own_map ? bitmap_at(host, block + row, w, h)
                         : bitmap_at(host, t_base + static_cast<std::uint32_t>(c.map_offset) + row, w, h);
    }
    // The 16-bit rule's parameters first, then ones only the multipliers take.
    zelt::transition_in(view_of(target[0]), view_of(map[0]), 100, 255, 55);
    transition_reference(view_of(target[1]), view_of(map[1]), 100, 255, 55);
    zelt::transition_in(view_of(target[0]), view_of(map[0]), 70000, 1000000, 9999);
    transition_reference(view_of(target[1]), view_of(map[1]), 70000, 1000000, 9999);
    const auto around = [&](std::int32_t id) {
      const BitmapView v = view_of(id);
      const std::uint8_t* low = v.pixel_at(0, h - 1) - bytes;
      return std::vector<std::uint8_t>(low, low + 3 * bytes);
    };
    EXPECT_EQ(around(target[0]), around(target[1])) << c.name;
  }
}

}  // namespace
