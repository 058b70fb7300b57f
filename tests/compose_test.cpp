// Compositing through the exports: block transfer, clearing, transfer modes
// and blend modes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "test_host.h"
#include "zeltcore.h"

namespace {

using zelt_test::HostArena;
using zelt_test::Px;

// The four bytes differ from one another and from zero, so a cleared pixel (Px{}) or one with
// swapped channels cannot pass for an untouched one.
constexpr Px kMark{11, 22, 33, 44};  // pixels no call should touch

// Composites one source pixel onto the centre pixel (1, 1) of a 3 × 3
// destination filled with kMark; returns the centre and checks that the
// eight pixels around it are untouched.
using PixelCall = std::function<int(std::int32_t dst, std::int32_t src)>;

// Each call gets a fresh arena, so no case sees pixels left by another. The mismatch checks are
// EXPECTs, so a wrong return value still lets the neighbours be compared and the centre be
// returned to the caller.
Px composite_one(const PixelCall& call, Px d, Px s, int expected_result = 1) {
  HostArena host(1 << 16);
  const auto dst = host.bitmap(3, 3, kMark);
  host.set(dst, 1, 1, d);
  const auto src = host.bitmap(1, 1, {s});
  EXPECT_EQ(call(dst, src), expected_result);
  // The ring of neighbours catches a call that ignores its 1 × 1 size or works out the row or
  // column offset wrongly; a 1 × 1 destination would leave such stray writes unseen.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      if (x != 1 || y != 1) {
        EXPECT_EQ(host.get(dst, x, y), kMark) << "x " << x << " y " << y;
      }
  return host.get(dst, 1, 1);
}

// This and the two factories below fix the geometry to destination (1, 1), source (0, 0), size 1 ×
// 1, which is what composite_one expects. The opacity is captured by value because the closure
// outlives the factory call.
PixelCall blt(std::int32_t opacity) {
  return [=](std::int32_t d, std::int32_t s) { return BitmapBLT(d, s, 1, 1, 0, 0, 1, 1, opacity); };
}
PixelCall transfer(std::int32_t mode, std::int32_t opacity) {
  return [=](std::int32_t d, std::int32_t s) {
    return BitmapTransferBLT(d, s, 1, 1, 0, 0, 1, 1, mode, opacity);
  };
}
PixelCall blend(std::int32_t mode, std::int32_t opacity) {
  return [=](std::int32_t d, std::int32_t s) {
    return BitmapBlendBLT(d, s, 1, 1, 0, 0, 1, 1, mode, opacity);
  };
}

// call is one of the bound exports, d and s are the pixels before the call, and expected is the
// destination pixel afterwards. result stays 1 unless a case ends with its own value, as the
// refusing cases do with 0.
struct PixelCase {
  const char* name;
  PixelCall call;
  Px d, s, expected;
  int result = 1;
};

// The trace attaches the case name to every failure inside the loop body, including those raised
// within composite_one, whose own messages give only coordinates.
void run_pixel_cases(const std::vector<PixelCase>& cases) {
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(composite_one(c.call, c.d, c.s, c.result), c.expected);
  }
}

// An opaque source makes u equal to the clamped opacity. The first two channels are brighter than
// those of kDst and the third is darker, so blending is tested both upwards and downwards.
const Px kSrc{200, 100, 50, 255};
const Px kDst{40, 80, 120, 100};

