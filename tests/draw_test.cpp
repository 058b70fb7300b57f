// Rectangle fill, circle and arc outlines, ellipse outlines, end to end
// through the exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <queue>
#include <set>
#include <utility>
#include <vector>

#include "test_host.h"
#include "zeltcore.h"

namespace {

using zelt_test::HostArena;
using zelt_test::Px;
using Points = std::set<std::pair<int, int>>;

constexpr Px kBack{1, 2, 3, 4};

// Pixels that differ from the background, as (x, y).
Points changed(const HostArena& host, std::int32_t id) {
  Points out;
  for (int y = 0; y < host.height(id); ++y)
    for (int x = 0; x < host.width(id); ++x)
      if (!(host.get(id, x, y) == kBack)) out.insert({x, y});
  return out;
}

// ---- rectangle fill ---------------------------------------------------------

TEST(Draw, FillRectClipsCutsAndRefuses) {
  constexpr int W = 12, H = 6;
  struct Case {
    const char* name;
    std::int32_t x, y, w, h;
    int result;
    int x0, y0, x1, y1;  // filled columns x0..x1 − 1, rows y0..y1 − 1
  } cases[] = {
      {"inside", 2, 1, 3, 2, 1, 2, 1, 5, 3},
      {"x = W is empty", W, 0, 5, 5, 1, 0, 0, 0, 0},
      {"y = H is empty", 0, H, 5, 5, 1, 0, 0, 0, 0},
      {"x = W + 1 refuses", W + 1, 0, 5, 5, 0, 0, 0, 0, 0},
      {"y = H + 1 refuses", 0, H + 1, 5, 5, 0, 0, 0, 0, 0},
      {"left cut to width 0", -3, 0, 3, 2, 1, 0, 0, 0, 0},
      {"left cut to width -1 refuses", -3, 0, 2, 2, 0, 0, 0, 0, 0},
      {"left cut keeps the right edge", -3, 1, 10, 2, 1, 0, 1, 7, 3},
      {"top cut keeps the bottom edge", 1, -2, 2, 4, 1, 1, 0, 3, 2},
      {"top cut to height -1 refuses", 1, -3, 2, 2, 0, 0, 0, 0, 0},
      {"far edges cut", 9, 4, 10, 100, 1, 9, 4, W, H},
      {"width 0", 2, 2, 0, 3, 1, 0, 0, 0, 0},
      {"negative height refuses", 2, 2, 3, -1, 0, 0, 0, 0, 0},
      {"width near INT_MAX", 10, 0, INT_MAX, 1, 1, 10, 0, W, 1},
      {"whole bitmap from INT_MAX sizes", 0, 0, INT_MAX, INT_MAX, 1, 0, 0, W, H},
      {"width INT_MIN at x = -1 refuses", -1, 0, INT_MIN, 3, 0, 0, 0, 0, 0},
      {"height INT_MIN at y = -1 refuses", 0, -1, 3, INT_MIN, 0, 0, 0, 0, 0},
      {"x = INT_MIN with width INT_MAX refuses", INT_MIN, 0, INT_MAX, 3, 0, 0, 0, 0, 0},
      {"x = INT_MAX refuses", INT_MAX, 0, 1, 1, 0, 0, 0, 0, 0},
  };
  // Colour arguments keep their low 8 bits: red 300 -> 44, green -1 -> 255.
  const Px ink{0x34, 255, 44, 7};
  for (const Case& c : cases) {
    HostArena host;
    const auto id = host.bitmap(W, H, kBack);
    EXPECT_EQ(BitmapFillRect(id, c.x, c.y, c.w, c.h, 300, -1, 0x1234, 7), c.result) << c.name;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool in = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        ASSERT_EQ(host.get(id, x, y), in ? ink : kBack) << c.name << " at " << x << "," << y;
      }
  }
}

TEST(Draw, FillRectStoresAlphaZeroAndRefusesWithoutPixels) {
  HostArena host;
  const auto id = host.bitmap(3, 2, kBack);
  EXPECT_EQ(BitmapFillRect(id, 0, 0, 3, 2, 9, 8, 7, 0), 1);
  for (const Px& p : host.pixels(id)) EXPECT_EQ(p, (Px{7, 8, 9, 0}));
  EXPECT_EQ(BitmapFillRect(host.pixelless_bitmap(), 0, 0, 1, 1, 1, 1, 1, 1), 0);
}

