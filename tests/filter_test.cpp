// Filters and distortions through the exports: convolutions, the projective
// resample, pixelisation and the radial ripple.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "golden_digest.h"
#include "test_host.h"
#include "zeltcore.h"

namespace {

using zelt_test::HostArena;
using zelt_test::Px;

// Pixel (x, y) of a top-row-first pixel list.
Px at(const std::vector<Px>& p, int w, int x, int y) {
  return p[static_cast<std::size_t>(y * w + x)];
}

Px with_alpha(Px p, std::uint8_t a) {
  p.a = a;
  return p;
}

// Every pixel takes the colour of pixel (x + dx, y + dy), clamped into the
// bitmap, and keeps its alpha.
std::vector<Px> shifted(const std::vector<Px>& p, int w, int h, int dx, int dy) {
  std::vector<Px> out(p.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = std::clamp(x + dx, 0, w - 1), sy = std::clamp(y + dy, 0, h - 1);
      out[static_cast<std::size_t>(y * w + x)] = with_alpha(at(p, w, sx, sy), at(p, w, x, y).a);
    }
  return out;
}

std::vector<Px> color_cleared(std::vector<Px> p) {
  for (Px& q : p) q = Px{0, 0, 0, q.a};
  return p;
}

// A 2 × 2 bitmap for the box blur: every pixel is a corner.
std::int32_t box_sample(HostArena& host) {
  return host.bitmap(2, 2, {{9, 1, 255, 7}, {18, 2, 255, 8}, {27, 3, 255, 9}, {90, 4, 255, 10}});
}
// The 3 × 3 mean of a corner is (4 itself + 2 each edge neighbour + 1 diagonal) / 9, truncated:
// blue (36 + 36 + 54 + 90) / 9 = 24 at the top left, 297 / 9 = 33, 324 / 9 = 36, 459 / 9 = 51.
const std::vector<Px> kBoxMean = {
    {24, 2, 255, 7}, {33, 2, 255, 8}, {36, 2, 255, 9}, {51, 3, 255, 10}};

TEST(Filter, KernelIdentitiesLeaveTheBitmapUnchanged) {
  HostArena host;
  struct Case {
    const char* name;
    int w, h;
    std::vector<std::int32_t> kernel;
    int divisor;
  } cases[] = {
      {"1x1 weight 1", 1, 1, {1}, 1},
      {"1x1 weight 1, divisor 0", 1, 1, {1}, 0},
      {"3x3 centre", 3, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1},
      {"5x3 centre", 5, 3, {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, 2},
      {"2x2 read as 1x1", 2, 2, {1, 50, 50, 50}, 1},
  };
  for (const Case& c : cases) {
    for (const int width : {1, 2, 7, 19}) {
      const auto id = host.bitmap(width, 5);
      host.randomize(id, 11u + static_cast<std::uint32_t>(width));
      const auto before = host.pixels(id);
      EXPECT_EQ(BitmapFilter(id, c.w, c.h, host.array(c.kernel), c.divisor), 0);
      EXPECT_EQ(host.pixels(id), before) << c.name << ", width " << width;
    }
  }
}

TEST(Filter, KernelRowsRunUpwardAndEdgesRepeat) {
  HostArena host;
  struct Case {
    const char* name;
    int w, h;
    std::vector<std::int32_t> kernel;
    int dx, dy;  // the neighbour whose colour each pixel takes
  } cases[] = {
      {"row 0 weights the pixel below", 1, 3, {1, 0, 0}, 0, 1},
      {"last row weights the pixel above", 1, 3, {0, 0, 1}, 0, -1},
      {"last column weights the right neighbour", 3, 1, {0, 0, 1}, 1, 0},
      {"first column weights the left neighbour", 3, 1, {1, 0, 0}, -1, 0},
      {"5x5 column 0, row 0: two left, two below",
       5,
       5,
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       -2,
       2},
      // Width 4 is used as 3 and the array is read with rows of 3: index
      // 1 + 3 × 2 is the centre column of the top kernel row.
      {"width 4 read with rows of 3", 4, 3, {0, 0, 0, 0, 0, 0, 0, 1, 0}, 0, -1},
  };
  for (const Case& c : cases) {
    for (const int width : {1, 2, 3, 9, 20}) {
      const int height = 4;
      const auto id = host.bitmap(width, height);
      host.randomize(id, 3u + static_cast<std::uint32_t>(width));
      const auto before = host.pixels(id);
      BitmapFilter(id, c.w, c.h, host.array(c.kernel), 1);
      EXPECT_EQ(host.pixels(id), shifted(before, width, height, c.dx, c.dy))
          << c.name << ", width " << width;
    }
  }
}

TEST(Filter, BoxBlurCornersCountEdgePixelsRepeatedly) {
  HostArena host;
  const auto id = box_sample(host);
  BitmapFilter(id, 3, 3, host.array(std::vector<std::int32_t>(9, 1)), 9);
  EXPECT_EQ(host.pixels(id), kBoxMean);
}

TEST(Filter, SumsAreDividedClampedAndTruncated) {
  HostArena host;
  struct Case {
    const char* name;
    std::int32_t weight, divisor;
    Px in, out;
  } cases[] = {
      {"300 stores 255", 3, 1, {100, 0, 0, 5}, {255, 0, 0, 5}},
      {"-5 stores 0", -1, 1, {5, 0, 0, 5}, {0, 0, 0, 5}},
      {"7.9 stores 7", 1, 10, {79, 0, 0, 5}, {7, 0, 0, 5}},
      {"divisor 0 is 1", 2, 0, {40, 1, 0, 5}, {80, 2, 0, 5}},
      {"negative divisor", 1, -1, {40, 1, 0, 5}, {0, 0, 0, 5}},
      // Products leaving 32 bits wrap: 2 × INT_MAX is -2, 3 × INT_MAX is
      // 2,147,483,645.
      {"wrapping products", INT32_MAX, 1, {1, 2, 3, 5}, {255, 0, 255, 5}},
      {"INT_MIN weight", INT32_MIN, 1, {1, 2, 3, 5}, {0, 0, 0, 5}},
      {"INT_MIN divisor", 1, INT32_MIN, {255, 2, 3, 5}, {0, 0, 0, 5}},
  };
  for (const Case& c : cases) {
    const auto id = host.bitmap(1, 1, {c.in});
    BitmapFilter(id, 1, 1, host.array({c.weight}), c.divisor);
    EXPECT_EQ(host.get(id, 0, 0), c.out) << c.name;
  }
}

TEST(Filter, KernelWithoutCellsClearsTheColor) {
  HostArena host;
  const auto kernel = host.array({1, 1, 1, 1, 1, 1, 1, 1, 1});
  const int sizes[][2] = {
      {0, 3}, {3, 0}, {-1, 3}, {3, -2}, {INT32_MIN, 3}, {3, INT32_MIN}, {INT32_MIN, INT32_MIN}};
  for (const auto& s : sizes) {
    const auto id = host.bitmap(5, 3);
    host.randomize(id, 5);
    const auto before = host.pixels(id);
    EXPECT_EQ(BitmapFilter(id, s[0], s[1], kernel, 1), 0);
    EXPECT_EQ(host.pixels(id), color_cleared(before)) << s[0] << " x " << s[1];
  }
}

TEST(Filter, KernelTooLargeForAnyHostArrayChangesNothing) {
  HostArena host;
  const auto kernel = host.array({1});
  const int sizes[][2] = {{INT32_MAX, INT32_MAX}, {INT32_MAX, 1}, {1, INT32_MAX - 1}};
  for (const auto& s : sizes) {
    const auto id = host.bitmap(4, 3);
    host.randomize(id, 6);
    const auto before = host.pixels(id);
    EXPECT_EQ(BitmapFilter(id, s[0], s[1], kernel, 1), 0);
    EXPECT_EQ(host.pixels(id), before) << s[0] << " x " << s[1];
  }
}

TEST(Filter, UnresolvedAndEmptyBitmapsReturnZero) {
  HostArena host;
  const auto kernel = host.array({1, 2, 3, 4, 5, 6, 7, 8, 9});
  for (const auto id : {host.pixelless_bitmap(), host.bitmap(0, 4), host.bitmap(4, 0)}) {
    EXPECT_EQ(BitmapFilter(id, 3, 3, kernel, 1), 0);
    EXPECT_EQ(BitmapFilter33(id, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1), 0);
    EXPECT_EQ(BitmapFilter34(id, 1, 0, 0, 0, 1, 0, 0, 0, 1), 0);
  }
}

TEST(Filter33, NeighbourWeightsAndIdentity) {
  HostArena host;
  struct Case {
    const char* name;
    int weight;  // 1 .. 9: the only weight of 1
    int dx, dy;
  } cases[] = {
      {"w5 identity", 5, 0, 0},    {"w2 below", 2, 0, 1},        {"w8 above", 8, 0, -1},
      {"w6 right", 6, 1, 0},       {"w4 left", 4, -1, 0},        {"w1 lower left", 1, -1, 1},
      {"w3 lower right", 3, 1, 1}, {"w7 upper left", 7, -1, -1}, {"w9 upper right", 9, 1, -1},
  };
  for (const Case& c : cases) {
    for (const int width : {1, 2, 3, 8, 17}) {
      const int height = 3;
      const auto id = host.bitmap(width, height);
      host.randomize(id, 20u + static_cast<std::uint32_t>(width));
      const auto before = host.pixels(id);
      std::int32_t w[9] = {};
      w[c.weight - 1] = 1;
      EXPECT_EQ(BitmapFilter33(id, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], 1), 0);
      EXPECT_EQ(host.pixels(id), shifted(before, width, height, c.dx, c.dy))
          << c.name << ", width " << width;
    }
  }
}

TEST(Filter33, BoxBlurAndSinglePixel) {
  HostArena host;
  const auto id = box_sample(host);
  BitmapFilter33(id, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9);
  EXPECT_EQ(host.pixels(id), kBoxMean);

  // One pixel: every term reads it, so it is scaled by the weights' sum (45 / 9).
  const auto one = host.bitmap(1, 1, {{10, 20, 30, 40}});
  BitmapFilter33(one, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9);
  EXPECT_EQ(host.get(one, 0, 0), (Px{50, 100, 150, 40}));
  BitmapFilter33(one, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0);  // divisor 0 is 1
  EXPECT_EQ(host.get(one, 0, 0), (Px{50, 100, 150, 40}));
}

TEST(Filter33, CentreIsASingleProductAndTheOthersWrap) {
  HostArena host;
  // The centre multiplies single values: single(INT_MAX) is 2^31, so every
  // nonzero byte gives a huge positive sum.
  const auto centre = host.bitmap(1, 1, {{1, 2, 3, 9}});
  BitmapFilter33(centre, 0, 0, 0, 0, INT32_MAX, 0, 0, 0, 0, 1);
  EXPECT_EQ(host.get(centre, 0, 0), (Px{255, 255, 255, 9}));
  // Any other weight forms the 32-bit product: 2 × INT_MAX wraps to -2.
  const auto corner = host.bitmap(1, 1, {{1, 2, 3, 9}});
  BitmapFilter33(corner, INT32_MAX, 0, 0, 0, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(host.get(corner, 0, 0), (Px{255, 0, 255, 9}));
}

TEST(Filter33, MatchesTheKernelFilterWhereSumsAreExact) {
  // With small weights every sum is an exact integer, so the order of terms
  // does not matter and the nine-weight filter equals the 3 × 3 kernel with
  // the same weights in the same order (w1 .. w3 the kernel's row 0, below).
  HostArena host;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> weight(-40, 40), divisor(-30, 30);
  for (int round = 0; round < 20; ++round) {
    const int width = 1 + round % 11, height = 1 + round % 4;
    std::vector<std::int32_t> w(9);
    for (auto& v : w) v = weight(rng);
    const int div = divisor(rng);
    const auto a = host.bitmap(width, height);
    host.randomize(a, static_cast<std::uint32_t>(round));
    const auto b = host.bitmap(width, height);
    host.randomize(b, static_cast<std::uint32_t>(round));
    BitmapFilter(a, 3, 3, host.array(w), div);
    BitmapFilter33(b, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], div);
    EXPECT_EQ(host.pixels(a), host.pixels(b)) << "round " << round;
  }
}

TEST(Filter, AlphaNeverChanges) {
  HostArena host;
  std::mt19937 rng(99);
  std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
  for (int round = 0; round < 8; ++round) {
    const auto id = host.bitmap(13, 4);
    host.randomize(id, static_cast<std::uint32_t>(round));
    const auto before = host.pixels(id);
    std::vector<std::int32_t> k(15);
    for (auto& v : k) v = any(rng);
    BitmapFilter(id, 5, 3, host.array(k), any(rng));
    BitmapFilter33(id, any(rng), any(rng), any(rng), any(rng), any(rng), any(rng), any(rng),
                   any(rng), any(rng), any(rng));
    const auto after = host.pixels(id);
    for (std::size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i].a, before[i].a) << i;
  }
}