TEST(Compose, BltPixelRule) {
  // With m = source alpha · opacity, the coverage is u = m / 255, truncated. At opacity 128 u is
  // 128, so byte 0 is 200·128/255 + 40·127/255 = 100 + 19 = 119; dividing the sum once would give
  // 120. Alpha grows by u·u/255 = 64, from 100 to 164, and is capped at 255. Two transparent
  // pixels copy the colour although u is 0, so that rule has to win over the skip for zero
  // coverage.
  run_pixel_cases({
      {"full coverage copies colour, alpha 255", blt(255), kDst, kSrc, {200, 100, 50, 255}},
      {"two quotients truncated separately", blt(128), kDst, kSrc, {119, 89, 84, 164}},
      {"transparent destination takes alpha u", blt(128), {0, 0, 0, 0}, kSrc, {200, 100, 50, 128}},
      {"alpha growth stops at 255", blt(200), {40, 80, 120, 250}, kSrc, {164, 95, 64, 255}},
      {"u = 0 leaves the pixel", blt(1), {40, 80, 120, 10}, {200, 100, 50, 200}, {40, 80, 120, 10}},
      {"transparent onto transparent copies colour", blt(255), {9, 8, 7, 0}, {1, 2, 3, 0}, {1, 2, 3, 0}},
      {"opacity above 255 acts as 255", blt(1000), kDst, kSrc, {200, 100, 50, 255}},
      {"negative opacity acts as 1", blt(-5), kDst, kSrc, {39, 79, 119, 100}},
      {"INT_MIN opacity acts as 1", blt(INT_MIN), kDst, kSrc, {39, 79, 119, 100}},
      {"opacity 0 refuses", blt(0), kDst, kSrc, kDst, 0},
  });
}

TEST(Compose, TransferModes) {
  // Replace copies the colour and sets alpha to m / 255. Atop keeps the destination alpha and
  // divides once: (200·128 + 40·127) / 255 = 120, where over gives 119. Behind weights by
  // destination alpha: at full coverage (40·100 + 200·155) / 255 = 137. Atop skips a pixel at u =
  // 0, but behind skips only at m = 0, so m = 100 still darkens 100 to 39. An unknown mode returns
  // 1 and writes nothing, while opacity 0 returns 0 whatever the mode.
  run_pixel_cases({
      {"over is the BLT rule", transfer(0, 128), kDst, kSrc, {119, 89, 84, 164}},
      {"replace at 128", transfer(1, 128), kDst, kSrc, {200, 100, 50, 128}},
      {"replace at 255 gives the source", transfer(1, 255), kDst, kSrc, kSrc},
      {"replace takes source alpha at 255", transfer(1, 255), kDst, {200, 100, 50, 100}, {200, 100, 50, 100}},
      {"replace where m = 0 copies colour, alpha 0", transfer(1, 255), kDst, {1, 2, 3, 0}, {1, 2, 3, 0}},
      {"replace clamps opacity 300 to 255", transfer(1, 300), kDst, {1, 2, 3, 255}, {1, 2, 3, 255}},
      {"replace clamps opacity -7 to 1", transfer(1, -7), kDst, {1, 2, 3, 255}, {1, 2, 3, 1}},
      {"atop: one division of the whole sum", transfer(2, 128), kDst, kSrc, {120, 90, 84, 100}},
      {"atop at full coverage keeps alpha", transfer(2, 255), kDst, kSrc, {200, 100, 50, 100}},
      {"atop leaves a transparent destination", transfer(2, 255), {40, 80, 120, 0}, kSrc, {40, 80, 120, 0}},
      {"atop at u = 0 leaves the pixel", transfer(2, 1), kDst, {200, 100, 50, 200}, kDst},
      {"behind at full coverage", transfer(3, 255), kDst, kSrc, {137, 92, 77, 255}},
      {"behind at 128", transfer(3, 128), kDst, kSrc, {84, 77, 85, 177}},
      {"behind leaves an opaque destination", transfer(3, 255), {40, 80, 120, 255}, kSrc, {40, 80, 120, 255}},
      {"behind applies its partial rule at u = 0", transfer(3, 100), {100, 100, 100, 50}, {0, 0, 0, 1}, {39, 39, 39, 50}},
      {"behind leaves the pixel where m = 0", transfer(3, 255), kDst, {200, 100, 50, 0}, kDst},
      {"behind clamps a quotient above 255", transfer(3, 1), {255, 255, 255, 200}, {0, 0, 0, 200}, {255, 255, 255, 200}},
      {"mode 4 changes nothing", transfer(4, 128), kDst, kSrc, kDst},
      {"mode -1 changes nothing", transfer(-1, 128), kDst, kSrc, kDst},
      {"mode INT_MIN changes nothing", transfer(INT_MIN, 255), kDst, kSrc, kDst},
      {"mode INT_MAX changes nothing", transfer(INT_MAX, 255), kDst, kSrc, kDst},
      {"opacity 0 refuses in mode 1", transfer(1, 0), kDst, kSrc, kDst, 0},
      {"opacity 0 refuses with mode 4", transfer(4, 0), kDst, kSrc, kDst, 0},
  });
}

