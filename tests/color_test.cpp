// Colour adjustments and tone maps, end to end through the exports.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "golden_digest.h"
#include "test_host.h"
#include "zeltcore.h"

namespace {

using zelt_test::HostArena;
using zelt_test::Px;

constexpr std::int32_t kMax = INT32_MAX;
constexpr std::int32_t kMin = INT32_MIN;

using Call = std::int32_t (*)(std::int32_t id);

// One call of one export on a bitmap filled with `before`; every pixel must
// become `after`.
struct Case {
  const char* name;
  Call call;
  Px before, after;
};

// Pixels are (byte 0 blue, byte 1 green, byte 2 red, byte 3 alpha).
const Case kCases[] = {
    // Brightness works in double and scales alpha too. 2.55 is not exact in
    // double, so level 100 takes 1 off every non-zero byte (in single it
    // would keep 255).
    {"brightness 100", [](std::int32_t id) { return BitmapColorBrightness(id, 100); },
     {255, 128, 1, 200}, {254, 127, 0, 199}},
    {"brightness 50", [](std::int32_t id) { return BitmapColorBrightness(id, 50); },
     {255, 128, 1, 200}, {127, 63, 0, 99}},
    {"brightness 200 wraps", [](std::int32_t id) { return BitmapColorBrightness(id, 200); },
     {255, 128, 1, 200}, {253, 255, 1, 143}},
    {"brightness 0", [](std::int32_t id) { return BitmapColorBrightness(id, 0); },
     {255, 128, 1, 200}, {0, 0, 0, 0}},
    // −100: 255 → −254.99… → 2; 128 → −127.99… → 129; 1 → 0; 200 → −199.99… → 57.
    {"brightness -100 stores low 8 bits",
     [](std::int32_t id) { return BitmapColorBrightness(id, -100); }, {255, 128, 1, 200},
     {2, 129, 0, 57}},
    // Beyond the 32-bit range the value saturates before its low 8 bits are
    // taken; 1 × k / 255 = 21474836.47 stays in range (low 8 bits 20).
    {"brightness INT_MAX saturates",
     [](std::int32_t id) { return BitmapColorBrightness(id, kMax); }, {255, 1, 0, 200},
     {255, 20, 0, 255}},
    {"brightness INT_MIN saturates",
     [](std::int32_t id) { return BitmapColorBrightness(id, kMin); }, {255, 1, 0, 200},
     {0, 236, 0, 0}},

    // Contrast: single, clamped, alpha kept.
    {"contrast 0", [](std::int32_t id) { return BitmapColorContrast(id, 0); },
     {255, 128, 1, 200}, {255, 128, 1, 200}},
    {"contrast 50", [](std::int32_t id) { return BitmapColorContrast(id, 50); },
     {255, 128, 1, 200}, {255, 128, 0, 200}},
    {"contrast -255", [](std::int32_t id) { return BitmapColorContrast(id, -255); },
     {255, 128, 1, 200}, {128, 128, 128, 200}},
    {"contrast 300 mirrors", [](std::int32_t id) { return BitmapColorContrast(id, 300); },
     {255, 128, 1, 200}, {0, 128, 255, 200}},
    // f = 487179 / −348585; 45 gives 243.99999139 exactly, which single
    // rounds up to 244 (double would truncate to 243).
    {"contrast 1626 rounds in single",
     [](std::int32_t id) { return BitmapColorContrast(id, 1626); }, {45, 200, 128, 9},
     {244, 27, 128, 9}},
    // Denominator 0: f is +infinity; 128 gives 0 × inf = NaN, stored as 0.
    {"contrast 259 saturates", [](std::int32_t id) { return BitmapColorContrast(id, 259); },
     {255, 128, 1, 200}, {255, 0, 0, 200}},

    // Saturation: single, clamped, alpha kept.
    {"saturation 0", [](std::int32_t id) { return BitmapColorSaturation(id, 0); },
     {255, 128, 1, 200}, {151, 151, 151, 200}},
    {"saturation 500", [](std::int32_t id) { return BitmapColorSaturation(id, 500); },
     {255, 128, 1, 200}, {203, 139, 76, 200}},
    {"saturation 2000", [](std::int32_t id) { return BitmapColorSaturation(id, 2000); },
     {255, 128, 1, 200}, {255, 104, 0, 200}},
    {"saturation -1 is unsigned", [](std::int32_t id) { return BitmapColorSaturation(id, -1); },
     {255, 128, 1, 200}, {255, 0, 0, 200}},
    // 117 × 0.299 + 51 × 0.587 + 220 × 0.114 is 90 in exact decimals; the
    // single weights and steps give 90, double steps would give 89.999….
    {"saturation 0 grey rounds in single",
     [](std::int32_t id) { return BitmapColorSaturation(id, 0); }, {117, 51, 220, 7},
     {90, 90, 90, 7}},

    // Tint: targets run blue, green, red; low 8 bits, alpha kept.
    {"tint 50 toward red", [](std::int32_t id) { return BitmapTint(id, 50, 0, 0, 255); },
     {255, 128, 1, 200}, {127, 64, 128, 200}},
    {"tint 100 stores targets' low 8 bits",
     [](std::int32_t id) { return BitmapTint(id, 100, 300, -1, 0); }, {255, 128, 1, 200},
     {44, 255, 0, 200}},
    // Byte 0: 3e6 × 151 + (−2999900 × 137 → 410986304 in single) = 42013696,
    // / 100 = 420136.96875 in single → 420136, low 8 bits 40 (exactly it is
    // 420137, 41).
    {"tint 3000000 rounds in single",
     [](std::int32_t id) { return BitmapTint(id, 3000000, 151, 0, 255); }, {137, 60, 200, 9},
     {40, 252, 23, 9}},
    {"tint INT_MIN", [](std::int32_t id) { return BitmapTint(id, kMin, kMax, kMin, 0); },
     {255, 128, 1, 200}, {0, 255, 236, 200}},

    // Colourise: mix the target with the mean grey; alpha kept.
    {"colorize 50 toward red", [](std::int32_t id) { return BitmapColorize(id, 50, 0, 0, 255); },
     {255, 128, 1, 200}, {64, 64, 191, 200}},
    {"colorize 0 is the mean grey",
     [](std::int32_t id) { return BitmapColorize(id, 0, 0, 0, 255); },
     {255, 128, 1, 200}, {128, 128, 128, 200}},
    {"colorize 100 stores targets' low 8 bits",
     [](std::int32_t id) { return BitmapColorize(id, 100, 300, -1, 0); }, {255, 128, 1, 200},
     {44, 255, 0, 200}},

    // Grey conversions and inversion.
    {"grayscale is the mean", [](std::int32_t id) { return BitmapToGrayscale(id); },
     {255, 128, 1, 200}, {128, 128, 128, 200}},
    {"grayscale truncates", [](std::int32_t id) { return BitmapToGrayscale(id); },
     {0, 1, 1, 3}, {0, 0, 0, 3}},
    {"monochrome weighs blue 77", [](std::int32_t id) { return Monochrome(id); },
     {255, 128, 1, 200}, {151, 151, 151, 200}},
    {"monochrome white stays white", [](std::int32_t id) { return Monochrome(id); },
     {255, 255, 255, 0}, {255, 255, 255, 0}},
    {"invert", [](std::int32_t id) { return BitmapRGBAInvert(id); }, {255, 128, 1, 200},
     {0, 127, 254, 200}},
    {"6-bit map", [](std::int32_t id) { return BitmapColor6Bit(id); }, {128, 200, 255, 7},
     {4, 150, 255, 7}},

    // Sepia: single, rows chained in place, limited at 255.
    {"sepia white", [](std::int32_t id) { return BitmapRGBASepia(id); }, {255, 255, 255, 17},
     {255, 255, 255, 17}},
    {"sepia black", [](std::int32_t id) { return BitmapRGBASepia(id); }, {0, 0, 0, 17},
     {0, 0, 0, 17}},
    {"sepia grey", [](std::int32_t id) { return BitmapRGBASepia(id); }, {128, 128, 128, 17},
     {245, 255, 255, 17}},
    {"sepia red", [](std::int32_t id) { return BitmapRGBASepia(id); }, {10, 20, 200, 17},
     {100, 143, 175, 17}},
    {"sepia blue", [](std::int32_t id) { return BitmapRGBASepia(id); }, {200, 20, 10, 17},
     {139, 96, 103, 17}},
    // Row 3 is 191 × 0.362 + 233 × 0.524 + 46 × 0.321 = 206 in exact decimals;
    // the single weights and steps give 206.0 (double steps would give
    // 205.99999999999997, so 205).
    {"sepia rounds in single", [](std::int32_t id) { return BitmapRGBASepia(id); },
     {84, 130, 46, 17}, {191, 233, 206, 17}},

    // The second matrix: double, chained in place.
    {"carmim white", [](std::int32_t id) { return BitmapRGBACarmim(id); }, {255, 255, 255, 17},
     {255, 223, 198, 17}},
    {"carmim grey", [](std::int32_t id) { return BitmapRGBACarmim(id); }, {128, 128, 128, 17},
     {143, 117, 106, 17}},
    {"carmim red", [](std::int32_t id) { return BitmapRGBACarmim(id); }, {10, 20, 200, 17},
     {67, 61, 82, 17}},
    {"carmim blue", [](std::int32_t id) { return BitmapRGBACarmim(id); }, {200, 20, 10, 17},
     {106, 45, 50, 17}},
    // Row 1 is 177 × 0.483 + 227 × 0.359 + 104 × 0.279 = 196 in exact
    // decimals; double gives 195.99…, so 195 (single steps would give 196).
    {"carmim rounds in double", [](std::int32_t id) { return BitmapRGBACarmim(id); },
     {177, 227, 104, 17}, {195, 168, 131, 17}},

    // The caller's matrix: wrapping 32-bit sums, only an upper limit.
    {"bust identity",
     [](std::int32_t id) { return BitmapRGBABust(id, 1, 0, 0, 0, 1, 0, 0, 0, 1); },
     {255, 128, 1, 200}, {255, 128, 1, 200}},
    {"bust swap is chained",
     [](std::int32_t id) { return BitmapRGBABust(id, 0, 0, 1, 0, 1, 0, 1, 0, 0); },
     {255, 128, 1, 200}, {1, 128, 1, 200}},
    {"bust negative sum wraps",
     [](std::int32_t id) { return BitmapRGBABust(id, -1, 0, 0, 0, 1, 0, 0, 0, 1); },
     {10, 10, 10, 0}, {246, 10, 10, 0}},
    {"bust limits at 255",
     [](std::int32_t id) { return BitmapRGBABust(id, 2, 0, 0, 0, 1, 0, 0, 0, 1); },
     {200, 5, 5, 9}, {255, 5, 5, 9}},
    // Row 1: INT_MAX × (255 + 128 + 1) wraps to −384 → 128. Row 2: INT_MIN ×
    // (128 + 128 + 1) wraps to INT_MIN → 0. Row 3 reads the new bytes 128, 0:
    // −128 + INT_MIN wraps to 2147483520, at least 255 → 255.
    {"bust wraps in 32 bits",
     [](std::int32_t id) {
       return BitmapRGBABust(id, kMax, kMax, kMax, kMin, kMin, kMin, -1, kMax, kMin);
     },
     {255, 128, 1, 200}, {128, 0, 255, 200}},
};

TEST(Color, ExamplesThroughTheExports) {
  for (const Case& c : kCases) {
    HostArena host;
    // Three columns and two rows: every pixel of a multi-row walk.
    const auto id = host.bitmap(3, 2, c.before);
    EXPECT_EQ(c.call(id), 0) << c.name;
    for (const Px& p : host.pixels(id)) EXPECT_EQ(p, c.after) << c.name;
  }
}

TEST(Color, SixBitMapSpreadsTheTopBits) {
  const int in[] = {0, 1, 31, 32, 63, 64, 100, 127, 128, 200, 255};
  const int out[] = {0, 2, 62, 65, 127, 130, 203, 255, 4, 150, 255};
  HostArena host;
  const auto id = host.bitmap(11, 1);
  for (int i = 0; i < 11; ++i) {
    const auto v = static_cast<std::uint8_t>(in[i]);
    host.set(id, i, 0, Px{v, v, v, v});
  }
  EXPECT_EQ(BitmapColor6Bit(id), 0);
  for (int i = 0; i < 11; ++i) {
    const auto v = static_cast<std::uint8_t>(out[i]);
    EXPECT_EQ(host.get(id, i, 0), (Px{v, v, v, static_cast<std::uint8_t>(in[i])})) << in[i];
  }
}

// For levels 0 to 100 and targets 0 to 255 the single-precision steps of
// tint and colourise give exactly the integer quotient
// (level × target + (100 − level) × c) / 100, c being the colour byte for
// tint and the mean grey for colourise.
TEST(Color, TintAndColorizeAreTheIntegerMixInTheirRange) {
  HostArena host;
  const auto tinted = host.bitmap(16, 16), colorized = host.bitmap(16, 16);
  std::vector<Px> before;
  for (int i = 0; i < 256; ++i)
    before.push_back(Px{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                        static_cast<std::uint8_t>(i * 77 + 13), static_cast<std::uint8_t>(i)});
  const int targets[][3] = {{0, 0, 0}, {255, 255, 255}, {17, 128, 254}, {201, 3, 99}};
  for (int level = 0; level <= 100; ++level) {
    for (const auto& t : targets) {
      for (int i = 0; i < 256; ++i) {
        host.set(tinted, i % 16, i / 16, before[static_cast<std::size_t>(i)]);
        host.set(colorized, i % 16, i / 16, before[static_cast<std::size_t>(i)]);
      }
      BitmapTint(tinted, level, t[0], t[1], t[2]);
      BitmapColorize(colorized, level, t[0], t[1], t[2]);
      for (int i = 0; i < 256; ++i) {
        const Px& o = before[static_cast<std::size_t>(i)];
        const int c[3] = {o.b, o.g, o.r};
        const int g = (o.b + o.g + o.r) / 3;
        const auto mix = [&](int k, int v) {
          return static_cast<std::uint8_t>((level * t[k] + (100 - level) * v) / 100);
        };
        ASSERT_EQ(host.get(tinted, i % 16, i / 16),
                  (Px{mix(0, c[0]), mix(1, c[1]), mix(2, c[2]), o.a}))
            << "tint " << level << " pixel " << i;
        ASSERT_EQ(host.get(colorized, i % 16, i / 16), (Px{mix(0, g), mix(1, g), mix(2, g), o.a}))
            << "colorize " << level << " pixel " << i;
      }
    }
  }
}

// Every export once, with arguments from the meaningful range and from the
// extremes. keeps_alpha is false only for brightness.
struct Export {
  const char* name;
  Call call;
  bool keeps_alpha;
};

const Export kExports[] = {
    {"brightness 73", [](std::int32_t id) { return BitmapColorBrightness(id, 73); }, false},
    {"brightness INT_MAX", [](std::int32_t id) { return BitmapColorBrightness(id, kMax); }, false},
    {"brightness INT_MIN", [](std::int32_t id) { return BitmapColorBrightness(id, kMin); }, false},
    {"contrast 120", [](std::int32_t id) { return BitmapColorContrast(id, 120); }, true},
    {"contrast 259", [](std::int32_t id) { return BitmapColorContrast(id, 259); }, true},
    {"contrast 258", [](std::int32_t id) { return BitmapColorContrast(id, 258); }, true},
    {"contrast INT_MAX", [](std::int32_t id) { return BitmapColorContrast(id, kMax); }, true},
    {"contrast INT_MIN", [](std::int32_t id) { return BitmapColorContrast(id, kMin); }, true},
    {"saturation 1700", [](std::int32_t id) { return BitmapColorSaturation(id, 1700); }, true},
    {"saturation INT_MAX", [](std::int32_t id) { return BitmapColorSaturation(id, kMax); }, true},
    {"saturation INT_MIN", [](std::int32_t id) { return BitmapColorSaturation(id, kMin); }, true},
    {"tint 30", [](std::int32_t id) { return BitmapTint(id, 30, 10, 200, 90); }, true},
    {"tint extremes", [](std::int32_t id) { return BitmapTint(id, kMax, kMin, kMax, -1); }, true},
    {"tint INT_MIN", [](std::int32_t id) { return BitmapTint(id, kMin, kMin, kMin, kMin); }, true},
    {"colorize 60", [](std::int32_t id) { return BitmapColorize(id, 60, 250, 20, 90); }, true},
    {"colorize extremes",
     [](std::int32_t id) { return BitmapColorize(id, kMin, kMax, kMin, 1); }, true},
    {"colorize INT_MAX",
     [](std::int32_t id) { return BitmapColorize(id, kMax, kMax, kMax, kMax); }, true},
    {"grayscale", [](std::int32_t id) { return BitmapToGrayscale(id); }, true},
    {"monochrome", [](std::int32_t id) { return Monochrome(id); }, true},
    {"invert", [](std::int32_t id) { return BitmapRGBAInvert(id); }, true},
    {"sepia", [](std::int32_t id) { return BitmapRGBASepia(id); }, true},
    {"carmim", [](std::int32_t id) { return BitmapRGBACarmim(id); }, true},
    {"bust", [](std::int32_t id) { return BitmapRGBABust(id, 1, 2, 0, 0, 1, 1, 3, 0, 0); }, true},
    {"bust extremes",
     [](std::int32_t id) {
       return BitmapRGBABust(id, kMin, kMax, -1, kMax, kMin, 7, -7, kMin, kMax);
     },
     true},
    {"6-bit", [](std::int32_t id) { return BitmapColor6Bit(id); }, true},
};

// The maps do not depend on position: each pixel of a random 7 × 5 bitmap
// ends as the same call makes a 1 × 1 bitmap of that pixel, so every pixel is
// visited exactly once (an inversion visited twice would come back). The
// bitmaps allocated just before and after stay as they were.
TEST(Color, EveryPixelOnceAndNothingOutside) {
  for (const Export& e : kExports) {
    HostArena host;
    const auto before = host.bitmap(7, 1);
    const auto id = host.bitmap(7, 5);
    const auto after = host.bitmap(7, 1);
    host.randomize(before, 1);
    host.randomize(id, 2);
    host.randomize(after, 3);
    const auto guard_before = host.bytes(before), guard_after = host.bytes(after);
    const auto old = host.pixels(id);

    EXPECT_EQ(e.call(id), 0) << e.name;
    const auto changed = host.pixels(id);
    for (std::size_t i = 0; i < old.size(); ++i) {
      const auto single = host.bitmap(1, 1, old[i]);
      e.call(single);
      EXPECT_EQ(changed[i], host.get(single, 0, 0)) << e.name << " pixel " << i;
      if (e.keeps_alpha) {
        EXPECT_EQ(changed[i].a, old[i].a) << e.name << " pixel " << i;
      }
    }
    EXPECT_EQ(host.bytes(before), guard_before) << e.name;
    EXPECT_EQ(host.bytes(after), guard_after) << e.name;
  }
}

// Every export of the list above on random pixels, folded into one FNV-1a
// digest. The constant is what the native build gives; the Win32 DLL, the
// scalar build and the sanitizer build must give the same bytes (x87 or
// contracted arithmetic, or a table that differs from its rule, shows here).
TEST(Color, SameBytesOnEveryBuild) {
  zelt_test::Digest digest;
  std::uint32_t seed = 7;
  for (const Export& e : kExports) {
    HostArena host;
    const auto id = host.bitmap(61, 17);
    host.randomize(id, seed++);
    e.call(id);
    digest.add(host.bytes(id));
  }
  EXPECT_EQ(digest.value(), 0x167638e120a81ccaull) << std::hex << digest.value();
}

// A bitmap without pixels or without area is left alone and the result is
// still 0.
TEST(Color, EmptyAndPixellessBitmapsGiveZero) {
  for (const Export& e : kExports) {
    HostArena host;
    const auto guard = host.bitmap(4, 1, Px{9, 8, 7, 6});
    const auto ids = {host.bitmap(0, 3), host.bitmap(3, 0), host.bitmap(0, 0),
                      host.pixelless_bitmap()};
    const auto after = host.bitmap(4, 1, Px{9, 8, 7, 6});
    for (const auto id : ids) EXPECT_EQ(e.call(id), 0) << e.name;
    for (const auto g : {guard, after})
      for (const Px& p : host.pixels(g)) EXPECT_EQ(p, (Px{9, 8, 7, 6})) << e.name;
  }
}

}  // namespace