// ---- projective resample --------------------------------------------------

struct Mapping {
  std::int32_t a, b, c, d, e, f, g, h, k;
};

void project(std::int32_t id, const Mapping& m) {
  EXPECT_EQ(BitmapFilter34(id, m.a, m.b, m.c, m.d, m.e, m.f, m.g, m.h, m.k), 0);
}

TEST(Filter34, MappingsOfTheRows) {
  // Each case names, for every destination pixel (x, memory row m from the
  // bottom), the source pixel (sx, sm) or none (0, 0, 0, 0).
  struct Case {
    const char* name;
    Mapping map;
    bool (*source)(int x, int m, int w, int h, int& sx, int& sm);
  } cases[] = {
      {"identity",
       {1, 0, 0, 0, 1, 0, 0, 0, 1},
       [](int x, int m, int, int, int& sx, int& sm) { return sx = x, sm = m, true; }},
      {"all zero: the bottom-left pixel",
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       [](int, int, int, int, int& sx, int& sm) { return sx = 0, sm = 0, true; }},
      {"c = 5: five columns right",
       {1, 0, 5, 0, 1, 0, 0, 0, 1},
       [](int x, int m, int w, int, int& sx, int& sm) { return sx = x + 5, sm = m, x + 5 < w; }},
      {"f = 3: three rows up",
       {1, 0, 0, 0, 1, 3, 0, 0, 1},
       [](int x, int m, int, int h, int& sx, int& sm) { return sx = x, sm = m + 3, m + 3 < h; }},
      {"k = 2: bottom-left quarter enlarged",
       {1, 0, 0, 0, 1, 0, 0, 0, 2},
       [](int x, int m, int, int, int& sx, int& sm) { return sx = x / 2, sm = m / 2, true; }},
      {"mirror",
       {-1, 0, 0, 0, 1, 0, 0, 0, 1},
       [](int x, int m, int w, int, int& sx, int& sm) { return sx = w - 1 - x, sm = m, true; }},
      // Only column 0 and the bottom row give -0.0; everything else is negative.
      {"k = -1: only negative zero inside",
       {1, 0, 0, 0, 1, 0, 0, 0, -1},
       [](int x, int m, int, int, int& sx, int& sm) { return sx = 0, sm = 0, x == 0 && m == 0; }},
      // U = (x - 1) / 2: column 0 gives -0.5, outside although it truncates to 0.
      {"-0.5 is outside",
       {1, 0, -1, 0, 2, 0, 0, 0, 2},
       [](int x, int m, int, int, int& sx, int& sm) { return sx = (x - 1) / 2, sm = m, x >= 1; }},
      {"transposed",
       {0, 1, 0, 1, 0, 0, 0, 0, 1},
       [](int x, int m, int w, int h, int& sx, int& sm) { return sx = m, sm = x, m < w && x < h; }},
  };
  HostArena host;
  for (const auto& c : cases) {
    for (const int width : {1, 3, 6, 13}) {
      const int height = 5;
      const auto id = host.bitmap(width, height);
      host.randomize(id, 40u + static_cast<std::uint32_t>(width));
      const auto before = host.pixels(id);
      Mapping map = c.map;
      if (map.a == -1) map.c = width - 1;  // the mirror needs c = W - 1
      project(id, map);
      const auto after = host.pixels(id);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          int sx = 0, sm = 0;
          const Px expected = c.source(x, height - 1 - y, width, height, sx, sm)
                                  ? at(before, width, sx, height - 1 - sm)
                                  : Px{0, 0, 0, 0};
          ASSERT_EQ(at(after, width, x, y), expected)
              << c.name << ", width " << width << " at " << x << ", " << y;
        }
    }
  }
}

