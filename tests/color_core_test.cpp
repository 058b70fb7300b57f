// The colour rules on views: the per-call byte maps against the scalar rule
// for every byte, the vectorisable clamp against its definition, and the
// walk's bounds.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "color/color.h"
#include "frame/frame.h"
#include "frame/numeric.h"
#include "test_host.h"

namespace {

using zelt::BitmapView;
using zelt_test::HostArena;

constexpr std::int32_t kMax = INT32_MAX;
constexpr std::int32_t kMin = INT32_MIN;

// A 16 × 16 bitmap in which every channel takes each of the 256 byte values
// once, in a different order per channel.
struct AllBytes {
  HostArena host;
  std::int32_t id = host.bitmap(16, 16);
  BitmapView view = *zelt::resolve_bitmap(id);
  std::vector<std::uint8_t> old;

  AllBytes() {
    std::uint8_t* p = view.base;
    for (int i = 0; i < 256; ++i, p += 4) {
      p[0] = static_cast<std::uint8_t>(i);
      p[1] = static_cast<std::uint8_t>(255 - i);
      p[2] = static_cast<std::uint8_t>(i * 77 + 13);  // 77 is odd: a permutation
      p[3] = static_cast<std::uint8_t>(i ^ 0x5A);
    }
    old = host.bytes(id);
  }
  const std::uint8_t* now() const { return view.base; }
};

// Whatever path the build takes (tables filled per call, or the rule on
// every byte), each byte ends as the scalar rule makes it.
TEST(ColorCore, PerByteMapsMatchTheRuleForEveryByte) {
  for (const std::int32_t level : {0, 1, 50, 99, 100, 101, 200, -1, -100, -255, 255, 258, 259,
                                   260, 1626, 842150450, kMax, kMin}) {
    {
      AllBytes a;
      zelt::color_brightness(a.view, level);
      const double k = zelt::brightness_factor(level);
      for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(a.now()[i], zelt::brightness_byte(a.old[i], k)) << "brightness " << level;
    }
    {
      AllBytes a;
      zelt::color_contrast(a.view, level);
      const float f = zelt::contrast_factor(level);
      for (int i = 0; i < 1024; ++i) {
        const std::uint8_t want = i % 4 == 3 ? a.old[i] : zelt::contrast_byte(a.old[i], f);
        ASSERT_EQ(a.now()[i], want) << "contrast " << level << " byte " << i;
      }
    }
    for (const auto& t : {std::array<std::int32_t, 3>{0, 128, 255},
                          std::array<std::int32_t, 3>{300, -1, kMin},
                          std::array<std::int32_t, 3>{kMax, 7, -300}}) {
      const zelt::MixFactors f = zelt::mix_factors(level, t[0], t[1], t[2]);
      AllBytes tinted, colorized;
      zelt::color_tint(tinted.view, level, t[0], t[1], t[2]);
      zelt::color_colorize(colorized.view, level, t[0], t[1], t[2]);
      for (int i = 0; i < 1024; i += 4) {
        const std::uint8_t g = static_cast<std::uint8_t>(
            (colorized.old[i] + colorized.old[i + 1] + colorized.old[i + 2]) / 3);
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(tinted.now()[i + c], zelt::mix_byte(f.p[c], f.q, tinted.old[i + c]))
              << "tint " << level << " byte " << i + c;
          ASSERT_EQ(colorized.now()[i + c], zelt::mix_byte(f.p[c], f.q, g))
              << "colorize " << level << " byte " << i + c;
        }
        ASSERT_EQ(tinted.now()[i + 3], tinted.old[i + 3]);
        ASSERT_EQ(colorized.now()[i + 3], colorized.old[i + 3]);
      }
    }
  }
}

// The compare-and-convert clamp gives clamp255(truncate_i32(v)) for every
// float: the special values and a sweep across all bit patterns.
TEST(ColorCore, TruncateClampMatchesTruncateThenClamp) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> values = {0.0f,    -0.0f,   0.5f,     -0.5f,    -0.99999994f, 1.0f,
                               254.99998f, 255.0f, 255.00002f, 256.0f, -1.0f,     inf,
                               -inf,    std::numeric_limits<float>::quiet_NaN(),
                               -std::numeric_limits<float>::quiet_NaN(), 2147483648.0f,
                               -2147483904.0f, std::numeric_limits<float>::denorm_min()};
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 997) {
    float v;
    const auto b = static_cast<std::uint32_t>(bits);
    std::memcpy(&v, &b, sizeof v);
    values.push_back(v);
  }
  for (const float v : values)
    ASSERT_EQ(zelt::truncate_clamp255(v), zelt::clamp255(zelt::truncate_i32(v))) << v;
}

// The factors at the edges of their arguments: exact where the rule says so,
// never a division by zero.
TEST(ColorCore, FactorsAtTheEdges) {
  EXPECT_EQ(zelt::brightness_factor(100), 254.99999999999997);
  EXPECT_EQ(zelt::contrast_factor(0), 1.0f);
  EXPECT_EQ(zelt::contrast_factor(-255), 0.0f);
  EXPECT_EQ(zelt::contrast_factor(255), 129.5f);
  EXPECT_EQ(zelt::contrast_factor(259), std::numeric_limits<float>::infinity());
  EXPECT_LT(zelt::contrast_factor(260), 0.0f);
  EXPECT_EQ(zelt::saturation_scale(1000), 1.0f);
  EXPECT_EQ(zelt::saturation_scale(0), 0.0f);
  // 2^32 − 1 rounds to 2^32 in single before the division.
  EXPECT_EQ(zelt::saturation_scale(-1), 4294967296.0f / 1000.0f);
}

// A view whose width or height is 0 or negative visits nothing.
TEST(ColorCore, EmptyOrNegativeSizesVisitNothing) {
  std::array<std::uint8_t, 64> block;
  block.fill(0x3C);
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{0, 4},  {4, 0},       {-1, 4},
                                                         {4, -1}, {kMin, kMin}, {-4, -4}};
  for (const auto& [w, h] : sizes) {
    const BitmapView v{w, h, block.data() + 32, block.data() + 32};
    int visits = 0;
    zelt::walk_pixels(v, [&visits](std::uint32_t word) {
      ++visits;
      return word;
    });
    EXPECT_EQ(visits, 0) << w << " x " << h;
    zelt::color_invert(v);
    zelt::color_brightness(v, 0);
    zelt::color_bust(v, zelt::BustMatrix{{0, 0, 0, 0, 0, 0, 0, 0, 0}});
  }
  for (const std::uint8_t b : block) EXPECT_EQ(b, 0x3C);
}

}  // namespace
