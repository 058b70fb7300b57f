// The filters' fast paths against their reference walks: random kernels,
// maps and discs over widths around the vector widths, and the 16-bit
// quotient of the small kernels for every sum.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "filter/filter.h"
#include "frame/frame.h"
#include "simd_test_support.h"
#include "test_host.h"

namespace {

using zelt_test::HostArena;

zelt::BitmapView view_of(std::int32_t id) { return *zelt::resolve_bitmap(id); }

// Random cell lists against the scalar rule, each run both from a separate
// copy and in place (the bitmap its own source, only the spanned rows kept
// aside). Rounds alternate between wide weights (single sums that round)
// and small kernels, whose weights' magnitudes add up to at most 128 (exact
// 16-bit sums; zero weights, negative and large divisors, offsets all on
// one side).
TEST(FilterSimdCore, ConvolveCellsSimdMatchesTheWalk) {
  HostArena host;
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> small(-300, 300), offset(-3, 3), coin(0, 3);
  std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
  const int widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 11, 15, 16, 17, 18, 19, 23, 24, 25, 31, 33, 64, 67};
  for (int round = 0; round < 400; ++round) {
    const int width = widths[round % std::size(widths)], height = 1 + round % 7;
    const bool small_kernel = round % 2 == 1;
    std::vector<zelt::KernelCell> cells(static_cast<std::size_t>(1 + round % 13));
    int budget = round % 6 == 1 ? 128 : 1 + round % 128;
    for (auto& c : cells) {
      c.dx = offset(rng);
      c.dy = offset(rng);
      if (round % 10 == 3) c.dy = -std::abs(c.dy);
      if (round % 10 == 5) c.dx = std::abs(c.dx);
      if (small_kernel) {
        // The whole budget on the first cell now and then (a weight of
        // ±128), otherwise a share of it; zero weights included.
        const int m = round % 6 == 1 && &c == &cells[0]
                          ? budget
                          : std::uniform_int_distribution<int>(0, std::min(budget, 40))(rng);
        budget -= m;
        c.weight = coin(rng) == 0 ? -m : m;
      } else {
        // Mostly weights whose products are exact in single; now and then
        // any 32-bit weight, which takes the scalar path.
        c.weight = coin(rng) == 0 && round % 4 == 0 ? any(rng) : small(rng);
      }
      c.single_product = coin(rng) == 0;
    }
    const std::int32_t divisors[] = {0,  1,   -1,  2,    3,     7,      9,
                                     16, -16, 255, 1000, 32767, -32767, 32768};
    // Powers of two, which the strips take as products with the
    // reciprocal, now and then among the wide rounds' divisors.
    const std::int32_t powers[] = {1, -2, 256, -65536, 1 << 30, INT32_MIN};
    const std::int32_t divisor = round % 7 == 0   ? any(rng)
                                 : small_kernel   ? divisors[round % std::size(divisors)]
                                 : round % 5 == 2 ? powers[round % std::size(powers)]
                                                  : small(rng);
    const auto a = host.bitmap(width, height), b = host.bitmap(width, height),
               source = host.bitmap(width, height);
    host.randomize(a, static_cast<std::uint32_t>(round));
    host.randomize(b, static_cast<std::uint32_t>(round));
    host.randomize(source, static_cast<std::uint32_t>(round) + 1000);
    ASSERT_TRUE(
        zelt::convolve_cells(view_of(a), view_of(source), cells.data(), cells.size(), divisor));
    ASSERT_TRUE(zelt::convolve_cells_walk(view_of(b), view_of(source), cells.data(), cells.size(),
                                          divisor));
    ASSERT_EQ(host.pixels(a), host.pixels(b)) << "round " << round << ", width " << width;
    // In place: the source itself becomes the result (its alpha kept).
    const auto expected = host.bitmap(width, height);
    host.randomize(expected, static_cast<std::uint32_t>(round) + 1000);
    ASSERT_TRUE(zelt::convolve_cells_walk(view_of(expected), view_of(source), cells.data(),
                                          cells.size(), divisor));
    ASSERT_TRUE(
        zelt::convolve_cells_in_place(view_of(source), cells.data(), cells.size(), divisor));
    ASSERT_EQ(host.pixels(source), host.pixels(expected)) << "in place, round " << round;
  }
}

