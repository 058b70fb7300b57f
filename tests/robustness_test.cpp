// Exports on bitmaps that end against protected pages (the guarded host).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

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

// An outline reaches the bitmap only through the fill's clipping: on a
// bitmap it sets exactly the window of what the same call sets on a larger
// bitmap around it, whichever rings the call can skip for either size.
TEST(GuardedHost, OutlinesSetTheSamePixelsAsOnALargerBitmap) {
  struct Case {
    std::int32_t w, h, cx, cy, rx, ry, thickness;
  };
  const Case cases[] = {
      {14, 47, 14, 262134, 4, 262146, 1},        // a needle: its tip runs through the bitmap
      {14, 47, 14, 262134, 4, 262146, 100000},
      {64, 64, -20000, -20000, 28324, 28324, 200000},  // rings across a far corner
      {64, 64, -20000, 32, 20040, 20040, 2000000},
      {20, 9, 32768, 128, 8388608, 8388608, 8388608},
      {30, 30, 15, 15, 70000, 25, 2147483647},
  };
  constexpr std::int32_t m = 8;
  for (const Case& c : cases) {
    GuardedHost host;
    const auto small = host.bitmap(c.w, c.h, Guard::End);
    const auto big = host.bitmap(c.w + 2 * m, c.h + 2 * m, Guard::Start);
    for (const bool ellipse : {true, false}) {
      if (ellipse) {
        BitmapDrawEllipse(small, c.cx, c.cy, c.rx, c.ry, c.thickness, 0, 0, 9, 8, 7, 6);
        BitmapDrawEllipse(big, c.cx + m, c.cy + m, c.rx, c.ry, c.thickness, 0, 0, 9, 8, 7, 6);
      } else {
        BitmapDrawCircle(small, c.cx, c.cy, c.rx, c.thickness, 0, 0, 5, 4, 3, 2);
        BitmapDrawCircle(big, c.cx + m, c.cy + m, c.rx, c.thickness, 0, 0, 5, 4, 3, 2);
      }
      bool any = false;
      for (std::int32_t y = 0; y < c.h; ++y)
        for (std::int32_t x = 0; x < c.w; ++x) {
          const std::uint8_t* p = host.pixels(small) + (std::size_t(c.h - 1 - y) * c.w + x) * 4;
          const std::uint8_t* q =
              host.pixels(big) + (std::size_t(c.h + m - 1 - y) * (c.w + 2 * m) + x + m) * 4;
          EXPECT_EQ(p[2], q[2]) << (ellipse ? "ellipse " : "circle ") << c.cx << "," << c.cy
                                << " at " << x << "," << y;
          any = any || p[3] != 0;
        }
      if (ellipse) {
        EXPECT_TRUE(any) << "the outline crosses the bitmap: " << c.cx << "," << c.cy;
      }
    }
  }
}

// Every export that resolves a bitmap, with the bitmap under test at one of
// the positions it resolves itself and a real bitmap `other` wherever it
// needs a second one.
struct IdCall {
  const char* name;
  std::function<std::uint32_t(std::int32_t id, std::int32_t other, std::int32_t kernel)> call;
};