TEST(Filter34, ExtremeCoefficientsStayInsideTheBitmap) {
  // Whatever the mapping, every pixel becomes 0, 0, 0, 0 or a copy of some
  // pixel of the bitmap.
  HostArena host;
  std::mt19937 rng(5);
  const std::int32_t pool[] = {INT32_MIN, INT32_MIN + 1, -65536,        -3,       -1, 0, 1, 2,
                               7,         65536,         INT32_MAX - 1, INT32_MAX};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
  for (int round = 0; round < 60; ++round) {
    const auto id = host.bitmap(9, 4);
    host.randomize(id, static_cast<std::uint32_t>(round));
    auto before = host.pixels(id);
    Mapping m{};
    for (std::int32_t* v : {&m.a, &m.b, &m.c, &m.d, &m.e, &m.f, &m.g, &m.h, &m.k})
      *v = pool[pick(rng)];
    project(id, m);
    before.push_back(Px{0, 0, 0, 0});
    for (const Px& p : host.pixels(id))
      ASSERT_NE(std::find(before.begin(), before.end(), p), before.end()) << "round " << round;
  }
}

// ---- pixelize ---------------------------------------------------------------

TEST(Pixelize, BlocksAreAveragedAndCutAtTheEdges) {
  HostArena host;
  // A 3 × 3 bitmap in 2 × 2 blocks: 2 × 2, 1 × 2 at the right, 2 × 1 at the
  // bottom and the bottom-right pixel alone.
  const auto id = host.bitmap(3, 3,
                              {{0, 10, 1, 0},
                               {4, 20, 2, 255},
                               {100, 5, 3, 9},
                               {8, 30, 3, 1},
                               {9, 40, 4, 254},
                               {51, 6, 4, 10},
                               {1, 2, 3, 4},
                               {2, 3, 4, 6},
                               {7, 7, 7, 7}});
  EXPECT_EQ(BitmapPixelize(id, 2, 2), 1);
  // Top-left block: blue (0 + 4 + 8 + 9) / 4 = 5, green 100 / 4 = 25, red 10 / 4 = 2, alpha 510 / 4
  // = 127.
  const Px tl{5, 25, 2, 127}, right{75, 5, 3, 9}, bottom{1, 2, 3, 5}, corner{7, 7, 7, 7};
  EXPECT_EQ(host.pixels(id),
            (std::vector<Px>{tl, tl, right, tl, tl, right, bottom, bottom, corner}));
}