// Partial cases use opacity 255 over source alpha 128 (u = 128, growth 64)
// unless named otherwise.
TEST(Compose, BlendModesFullAndPartialRules) {
  // The full rule applies at u = 255, the partial one below it. Partial results are clamped after
  // mixing: linear burn of 100 and 100 gives -55, then (-55·128 + 100·127) / 255 = 22, whereas
  // clamping to 0 first would give 49. Dodge of 200 by 200 likewise reaches 255, not 227.
  // Multiply-or-screen on 127 gives 113 only if the product is not first truncated to 99, which
  // would yield 112. Difference ignores u for the colour once u is above 0; only its alpha growth
  // depends on it.
  run_pixel_cases({
      {"normal full", blend(0, 255), {9, 9, 9, 9}, {1, 2, 3, 255}, {1, 2, 3, 255}},
      {"normal partial: one division", blend(0, 255), {90, 90, 90, 120}, {7, 7, 7, 128}, {48, 48, 48, 184}},
      {"add full: clamp, alpha kept", blend(1, 255), {200, 0, 255, 77}, {100, 0, 1, 255}, {255, 0, 255, 77}},
      {"add partial", blend(1, 255), {250, 10, 100, 50}, {100, 100, 0, 128}, {255, 60, 100, 114}},
      {"subtract full: clamp, alpha kept", blend(2, 255), {200, 10, 100, 77}, {100, 100, 0, 255}, {100, 0, 100, 77}},
      {"subtract partial", blend(2, 255), {200, 10, 100, 50}, {100, 100, 0, 128}, {150, 0, 100, 114}},
      {"multiply full", blend(3, 255), {200, 100, 0, 30}, {100, 255, 9, 255}, {78, 100, 0, 255}},
      {"multiply partial", blend(3, 255), {200, 100, 0, 30}, {100, 255, 9, 128}, {138, 100, 0, 94}},
      {"screen full", blend(4, 255), {200, 0, 255, 30}, {100, 50, 0, 255}, {222, 50, 255, 255}},
      {"screen partial", blend(4, 255), {200, 0, 255, 30}, {100, 50, 0, 128}, {211, 25, 255, 94}},
      {"multiply-or-screen full at 127 | 128", blend(5, 255), {127, 128, 0, 50}, {200, 200, 0, 255}, {99, 228, 0, 255}},
      {"multiply-or-screen partial", blend(5, 255), {127, 128, 0, 30}, {200, 200, 0, 128}, {113, 178, 0, 94}},
      {"soft light full", blend(6, 255), {128, 64, 255, 10}, {128, 255, 0, 255}, {128, 111, 255, 255}},
      {"soft light partial needs 64 bits", blend(6, 144), {254, 0, 255, 100}, {87, 0, 0, 255}, {253, 0, 255, 181}},
      {"colour dodge full, s = 255", blend(7, 255), {100, 30, 0, 0}, {100, 255, 255, 255}, {164, 255, 255, 255}},
      {"colour dodge partial, s = 255 kept", blend(7, 255), {10, 20, 30, 40}, {255, 255, 255, 128}, {10, 20, 30, 104}},
      {"colour dodge partial, clamp", blend(7, 255), {100, 200, 0, 40}, {100, 200, 0, 128}, {132, 255, 0, 104}},
      {"colour burn full, s = 0", blend(8, 255), {100, 10, 255, 5}, {200, 0, 0, 255}, {58, 0, 0, 255}},
      {"colour burn partial, s = 0, clamp", blend(8, 255), {10, 100, 0, 50}, {0, 200, 10, 128}, {245, 78, 0, 114}},
      {"linear burn full", blend(9, 255), {200, 100, 0, 7}, {100, 100, 255, 255}, {45, 0, 0, 255}},
      {"linear burn partial, clamp", blend(9, 255), {200, 100, 1, 50}, {100, 100, 0, 128}, {122, 22, 0, 114}},
      {"divide full, d = 0", blend(10, 255), {200, 0, 50, 9}, {100, 0, 50, 255}, {127, 255, 255, 255}},
      {"divide partial, d = 0, clamp", blend(10, 255), {0, 200, 100, 60}, {77, 100, 200, 128}, {77, 163, 255, 124}},
      {"difference partial", blend(11, 255), {10, 200, 30, 40}, {50, 60, 70, 128}, {40, 140, 40, 104}},
      {"difference full", blend(11, 255), {10, 200, 30, 40}, {50, 60, 70, 255}, {40, 140, 40, 255}},
      {"difference at u = 0", blend(11, 100), {10, 200, 30, 40}, {50, 60, 70, 2}, {10, 200, 30, 40}},
      {"multiply onto alpha 0 has no special rule", blend(3, 255), {200, 100, 0, 0}, {100, 255, 9, 128}, {138, 100, 0, 64}},
      {"empty rule at u > 0", blend(2, 255), {1, 2, 3, 0}, {50, 60, 70, 128}, {0, 0, 0, 128}},
      {"opacity above 255 acts as 255", blend(0, 256), {9, 9, 9, 9}, {1, 2, 3, 255}, {1, 2, 3, 255}},
      {"negative opacity acts as 1", blend(0, -3), {90, 90, 90, 120}, {7, 7, 7, 255}, {89, 89, 89, 120}},
  });
}