// ---- circle -----------------------------------------------------------------

Points circle(int radius, int thickness, int start, int end, int size = 17, int cx = 8,
              int cy = 8) {
  HostArena host;
  const auto id = host.bitmap(size, size, kBack);
  EXPECT_EQ(BitmapDrawCircle(id, cx, cy, radius, thickness, start, end, 200, 100, 50, 255), 1);
  return changed(host, id);
}

TEST(Draw, CircleSmallRingsAndEmptyCases) {
  const Points centre = {{8, 8}};
  EXPECT_EQ(circle(1, 1, 0, 0), centre);
  EXPECT_EQ(circle(1, 5, 90, 90), centre);  // no arc test, no further rings
  EXPECT_EQ(circle(2, 1, 0, 0), (Points{{7, 8}, {9, 8}, {8, 7}, {8, 9}}));
  for (const int r : {0, -1, -40, INT_MIN}) EXPECT_TRUE(circle(r, 1, 0, 0).empty()) << r;
  EXPECT_TRUE(circle(-2, INT_MAX, 0, 0).empty());
}

TEST(Draw, CircleAnglesSelectArcs) {
  // Walk radius 5: steps Y = 0..3 with runs of 1, 1, 2 and 1 pixels in
  // each of the eight directions (4 distinct pixels at Y = 0).
  const Points full = circle(6, 1, 0, 0);
  ASSERT_EQ(full.size(), 36u);
  // Multiples of 360 give the full circle; equal angles draw nothing.
  for (const auto& [s, e] : {std::pair{0, 360}, {360, 720}, {720, 0}, {-360, 360}})
    EXPECT_EQ(circle(6, 1, s, e), full) << s << "," << e;
  for (const auto& [s, e] : {std::pair{90, 90}, {10, 370}, {-90, 270}})
    EXPECT_TRUE(circle(6, 1, s, e).empty()) << s << "," << e;
  // The quarters, counter-clockwise from up: together the full circle.
  struct Quarter {
    int start, end, sx, sy;  // signs x − cx and y − cy may take (or 0)
  } quarters[] = {{0, 90, -1, -1}, {90, 180, -1, 1}, {180, 270, 1, 1}, {270, 360, 1, -1}};
  Points all;
  for (const Quarter& q : quarters) {
    const Points arc = circle(6, 1, q.start, q.end);
    EXPECT_FALSE(arc.empty());
    for (const auto& [x, y] : arc) {
      EXPECT_TRUE((x - 8) * q.sx >= 0 && (y - 8) * q.sy >= 0) << q.start << " " << x << "," << y;
    }
    all.insert(arc.begin(), arc.end());
  }
  EXPECT_EQ(all, full);
  // 0..90 runs from the topmost to the leftmost point.
  const Points upper_left = circle(6, 1, 0, 90);
  EXPECT_TRUE(upper_left.count({8, 3}) && upper_left.count({3, 8}));
  // -90..0 wraps through up: the upper-right quarter.
  EXPECT_EQ(circle(6, 1, -90, 0), circle(6, 1, 270, 0));
  EXPECT_EQ(circle(6, 1, -90, 0), circle(6, 1, 270, 360));
  // 350..10 is a short arc around the topmost point.
  const Points top = circle(6, 1, 350, 10);
  EXPECT_TRUE(top.count({8, 3}));
  for (const auto& [x, y] : top) EXPECT_TRUE(std::abs(x - 8) <= 1 && y == 3) << x << "," << y;
  // 0..359 leaves out only angle-360 runs, covered by the angle-0 run at
  // Y = 0 for radii up to 62.
  EXPECT_EQ(circle(6, 1, 0, 359), full);
}

// Unset pixels that are reachable neither from the corner nor from the
// centre (4-connected): holes in a band.
int holes(const Points& set, int size, int cx, int cy) {
  std::vector<char> seen(static_cast<std::size_t>(size * size), 0);
  auto unset = [&](int x, int y) { return !set.count({x, y}); };
  auto flood = [&](int x0, int y0) {
    if (!unset(x0, y0) || seen[y0 * size + x0]) return;
    std::queue<std::pair<int, int>> q;
    q.push({x0, y0}), seen[y0 * size + x0] = 1;
    while (!q.empty()) {
      const auto [x, y] = q.front();
      q.pop();
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int u = x + dx, v = y + dy;
        if (u < 0 || v < 0 || u >= size || v >= size || !unset(u, v) || seen[v * size + u]) continue;
        seen[v * size + u] = 1, q.push({u, v});
      }
    }
  };
  flood(0, 0), flood(cx, cy);
  int n = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) n += unset(x, y) && !seen[y * size + x];
  return n;
}