// Cells of a KW × KH kernel laid out as the kernel filter lays them out:
// columns outer, rows inner, row l at dy = HH - l; grid[k + KW × l] is the
// weight of column k and row l.
std::vector<zelt::KernelCell> kernel_cells(int kw, int kh, const std::vector<std::int32_t>& grid) {
  std::vector<zelt::KernelCell> cells;
  for (int k = 0; k < kw; ++k)
    for (int l = 0; l < kh; ++l)
      cells.push_back({k - (kw - 1) / 2, (kh - 1) / 2 - l, grid[std::size_t(k + kw * l)], false});
  return cells;
}

// n integers whose magnitudes add up to `sum` (zeros among them), random
// signs.
std::vector<std::int32_t> vector_of_sum(std::mt19937& rng, int n, std::int32_t sum) {
  std::vector<std::int32_t> v(std::size_t(n), 0);
  for (std::int32_t left = sum; left > 0;) {
    const std::int32_t part = std::uniform_int_distribution<std::int32_t>(1, left)(rng);
    v[rng() % v.size()] += part;
    left -= part;
  }
  for (auto& x : v) x = rng() % 3 == 0 ? -x : x;
  return v;
}

// Rank-one kernels (outer products of integer vectors) against the scalar
// rule, from a separate copy and in place, on random bitmaps (now and then
// only bytes 0 and 255, where the sums are largest) of widths 1 .. 17 and a
// few wider, kernels wider or taller than the bitmap included. The kernels'
// magnitude sums lie inside the exact bound, at it (255 × 65,793 < 2^24)
// and just past it (65,794, the ordered path); beside them kernels one
// weight away from rank one, with mirrored factors, with zero factors, all
// zero, with a cell in one place twice, in a shuffled order, and the
// nine-weight filter's list with its single-product centre.
TEST(FilterSimdCore, RankOneKernelsMatchTheWalk) {
  HostArena host;
  std::mt19937 rng(4321);
  const int sizes[] = {1, 3, 5, 7, 9, 11};
  // Magnitude sums of the two factors: inside, at and just past the bound.
  const std::int32_t sums[][2] = {{16, 16},   {256, 256}, {21, 3133}, {3133, 21},
                                  {3, 21931}, {134, 491}, {491, 134}, {2, 32897}};
  const std::int32_t divisors[] = {0,      1,     -1,      3,         256,      65536,
                                   65793,  -7,    1000003, INT32_MIN, INT32_MAX};
  enum Kind { kRankOne, kSymmetric, kOffByOne, kZeroFactor, kDuplicate, kShuffled, kNine, kKinds };
  for (int round = 0; round < 480; ++round) {
    const int width = round % 5 == 4 ? 17 + round % 53 : 1 + round % 17;
    const int height = 1 + (round / 3) % 9;
    const auto kind = static_cast<Kind>(round % kKinds);
    int kw = sizes[rng() % std::size(sizes)], kh = sizes[rng() % std::size(sizes)];
    if (kind == kNine) kw = kh = 3;
    const auto& sum = sums[(round / kKinds) % std::size(sums)];
    auto across = vector_of_sum(rng, kw, sum[0]), down = vector_of_sum(rng, kh, sum[1]);
    if (kind == kSymmetric) {
      // Mirrored factors (equal weights at mirrored places share a product):
      // a binomial row times ±1 or ±3 across, random mirrored weights down,
      // zeros among them now and then.
      across.assign(1, 1);
      while (int(across.size()) < kw) {
        std::vector<std::int32_t> next(across.size() + 1, 0);
        for (std::size_t i = 0; i < across.size(); ++i) next[i] += across[i], next[i + 1] += across[i];
        across = next;
      }
      const std::int32_t scale = (round % 4 < 2 ? 1 : 3) * (round % 2 == 0 ? 1 : -1);
      for (auto& v : across) v *= scale;
      for (int l = 0; l < kh / 2; ++l) down[std::size_t(kh - 1 - l)] = down[std::size_t(l)];
      if (round % 3 == 0) down[std::size_t(kh / 2)] = 0;
    }
    if (kind == kZeroFactor) (round % 4 < 2 ? across : down)[rng() % (round % 4 < 2 ? kw : kh)] = 0;
    if (kind == kZeroFactor && round % 8 == 6) std::fill(across.begin(), across.end(), 0);
    std::vector<std::int32_t> grid(std::size_t(kw * kh));
    for (int k = 0; k < kw; ++k)
      for (int l = 0; l < kh; ++l) grid[std::size_t(k + kw * l)] = across[k] * down[l];
    if (kind == kOffByOne) grid[rng() % grid.size()] += 1;
    auto cells = kernel_cells(kw, kh, grid);
    if (kind == kDuplicate && cells.size() > 1) cells[0].dx = cells[1].dx, cells[0].dy = cells[1].dy;
    if (kind == kShuffled) std::shuffle(cells.begin(), cells.end(), rng);
    if (kind == kNine) {
      // The centre first as a single product, then the other eight.
      std::stable_partition(cells.begin(), cells.end(),
                            [](const zelt::KernelCell& c) { return c.dx == 0 && c.dy == 0; });
      cells[0].single_product = true;
    }
    const std::int32_t divisor = divisors[rng() % std::size(divisors)];

    const auto a = host.bitmap(width, height), b = host.bitmap(width, height),
               source = host.bitmap(width, height);
    host.randomize(source, static_cast<std::uint32_t>(round) + 1000);
    if (round % 3 == 0)
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          auto p = host.get(source, x, y);
          for (std::uint8_t* c : {&p.b, &p.g, &p.r}) *c = *c < 128 ? 0 : 255;
          host.set(source, x, y, p);
        }
    host.randomize(a, static_cast<std::uint32_t>(round));
    host.randomize(b, static_cast<std::uint32_t>(round));
    const std::string where = "round " + std::to_string(round) + ", " + std::to_string(width) +
                              " × " + std::to_string(height) + ", kernel " + std::to_string(kw) +
                              " × " + std::to_string(kh);
    ASSERT_TRUE(
        zelt::convolve_cells(view_of(a), view_of(source), cells.data(), cells.size(), divisor));
    ASSERT_TRUE(zelt::convolve_cells_walk(view_of(b), view_of(source), cells.data(), cells.size(),
                                          divisor));
    ASSERT_EQ(host.pixels(a), host.pixels(b)) << where;
    ASSERT_TRUE(
        zelt::convolve_cells_in_place(view_of(source), cells.data(), cells.size(), divisor));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        auto p = host.get(b, x, y);
        p.a = host.get(source, x, y).a;
        host.set(b, x, y, p);
      }
    ASSERT_EQ(host.pixels(source), host.pixels(b)) << "in place, " << where;
  }
}