TEST(Pixelize, GridShapes) {
  HostArena host;
  // A 5-pixel row in blocks of 2: three block columns, the last one pixel wide.
  const auto row = host.bitmap(
      5, 1, {{0, 0, 0, 0}, {255, 1, 2, 255}, {10, 10, 10, 10}, {20, 20, 20, 21}, {99, 98, 97, 96}});
  EXPECT_EQ(BitmapPixelize(row, 2, 1), 1);
  EXPECT_EQ(host.pixels(row), (std::vector<Px>{{127, 0, 1, 127},
                                               {127, 0, 1, 127},
                                               {15, 15, 15, 15},
                                               {15, 15, 15, 15},
                                               {99, 98, 97, 96}}));

  // One block over everything: the truncated mean of all pixels, alpha too.
  for (const auto& size : {std::pair{4, 3}, std::pair{100, 100}, std::pair{INT32_MAX, INT32_MAX}}) {
    const auto id = host.bitmap(2, 3,
                                {{0, 6, 1, 0},
                                 {1, 6, 1, 255},
                                 {2, 6, 1, 255},
                                 {3, 6, 1, 255},
                                 {4, 6, 1, 255},
                                 {5, 7, 1, 255}});
    EXPECT_EQ(BitmapPixelize(id, size.first, size.second), 1);
    EXPECT_EQ(host.pixels(id), std::vector<Px>(6, Px{2, 6, 1, 212})) << size.first;
  }
}

