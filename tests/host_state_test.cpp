// What the host's own state may not change: the SSE control register it
// calls with, and the process's pseudo-random generator that dissolve draws
// from.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "test_host.h"
#include "zeltcore.h"

namespace {

using zelt_test::HostArena;

// Bitmaps and arrays for one call of every export: random pixels, sizes
// that are not multiples of any vector width, and a tile sheet with a
// destination of 2 × 2 cells.
struct Stage {
  HostArena host{std::size_t{8} << 20};
  std::int32_t a = host.bitmap(45, 31), b = host.bitmap(45, 31), grey = host.bitmap(45, 31);
  std::int32_t sheet = host.bitmap(96, 64), cells = host.bitmap(64, 64);
  std::int32_t kernel = host.array({1, -2, 3, 2, 9, 2, 3, -2, 1, 4, 1, 0, 2, 1, 1});
  std::int32_t tile_ids = host.array({384, 387, 385, 389, 386, 384, 390, 388});
  std::int32_t keys = host.array({1, 1, 1, 1, 1, 1, 1, 1});
  std::int32_t layers = host.array({0, 0, 2, 0});

  std::vector<std::int32_t> bitmaps() const { return {a, b, grey, sheet, cells}; }
  void reset() {
    std::uint32_t seed = 11;
    for (const auto id : bitmaps()) host.randomize(id, seed++);
  }
  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> all;
    for (const auto id : bitmaps()) {
      const auto one = host.bytes(id);
      all.insert(all.end(), one.begin(), one.end());
    }
    return all;
  }
};

struct ExportCall {
  const char* name;
  std::function<std::uint32_t(const Stage&)> call;
};