// The 16-bit path's quotient: for every sum n of 0 .. 32767 and divisors
// across the range, floor(n / d) capped at 255 equals n / d in single,
// clamped and truncated.
TEST(FilterSimdCore, SmallDivisorMatchesSingleQuotient) {
  const std::int32_t divisors[] = {1,    2,    3,     5,     7,     9,     16,    25,
                                   81,   127,  128,   129,   255,   256,   257,   1000,
                                   4095, 4097, 16383, 16384, 16385, 21845, 32766, 32767};
  for (const std::int32_t d : divisors) {
    const zelt::SmallDivisor divisor(d);
    for (std::int32_t n = 0; n < 32768; ++n) {
      const float q = static_cast<float>(n) / static_cast<float>(d);
      const int expected = q > 255.0f ? 255 : static_cast<int>(q);
      const int got = std::min<int>(divisor.quotient(static_cast<std::uint16_t>(n)), 255);
      ASSERT_EQ(got, expected) << n << " / " << d;
    }
  }
}

TEST(FilterSimdCore, ProjectSimdMatchesTheWalk) {
  HostArena host;
  std::mt19937 rng(77);
  std::uniform_int_distribution<std::int32_t> small(-6, 6), any(INT32_MIN, INT32_MAX);
  // Near the identity, scaled: most pixels map inside, to source rows that
  // change along a destination row, with denominators of either sign.
  std::uniform_int_distribution<std::int32_t> scale(100, 1000), shear(-60, 60), shift(-500, 500),
      tilt(-3, 3);
  for (const auto& path : zelt_test::runnable_fast_paths())
    for (int round = 0; round < 300; ++round) {
      const int width = 1 + round % 37, height = 1 + round % 7;
      zelt::ProjectiveMap m{};
      if (round % 3 == 2) {
        m = {scale(rng), shear(rng), shift(rng), shear(rng), scale(rng), shift(rng),
             tilt(rng), tilt(rng), scale(rng) * (round % 2 ? 1 : -1)};
      } else {
        for (std::int32_t* v : {&m.a, &m.b, &m.c, &m.d, &m.e, &m.f, &m.g, &m.h, &m.k})
          *v = round % 5 == 4 ? any(rng) : small(rng);
      }
      const auto a = host.bitmap(width, height), b = host.bitmap(width, height),
                 streamed = host.bitmap(width, height);
      for (const auto id : {a, b, streamed}) host.randomize(id, static_cast<std::uint32_t>(round));
      ASSERT_TRUE(zelt::project(view_of(a), m, path.isa));
      ASSERT_TRUE(zelt::project_walk(view_of(b), m));
      ASSERT_EQ(host.pixels(a), host.pixels(b)) << path.name << " round " << round;
      // Threshold 0: the streaming stores of large bitmaps, each row's head
      // up to the vector boundary (rows start at every 4-byte offset of it
      // as the widths vary) pixel by pixel.
      ASSERT_TRUE(zelt::project(view_of(streamed), m, path.isa, 0));
      ASSERT_EQ(host.pixels(streamed), host.pixels(b)) << path.name << " streamed, round " << round;
    }
}