TEST(Compose, BlendTransparentOntoTransparent) {
  // Modes 0 and 1 copy the source colour, 2 and 9 give black, all keep
  // alpha 0; the other modes have no rule for an empty destination and u = 0
  // leaves the pixel.
  const Px d{1, 2, 3, 0}, s{50, 60, 70, 0};
  // The loop stops at 11 because mode 12 is dissolve, whose result depends on random numbers and
  // which has its own tests below.
  for (int mode = 0; mode <= 11; ++mode) {
    const Px expected = mode <= 1 ? Px{50, 60, 70, 0} : mode == 2 || mode == 9 ? Px{0, 0, 0, 0} : d;
    EXPECT_EQ(composite_one(blend(mode, 255), d, s), expected) << "mode " << mode;
  }
}

TEST(Compose, BlendRefusalsAndModesOutsideTheRange) {
  // Opacity is checked before the mode: mode 13 returns 0 at opacity 0 but 1 at opacity 128, with
  // the pixel unchanged both times. Mode 12 is left out because dissolve accepts opacity 0.
  run_pixel_cases({
      {"opacity 0 refuses mode 0", blend(0, 0), kDst, kSrc, kDst, 0},
      {"opacity 0 refuses mode 13", blend(13, 0), kDst, kSrc, kDst, 0},
      {"mode 13", blend(13, 128), kDst, kSrc, kDst},
      {"mode -1", blend(-1, 128), kDst, kSrc, kDst},
      {"mode INT_MIN", blend(INT_MIN, 255), kDst, kSrc, kDst},
      {"mode INT_MAX", blend(INT_MAX, 255), kDst, kSrc, kDst},
  });
}

// A pixel whose coverage truncates to 0 is skipped without disturbing its
// neighbours: a 3 × 1 row whose middle source pixel has alpha 2 at
// opacity 100 (m = 200).
TEST(Compose, CoverageZeroSkipsOnePixelOfARow) {
  // The three calls take the same rectangle and opacity, so the expected rows differ only in how
  // the exports round.
  const struct {
    const char* name;
    std::function<int(std::int32_t, std::int32_t)> call;
  } calls[] = {
      {"BitmapBLT", [](auto d, auto s) { return BitmapBLT(d, s, 0, 0, 0, 0, 3, 1, 100); }},
      {"over", [](auto d, auto s) { return BitmapTransferBLT(d, s, 0, 0, 0, 0, 3, 1, 0, 100); }},
      {"normal", [](auto d, auto s) { return BitmapBlendBLT(d, s, 0, 0, 0, 0, 3, 1, 0, 100); }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.name);
    HostArena host(1 << 16);
    const auto dst = host.bitmap(3, 1, Px{90, 90, 90, 120});
    // The outer pixels have u = 100 while the middle one has 200 / 255 = 0. Having a covered pixel
    // on each side shows that the skip still advances both the source and the destination
    // position.
    const auto src = host.bitmap(3, 1, {{7, 7, 7, 255}, {7, 7, 7, 2}, {7, 7, 7, 255}});
    EXPECT_EQ(c.call(dst, src), 1);
    // u = 100: the BLT rule gives 7·100/255 + 90·155/255 = 2 + 54, one
    // division of the whole sum gives (700 + 13950) / 255 = 57.
    const std::uint8_t b = std::string(c.name) == "normal" ? 57 : 56;
    // Alpha is 120 + 100·100/255 = 120 + 39 = 159 under both rounding rules.
    const Px blended{b, b, b, 159};
    EXPECT_EQ(host.pixels(dst), (std::vector<Px>{blended, {90, 90, 90, 120}, blended}));
  }
}