// Every export, the ones that compute in floating point with several
// arguments each (levels that scale, rotations of the hue, projective maps,
// rings and arcs). Dissolve at opacity 257 replaces every pixel, so its
// bytes do not depend on the clock.
const std::vector<ExportCall>& export_calls() {
  using S = const Stage&;
  static const std::vector<ExportCall> calls = {
      {"BitmapBLT", [](S s) { return BitmapBLT(s.a, s.b, 3, -2, 1, 2, 40, 30, 170); }},
      {"BitmapBlendBLT soft light",
       [](S s) { return BitmapBlendBLT(s.a, s.b, 1, 2, 0, 0, 44, 29, 6, 200); }},
      {"BitmapBlendBLT dissolve",
       [](S s) { return BitmapBlendBLT(s.a, s.b, 0, 0, 2, 3, 41, 25, 12, 257); }},
      {"BitmapClearRect", [](S s) { return BitmapClearRect(s.a, 5, 4, 20, 9); }},
      {"BitmapColor6Bit", [](S s) { return std::uint32_t(BitmapColor6Bit(s.a)); }},
      {"BitmapColorBrightness 50", [](S s) { return std::uint32_t(BitmapColorBrightness(s.a, 50)); }},
      {"BitmapColorBrightness 137",
       [](S s) { return std::uint32_t(BitmapColorBrightness(s.a, 137)); }},
      {"BitmapColorBrightness -33",
       [](S s) { return std::uint32_t(BitmapColorBrightness(s.a, -33)); }},
      {"BitmapColorContrast 120", [](S s) { return std::uint32_t(BitmapColorContrast(s.a, 120)); }},
      {"BitmapColorContrast -77", [](S s) { return std::uint32_t(BitmapColorContrast(s.a, -77)); }},
      {"BitmapColorSaturation 0", [](S s) { return std::uint32_t(BitmapColorSaturation(s.a, 0)); }},
      {"BitmapColorSaturation 333",
       [](S s) { return std::uint32_t(BitmapColorSaturation(s.a, 333)); }},
      {"BitmapColorSaturation 2500",
       [](S s) { return std::uint32_t(BitmapColorSaturation(s.a, 2500)); }},
      {"BitmapColorize", [](S s) { return std::uint32_t(BitmapColorize(s.a, 80, 0, 160, 255)); }},
      {"BitmapDrawCircle arc",
       [](S s) { return std::uint32_t(BitmapDrawCircle(s.a, 20, 14, 11, 3, 37, 250, 1, 2, 3, 4)); }},
      {"BitmapDrawCircle ring",
       [](S s) { return std::uint32_t(BitmapDrawCircle(s.a, 22, 15, 13, 1, 0, 0, 9, 8, 7, 6)); }},
      {"BitmapDrawEllipse",
       [](S s) {
         return std::uint32_t(BitmapDrawEllipse(s.a, 21, 16, 17, 9, 2, 0, 0, 30, 220, 250, 255));
       }},
      {"BitmapFillRect", [](S s) { return BitmapFillRect(s.a, -3, 2, 20, 40, 1, 2, 3, 4); }},
      {"BitmapFilter",
       [](S s) { return std::uint32_t(BitmapFilter(s.a, 5, 3, s.kernel, 7)); }},
      {"BitmapFilter33",
       [](S s) { return std::uint32_t(BitmapFilter33(s.a, -2, -1, 0, -1, 1, 1, 0, 1, 2, 3)); }},
      {"BitmapFilter34 tilt",
       [](S s) { return std::uint32_t(BitmapFilter34(s.a, 61, -13, 0, 0, 31, 0, 0, -1, 61)); }},
      {"BitmapFilter34 zoom",
       [](S s) { return std::uint32_t(BitmapFilter34(s.a, 2, 1, 0, -1, 3, 0, 0, 0, 5)); }},
      {"BitmapGetPixel", [](S s) { return std::uint32_t(BitmapGetPixel(s.a, 7, 9, 2)); }},
      {"BitmapPixelize", [](S s) { return BitmapPixelize(s.a, 7, 5); }},
      {"BitmapRGBABust",
       [](S s) { return std::uint32_t(BitmapRGBABust(s.a, 1, 2, 3, 4, 5, 6, 7, 8, 9)); }},
      {"BitmapRGBACarmim", [](S s) { return std::uint32_t(BitmapRGBACarmim(s.a)); }},
      {"BitmapRGBAInvert", [](S s) { return std::uint32_t(BitmapRGBAInvert(s.a)); }},
      {"BitmapRGBASepia", [](S s) { return std::uint32_t(BitmapRGBASepia(s.a)); }},
      {"BitmapRipple rows", [](S s) { return BitmapRipple(s.a, s.b, 7, 5, 0); }},
      {"BitmapRipple columns", [](S s) { return BitmapRipple(s.a, s.b, 9, -6, 1); }},
      {"BitmapRippleCircle",
       [](S s) { return std::uint32_t(BitmapRippleCircle(s.a, 22, 15, 3, 7, 40, 19)); }},
      {"BitmapRippleCircle strong",
       [](S s) { return std::uint32_t(BitmapRippleCircle(s.a, 0, 30, 4, 11, 100, 60)); }},
      {"BitmapSimpleBLT", [](S s) { return BitmapSimpleBLT(s.a, s.b, -1, 3, 2, 0, 30, 30); }},
      {"BitmapSplit diagonal", [](S s) { return BitmapSplit(s.a, s.b, 1, 1); }},
      {"BitmapSplit steps", [](S s) { return BitmapSplit(s.a, s.b, -5, 3); }},
      {"BitmapSplit columns", [](S s) { return BitmapSplit(s.a, s.b, 7, -4); }},
      {"BitmapTilemap",
       [](S s) { return BitmapTilemap(s.tile_ids, s.keys, s.layers, s.sheet, 0, s.cells, 0, 0, 1); }},
      {"BitmapTint", [](S s) { return std::uint32_t(BitmapTint(s.a, 40, 0, 0, 255)); }},
      {"BitmapToGrayscale", [](S s) { return std::uint32_t(BitmapToGrayscale(s.a)); }},
      {"BitmapTransferBLT atop",
       [](S s) { return BitmapTransferBLT(s.a, s.b, 2, 1, 0, 3, 39, 26, 2, 200); }},
      {"BitmapTransitionIN",
       [](S s) { return BitmapTransitionIN(s.a, s.grey, 100, 287, 32); }},
      {"INFO", [](S) { return std::uint32_t(INFO()[0]); }},
      {"KeyboardTrigger", [](S) { return std::uint32_t(KeyboardTrigger(0x41)); }},
      {"Monochrome", [](S s) { return std::uint32_t(Monochrome(s.a)); }},
  };
  return calls;
}

// Runs f with the control register set to `csr` and gives the register as f
// left it; the test's own register is put back before anything else runs.
std::uint32_t register_after(std::uint32_t csr, const std::function<void()>& f) {
  const std::uint32_t own = _mm_getcsr();
  _mm_setcsr(csr);
  f();
  const std::uint32_t after = _mm_getcsr();
  _mm_setcsr(own);
  return after;
}

