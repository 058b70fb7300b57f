// The AVX2 paths of the colour maps against their scalar rules: every
// colour triple for the fixed maps, random pixels of every run length
// around the vector width for the maps with arguments, across their levels.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "color/color.h"
#include "simd_test_support.h"

namespace {

bool have_avx2() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

using zelt_test::have_avx512;

std::uint32_t word(const std::uint8_t* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// Runs `fast` over a copy of `pixels` and compares each pixel with rule(word).
template <class Fast, class Rule>
void expect_matches(const std::vector<std::uint8_t>& pixels, Fast fast, Rule rule, const char* what) {
  auto out = pixels;
  fast(out.data(), out.size() / 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    const std::uint32_t want = rule(word(&pixels[i]));
    ASSERT_EQ(word(&out[i]), want) << what << " pixel " << i / 4 << " of " << pixels.size() / 4
                                   << " input " << std::hex << word(&pixels[i]);
  }
}

// Every colour triple once (alpha varying with it), in chunks.
template <class Fast, class Rule>
void expect_matches_every_color(Fast fast, Rule rule, const char* what) {
  constexpr std::uint32_t kChunk = 1u << 20;
  std::vector<std::uint8_t> pixels(kChunk * 4);
  for (std::uint32_t start = 0; start < (1u << 24); start += kChunk) {
    for (std::uint32_t i = 0; i < kChunk; ++i) {
      const std::uint32_t c = start + i;
      const std::uint32_t w = c | ((c * 2654435761u) & 0xFF000000u);
      std::memcpy(&pixels[i * 4], &w, 4);
    }
    expect_matches(pixels, fast, rule, what);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

std::vector<std::vector<std::uint8_t>> random_runs() {
  std::vector<std::vector<std::uint8_t>> runs;
  std::uint32_t seed = 11;
  for (const std::int32_t n : zelt_test::kSimdWidths) runs.push_back(zelt_test::random_bytes(std::size_t(n) * 4, seed++));
  runs.push_back(zelt_test::random_bytes(4096 * 4, seed++));
  return runs;
}

// The contrast rule on a pixel word: each colour byte through contrast_byte.
auto contrast_rule(float f) {
  return [f](std::uint32_t w) {
    return zelt::with_color(w, zelt::contrast_byte(zelt::byte_at(w, 0), f),
                            zelt::contrast_byte(zelt::byte_at(w, 1), f),
                            zelt::contrast_byte(zelt::byte_at(w, 2), f));
  };
}

TEST(ColorSimdCore, FixedMapsMatchTheirRulesForEveryColor) {
  if (!have_avx2()) GTEST_SKIP() << "no AVX2";
  using namespace zelt;
  expect_matches_every_color(color_invert_avx2, [](std::uint32_t w) {
    return with_color(w, invert_byte(byte_at(w, 0)), invert_byte(byte_at(w, 1)), invert_byte(byte_at(w, 2)));
  }, "invert");
  expect_matches_every_color(color_6bit_avx2, [](std::uint32_t w) {
    return with_color(w, six_bit_byte(byte_at(w, 0)), six_bit_byte(byte_at(w, 1)), six_bit_byte(byte_at(w, 2)));
  }, "6bit");
  expect_matches_every_color(color_greyscale_avx2, [](std::uint32_t w) {
    const std::uint8_t g = mean_grey(w);
    return with_color(w, g, g, g);
  }, "grayscale");
  expect_matches_every_color(color_monochrome_avx2, [](std::uint32_t w) {
    const std::uint8_t g = monochrome_grey(w);
    return with_color(w, g, g, g);
  }, "monochrome");
  expect_matches_every_color(color_sepia_avx2, sepia_pixel, "sepia");
  expect_matches_every_color(color_carmim_avx2, carmim_pixel, "carmim");
}

TEST(ColorSimdCore, FixedMapsMatchOnEveryRunLength) {
  if (!have_avx2()) GTEST_SKIP() << "no AVX2";
  for (const auto& run : random_runs()) {
    expect_matches(run, zelt::color_sepia_avx2, zelt::sepia_pixel, "sepia");
    expect_matches(run, zelt::color_carmim_avx2, zelt::carmim_pixel, "carmim");
  }
}

// The AVX-512 forms: the two matrices over every colour (the second
// matrix's single rows and its redo of the pixels near a whole row sum),
// every run length around the 16-pixel vector and its masked tail, and
// saturation over every colour at the levels that bound its scale.
TEST(ColorSimdCore, Avx512MapsMatchTheirRulesForEveryColor) {
  if (!have_avx512()) GTEST_SKIP() << "no AVX-512";
  expect_matches_every_color(zelt::color_sepia_avx512, zelt::sepia_pixel, "sepia");
  expect_matches_every_color(zelt::color_carmim_avx512, zelt::carmim_pixel, "carmim");
  for (const std::int32_t level : {0, 1, 1000, 2000, -1}) {
    const float s = zelt::saturation_scale(level);
    expect_matches_every_color([s](std::uint8_t* p, std::size_t n) { zelt::color_saturation_avx512(p, n, s); },
                               [s](std::uint32_t w) { return zelt::saturation_pixel(w, s); }, "saturation");
  }
  for (const auto& run : random_runs()) {
    expect_matches(run, zelt::color_sepia_avx512, zelt::sepia_pixel, "sepia");
    expect_matches(run, zelt::color_carmim_avx512, zelt::carmim_pixel, "carmim");
    expect_matches(run, [](std::uint8_t* p, std::size_t n) { zelt::color_saturation_avx512(p, n, 0.5f); },
                   [](std::uint32_t w) { return zelt::saturation_pixel(w, 0.5f); }, "saturation");
  }
}

// Colours where a row of the second matrix falls one below floor(N / 1000)
// (a sum at a whole multiple of 1000 that the double steps round down), at
// every place of runs of 1 to 40 pixels: the redo of the full vectors and of
// the masked tail.
TEST(ColorSimdCore, Avx512CarmimRedoesRowsAtAMultipleOf1000AnywhereInARun) {
  if (!have_avx512()) GTEST_SKIP() << "no AVX-512";
  const std::uint32_t below[] = {0x7F0001E3, 0x00019625, 0xFF032F67, 0x1204BE4E, 0x00064727, 0x8007D9A8};
  for (std::size_t n = 1; n <= 40; ++n) {
    std::vector<std::uint8_t> run = zelt_test::random_bytes(n * 4, static_cast<std::uint32_t>(n));
    for (std::size_t i = n % 3; i < n; i += 3) std::memcpy(&run[i * 4], &below[i % 6], 4);
    expect_matches(run, zelt::color_carmim_avx512, zelt::carmim_pixel, "carmim");
  }
}

// Byte-weight matrices at the edges of that form (a row's magnitudes adding
// up to 128, −128 alone, sums reaching ±32640) and just past them, where the
// 32-bit lanes take over.
const std::vector<zelt::BustMatrix> kBustEdges = {
    {{127, 1, 0, -128, 0, 0, 64, -64, 0}},    {{-128, 0, 0, 0, -128, 0, 0, 0, -128}},
    {{42, 43, 43, -43, 43, -42, 1, 127, 0}},  {{100, -20, 8, -1, 127, 0, 43, 42, -43}},
    {{127, 2, 0, 0, 1, 0, 0, 0, 1}},          {{128, 0, 0, 0, 1, 0, 0, 0, 1}},
    {{1, 0, 0, 0, 1, 0, 0, 0, -129}},         {{64, 64, 1, 0, 1, 0, 0, 0, 1}}};

TEST(ColorSimdCore, BustMatchesItsRuleForEveryWeightClass) {
  if (!have_avx2()) GTEST_SKIP() << "no AVX2";
  std::mt19937 rng(3);
  std::vector<zelt::BustMatrix> matrices = {
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {{0, 0, 1, 0, 1, 0, 1, 0, 0}}, {{-1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {{2, 0, 0, 0, 1, 0, 0, 0, 1}}, {{INT32_MAX, INT32_MIN, 7, -3, 100000, 1, 0, 0, -1}},
      {{42, 42, 42, 42, 42, 42, 42, 42, 42}}, {{-42, -42, -42, -42, -42, -42, -42, -42, -42}},
      {{0, 1, 0, 1, 0, 0, 1, 1, 1}}};
  matrices.insert(matrices.end(), kBustEdges.begin(), kBustEdges.end());
  for (int i = 0; i < 20; ++i) {
    zelt::BustMatrix m;
    for (auto& v : m.m) v = static_cast<std::int32_t>(rng() % 7) - 3 + (i > 10 ? static_cast<std::int32_t>(rng()) : 0);
    matrices.push_back(m);
  }
  for (const auto& m : matrices)
    for (const auto& run : random_runs())
      expect_matches(run, [&m](std::uint8_t* p, std::size_t n) { zelt::color_bust_avx2(p, n, m.m); },
                     [&m](std::uint32_t w) { return zelt::bust_pixel(w, m); }, "bust");
}

// With byte weights each row's byte is a function of three bytes, so every
// colour for the benchmark's matrix, the chained swap and the edges above
// on both sides of the byte-weight form.
TEST(ColorSimdCore, BustWithByteWeightsMatchesItsRuleForEveryColor) {
  if (!have_avx2()) GTEST_SKIP() << "no AVX2";
  std::vector<zelt::BustMatrix> matrices = {{{0, 1, 0, 1, 0, 0, 1, 1, 1}}, {{0, 0, 1, 0, 1, 0, 1, 0, 0}},
                                            kBustEdges[0], kBustEdges[1], kBustEdges[3], kBustEdges[7]};
  for (const auto& m : matrices)
    expect_matches_every_color([&m](std::uint8_t* p, std::size_t n) { zelt::color_bust_avx2(p, n, m.m); },
                               [&m](std::uint32_t w) { return zelt::bust_pixel(w, m); }, "bust");
}

TEST(ColorSimdCore, SaturationAndContrastMatchTheirRulesAcrossLevels) {
  if (!have_avx2()) GTEST_SKIP() << "no AVX2";
  const std::int32_t levels[] = {0, 1, 500, 999, 1000, 1001, 2000, 100000, -1, INT32_MIN, INT32_MAX,
                                 -255, -100, 50, 255, 258, 259, 260, 300, -256};
  for (const std::int32_t level : levels)
    for (const auto& run : random_runs()) {
      const float s = zelt::saturation_scale(level);
      expect_matches(run, [s](std::uint8_t* p, std::size_t n) { zelt::color_saturation_avx2(p, n, s); },
                     [s](std::uint32_t w) { return zelt::saturation_pixel(w, s); }, "saturation");
      const float f = zelt::contrast_factor(level);
      expect_matches(run, [f](std::uint8_t* p, std::size_t n) { zelt::color_contrast_avx2(p, n, f); },
                     contrast_rule(f), "contrast");
    }
}

// Saturation is a map of the colour triple, so every triple at the levels
// that bound the scale (0, 1, the largest s from level −1) and two between;
// contrast is a map of each byte, so every byte value in every channel at
// levels where |f| is largest (258, 260, the wrapping ends), where f is
// infinite (259) and between.
TEST(ColorSimdCore, SaturationAndContrastMatchTheirRulesForEveryValue) {
  if (!have_avx2()) GTEST_SKIP() << "no AVX2";
  for (const std::int32_t level : {0, 1, 1000, 2000, -1}) {
    const float s = zelt::saturation_scale(level);
    expect_matches_every_color([s](std::uint8_t* p, std::size_t n) { zelt::color_saturation_avx2(p, n, s); },
                               [s](std::uint32_t w) { return zelt::saturation_pixel(w, s); }, "saturation");
  }
  std::vector<std::uint8_t> bytes(256 * 4 * 3);
  for (int b = 0; b < 256; ++b)
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t w = std::uint32_t(b) << (8 * k) | std::uint32_t(255 - b) << (8 * ((k + 1) % 3)) |
                              std::uint32_t(b ^ 0x5A) << 24;
      std::memcpy(&bytes[(b * 3 + k) * 4], &w, 4);
    }
  for (const std::int32_t level : {-255, -100, 0, 50, 200, 255, 258, 259, 260, 1000, INT32_MIN, INT32_MAX}) {
    const float f = zelt::contrast_factor(level);
    expect_matches(bytes, [f](std::uint8_t* p, std::size_t n) { zelt::color_contrast_avx2(p, n, f); },
                   contrast_rule(f), "contrast");
  }
}

// The integer mix against the single-precision rule for every level 0..100
// with random targets 0..255 (plus the corners).
TEST(ColorSimdCore, IntegerMixMatchesTintAndColoriseForLevels0To100) {
  if (!have_avx2()) GTEST_SKIP() << "no AVX2";
  std::mt19937 rng(9);
  const auto runs = random_runs();
  for (std::int32_t level = 0; level <= 100; ++level) {
    std::int32_t t[3] = {static_cast<std::int32_t>(rng() % 256), level % 2 ? 255 : 0,
                         static_cast<std::int32_t>(rng() % 256)};
    const zelt::MixFactors f = zelt::mix_factors(level, t[0], t[1], t[2]);
    const std::int32_t a[3] = {level * t[0], level * t[1], level * t[2]};
    for (const bool grey : {false, true})
      for (const auto& run : {runs[7], runs.back()})
        expect_matches(run, [&](std::uint8_t* p, std::size_t n) { zelt::color_mix_avx2(p, n, a, 100 - level, grey); },
                       [&](std::uint32_t w) {
                         std::uint8_t c[3] = {zelt::byte_at(w, 0), zelt::byte_at(w, 1), zelt::byte_at(w, 2)};
                         if (grey) c[0] = c[1] = c[2] = zelt::mean_grey(w);
                         return zelt::with_color(w, zelt::mix_byte(f.p[0], f.q, c[0]),
                                                  zelt::mix_byte(f.p[1], f.q, c[1]),
                                                  zelt::mix_byte(f.p[2], f.q, c[2]));
                       },
                       grey ? "colourise" : "tint");
  }
}

// The dispatching maps on a view: whatever path a level takes (the AVX2
// forms where they apply, the per-call byte map elsewhere), every byte is
// the rule's. 256 × 4 pixels hold every byte value in every position.
TEST(ColorSimdCore, BrightnessTintAndColoriseGiveTheRuleAtEveryLevel) {
  std::vector<std::uint8_t> base(256 * 4 * 4 + 12 * 4);
  for (std::size_t i = 0; i < 256 * 4 * 4; ++i) base[i] = static_cast<std::uint8_t>((i / 4) % 256 + (i % 4) * 64);
  zelt_test::random_pixels(base.data() + 256 * 16, 12 * 4, 77);
  const auto n = static_cast<std::int32_t>(base.size() / 4);
  std::vector<std::int32_t> levels;
  for (std::int32_t l = -3; l <= 103; ++l) levels.push_back(l);
  for (std::int32_t l : {200, 1000, -100, INT32_MAX, INT32_MIN}) levels.push_back(l);
  for (const std::int32_t level : levels) {
    auto px = base;
    zelt::color_brightness(zelt::BitmapView{n, 1, px.data(), px.data()}, level);
    const double k = zelt::brightness_factor(level);
    for (std::size_t i = 0; i < px.size(); ++i)
      ASSERT_EQ(px[i], zelt::brightness_byte(base[i], k)) << "brightness " << level << " byte " << i;
    const std::int32_t t[3] = {level & 255, 255 - (level & 255), level % 2 ? 300 : 0};
    const zelt::MixFactors f = zelt::mix_factors(level, t[0], t[1], t[2]);
    for (const bool grey : {false, true}) {
      auto mix = base;
      const zelt::BitmapView v{n, 1, mix.data(), mix.data()};
      if (grey) zelt::color_colorize(v, level, t[0], t[1], t[2]);
      else zelt::color_tint(v, level, t[0], t[1], t[2]);
      for (std::size_t i = 0; i < mix.size(); i += 4) {
        const std::uint32_t w = word(&base[i]);
        std::uint8_t c[3] = {zelt::byte_at(w, 0), zelt::byte_at(w, 1), zelt::byte_at(w, 2)};
        if (grey) c[0] = c[1] = c[2] = zelt::mean_grey(w);
        const std::uint32_t want =
            zelt::with_color(w, zelt::mix_byte(f.p[0], f.q, c[0]), zelt::mix_byte(f.p[1], f.q, c[1]),
                              zelt::mix_byte(f.p[2], f.q, c[2]));
        ASSERT_EQ(word(&mix[i]), want) << (grey ? "colourise " : "tint ") << level << " pixel " << i / 4;
      }
    }
  }
}

}  // namespace