// Every copying export clips alike. Each call below copies the source
// exactly: BitmapSimpleBLT, and with an opaque source BitmapBLT at 255,
// replace at 255, normal at 255 and dissolve at 257.
TEST(Compose, CopyingExportsClipAlike) {
  using Copy = std::function<int(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                 std::int32_t, std::int32_t, std::int32_t, std::int32_t)>;
  // Each lambda passes on the eight geometry arguments and appends its own mode and opacity, which
  // lets one table of rectangles drive exports with different signatures.
  const struct {
    const char* name;
    Copy copy;
  } exports[] = {
      {"BitmapSimpleBLT", [](auto... a) { return BitmapSimpleBLT(a...); }},
      {"BitmapBLT", [](auto... a) { return BitmapBLT(a..., 255); }},
      {"replace", [](auto... a) { return BitmapTransferBLT(a..., 1, 255); }},
      {"normal", [](auto... a) { return BitmapBlendBLT(a..., 0, 255); }},
      {"dissolve", [](auto... a) { return BitmapBlendBLT(a..., 12, 257); }},
  };
  // Arguments, and the rectangle they clip to on an 8 × 6 source and a
  // 6 × 5 destination (w = 0 writes nothing).
  const struct {
    // The first six numbers are passed to the export. The c-prefixed six are the rectangle
    // expected after clipping: a negative origin moves to 0 while the size is kept, then the size
    // is cut to what remains in both bitmaps. For x = -10 and width 30 from source column 1, that
    // is min(30, 8 - 1, 6) = 6 columns. An empty result still returns 1, but a negative size
    // returns 0 even where nothing would overlap. With the extreme origins, adding origin and size
    // in 32 bits would overflow.
    const char* name;
    std::int32_t dx, dy, sx, sy, w, h;
    int result;
    std::int32_t cdx, cdy, csx, csy, cw, ch;
  } cases[] = {
      {"inside", 1, 2, 3, 1, 2, 3, 1, 1, 2, 3, 1, 2, 3},
      {"negative destination x shifts, not cuts", -10, 0, 1, 1, 30, 2, 1, 0, 0, 1, 1, 6, 2},
      {"negative source origin shifts", 2, 1, -3, -1, 2, 2, 1, 2, 1, 0, 0, 2, 2},
      {"cut at the destination's far edges", 4, 3, 0, 0, 5, 5, 1, 4, 3, 0, 0, 2, 2},
      {"cut at the source's far edges", 0, 0, 6, 4, 5, 5, 1, 0, 0, 6, 4, 2, 2},
      {"destination x at the width", 6, 0, 0, 0, 3, 3, 1, 0, 0, 0, 0, 0, 0},
      {"source y beyond the height", 0, 0, 0, 9, 3, 3, 1, 0, 0, 0, 0, 0, 0},
      {"extreme origins and sizes", INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, 0, 0, 0, 0, 6, 5},
      {"extreme far origins", INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1, 0, 0, 0, 0, 0, 0},
      {"negative width refuses", 0, 0, 0, 0, -1, 3, 0, 0, 0, 0, 0, 0, 0},
      {"negative height refuses even off the bitmap", 9, 9, 9, 9, 3, -1, 0, 0, 0, 0, 0, 0, 0},
      {"INT_MIN width refuses", 0, 0, 0, 0, INT_MIN, 1, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& e : exports) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(e.name) + ": " + c.name);
      HostArena host(1 << 16);
      const auto src = host.bitmap(8, 6);
      // Each source pixel stores its own coordinates, so a copy from the wrong column or row shows
      // up as a wrong colour. Alpha has to be 255, or the blending exports would no longer copy
      // exactly. Column values stop at 7, so no source pixel equals kMark.
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
          host.set(src, x, y, Px{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 255});
      const auto dst = host.bitmap(6, 5, kMark);
      EXPECT_EQ(e.copy(dst, src, c.dx, c.dy, c.sx, c.sy, c.w, c.h), c.result);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
          // i and j are offsets into the clipped rectangle, and the same offsets from (csx, csy)
          // give the source pixel. When cw is 0 no i qualifies, so the whole destination must
          // still be kMark.
          const int i = x - c.cdx, j = y - c.cdy;
          const bool inside = i >= 0 && i < c.cw && j >= 0 && j < c.ch;
          const Px want = inside ? host.get(src, c.csx + i, c.csy + j) : kMark;
          EXPECT_EQ(host.get(dst, x, y), want) << "x " << x << " y " << y;
        }
    }
  }
}