TEST(Draw, ThickCircleFillsItsBand) {
  // Radii 6, 5 and 4: pixels 3 to 5 from the centre along the axes.
  const Points band = circle(6, 3, 0, 0);
  for (int d = 0; d <= 8; ++d) {
    const bool in = d >= 3 && d <= 5;
    for (const auto& p : {std::pair{8 + d, 8}, {8 - d, 8}, {8, 8 + d}, {8, 8 - d}})
      EXPECT_EQ(band.count(p), in ? 1u : 0u) << d;
  }
  EXPECT_EQ(holes(band, 17, 8, 8), 0);
  const Points wide = circle(40, 30, 0, 0, 81, 40, 40);
  EXPECT_EQ(holes(wide, 81, 40, 40), 0);
}

TEST(Draw, CircleOffTheBitmapIsCutNotMoved) {
  // The same circle on a wider bitmap, compared where the two overlap.
  for (const auto& [cx, cy] : {std::pair{-3, 8}, {8, -4}, {19, 20}, {-5, -5}}) {
    const Points small = circle(9, 2, 30, 300, 17, cx, cy);
    const Points large = circle(9, 2, 30, 300, 57, cx + 20, cy + 20);
    Points expected;
    for (const auto& [x, y] : large)
      if (x >= 20 && y >= 20 && x < 37 && y < 37) expected.insert({x - 20, y - 20});
    EXPECT_EQ(small, expected) << cx << "," << cy;
  }
}

// A 64 × 64 bitmap between two guard bitmaps that must stay untouched.
struct Guarded {
  HostArena host;
  std::int32_t before, id, after;
  Guarded() {
    before = host.bitmap(8, 8, kBack);
    id = host.bitmap(64, 64, kBack);
    after = host.bitmap(8, 8, kBack);
  }
  bool guards_intact() const {
    return changed(host, before).empty() && changed(host, after).empty();
  }
  std::size_t count() const { return changed(host, id).size(); }
};

TEST(Draw, CircleExtremeArgumentsStayBoundedAndExact) {
  constexpr int M = INT_MAX, m = INT_MIN;
  struct Case {
    const char* name;
    int cx, cy, radius, thickness, start, end;
    std::size_t set;
  } cases[] = {
      {"every ring down to the centre", 32, 32, M, M, 0, 0, 4096},
      {"outermost ring far outside", 32, 32, M, 1, 0, 0, 0},
      {"radius INT_MIN", 32, 32, m, M, 0, 0, 0},
      {"centre at INT_MIN", m, m, M, M, 0, 0, 0},
      {"centre at INT_MAX", M, M, M, M, m, M, 0},
      {"disc far from its centre", -1000000000, -1000000000, M, M, 0, 0, 4096},
      {"rightmost points on column 32", 32 - (M - 1), 32, M, 3, 0, 0, 3 * 64},
      {"huge thickness, small radius", 32, 32, 5, M, m, M, 0},
      {"angles at the limits", 32, 32, 20, M, m, M, 0},
  };
  for (const Case& c : cases) {
    Guarded g;
    EXPECT_EQ(BitmapDrawCircle(g.id, c.cx, c.cy, c.radius, c.thickness, c.start, c.end, 9, 9, 9,
                               255),
              1)
        << c.name;
    EXPECT_TRUE(g.guards_intact()) << c.name;
    if (c.set) {
      EXPECT_EQ(g.count(), c.set) << c.name;
    }
  }
  // The three rings' rightmost points: columns 30, 31 and 32 of every row.
  Guarded g;
  BitmapDrawCircle(g.id, 32 - (M - 1), 32, M, 3, 0, 0, 9, 9, 9, 255);
  for (const auto& [x, y] : changed(g.host, g.id)) EXPECT_TRUE(x >= 30 && x <= 32) << x << "," << y;
  EXPECT_EQ(BitmapDrawCircle(g.host.pixelless_bitmap(), 1, 1, 5, 1, 0, 0, 1, 1, 1, 1), 1);
}