const std::vector<IdCall>& id_calls() {
  using I = std::int32_t;
  static const std::vector<IdCall> calls = {
      {"BitmapBLT destination", [](I id, I o, I) { return BitmapBLT(id, o, 0, 0, 0, 0, 9, 9, 255); }},
      {"BitmapBLT source", [](I id, I o, I) { return BitmapBLT(o, id, 0, 0, 0, 0, 9, 9, 255); }},
      {"BitmapBlendBLT destination",
       [](I id, I o, I) { return BitmapBlendBLT(id, o, 0, 0, 0, 0, 9, 9, 6, 200); }},
      {"BitmapBlendBLT dissolve source",
       [](I id, I o, I) { return BitmapBlendBLT(o, id, 0, 0, 0, 0, 9, 9, 12, 257); }},
      {"BitmapClearRect", [](I id, I, I) { return BitmapClearRect(id, 0, 0, 9, 9); }},
      {"BitmapColor6Bit", [](I id, I, I) { return std::uint32_t(BitmapColor6Bit(id)); }},
      {"BitmapColorBrightness", [](I id, I, I) { return std::uint32_t(BitmapColorBrightness(id, 60)); }},
      {"BitmapColorContrast", [](I id, I, I) { return std::uint32_t(BitmapColorContrast(id, 90)); }},
      {"BitmapColorSaturation", [](I id, I, I) { return std::uint32_t(BitmapColorSaturation(id, 300)); }},
      {"BitmapColorize", [](I id, I, I) { return std::uint32_t(BitmapColorize(id, 50, 1, 2, 3)); }},
      {"BitmapDrawCircle",
       [](I id, I, I) { return std::uint32_t(BitmapDrawCircle(id, 2, 2, 3, 9, 0, 0, 1, 2, 3, 4)); }},
      {"BitmapDrawEllipse",
       [](I id, I, I) { return std::uint32_t(BitmapDrawEllipse(id, 2, 2, 3, 2, 9, 0, 0, 1, 2, 3, 4)); }},
      {"BitmapFillRect", [](I id, I, I) { return BitmapFillRect(id, 0, 0, 9, 9, 1, 2, 3, 4); }},
      {"BitmapFilter", [](I id, I, I k) { return std::uint32_t(BitmapFilter(id, 3, 3, k, 5)); }},
      {"BitmapFilter33",
       [](I id, I, I) { return std::uint32_t(BitmapFilter33(id, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9)); }},
      {"BitmapFilter34",
       [](I id, I, I) { return std::uint32_t(BitmapFilter34(id, 1, 0, 0, 0, 1, 0, 0, 0, 2)); }},
      {"BitmapGetPixel", [](I id, I, I) { return std::uint32_t(BitmapGetPixel(id, 0, 0, 0)); }},
      {"BitmapPixelize", [](I id, I, I) { return BitmapPixelize(id, 2, 2); }},
      {"BitmapRGBABust",
       [](I id, I, I) { return std::uint32_t(BitmapRGBABust(id, 1, 0, 0, 0, 1, 0, 0, 0, 1)); }},
      {"BitmapRGBACarmim", [](I id, I, I) { return std::uint32_t(BitmapRGBACarmim(id)); }},
      {"BitmapRGBAInvert", [](I id, I, I) { return std::uint32_t(BitmapRGBAInvert(id)); }},
      {"BitmapRGBASepia", [](I id, I, I) { return std::uint32_t(BitmapRGBASepia(id)); }},
      {"BitmapRipple rows", [](I id, I o, I) { return BitmapRipple(id, o, 4, 3, 0); }},
      {"BitmapRipple columns", [](I id, I o, I) { return BitmapRipple(id, o, 4, 3, 1); }},
      {"BitmapRippleCircle",
       [](I id, I, I) { return std::uint32_t(BitmapRippleCircle(id, 2, 2, 0, 4, 50, 9)); }},
      {"BitmapRippleCircle at INT_MIN",
       [](I id, I, I) { return std::uint32_t(BitmapRippleCircle(id, INT_MIN, INT_MIN, 0, 4, 50, INT_MAX)); }},
      {"BitmapSimpleBLT destination", [](I id, I o, I) { return BitmapSimpleBLT(id, o, 0, 0, 0, 0, 9, 9); }},
      {"BitmapSimpleBLT source", [](I id, I o, I) { return BitmapSimpleBLT(o, id, 0, 0, 0, 0, 9, 9); }},
      {"BitmapSplit first", [](I id, I o, I) { return BitmapSplit(id, o, 1, 1); }},
      {"BitmapSplit second", [](I id, I o, I) { return BitmapSplit(o, id, 1, 1); }},
      {"BitmapTint", [](I id, I, I) { return std::uint32_t(BitmapTint(id, 40, 1, 2, 3)); }},
      {"BitmapToGrayscale", [](I id, I, I) { return std::uint32_t(BitmapToGrayscale(id)); }},
      {"BitmapTransferBLT destination",
       [](I id, I o, I) { return BitmapTransferBLT(id, o, 0, 0, 0, 0, 9, 9, 3, 255); }},
      {"BitmapTransferBLT source",
       [](I id, I o, I) { return BitmapTransferBLT(o, id, 0, 0, 0, 0, 9, 9, 1, 255); }},
      {"BitmapTransitionIN target", [](I id, I o, I) { return BitmapTransitionIN(id, o, 9, 287, 32); }},
      {"BitmapTransitionIN grey map", [](I id, I o, I) { return BitmapTransitionIN(o, id, 9, 287, 32); }},
      {"Monochrome", [](I id, I, I) { return std::uint32_t(Monochrome(id)); }},
  };
  return calls;
}

// The result of a call on a bitmap without pixels: 1 for the outlines, which
// always give 1, 0 for every other export.
std::uint32_t pixelless_result(const IdCall& c) {
  return std::strncmp(c.name, "BitmapDraw", 10) == 0 ? 1u : 0u;
}

