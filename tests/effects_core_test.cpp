// The arithmetic of the scene effects: sheet positions, the split's plan and
// strips, the wave's offsets and the transition's thresholds.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <vector>

#include "effects/effects.h"
#include "test_host.h"

// Printing and comparing strips, found by argument-dependent lookup.
namespace zelt {
// The strip tests compare whole std::vector<Rect> values, and the element comparison is
// instantiated inside the standard library, so an operator declared only in the anonymous
// namespace below would not be found. All four fields count: two empty strips at different
// positions are unequal.
static bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
// GoogleTest uses this to print each strip of a failed comparison as (x, y, w, h); without it a
// Rect would show as raw bytes.
static std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}
}  // namespace zelt

namespace {

using zelt::Rect;
using zelt::SplitPlan;

// With n = id − 384, x is n % 8 × 32 and y is n / 8 × 32. Id 407 gives n = 23, hence column 7 and
// row 2: (224, 64). When y would pass INT_MAX it is held at INT32_MAX, while x still follows the
// column.
TEST(EffectsCore, TileSheetPositionWalksRowsOfEightTiles) {
  struct Case {
    std::int32_t id, x, y;
  } cases[] = {
      {384, 0, 0},   {385, 32, 0},  {391, 224, 0}, {392, 0, 32},
      {400, 0, 64},  {407, 224, 64},
      // 32 × row passes INT_MAX: the tile lies below every sheet.
      {536871295, 224, 2147483616}, {536871296, 0, INT32_MAX}, {INT32_MAX, 224, INT32_MAX},
  };
  for (const Case& c : cases) {
    const auto p = zelt::tile_sheet_position(c.id);
    EXPECT_EQ(p.x, c.x) << c.id;
    EXPECT_EQ(p.y, c.y) << c.id;
  }
}

// At 12 × 8 with p = 1 and q = 1 the cut drifts one column per row, eight over the height; half of
// that taken from the middle column 6 leaves a start of 2. With p = 2 and q = 3 the drift is 12,
// and 6 − 6 gives 0.
TEST(EffectsCore, SplitPlanCentresTheCutAndPicksTheStripDirection) {
  struct Case {
    std::int32_t w, h, p, q;
    bool horizontal;
    std::int32_t start;
  } cases[] = {
      // Landscape: hy becomes −hx / |q| where q ≠ 0.
      {12, 8, 1, 0, true, 6},
      {12, 8, -1, 0, true, 6},
      {12, 8, 1, 1, true, 2},
      {12, 8, -3, 1, true, 4},   // 6 − (1/3 × 8) / 2 = 4.67
      {12, 8, 0, 1, false, 2},   // hy = −2
      {12, 8, 2, 3, true, 0},    // |o| = 3 = |q|: a tie is horizontal
      // Portrait: hx becomes −hy / |p| where p ≠ 0.
      {8, 12, 0, 1, false, 6},
      {8, 12, 1, 0, true, 2},    // hx = −2
      {8, 12, 1, 3, false, 4},
      {8, 12, 1, -3, false, 4},
      // Square.
      {8, 8, 0, 1, false, 4},
      // m / 2 is a single step: 3.5 − 0.25 truncates to 3, not 2.
      {7, 7, 14, 1, true, 3},
      // Extreme steps: |INT_MIN| is 2^31, and −hx / 2^31 truncates to 0.
      {12, 8, INT32_MAX, 0, true, 6},
      {12, 8, INT32_MIN, 0, true, 6},
      {12, 8, INT32_MIN, INT32_MAX, true, 2},  // single(INT_MAX) / 2^31 = 1
      {12, 8, 0, INT32_MIN, false, 4},
      {12, 8, 1, INT32_MAX, false, 4},
  };
  for (const Case& c : cases) {
    const SplitPlan plan = zelt::split_plan(c.w, c.h, c.p, c.q);
    EXPECT_EQ(plan.horizontal, c.horizontal) << c.w << "x" << c.h << " p " << c.p << " q " << c.q;
    // The start is a column when the plan is horizontal and a row when it is not, so a wrong
    // direction changes what this number means.
    EXPECT_EQ(plan.start, c.start) << c.w << "x" << c.h << " p " << c.p << " q " << c.q;
  }
}

// Collects the strips in the order the walk reports them, so comparing the vectors checks the
// order too. The plan is a parameter, which lets a case use a start that split_plan would not give
// for the same steps.
std::vector<Rect> strips(std::int32_t w, std::int32_t h, std::int32_t p, std::int32_t q,
                         SplitPlan plan) {
  std::vector<Rect> out;
  zelt::walk_split_strips(w, h, p, q, plan, [&](const Rect& r) { out.push_back(r); });
  return out;
}

// A strip is |p| rows high in a horizontal plan, or |q| columns wide otherwise, and the other step
// moves the cut once per strip. With p = 3, q = 1 and start 4 the cuts are 4, 5 and 6 at rows 0, 3
// and 6. The last strip keeps its height of 3 although only two of the 8 rows remain; walking the
// other way, the strip at row −1 is trimmed to start at 0 with height 2.
TEST(EffectsCore, SplitStripsRunFromTheNearEdgeAndAreCutAtTheFarOnes) {
  struct Case {
    const char* name;
    std::int32_t w, h, p, q;
    SplitPlan plan;
    std::vector<Rect> expected;
  } cases[] = {
      {"rows from the top", 12, 8, 3, 1, {true, 4}, {{4, 0, 8, 3}, {5, 3, 7, 3}, {6, 6, 6, 3}}},
      {"rows from the bottom, the last cut at row 0", 12, 8, -3, 1, {true, 4},
       {{4, 5, 8, 3}, {5, 2, 7, 3}, {6, 0, 6, 2}}},
      {"columns from the left", 8, 12, 1, 3, {false, 4}, {{0, 4, 3, 8}, {3, 5, 3, 7}, {6, 6, 3, 6}}},
      {"columns from the right, the last cut at column 0", 8, 12, 1, -3, {false, 4},
       {{5, 4, 3, 8}, {2, 5, 3, 7}, {0, 6, 2, 6}}},
      {"a cut before column 0 covers the whole row", 4, 2, 1, -3, {true, 1},
       {{1, 0, 3, 1}, {0, 1, 4, 1}}},
      {"cuts at or beyond the far edge are skipped", 4, 3, 1, 2, {true, 1}, {{1, 0, 3, 1}, {3, 1, 1, 1}}},
      {"a cut that returns from beyond the far edge", 4, 3, -1, -2, {true, 5}, {{3, 1, 1, 1}, {1, 0, 3, 1}}},
      {"one INT_MAX-high strip", 12, 8, INT32_MAX, 0, {true, 6}, {{6, 0, 6, INT32_MAX}}},
      {"one 2^31-high strip cut at row 0", 12, 8, INT32_MIN, 0, {true, 6}, {{6, 0, 6, 8}}},
      {"one 2^31-wide strip cut at column 0", 12, 8, 0, INT32_MIN, {false, 4}, {{0, 4, 12, 4}}},
      {"cuts far outside 32 bits", 12, 3, 1, INT32_MIN, {true, 0},
       {{0, 0, 12, 1}, {0, 1, 12, 1}, {0, 2, 12, 1}}},
      {"the walk stops once the cut has left", 12, 8, 1, INT32_MAX, {true, 0}, {{0, 0, 12, 1}}},
      {"a strip step of 0 has no strips", 12, 8, 0, 5, {true, 0}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(strips(c.w, c.h, c.p, c.q, c.plan), c.expected) << c.name;
}

// Checks bounds that hold for any result instead of exact strips, over all pairings of the sizes
// and steps.
TEST(EffectsCore, SplitStripsStayInsideAndBoundedForExtremeArguments) {
  const std::int32_t sizes[] = {1, 2, 7, 1000, INT32_MAX};
  const std::int32_t steps[] = {INT32_MIN, INT32_MIN + 1, -7, -1, 0, 1, 3, INT32_MAX};
  for (const std::int32_t w : sizes)
    for (const std::int32_t h : sizes)
      for (const std::int32_t p : steps)
        for (const std::int32_t q : steps) {
          // With both steps 0 the thickness would be 0 whichever direction the plan takes, and the
          // division below would fail. For the other pairs that division relies on split_plan
          // choosing a direction whose step is not 0.
          if (p == 0 && q == 0) continue;
          const SplitPlan plan = zelt::split_plan(w, h, p, q);
          // 64 bits, because negating a step of INT32_MIN gives 2^31, which does not fit in 32.
          const std::int64_t thickness = plan.horizontal ? p : q;
          const std::int64_t lines = plan.horizontal ? h : w;
          // Millions of strips one line thick: covered at the smaller sizes.
          if (lines / (thickness < 0 ? -thickness : thickness) > 100000) continue;
          std::int64_t count = 0;
          bool inside = true;
          zelt::walk_split_strips(w, h, p, q, plan, [&](const Rect& r) {
            ++count;
            // Only a strip's start is held below w and h, since the last strip may reach past the
            // far edge. One flag gathers the result, so a failure is reported once per combination
            // and not once per strip.
            inside = inside && r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x < w && r.y < h;
          });
          EXPECT_TRUE(inside) << w << "x" << h << " p " << p << " q " << q;
          // Each strip is at least one line thick, so more strips than lines would mean that the
          // walk overlaps itself or fails to stop.
          EXPECT_LE(count, lines) << w << "x" << h << " p " << p << " q " << q;
        }
}

// The offset is sin(index / period) × amplitude, truncated toward zero, plus |amplitude|. Index 1,
// period 2, amplitude 10 gives 4.79, then 4, then 14; amplitude −16 with index 1 and period 3
// gives −5.23, then −5, then 11.
TEST(EffectsCore, RippleOffsetFollowsTheTruncatedSinePlusTheAmplitude) {
  // The expected offset is 64 bits wide because an amplitude of INT32_MIN yields 2^31 at index 0.
  struct Case {
    std::int32_t index, period, amplitude;
    std::int64_t offset;
  } cases[] = {
      {0, 2, 10, 10}, {1, 2, 10, 14}, {2, 2, 10, 18}, {3, 2, 10, 19},
      {0, 3, -16, 16}, {1, 3, -16, 11}, {2, 3, -16, 7},
      {0, 2, 1, 1}, {1, 2, 1, 1}, {5, 2, 1, 1},
      {7, 5, 0, 0},
      {1, -2, 10, 6},  // sin(−0.5) × 10 = −4.79
      // Period 0: no finite quotient, unshifted; 0 / 0 too.
      {0, 0, 10, 0}, {5, 0, 10, 0}, {5, 0, INT32_MIN, 0},
      // d + |A| passes INT_MAX.
      {0, 1, INT32_MAX, INT32_MAX}, {0, 1, INT32_MIN, 2147483648LL},
      // sin(355 / 226) and sin(1065 / 226) round to 1 and −1 in single; single(INT_MAX) is 2^31.
      {355, 226, INT32_MAX, 0},   // s × A = 2^31, outside 32 bits: unshifted
      {355, 226, INT32_MIN, 0},   // d = INT_MIN, + 2^31
      {1065, 226, INT32_MIN, 0},  // s × A = 2^31: unshifted
      {1065, 226, INT32_MAX, -1}, // d = INT_MIN, + INT_MAX
      {1065, 226, 2147483600, -48},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zelt::ripple_offset(c.index, c.period, c.amplitude), c.offset)
        << "i " << c.index << " P " << c.period << " A " << c.amplitude;
}

// The threshold is level − g × (span − ramp) / 255, with the quotient truncated before the
// subtraction. For g = 64, level 100, span 255 and ramp 55 that is 12800 / 255 = 50, leaving 50.
TEST(EffectsCore, TransitionThresholdWrapsIn32Bits) {
  struct Case {
    std::uint8_t g;
    std::int32_t level, span, ramp, t;
  } cases[] = {
      {0, 100, 255, 55, 100}, {128, 100, 255, 55, 0}, {64, 100, 255, 55, 50},
      {255, 100, 255, 55, -100},
      {10, 0, 0, 255, 10},       // span < ramp: −2550 / 255 = −10
      {1, 0, 0, 254, 0},         // −254 / 255 truncates toward zero
      {1, 0, INT32_MAX, -1, 8421504},   // span − ramp wraps to INT_MIN; −2^31 / 255 = −8421504
      {2, 7, INT32_MAX, -1, 7},         // 2 × INT_MIN wraps to 0
      {255, INT32_MIN, 1, 0, INT32_MAX},  // INT_MIN − 1 wraps
  };
  // The braces turn the grey byte into an int, as a uint8_t would be streamed as a character.
  for (const Case& c : cases)
    EXPECT_EQ(zelt::transition_threshold(c.g, c.level, c.span, c.ramp), c.t)
        << "g " << int{c.g} << " level " << c.level << " span " << c.span << " ramp " << c.ramp;
}

// A threshold of 0 or less gives 0, one at or above the ramp keeps the alpha, and between them the
// result is a × t / ramp, truncated: 255 × 50 / 55 = 231. The test for 0 comes first: with t = −3
// and ramp −3 both conditions hold, and 0 is expected.
TEST(EffectsCore, TransitionAlphaScalesWithinTheRamp) {
  struct Case {
    std::uint8_t a;
    std::int32_t t, ramp;
    std::uint8_t expected;
  } cases[] = {
      {255, 50, 55, 231}, {255, 55, 55, 255}, {255, 1, 55, 4}, {255, 56, 55, 255},
      {255, 0, 55, 0},    {255, INT32_MIN, 55, 0}, {0, 50, 55, 0},
      {255, 1, 0, 255},   {255, 0, 0, 0},     {255, 5, -3, 255},  {255, -3, -3, 0},
      // a × t needs 64 bits.
      {255, 1000000000, 2000000000, 127}, {200, 1000000000, 2000000000, 100},
      {255, INT32_MAX, INT32_MAX, 255},   {255, INT32_MAX - 1, INT32_MAX, 254},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zelt::transition_alpha(c.a, c.t, c.ramp), c.expected)
        << "a " << int{c.a} << " t " << c.t << " ramp " << c.ramp;
}

TEST(EffectsCore, TransitionTableWalkEqualsThePixelRule) {
  // 256 × 256 random pixels take the table path.
  zelt_test::HostArena host;
  const auto target = host.bitmap(256, 256);
  const auto map = host.bitmap(256, 256);
  host.randomize(map, 7);
  // The sets reach both ends of the rule. {1, 256, 1} makes the threshold 1 − g, so only grey 0
  // keeps its alpha; {0, 0, 0} gives threshold 0 for every grey and clears all alphas.
  struct Params {
    std::int32_t level, span, ramp;
  } params[] = {{100, 255, 55}, {200, 455, 255}, {1, 256, 1}, {-8421503, INT32_MAX, -1},
                {1000000000, 2000000000, 2000000000}, {INT32_MAX, INT32_MIN, INT32_MAX},
                {77, 0, 300}, {0, 0, 0}};
  for (const Params& p : params) {
    // The transition rewrites the target in place, so each set starts again from the same seeded
    // pixels.
    host.randomize(target, 9);
    const auto before = host.pixels(target);
    const auto grey = host.pixels(map);
    const auto t = zelt::resolve_bitmap(target), m = zelt::resolve_bitmap(map);
    // Stops the test before either result is dereferenced if a bitmap did not resolve.
    ASSERT_TRUE(t && m);
    zelt::transition_in(*t, *m, p.level, p.span, p.ramp);
    const auto after = host.pixels(target);
    for (std::size_t i = 0; i < after.size(); ++i) {
      // Starting from the old pixel makes the comparison also require that the colour bytes are
      // unchanged; only alpha is recomputed, with the map's red byte as the grey.
      zelt_test::Px expected = before[i];
      expected.a = zelt::transition_alpha(
          before[i].a, zelt::transition_threshold(grey[i].r, p.level, p.span, p.ramp), p.ramp);
      ASSERT_EQ(after[i], expected) << "level " << p.level << " span " << p.span << " ramp "
                                    << p.ramp << " pixel " << i;
    }
  }
}

}  // namespace
