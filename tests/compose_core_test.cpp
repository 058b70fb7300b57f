// The compositing rules through views: clipping, coverage, dissolve's draws
// with a fixed clock and generator, and properties of every mode on random
// pixels.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "compose/compose.h"
#include "frame/frame.h"
#include "test_host.h"

namespace {

using zelt::CopyRect;
using zelt::Rect;
using zelt_test::HostArena;
using zelt_test::Px;

TEST(ComposeCore, ClipCopyRects) {
  // Source 10 × 8, destination 6 × 5.
  const struct {
    const char* name;
    CopyRect in;
    std::optional<CopyRect> out;
  } cases[] = {
      {"inside", {2, 1, 1, 1, 4, 3}, CopyRect{2, 1, 1, 1, 4, 3}},
      {"negative source x shifts, then both widths cut", {-10, 1, 0, 1, 30, 3}, CopyRect{0, 1, 0, 1, 6, 3}},
      {"negative destination x shifts", {0, 0, -10, -3, 30, 2}, CopyRect{0, 0, 0, 0, 6, 2}},
      {"source x beyond the width gives width 0", {12, 0, 0, 0, 5, 5}, CopyRect{10, 0, 0, 0, 0, 5}},
      {"destination y at the height gives height 0", {0, 0, 0, 5, 2, 2}, CopyRect{0, 0, 0, 5, 2, 0}},
      {"sums are exact: INT_MAX width from x 5", {5, 0, INT_MIN, 0, INT_MAX, 1}, CopyRect{5, 0, 0, 0, 5, 1}},
      {"far origins", {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX}, CopyRect{10, 8, 6, 5, 0, 0}},
      {"near origins", {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MAX, INT_MAX}, CopyRect{0, 0, 0, 0, 6, 5}},
      {"negative width refuses", {0, 0, 0, 0, -1, 3}, std::nullopt},
      {"negative height refuses", {0, 0, 0, 0, 3, -1}, std::nullopt},
      {"negative width refuses beyond the far edge", {12, 0, 0, 0, -3, 1}, std::nullopt},
      {"INT_MIN height refuses", {0, 0, 0, 0, 1, INT_MIN}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = zelt::clip_copy_rects(10, 8, 6, 5, c.in);
    ASSERT_EQ(got.has_value(), c.out.has_value());
    if (!got) continue;
    EXPECT_EQ(got->sx, c.out->sx);
    EXPECT_EQ(got->sy, c.out->sy);
    EXPECT_EQ(got->dx, c.out->dx);
    EXPECT_EQ(got->dy, c.out->dy);
    EXPECT_EQ(got->w, c.out->w);
    EXPECT_EQ(got->h, c.out->h);
  }
}

TEST(ComposeCore, ClipOriginRect) {
  // A 10 × 8 bitmap.
  const struct {
    const char* name;
    Rect in;
    std::optional<Rect> out;
  } cases[] = {
      {"negative origin shifts, then cut", {-5, -5, 10, 10}, Rect{0, 0, 10, 8}},
      {"cut at the far edges", {7, 6, 5, 5}, Rect{7, 6, 3, 2}},
      {"x beyond the width", {12, 0, 4, 4}, Rect{10, 0, 0, 4}},
      {"extremes", {INT_MIN, INT_MAX, INT_MAX, INT_MAX}, Rect{0, 8, 10, 0}},
      {"negative width refuses", {3, 2, -1, 1}, std::nullopt},
      {"negative height refuses", {3, 2, 1, INT_MIN}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = zelt::clip_origin_rect(10, 8, c.in);
    ASSERT_EQ(got.has_value(), c.out.has_value());
    if (!got) continue;
    EXPECT_EQ(got->x, c.out->x);
    EXPECT_EQ(got->y, c.out->y);
    EXPECT_EQ(got->w, c.out->w);
    EXPECT_EQ(got->h, c.out->h);
  }
}

TEST(ComposeCore, CoverageOpacityAndAlphaGrowth) {
  const struct {
    std::int32_t opacity;
    std::uint8_t alpha;
    std::int32_t u;
    bool full;
  } cases[] = {
      {255, 255, 255, true}, {254, 255, 254, false}, {255, 254, 254, false}, {128, 255, 128, false},
      {144, 255, 144, false}, {1, 255, 1, false}, {1, 200, 0, false},     {100, 2, 0, false},
      {255, 0, 0, false},
  };
  for (const auto& c : cases) {
    const auto cov = zelt::coverage(c.opacity, c.alpha);
    EXPECT_EQ(cov.u, c.u) << c.opacity << " " << int{c.alpha};
    EXPECT_EQ(cov.full(), c.full) << c.opacity << " " << int{c.alpha};
  }
  // Over the whole range of clamped opacities and alphas, only 255 and 255
  // cover fully, and partial coverage stays within 0..254.
  for (std::int32_t op = 1; op <= 255; ++op)
    for (int a = 0; a <= 255; ++a) {
      const auto cov = zelt::coverage(op, static_cast<std::uint8_t>(a));
      ASSERT_EQ(cov.full(), op == 255 && a == 255) << op << " " << a;
      if (!cov.full()) {
        ASSERT_LE(cov.u, 254);
      }
    }
  for (const auto& [u, growth] : {std::pair{0, 0}, {15, 0}, {16, 1}, {128, 64}, {200, 156}, {255, 255}})
    EXPECT_EQ(zelt::alpha_growth(u), growth) << u;
  for (const auto& [in, out] : {std::pair{0, 0}, {1, 1}, {128, 128}, {255, 255}, {256, 255},
                                {INT_MAX, 255}, {-1, 1}, {INT_MIN, 1}})
    EXPECT_EQ(zelt::clamp_opacity(in), out) << in;
}

// A clock and generator the tests set: the clock reads kNow, seeds are
// recorded, draws come from a script in order, from its start after each
// seed.
struct FakeRandom {
  static constexpr std::uint32_t kNow = 1'700'000'000u;
  static inline std::vector<std::uint32_t> seeds;
  static inline std::vector<std::int32_t> script;
  static inline std::size_t draws = 0;

  static void reset(std::vector<std::int32_t> s) {
    seeds.clear();
    script = std::move(s);
    draws = 0;
  }
  static std::uint32_t clock() noexcept { return kNow; }
  static void seed(std::uint32_t s) noexcept {
    seeds.push_back(s);
    draws = 0;
  }
  static std::int32_t draw() noexcept { return script[draws++ % script.size()]; }
  static zelt::DissolveRandom source() { return {clock, seed, draw}; }
};

// Draws of the script below, by r mod 258: 0, 257, 0, 257, 256, 1, 128, 129.
const std::vector<std::int32_t> kScript{0, 257, 258, 515, 256, 32767, 128, 129};

TEST(ComposeCore, DissolveDrawsOncePerPairInWalkOrder) {
  // A 4 × 2 rectangle at (1, 1) of a 6 × 4 destination, from (0, 0) of a
  // 4 × 2 source whose alpha is 0 on odd columns: the draws go to the pairs
  // of the rectangle's top row first, each row left to right.
  const struct {
    std::int32_t opacity;
    const char* replaced;  // one mark per pair in walk order
  } cases[] = {
      {128, "10100110"}, {0, "10100000"},       {1, "10100100"}, {256, "10101111"},
      {257, "11111111"}, {INT_MAX, "11111111"}, {-1, "00000000"}, {INT_MIN, "00000000"},
  };
  const Px mark{11, 22, 33, 44};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opacity);
    HostArena host(1 << 16);
    const auto dst_id = host.bitmap(6, 4, mark);
    const auto src_id = host.bitmap(4, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        host.set(src_id, x, y,
                 Px{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 9,
                    static_cast<std::uint8_t>(x % 2 ? 0 : 200)});
    const auto dst = zelt::resolve_bitmap(dst_id), src = zelt::resolve_bitmap(src_id);
    FakeRandom::reset(kScript);
    zelt::blend_blt(*dst, *src, CopyRect{0, 0, 1, 1, 4, 2}, zelt::kBlendDissolve, c.opacity,
                    FakeRandom::source());
    EXPECT_EQ(FakeRandom::seeds, std::vector<std::uint32_t>{FakeRandom::kNow});
    EXPECT_EQ(FakeRandom::draws, 8u);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const int i = x - 1, j = y - 1;
        const bool inside = i >= 0 && i < 4 && j >= 0 && j < 2;
        const bool replaced = inside && c.replaced[j * 4 + i] == '1';
        EXPECT_EQ(host.get(dst_id, x, y), replaced ? host.get(src_id, i, j) : mark)
            << "x " << x << " y " << y;
      }
  }
}

TEST(ComposeCore, DissolveSeedsOnceEvenForAnEmptyRectangle) {
  HostArena host(1 << 16);
  const auto view = zelt::resolve_bitmap(host.bitmap(4, 4));
  FakeRandom::reset(kScript);
  zelt::blend_blt(*view, *view, CopyRect{0, 0, 4, 0, 0, 4}, zelt::kBlendDissolve, 128,
                  FakeRandom::source());
  EXPECT_EQ(FakeRandom::seeds, std::vector<std::uint32_t>{FakeRandom::kNow});
  EXPECT_EQ(FakeRandom::draws, 0u);
  // Other modes, and mode numbers outside the range, neither seed nor draw.
  FakeRandom::reset(kScript);
  for (const std::int32_t mode : {0, 11, 13, -1, INT_MIN})
    zelt::blend_blt(*view, *view, CopyRect{0, 0, 0, 0, 4, 4}, mode, 128, FakeRandom::source());
  EXPECT_TRUE(FakeRandom::seeds.empty());
  EXPECT_EQ(FakeRandom::draws, 0u);
}

// Where a private run's check finds that the generator does not draw what
// the run does, dissolve seeds again and draws one by one from the start:
// the runtime's own check handed a draw it cannot match, and a run that
// always refuses.
bool refusing_open(std::uint32_t, std::int32_t (*)() noexcept, zelt::DrawRun&) noexcept {
  return false;
}

TEST(ComposeCore, DissolveDrawsOneByOneWhereAPrivateRunIsRefused) {
  for (const auto open : {zelt::runtime_random().open, &refusing_open}) {
    if (open == nullptr) continue;  // the runtime's generator has no private run
    HostArena host(1 << 16);
    const Px mark{11, 22, 33, 44};
    const auto dst_id = host.bitmap(8, 4, mark);
    const auto src_id = host.bitmap(8, 4);
    host.randomize(src_id, 7);
    const auto dst = zelt::resolve_bitmap(dst_id), src = zelt::resolve_bitmap(src_id);
    zelt::DissolveRandom random = FakeRandom::source();
    const zelt::DissolveRandom runtime = zelt::runtime_random();
    random.open = open, random.fill = runtime.fill, random.close = runtime.close;
    FakeRandom::reset(kScript);
    zelt::blend_blt(*dst, *src, CopyRect{0, 0, 0, 0, 8, 4}, zelt::kBlendDissolve, 128, random);
    EXPECT_EQ(FakeRandom::seeds, (std::vector<std::uint32_t>{FakeRandom::kNow, FakeRandom::kNow}));
    EXPECT_EQ(FakeRandom::draws, 32u);
    for (int k = 0; k < 32; ++k)  // "10100110" by the script's draws, as above
      EXPECT_EQ(host.get(dst_id, k % 8, k / 8),
                "10100110"[k % 8] == '1' ? host.get(src_id, k % 8, k / 8) : mark)
          << k;
  }
}

// The runtime's generator, whatever its own range, gives dissolve draws of
// 0..32767 and repeats itself from the same seed.
TEST(ComposeCore, RuntimeRandomDrawsStayWithin15Bits) {
  const zelt::DissolveRandom random = zelt::runtime_random();
  std::vector<std::int32_t> first;
  random.seed(12345);
  std::int32_t high = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::int32_t r = random.draw();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
    high = r > high ? r : high;
    if (i < 16) first.push_back(r);
  }
  EXPECT_GT(high, 32000);  // the whole range is used, not a shifted part
  random.seed(12345);
  for (const std::int32_t r : first) EXPECT_EQ(random.draw(), r);
  const std::uint32_t now = random.clock();
  EXPECT_GT(now, 1'600'000'000u);  // calendar seconds
}

// Properties of every mode on random pixels, with alpha 0 and 255 planted
// among them: nothing outside the rectangle changes, a pair whose coverage
// truncates to 0 is left alone (except by the empty-destination rules, and
// in behind and replace),
// atop keeps every alpha and leaves transparent pixels, behind leaves opaque
// pixels, add and subtract keep alpha at full coverage.
TEST(ComposeCore, ModePropertiesOnRandomPixels) {
  const CopyRect rect{2, 1, 1, 2, 6, 4};  // source (2, 1), destination (1, 2), 6 × 4
  const auto inside = [&](int x, int y) {
    return x >= rect.dx && x < rect.dx + rect.w && y >= rect.dy && y < rect.dy + rect.h;
  };
  struct Call {
    bool transfer;
    std::int32_t mode;
  };
  std::vector<Call> calls;
  for (std::int32_t m = 0; m <= 3; ++m) calls.push_back({true, m});
  for (std::int32_t m = 0; m <= 12; ++m) calls.push_back({false, m});

  for (const std::int32_t opacity : {1, 3, 100, 255}) {
    for (const Call& call : calls) {
      SCOPED_TRACE(testing::Message() << (call.transfer ? "transfer " : "blend ") << call.mode
                                      << " at opacity " << opacity);
      HostArena host(1 << 16);
      const auto dst_id = host.bitmap(9, 7), src_id = host.bitmap(9, 7);
      host.randomize(dst_id, 7);
      host.randomize(src_id, 8);
      for (int i = 0; i < 63; ++i) {
        const int x = i % 9, y = i / 9;
        if (i % 5 == 0) host.set(dst_id, x, y, {host.get(dst_id, x, y).b, 1, 2, 0});
        if (i % 4 == 1) host.set(dst_id, x, y, {host.get(dst_id, x, y).b, 3, 4, 255});
        if (i % 3 == 0) host.set(src_id, x, y, {host.get(src_id, x, y).b, 5, 6, 255});
        if (i % 7 == 2) host.set(src_id, x, y, {host.get(src_id, x, y).b, 7, 8, 0});
      }
      const auto before = host.pixels(dst_id);
      const auto dst = zelt::resolve_bitmap(dst_id), src = zelt::resolve_bitmap(src_id);
      FakeRandom::reset(kScript);
      if (call.transfer) {
        zelt::transfer_blt(*dst, *src, rect, call.mode, opacity);
      } else {
        zelt::blend_blt(*dst, *src, rect, call.mode, opacity, FakeRandom::source());
      }
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
          const Px was = before[static_cast<std::size_t>(y * 9 + x)];
          const Px now = host.get(dst_id, x, y);
          if (!inside(x, y)) {
            ASSERT_EQ(now, was) << "outside, x " << x << " y " << y;
            continue;
          }
          const Px s = host.get(src_id, x - rect.dx + rect.sx, y - rect.dy + rect.sy);
          const auto cov = zelt::coverage(opacity, s.a);
          const int m = call.mode;
          // Over and normal, add, subtract and linear burn write a
          // transparent destination also at u = 0; behind's partial rule
          // runs at u = 0 and replace reads no destination.
          const bool empty_rule =
              was.a == 0 && (call.transfer ? m == 0 : m <= 2 || m == 9);
          const bool skips_u0 = call.transfer ? m == 0 || m == 2 : m <= 11;
          if (call.transfer && m == 2) {
            EXPECT_EQ(now.a, was.a) << "atop alpha, x " << x << " y " << y;
            if (was.a == 0) {
              EXPECT_EQ(now, was) << "atop, x " << x << " y " << y;
            }
          }
          if (call.transfer && m == 3 && was.a == 255) {
            EXPECT_EQ(now, was) << "behind, x " << x << " y " << y;
          }
          if (skips_u0 && cov.u == 0 && !empty_rule) {
            EXPECT_EQ(now, was) << "u = 0, x " << x << " y " << y;
          }
          if (!call.transfer && (m == 1 || m == 2) && cov.full()) {
            EXPECT_EQ(now.a, was.a) << "full alpha, x " << x << " y " << y;
          }
        }
    }
  }
}

}  // namespace