TEST(Pixelize, UnitAndEmptyGridsChangeNothing) {
  HostArena host;
  const int sizes[][2] = {{1, 1}, {0, 3}, {-4, 2}, {2, 0}, {INT32_MIN, 1}, {1, INT32_MIN}};
  for (const auto& s : sizes) {
    const auto id = host.bitmap(7, 5);
    host.randomize(id, 8);
    const auto before = host.pixels(id);
    EXPECT_EQ(BitmapPixelize(id, s[0], s[1]), 1);
    EXPECT_EQ(host.pixels(id), before) << s[0] << " x " << s[1];
  }
  EXPECT_EQ(BitmapPixelize(host.bitmap(0, 5), 2, 2), 1);
  EXPECT_EQ(BitmapPixelize(host.bitmap(5, 0), 2, 2), 1);
  EXPECT_EQ(BitmapPixelize(host.pixelless_bitmap(), 2, 2), 0);
}

// ---- radial ripple ------------------------------------------------------------

// A row of identical pixels with the centre at its left end: pixel x lies at
// distance x.
std::vector<Px> ripple_row(HostArena& host, Px p, int width, int phase, int length, int amplitude,
                           int radius, int expected_result = 1) {
  const auto id = host.bitmap(width, 1, p);
  EXPECT_EQ(BitmapRippleCircle(id, 0, 0, phase, length, amplitude, radius), expected_result);
  return host.pixels(id);
}