// Records that cannot describe pixels are bitmaps without pixels: a null
// link anywhere in the chain, a negative size, a size whose bytes do not fit
// in 31 bits (some of them wrap to small or zero counts in 32 bits), null
// pixel pointers or a top row that is not where the size puts it. Each is
// refused wherever an export resolves it, reading nothing through the null
// link and touching neither its block nor the other bitmap.
TEST(GuardedHost, RecordsThatCannotDescribePixelsAreRefused) {
  using Link = GuardedHost::Link;
  struct Raw {
    const char* name;
    std::int32_t w, h;
    std::size_t block;
    std::int64_t top;
    bool null_pointers;
  };
  const Raw raws[] = {
      {"width -1", -1, 4, 64, 0, false},
      {"height -1", 4, -1, 64, 0, false},
      {"width INT_MIN", INT_MIN, 3, 64, 0, false},
      {"height INT_MIN", 3, INT_MIN, 64, 0, false},
      {"both INT_MIN", INT_MIN, INT_MIN, 64, 0, false},
      {"2^31 bytes", 1 << 16, 1 << 13, 64, 0, false},
      {"2^31 bytes in one row", 1 << 29, 1, 64, 0, false},
      {"2^32 bytes wrap to 0", 1 << 30, 1, 64, 0, false},
      {"2^33 + 16 bytes wrap to 16", 2, (1 << 30) + 2, 64, 16, false},
      {"INT_MAX squared", INT_MAX, INT_MAX, 64, 0, false},
      {"46341 squared", 46341, 46341, 64, 0, false},
      {"null pointers", 4, 4, 64, 48, true},
      {"top at the base", 4, 4, 64, 0, false},
      {"top one row too high", 4, 4, 64, 64, false},
  };
  GuardedHost host;
  const std::int32_t kernel = host.array({1, 1, 1, 1, 1, 1, 1, 1, 1});
  for (const IdCall& c : id_calls()) {
    SCOPED_TRACE(c.name);
    host.clear();
    std::vector<std::pair<const char*, std::int32_t>> broken = {
        {"null HostBitmap", host.broken_chain(Link::HostBitmap)},
        {"null PixelStore", host.broken_chain(Link::Store)},
        {"null PixelHeader", host.broken_chain(Link::Header)},
    };
    for (const Raw& r : raws)
      broken.emplace_back(r.name, host.raw_bitmap(r.w, r.h, r.block, r.top, r.null_pointers));
    const std::int32_t other = host.bitmap(6, 5, Guard::Start);
    for (std::size_t i = 0; i < host.byte_count(other); ++i)
      host.pixels(other)[i] = static_cast<std::uint8_t>(i * 29 + 3);
    const std::vector<std::uint8_t> other_bytes(host.pixels(other),
                                                host.pixels(other) + host.byte_count(other));
    for (const auto& [name, id] : broken) {
      EXPECT_FALSE(host.has_pixels(id)) << name;
      EXPECT_EQ(c.call(id, other, kernel), pixelless_result(c)) << name;
      const std::uint8_t* block = host.block(id);
      if (block != nullptr) {
        for (std::size_t i = 0; i < 64; ++i) ASSERT_EQ(block[i], 0) << name << ", byte " << i;
      }
      EXPECT_EQ(std::memcmp(host.pixels(other), other_bytes.data(), other_bytes.size()), 0) << name;
    }
  }
  EXPECT_TRUE(host.canaries_intact());
}

// A 0 × h or w × 0 bitmap has no pixel to reach, so null pointers do not
// make it pixel-less: every export gives what it gives for the same size
// with real pointers.
TEST(GuardedHost, EmptyBitmapsWithNullPointersStayEmptyBitmaps) {
  GuardedHost host;
  const std::int32_t kernel = host.array({1, 1, 1, 1, 1, 1, 1, 1, 1});
  for (const IdCall& c : id_calls()) {
    SCOPED_TRACE(c.name);
    for (const auto& [w, h] : {std::pair{0, 5}, std::pair{4, 0}, std::pair{0, 0}}) {
      host.clear();
      const std::int32_t with_null = host.raw_bitmap(w, h, 0, 0, true);
      const std::int32_t with_block = host.bitmap(w, h);
      EXPECT_TRUE(host.has_pixels(with_null));
      const std::int32_t other = host.bitmap(w, h);
      EXPECT_EQ(c.call(with_null, other, kernel), c.call(with_block, other, kernel)) << w << "x" << h;
    }
  }
  EXPECT_TRUE(host.canaries_intact());
}

}  // namespace