// Control registers a host may call with: every exception flag already
// raised, the three other rounding modes, flush-to-zero with
// denormals-are-zero (alone and with rounding toward zero), and every
// exception unmasked (an inexact result would trap).
constexpr struct HostRegister {
  const char* name;
  std::uint32_t csr;
} kHostRegisters[] = {
    {"nearest, every flag raised", 0x1FBF}, {"toward -inf", 0x3F80}, {"toward +inf", 0x5F80},
    {"toward zero", 0x7F80},                {"FTZ + DAZ", 0x9FC0},   {"FTZ + DAZ toward zero", 0xFFC0},
    {"exceptions unmasked", 0x0000},
};

// Every export gives the same result and bytes as under the default
// register, and hands the register back exactly as it was called with.
TEST(HostState, ControlRegisterChangesNoByteAndIsGivenBack) {
  Stage stage;
  for (const ExportCall& c : export_calls()) {
    SCOPED_TRACE(c.name);
    std::uint32_t result = 0;
    stage.reset();
    EXPECT_EQ(register_after(0x1F80, [&] { result = c.call(stage); }), 0x1F80u);
    const std::uint32_t expected_result = result;
    const auto expected = stage.bytes();
    for (const HostRegister& r : kHostRegisters) {
      SCOPED_TRACE(r.name);
      stage.reset();
      EXPECT_EQ(register_after(r.csr, [&] { result = c.call(stage); }), r.csr);
      EXPECT_EQ(result, expected_result);
      EXPECT_TRUE(stage.bytes() == expected) << "other bytes";
    }
  }
}

// Dissolve seeds the process's generator from the clock and then draws from
// it once per pixel of the clipped rectangle: the host's next rand() is the
// one after srand(time) and that many draws. A rectangle clipped by both
// bitmaps counts only the pairs it keeps.
struct DrawCase {
  std::int32_t dx, dy, sx, sy, w, h, draws;
};

void expect_draws(std::int32_t dst, std::int32_t src, const DrawCase& c) {
  SCOPED_TRACE(c.draws);
  bool checked = false;
  for (int attempt = 0; attempt < 5 && !checked; ++attempt) {
    const std::time_t t0 = std::time(nullptr);
    ASSERT_EQ(BitmapBlendBLT(dst, src, c.dx, c.dy, c.sx, c.sy, c.w, c.h, 12, 128), 1);
    const int next = std::rand();
    if (std::time(nullptr) != t0) continue;  // the second changed: try again
    std::srand(static_cast<unsigned>(t0));
    for (std::int32_t i = 0; i < c.draws; ++i) std::rand();
    EXPECT_EQ(next, std::rand());
    checked = true;
  }
  EXPECT_TRUE(checked);
}

TEST(HostState, DissolveDrawsFromTheProcesssGenerator) {
  HostArena host;
  const auto dst = host.bitmap(19, 13), src = host.bitmap(23, 11);
  host.randomize(src, 5);
  for (const DrawCase c : {DrawCase{0, 0, 0, 0, 16, 16, 16 * 11},
                           DrawCase{3, 2, 5, 1, 100, 100, 16 * 10}, DrawCase{-4, 0, 0, 0, 7, 3, 7 * 3},
                           DrawCase{0, 0, 0, 0, 0, 9, 0}, DrawCase{19, 0, 0, 0, 5, 5, 0}})
    expect_draws(dst, src, c);
}

#if defined(__GLIBC__)
// The host may give glibc's generator a state array of its own, and so a
// generator of another kind (8, 32, 64 or 256 bytes) or the default kind in
// the host's array (128 bytes): dissolve draws from it all the same.
TEST(HostState, DissolveDrawsFromAHostsOwnGeneratorState) {
  HostArena host;
  const auto dst = host.bitmap(19, 13), src = host.bitmap(23, 11);
  host.randomize(src, 6);
  for (const std::size_t bytes : {8u, 32u, 64u, 128u, 256u}) {
    SCOPED_TRACE(bytes);
    alignas(8) char state[256];
    char* const old = initstate(1, state, bytes);
    for (const DrawCase c : {DrawCase{0, 0, 0, 0, 16, 16, 16 * 11}, DrawCase{0, 0, 0, 0, 7, 3, 7 * 3}})
      expect_draws(dst, src, c);
    setstate(old);
  }
}
#endif

}  // namespace