TEST(RippleCircle, FactorsFollowOneSinePeriod) {
  HostArena host;
  const Px p{200, 100, 10, 77};
  // Length 4, amplitude 50: factors 0.5, 1, 1.5, 1.
  const Px half{100, 50, 5, 77}, up{255, 150, 15, 77};
  EXPECT_EQ(ripple_row(host, p, 6, 0, 4, 50, 5), (std::vector<Px>{half, p, up, p, half, p}));
  // Phase 1 gives each distance the factor of one step farther out.
  EXPECT_EQ(ripple_row(host, p, 4, 1, 4, 50, 3), (std::vector<Px>{p, up, p, half}));
  // Phase -1: the remainder is negative at distance 0 (factor 1 there).
  EXPECT_EQ(ripple_row(host, p, 4, -1, 4, 50, 3), (std::vector<Px>{p, half, p, up}));
  // Length 8, amplitude 100: factor 0 at distance 0, 2 at distance 4.
  const auto eight = ripple_row(host, p, 5, 0, 8, 100, 4);
  EXPECT_EQ(eight[0], (Px{0, 0, 0, 77}));
  EXPECT_EQ(eight[4], (Px{255, 200, 20, 77}));
  // 0.2928932 and 1.7071068 at distances 1 and 3.
  EXPECT_EQ(eight[1], (Px{58, 29, 2, 77}));
  EXPECT_EQ(eight[3], (Px{255, 170, 17, 77}));
  // phase + k is formed exactly: INT_MAX, 2^31 and 2^31 + 1 rem 3 are 1, 2
  // and 0, factors 1.25, 1.25 and 0.5.
  EXPECT_EQ(ripple_row(host, Px{200, 100, 12, 5}, 3, INT32_MAX, 3, 50, 2),
            (std::vector<Px>{{250, 125, 15, 5}, {250, 125, 15, 5}, {100, 50, 6, 5}}));
  // Amplitude 0: every factor is 1.
  EXPECT_EQ(ripple_row(host, p, 6, 3, 5, 0, 10), std::vector<Px>(6, p));
}

TEST(RippleCircle, DiscShapes) {
  HostArena host;
  struct Case {
    int cx, cy, radius;
    int changed;
  } cases[] = {
      {5, 5, 3, 45},  // 7 × 7 less its corners (distance 4.24)
      {5, 5, 2, 25},  // the whole 5 × 5 square (corners at 2.83)
      {5, 5, 0, 1},         {5, 5, -1, 0},
      {5, 5, INT32_MIN, 0}, {0, 0, 10, 0},  // only rows and columns 0 .. 10 (counted below)
      {-30, 5, 10, 0},      {5, INT32_MAX, 3, 0},
  };
  for (const Case& c : cases) {
    const auto id = host.bitmap(12, 12, Px{200, 200, 200, 33});
    // Length 1: the factor is 0 everywhere in the disc.
    EXPECT_EQ(BitmapRippleCircle(id, c.cx, c.cy, 0, 1, 100, c.radius), 1);
    int changed = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        const Px q = host.get(id, x, y);
        const long long dx = x - c.cx, dy = y - static_cast<long long>(c.cy);
        const bool inside =
            c.radius >= 0 && dx * dx + dy * dy < (c.radius + 1LL) * (c.radius + 1LL);
        ASSERT_EQ(q, inside ? (Px{0, 0, 0, 33}) : (Px{200, 200, 200, 33}))
            << c.cx << ", " << c.cy << " radius " << c.radius << " at " << x << ", " << y;
        changed += inside;
      }
    if (c.changed != 0) {
      EXPECT_EQ(changed, c.changed);
    }
  }
}