// ---- ellipse ----------------------------------------------------------------

Points ellipse(int rx, int ry, int thickness, int r1 = 0, int r2 = 0) {
  HostArena host;
  const auto id = host.bitmap(31, 31, kBack);
  EXPECT_EQ(BitmapDrawEllipse(id, 15, 15, rx, ry, thickness, r1, r2, 200, 100, 50, 255), 1);
  return changed(host, id);
}

Points symmetric(std::initializer_list<std::pair<int, int>> quarter) {
  Points out;
  for (const auto& [x, y] : quarter)
    for (const int sx : {-1, 1})
      for (const int sy : {-1, 1}) out.insert({15 + sx * x, 15 + sy * y});
  return out;
}

TEST(Draw, EllipseSmallOutlinesAreExact) {
  struct Case {
    int rx, ry, thickness;
    Points expected;
  } cases[] = {
      {7, 0, 1, symmetric({{0, 0}})},
      {0, 5, 1, symmetric({{0, 5}})},
      {1, 1, 1, symmetric({{0, 1}, {1, 0}})},
      // Rows ±3 hold three pixels, then one pixel per row on each side.
      {3, 3, 1, symmetric({{0, 3}, {1, 3}, {2, 2}, {3, 1}, {3, 0}})},
      // Flat: rows ±1 run from −4 to 4, the middle row reaches the end
      // points and leaves the centre open.
      {5, 1, 1, symmetric({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}})},
      // The second ring has a vertical radius of 0: the centre.
      {5, 1, 2, symmetric({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}})},
      {1, 2, 1, symmetric({{0, 2}, {1, 1}, {1, 0}})},
      {-1, 5, 3, {}},
      {5, -1, 3, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ellipse(c.rx, c.ry, c.thickness), c.expected) << c.rx << "," << c.ry << " " << c.thickness;
}

TEST(Draw, EllipseReservedArgumentsChangeNothing) {
  const Points plain = ellipse(12, 7, 2);
  EXPECT_EQ(ellipse(12, 7, 2, INT_MIN, INT_MAX), plain);
  EXPECT_EQ(ellipse(12, 7, 2, -1, 360), plain);
  HostArena host;
  EXPECT_EQ(BitmapDrawEllipse(host.pixelless_bitmap(), 1, 1, 5, 5, 1, 0, 0, 1, 1, 1, 1), 1);
}

TEST(Draw, EllipseExtremeArgumentsStayBoundedAndExact) {
  constexpr int M = INT_MAX, m = INT_MIN;
  struct Case {
    const char* name;
    int cx, cy, rx, ry, thickness;
    Points expected;  // checked when `exact`
    bool exact;
  } cases[] = {
      {"vertical radius 0: the centre only", 32, 32, M, 0, M, {{32, 32}}, true},
      {"end point brought back into range", 32, -2147483642, 0, M, M, {{32, 5}}, true},
      {"negative radii", 32, 32, m, m, M, {}, true},
      {"centre at INT_MIN", m, m, M, M, M, {}, true},
      {"centre at INT_MAX", M, M, M, M, M, {}, true},
      {"runs beyond the 32-bit range", M, 32, 5, 5, 3, {}, true},
      {"flat ring through the bitmap", 32 - 1000000, 32, 1000000, 500, M, {}, false},
      {"tall ring through the bitmap", 32, 32 + 1000000, 500, 1000000, M, {}, false},
      {"thin flat ring", 32 - (1 << 29), 32, 1 << 29, 1, M, {}, false},
  };
  for (const Case& c : cases) {
    Guarded g;
    EXPECT_EQ(BitmapDrawEllipse(g.id, c.cx, c.cy, c.rx, c.ry, c.thickness, m, M, 9, 9, 9, 255), 1)
        << c.name;
    EXPECT_TRUE(g.guards_intact()) << c.name;
    if (c.exact) {
      EXPECT_EQ(changed(g.host, g.id), c.expected) << c.name;
    }
  }
  // Rings of every size from the largest drawn down to radius 1 cover the
  // whole bitmap but its centre (the rings stop before radius 0).
  Guarded g;
  BitmapDrawEllipse(g.id, 32, 32, M, M, M, 0, 0, 9, 9, 9, 255);
  EXPECT_EQ(g.count(), 4095u);
  EXPECT_EQ(changed(g.host, g.id).count({32, 32}), 0u);
}

}  // namespace