TEST(Compose, PixellessBitmapsRefuse) {
  HostArena host(1 << 16);
  const auto none = host.pixelless_bitmap();
  const auto bmp = host.bitmap(2, 2, kSrc);
  const auto before = host.pixels(bmp);
  // The bitmap without pixels takes each side in turn, since a check of the destination alone
  // would pass half of these calls. Dissolve is included because it is reached through a different
  // opacity rule.
  for (const auto& [dst, src] : {std::pair{none, bmp}, std::pair{bmp, none}}) {
    EXPECT_EQ(BitmapBLT(dst, src, 0, 0, 0, 0, 2, 2, 255), 0);
    EXPECT_EQ(BitmapSimpleBLT(dst, src, 0, 0, 0, 0, 2, 2), 0);
    EXPECT_EQ(BitmapTransferBLT(dst, src, 0, 0, 0, 0, 2, 2, 1, 255), 0);
    EXPECT_EQ(BitmapBlendBLT(dst, src, 0, 0, 0, 0, 2, 2, 0, 255), 0);
    EXPECT_EQ(BitmapBlendBLT(dst, src, 0, 0, 0, 0, 2, 2, 12, 257), 0);
  }
  EXPECT_EQ(BitmapClearRect(none, 0, 0, 2, 2), 0);
  EXPECT_EQ(host.pixels(bmp), before);
  // Opacity 0 refuses before anything is clipped, even for an empty rectangle.
  EXPECT_EQ(BitmapBLT(bmp, bmp, 0, 0, 0, 0, 0, 0, 0), 0);
}

TEST(Compose, ClearRectShiftsANegativeOrigin) {
  // The c-prefixed fields are the area that ends up cleared. Origin (18, 17) in a 20 × 20 bitmap
  // leaves 2 columns and 3 rows of the requested 5 × 5. Origin (-5, -5) with size 10 × 10 clears
  // all 10 × 10 from the corner, not the 5 × 5 that overlaps.
  const struct {
    const char* name;
    std::int32_t x, y, w, h;
    int result;
    std::int32_t cx, cy, cw, ch;  // cleared columns cx.., rows cy..
  } cases[] = {
      {"negative origin shifts", -5, -5, 10, 10, 1, 0, 0, 10, 10},
      {"cut at the far edges", 18, 17, 5, 5, 1, 18, 17, 2, 3},
      {"x at the width", 20, 0, 5, 5, 1, 0, 0, 0, 0},
      {"whole bitmap from extremes", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, 0, 0, 20, 20},
      {"negative width refuses", -5, -5, -1, 10, 0, 0, 0, 0, 0},
      {"negative height refuses", 0, 0, 3, INT_MIN, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostArena host(1 << 16);
    const auto id = host.bitmap(20, 20, kMark);
    EXPECT_EQ(BitmapClearRect(id, c.x, c.y, c.w, c.h), c.result);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        // The sums use the clipped rectangle, not the arguments, so they stay within 20 even for
        // the INT_MAX case.
        const bool inside = x >= c.cx && x < c.cx + c.cw && y >= c.cy && y < c.cy + c.ch;
        // Cleared pixels must equal Px{}, alpha included, and everything outside the rectangle
        // must keep the mark.
        EXPECT_EQ(host.get(id, x, y), inside ? Px{} : kMark) << "x " << x << " y " << y;
      }
  }
}