// The radial ripple and its walk over two copies of one random bitmap.
testing::AssertionResult ripple_circle_matches_walk(HostArena& host, int width, int height,
                                                    const zelt::RippleCircleArgs& args, int seed) {
  const auto a = host.bitmap(width, height), b = host.bitmap(width, height);
  host.randomize(a, static_cast<std::uint32_t>(seed));
  host.randomize(b, static_cast<std::uint32_t>(seed));
  if (!zelt::ripple_circle(view_of(a), args)) return testing::AssertionFailure() << "refused";
  if (!zelt::ripple_circle_walk(view_of(b), args))
    return testing::AssertionFailure() << "walk refused";
  if (host.pixels(a) != host.pixels(b)) return testing::AssertionFailure() << "bytes differ";
  return testing::AssertionSuccess();
}

TEST(FilterSimdCore, RippleCircleSimdMatchesTheWalk) {
  HostArena host;
  std::mt19937 rng(31);
  std::uniform_int_distribution<std::int32_t> near(-20, 60), any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<std::int32_t> length(1, 40), amplitude(-300, 300);
  // Rounds from 150 on: discs of radius up to 150 over bitmaps up to
  // 200 × 120, centred anywhere near them, with periods up to 400.
  std::uniform_int_distribution<std::int32_t> far(-60, 260), big_radius(0, 150),
      long_length(1, 400);
  for (int round = 0; round < 190; ++round) {
    const bool big = round >= 150;
    const int width = big ? 60 + round * 7 % 141 : 1 + round % 37;
    const int height = big ? 30 + round * 11 % 91 : 1 + round % 9;
    const bool wild = round % 6 == 5;  // centres, radii and phases anywhere
    const zelt::RippleCircleArgs args =
        big ? zelt::RippleCircleArgs{far(rng),       far(rng),
                                     near(rng),      round % 2 ? length(rng) : long_length(rng),
                                     amplitude(rng), big_radius(rng)}
            : zelt::RippleCircleArgs{wild ? any(rng) : near(rng),      wild ? any(rng) : near(rng),
                                     wild ? any(rng) : near(rng),      length(rng),
                                     wild ? any(rng) : amplitude(rng), wild ? any(rng) : near(rng)};
    ASSERT_TRUE(ripple_circle_matches_walk(host, width, height, args, round)) << "round " << round;
  }
}