TEST(RippleCircle, RefusedCallsChangeNothing) {
  HostArena host;
  const Px p{9, 8, 7, 6};
  for (const int length : {0, -1, INT32_MIN})
    EXPECT_EQ(ripple_row(host, p, 3, 0, length, 100, 5, 0), std::vector<Px>(3, p)) << length;
  // Any period of 1 or more is accepted, however long: distance 0 sits at
  // the sine's minimum, so amplitude 100 turns the centre black.
  for (const int length : {1 << 24, (1 << 24) + 1, INT32_MAX})
    EXPECT_EQ(ripple_row(host, p, 3, 0, length, 100, 5)[0], (Px{0, 0, 0, 6})) << length;
  EXPECT_EQ(BitmapRippleCircle(host.pixelless_bitmap(), 0, 0, 0, 4, 50, 3), 0);
  EXPECT_EQ(BitmapRippleCircle(host.bitmap(0, 0), 0, 0, 0, 4, 50, 3), 1);
}

TEST(RippleCircle, ExtremeCentresAndRadiiStayInsideTheBitmap) {
  HostArena host;
  const std::int32_t pool[] = {INT32_MIN, -100000, -1, 0, 3, 7, 100000, INT32_MAX};
  for (const auto cx : pool)
    for (const auto cy : pool)
      for (const auto radius : {INT32_MIN, 0, 5, INT32_MAX}) {
        const auto id = host.bitmap(7, 6);
        host.randomize(id, 1);
        const auto before = host.pixels(id);
        ASSERT_EQ(BitmapRippleCircle(id, cx, cy, INT32_MIN, 7, INT32_MAX, radius), 1);
        const auto after = host.pixels(id);
        for (std::size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i].a, before[i].a);
      }
}

// ---- every build ------------------------------------------------------------

// Calls with fractional quotients, single-precision sums of many terms,
// wrapping products, projective quotients and ripple sines, on random
// pixels, folded into one FNV-1a digest. The constant is what the native
// build gives; the Win32 DLL, the scalar build and the sanitizer build must
// give the same bytes.
TEST(Filter, SameBytesOnEveryBuild) {
  zelt_test::Digest digest;
  std::uint32_t seed = 3;
  const auto fold = [&](HostArena& host, std::int32_t id) { digest.add(host.bytes(id)); };
  const std::vector<std::vector<std::int32_t>> kernels = {
      {1, 2, 1, 2, 4, 2, 1, 2, 1},
      {3, -7, 11, 5, 2, -1, 13, 8, -4, 6, 9, 1, 17, -3, 2, 5, 7, -9, 4, 1, 3, 12, -5, 8, 2},
      {10000019, -9999991, 7777777, 8421504, -8421504, 123457, 99, -3, 5000003},
      {2000000011, -1999999973, 1234567891, 7, -5, 3, 1, 2, 3},
  };
  const int divisors[] = {16, 7, 10000003, -300000007};
  const int sizes[][2] = {{3, 3}, {5, 5}, {3, 3}, {3, 3}};
  for (std::size_t i = 0; i < kernels.size(); ++i) {
    HostArena host;
    const auto id = host.bitmap(61, 17);
    host.randomize(id, seed++);
    BitmapFilter(id, sizes[i][0], sizes[i][1], host.array(kernels[i]), divisors[i]);
    fold(host, id);
  }
  {
    HostArena host;
    const auto id = host.bitmap(61, 17);
    host.randomize(id, seed++);
    BitmapFilter33(id, -2, -1, 0, -1, 3, 1, 0, 1, 2, 3);
    fold(host, id);
    BitmapFilter33(id, 1, 1, 1, 1, 16777217, 1, 1, 1, 1, 33554437);
    fold(host, id);
  }
  {
    HostArena host;
    const auto id = host.bitmap(61, 17);
    host.randomize(id, seed++);
    BitmapFilter34(id, 383, -128, 0, 5, 192, 3, 2, -1, 383);
    fold(host, id);
  }
  {
    HostArena host;
    const auto id = host.bitmap(61, 17);
    host.randomize(id, seed++);
    BitmapPixelize(id, 3, 5);
    fold(host, id);
  }
  {
    HostArena host;
    const auto id = host.bitmap(61, 17);
    host.randomize(id, seed++);
    BitmapRippleCircle(id, 20, 9, 5, 13, 37, 40);
    fold(host, id);
    BitmapRippleCircle(id, 70, -3, -11, 29, -260, 50);
    fold(host, id);
  }
  EXPECT_EQ(digest.value(), 0xd1d6becd0836d93eull) << std::hex << digest.value();
}

}  // namespace