// With the same bitmap on both sides each source pixel is read when its
// pair comes up, so pixels this call already wrote are read with their new
// values. Row 0 of a 4 × 2 bitmap goes one column to the right (each row
// is walked left to right); then rows of a column go one row down (the
// rectangle's top row comes first).
TEST(Compose, SameBitmapReadsPixelsAlreadyWritten) {
  const std::vector<Px> row{{10, 1, 2, 255}, {20, 3, 4, 255}, {30, 5, 6, 255}, {40, 7, 8, 255}};
  // Each call writes columns 1 to 3 from columns 0 to 2. Column 1 receives 10, and column 2 then
  // reads that 10 instead of the old 20. Copying through a temporary row would give 10, 10, 20,
  // 30, and walking right to left would give the same, so either change breaks these cases.
  const struct {
    const char* name;
    std::function<int(std::int32_t)> call;
    std::vector<Px> expected;  // row 0 after the call
  } cases[] = {
      {"simple copy repeats the first column",
       [](auto id) { return BitmapSimpleBLT(id, id, 1, 0, 0, 0, 3, 1); },
       {row[0], row[0], row[0], row[0]}},
      {"dissolve at 257 repeats the first column",
       [](auto id) { return BitmapBlendBLT(id, id, 1, 0, 0, 0, 3, 1, 12, 257); },
       {row[0], row[0], row[0], row[0]}},
      // Alpha 255·128/255 = 128, then 128·128/255 = 64, then 64·128/255 = 32.
      {"replace at 128 halves alpha along the row",
       [](auto id) { return BitmapTransferBLT(id, id, 1, 0, 0, 0, 3, 1, 1, 128); },
       {row[0], {10, 1, 2, 128}, {10, 1, 2, 64}, {10, 1, 2, 32}}},
      // Byte 0: 20 + 10, 30 + 30, 40 + 60.
      {"add accumulates along the row",
       [](auto id) { return BitmapBlendBLT(id, id, 1, 0, 0, 0, 3, 1, 1, 255); },
       {row[0], {30, 4, 6, 255}, {60, 9, 12, 255}, {100, 16, 20, 255}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostArena host(1 << 16);
    // The second row is never part of the rectangle and serves as a guard against writes that run
    // past the end of row 0.
    const auto id = host.bitmap(4, 2, kMark);
    for (int x = 0; x < 4; ++x) host.set(id, x, 0, row[static_cast<std::size_t>(x)]);
    EXPECT_EQ(c.call(id), 1);
    std::vector<Px> got = host.pixels(id);
    // The pixels come back row by row, so the first four are row 0 and the remaining four are the
    // guard row.
    EXPECT_EQ(std::vector<Px>(got.begin(), got.begin() + 4), c.expected);
    EXPECT_EQ(std::vector<Px>(got.begin() + 4, got.end()), std::vector<Px>(4, kMark));
  }
  // Adding rows 0..1 onto rows 1..2: row 1 = 2 + 1, row 2 = 3 + the new row 1.
  HostArena host(1 << 16);
  const auto id = host.bitmap(1, 3, {{1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}});
  // Walking the rows from the bottom up would add the old 2 to row 2 and give 5; the expected 6
  // needs row 1 to be finished first.
  EXPECT_EQ(BitmapBlendBLT(id, id, 0, 1, 0, 0, 1, 2, 1, 255), 1);
  EXPECT_EQ(host.pixels(id), (std::vector<Px>{{1, 1, 1, 255}, {3, 3, 3, 255}, {6, 6, 6, 255}}));
}

// Dissolve: what holds for every seed.
TEST(Compose, DissolveReplacesWholePixelsOrNone) {
  // Dissolve does not clamp opacity to 1..255 as the other modes do. From 257 upwards every pixel
  // is replaced, below 0 none is, and 0 is accepted with result 1.
  for (const std::int32_t opacity : {257, 1000, INT_MAX, -1, INT_MIN, 0, 128}) {
    SCOPED_TRACE(opacity);
    HostArena host(1 << 16);
    const auto dst = host.bitmap(16, 16);
    const auto src = host.bitmap(16, 16);
    // Different seeds give the two bitmaps different contents, so a replaced pixel can be told
    // from a kept one.
    host.randomize(dst, 1);
    host.randomize(src, 2);
    const auto d0 = host.pixels(dst), s0 = host.pixels(src);
    EXPECT_EQ(BitmapBlendBLT(dst, src, 0, 0, 0, 0, 16, 16, 12, opacity), 1);
    const auto d1 = host.pixels(dst);
    for (std::size_t i = 0; i < d1.size(); ++i) {
      if (opacity >= 257) {
        EXPECT_EQ(d1[i], s0[i]) << i;
      } else if (opacity < 0) {
        EXPECT_EQ(d1[i], d0[i]) << i;
      } else {
        // Which pixels change depends on the seed, so the test accepts either outcome for each
        // one. A blend of the two, or a pixel with only some channels copied, would match neither.
        EXPECT_TRUE(d1[i] == s0[i] || d1[i] == d0[i]) << i;
      }
    }
  }
}

// A refused dissolve call leaves the generator alone; an accepted one, even
// over an empty rectangle, seeds it from the clock, so two calls started in
// the same second replace the same pixels.
TEST(Compose, DissolveSeedsTheGeneratorFromTheClock) {
  HostArena host(1 << 16);
  const auto dst = host.bitmap(8, 8);
  const auto src = host.bitmap(8, 8);
  host.randomize(src, 3);

  std::srand(99);
  // The first number after seeding with 99 is recorded, then the same seed is set again. If a
  // refused call drew a number or reseeded, the next rand() would no longer be expected to match.
  // This relies on the exports and the test sharing one C library generator.
  const int first = std::rand();
  std::srand(99);
  EXPECT_EQ(BitmapBlendBLT(dst, src, 0, 0, 0, 0, -1, 8, 12, 128), 0);
  EXPECT_EQ(BitmapBlendBLT(host.pixelless_bitmap(), src, 0, 0, 0, 0, 8, 8, 12, 128), 0);
  EXPECT_EQ(std::rand(), first);

  bool checked = false;
  // The comparison is valid only if all three calls seed from the same second, so an attempt that
  // crosses a second boundary is discarded and repeated, up to five times.
  for (int attempt = 0; attempt < 5 && !checked; ++attempt) {
    const std::time_t t0 = std::time(nullptr);
    // Destination x 8 is at the width, so no pixel is visited and no number is drawn. The rand()
    // that follows is therefore the first one after the seed set by the call.
    EXPECT_EQ(BitmapBlendBLT(dst, src, 8, 0, 0, 0, 8, 8, 12, 128), 1);  // empty rectangle
    const int after_call = std::rand();
    host.fill(dst, kMark);
    EXPECT_EQ(BitmapBlendBLT(dst, src, 0, 0, 0, 0, 8, 8, 12, 128), 1);
    const auto pattern = host.pixels(dst);
    // The destination is refilled so that the second pattern starts from the same pixels.
    // Otherwise pixels replaced by the first call would remain and hide a different selection.
    host.fill(dst, kMark);
    EXPECT_EQ(BitmapBlendBLT(dst, src, 0, 0, 0, 0, 8, 8, 12, 128), 1);
    // The clock is read after the last call and before anything is compared, so an unchanged value
    // means t0 was the seed for each of the three calls.
    if (std::time(nullptr) != t0) continue;  // the second changed: try again
    std::srand(static_cast<unsigned>(t0));
    // Seeding with t0 here and drawing once must reproduce the number taken after the empty call,
    // which ties the seed to time() itself and not merely to some value that stays constant.
    EXPECT_EQ(after_call, std::rand());
    EXPECT_EQ(host.pixels(dst), pattern);
    checked = true;
  }
  // Without this check the test would pass without comparing anything if all five attempts crossed
  // a second boundary.
  EXPECT_TRUE(checked);
}

}  // namespace