// Discs whose factors all lie in 0 .. 2 (|amplitude| <= 100), where the
// AVX2 walk scales by integer words wherever the box holds at least 256
// pixels per factor to check: rows narrower than 8 and wider over tall
// bitmaps, discs cut by every side of the bitmap, centres outside it,
// periods shorter than the distances (a factor per step) and longer (a
// factor per distance), and the benchmark's disc of radius 200.
TEST(FilterSimdCore, RippleCircleWordDiscsMatchTheWalk) {
  HostArena host;
  std::mt19937 rng(77);
  std::uniform_int_distribution<std::int32_t> phase(-50, 50), length(1, 6), amplitude(-100, 100),
      spill(-40, 40);
  for (int round = 0; round < 120; ++round) {
    const bool bench = round == 0, long_period = round % 10 == 9;
    const int width = bench || long_period
                          ? 420
                          : zelt_test::kSimdWidths[round % zelt_test::kSimdWidths.size()] +
                                (round / 15) * 7;
    const int height = bench || long_period ? 300 : 1 + 2400 / width + round % 9;
    // Radii from a third of the bitmap's height to twice it; up to 150 for
    // the long period, whose box then holds 256 pixels per distance.
    std::uniform_int_distribution<std::int32_t> radius(height / 3,
                                                       long_period ? 150 : 2 * height);
    const zelt::RippleCircleArgs args =
        bench ? zelt::RippleCircleArgs{210, 150, 0, 16, 50, 200}
              : zelt::RippleCircleArgs{width / 2 + spill(rng), height / 2 + spill(rng), phase(rng),
                                       long_period ? 1000 : length(rng),
                                       round % 9 == 8 ? 100 : amplitude(rng), radius(rng)};
    ASSERT_TRUE(ripple_circle_matches_walk(host, width, height, args, round)) << "round " << round;
  }
}

// A factor's word scales every byte 0..255 as the float apply does (each of
// the three colour bytes runs through all 256 values; alpha is kept), for
// chosen factors, random ones on both sides of 0 and 2, and those of ripple
// tables; factors of 2 and more have no word, and nearly all below 2 do.
TEST(FilterSimdCore, RippleCircleWordsScaleEveryByteAsTheFloats) {
#if defined(__x86_64__) || defined(__i386__)
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  std::vector<float> factors = {0.0f, -0.0f, -1.0f, 1e-9f, 1.0f / 255, 0.5f, 1.0f, 1.5f,
                                std::nextafter(2.0f, 0.0f), 2.0f, 2.5f, 1e9f};
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> any(-0.25f, 2.25f);
  for (int i = 0; i < 3000; ++i) factors.push_back(any(rng));
  for (std::int32_t amplitude = -100; amplitude <= 100; amplitude += 25)
    for (std::int32_t length : {1, 2, 4, 16, 37})
      for (std::int32_t k = 0; k < length; ++k)
        factors.push_back(zelt::ripple_circle_factor(3, length, amplitude, k));
  std::vector<std::uint8_t> pixels(256 * 4);
  for (int b = 0; b < 256; ++b) {
    pixels[4 * b] = static_cast<std::uint8_t>(b);
    pixels[4 * b + 1] = static_cast<std::uint8_t>(255 - b);
    pixels[4 * b + 2] = static_cast<std::uint8_t>(b * 37 + 11);
    pixels[4 * b + 3] = static_cast<std::uint8_t>(b * 91 + 3);
  }
  int below_two = 0, with_word = 0;
  for (const float m : factors) {
    std::uint32_t word = 0;
    const bool found = zelt::ripple_circle_words_avx2(&m, &word, 1);
    if (!(m < 2.0f)) {
      EXPECT_FALSE(found) << m;
      continue;
    }
    ++below_two;
    if (!found) continue;
    ++with_word;
    if (m == 1.0f) {
      EXPECT_EQ(word, zelt::kRippleCircleIdentityWord);
    }
    const std::vector<float> f(256 + 8, m);
    const std::vector<std::uint32_t> w(256 + 8, word);
    std::vector<std::uint8_t> by_float = pixels, by_word = pixels;
    zelt::ripple_circle_apply_avx2(by_float.data(), f.data(), 256);
    zelt::ripple_circle_apply_words_avx2(by_word.data(), w.data(), 256);
    ASSERT_EQ(by_word, by_float) << "factor " << m;
  }
  EXPECT_GT(with_word, below_two * 95 / 100);
  for (const float m : {0.0f, -1.0f, 0.5f, 1.0f, 1.5f}) {
    std::uint32_t word = 0;
    EXPECT_TRUE(zelt::ripple_circle_words_avx2(&m, &word, 1)) << m;
  }
#else
  GTEST_SKIP() << "x86 only";
#endif
}

TEST(FilterSimdCore, PixelizeRowsMatchTheBlockWalk) {
  HostArena host;
  const int sizes[][2] = {{1, 1}, {2, 2}, {3, 2}, {1, 7}, {5, 1}, {16, 16}, {40, 3}, {7, 100}};
  // From round 64 on, rows of several 64-byte pieces and a remainder (the
  // sums walk each row in such pieces).
  for (int round = 0; round < 80; ++round) {
    const int width = round < 64 ? 1 + round % 23 : 16 * (round - 62) + round % 5;
    const int height = 1 + round % 7;
    const auto& s = sizes[round % std::size(sizes)];
    const auto a = host.bitmap(width, height), b = host.bitmap(width, height);
    host.randomize(a, static_cast<std::uint32_t>(round));
    host.randomize(b, static_cast<std::uint32_t>(round));
    zelt::pixelize(view_of(a), s[0], s[1]);
    zelt::pixelize_walk(view_of(b), s[0], s[1]);
    ASSERT_EQ(host.pixels(a), host.pixels(b)) << "round " << round;
  }
  // Bands of 257 rows and fewer add 16-bit column sums, taller ones 32-bit:
  // white pixels give the largest sums on both sides of that limit.
  for (const int block_height : {256, 257, 258, 300})
    for (const bool white : {true, false}) {
      const auto a = host.bitmap(5, 300), b = host.bitmap(5, 300);
      if (white) {
        host.fill(a, {255, 255, 255, 255});
        host.fill(b, {255, 255, 255, 255});
        host.set(a, 4, 299, {0, 1, 2, 3});
        host.set(b, 4, 299, {0, 1, 2, 3});
      } else {
        host.randomize(a, static_cast<std::uint32_t>(block_height));
        host.randomize(b, static_cast<std::uint32_t>(block_height));
      }
      zelt::pixelize(view_of(a), 2, block_height);
      zelt::pixelize_walk(view_of(b), 2, block_height);
      ASSERT_EQ(host.pixels(a), host.pixels(b)) << "block height " << block_height;
    }
}

}  // namespace
