// The timed cases of the exports, shared by the native benchmark and the
// Win32 timing program: the same bitmaps, sizes and arguments in both.
//
// Regime, the same for every export and every reference: warm, in one
// process. Before each timed call the bitmaps the case writes are set back
// to their first contents and then every bitmap the case reads or writes is
// read through once, both outside the timing; so each call starts from the
// same pixels and finds its bitmaps in the cache as a call repeated frame
// after frame would (at 1920 × 1080 two bitmaps fit the last-level cache;
// at 3840 × 2160 one does not, and every call streams from memory).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "test_host.h"
#include "zeltcore.h"

namespace zelt_bench {

// One pointer per export of the library, null where the loaded library does
// not have it.
struct Api {
#define ZELT_EXPORT(ordinal, name, kind, ready, params) decltype(&::name) name = nullptr;
#include "frame/export_list.inc"
#undef ZELT_EXPORT
  // The pointer of the export called `name`, or null.
  const void* find(const std::string& name) const;
};

// The bitmaps of a fixture, as a mask: which ones a case writes (set back
// before every timed call) and which ones it reads (read through with the
// written ones before every timed call).
enum Bitmaps : unsigned { kNone = 0, kDst = 1, kSrc = 2, kSecond = 4, kGrey = 8, kSheet = 16 };

// The kernels of BitmapFilter in the fixture.
enum Kernel : int {
  kBox3,       // 3 × 3 ones, divisor 9
  kBox5,       // 5 × 5 ones, divisor 25
  kBox9,       // 9 × 9 ones, divisor 81
  kSmooth3,    // 1 2 1 / 2 4 2 / 1 2 1, divisor 16
  kBinomial5,  // outer product of 1 4 6 4 1, divisor 256
  kBinomial9,  // outer product of 1 8 28 56 70 56 28 8 1, divisor 65536
  kKernels
};
struct KernelInfo {
  const char* name;  // case name part: "3x3", "3x3/16", "binomial5x5", ...
  int size;
  std::int32_t divisor;
};
extern const KernelInfo kKernelInfo[kKernels];

// The bitmaps and host arrays of one size. All pixels, alpha included, are
// random bytes. The bitmaps a case may write (the destination and the
// second) repeat a band of random rows, about 512 KiB, from the bottom up: a
// case sets them back from that band, which stays in the cache, instead of
// from a whole copy, which would take a bitmap's room in the cache from the
// bitmaps the call uses.
struct Fixture {
  zelt_test::HostArena* host = nullptr;
  std::int32_t w = 0, h = 0;
  std::int32_t dst = 0, src = 0, second = 0, grey = 0, sheet = 0;
  std::int32_t kernel[kKernels] = {};
  std::int32_t tile_ids = 0, keys = 0, layers = 0;
  std::int32_t band_rows = 0;
  std::vector<std::uint8_t> dst_band, second_band;
  // Top-left corners of the sprites, spread over the bitmap by a fixed seed.
  std::vector<std::pair<std::int32_t, std::int32_t>> spots8, spots32;

  std::uint8_t* dst_pixels() const { return host->base(dst); }
  std::uint8_t* src_pixels() const { return host->base(src); }
  std::size_t bytes() const { return std::size_t(w) * std::size_t(h) * 4; }
};

// A rectangle of pixels in memory order: `row` counts from the lowest
// address (the bottom row for the exports, the top row for pixman).
struct Block {
  std::int32_t x, row, w, h;
};

// Sets back the bitmaps in `writes`, then reads through every bitmap in
// `writes | reads`: whole, or only `blocks` where there are any.
void prepare(const Fixture& f, unsigned writes, unsigned reads, const std::vector<Block>& blocks);

// Makes the bitmaps of a w × h fixture in `host`.
Fixture make_fixture(zelt_test::HostArena& host, std::int32_t w, std::int32_t h);

struct Case {
  std::string name;         // "BitmapBLT/opacity:255"; peers "pixman:OVER", ...
  std::string export_name;  // empty for an anchor or a peer
  unsigned writes = kDst;
  unsigned reads = kNone;
  bool per_call = false;    // outlines: reported per call, not per pixel
  // Pixels the call can change (its reference counts the same ones).
  std::function<double(const Fixture&)> pixels;
  std::function<void(const Api&, const Fixture&)> run;
  // The rectangles the case touches where it does not touch whole bitmaps:
  // only they are set back and read through, so that preparing moves no
  // more memory than the call does (and takes no longer than a small call).
  std::function<std::vector<Block>(const Fixture&)> blocks;
  // An export that always works on the whole bitmap: also timed at the
  // scaling size.
  bool whole = false;
};

// Every export case, and the memcpy anchors.
std::vector<Case> export_cases();

// The blocks of a case over columns w/2 and on; of narrow rectangles, width
// × the height; of the sprites (side 8 or 32) at their spots.
std::vector<Block> right_half_blocks(const Fixture& f);
std::vector<Block> narrow_blocks(const Fixture& f, std::int32_t width);
std::vector<Block> sprite_blocks(const Fixture& f, std::int32_t side);

// The sizes: a cache-sized and a screen-sized bitmap, and the scaling size,
// where only the whole-bitmap exports and memcpy are timed.
struct Size {
  std::int32_t w, h;
};
inline constexpr Size kSizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};
inline constexpr std::size_t kScalingSize = 2;

// Whether a case runs at size index `size`.
inline bool runs_at(const Case& c, std::size_t size) {
  return size != kScalingSize || c.whole || c.name.rfind("memcpy", 0) == 0;
}

std::string size_name(Size s);

// Arena bytes that all fixtures need.
inline constexpr std::size_t kArenaBytes = std::size_t{200} << 20;

// Sprites per timed call of the sprite cases.
inline constexpr int kSprites = 1024;

// The coefficients of BitmapFilter34's two maps. The mapping's rows count
// from the bottom: source = (a·x + b·m + c, d·x + e·m + f) / (g·x + h·m + k).
struct Homography {
  const char* name;
  std::int32_t a, b, c, d, e, f, g, h, k;
};
// "axis-tilt": the top recedes, each destination row reads one source row
// (the resample's best case); "general": a rotation of about 6° under
// perspective (the denominator grows along both axes), so that the source
// row changes every ~23 pixels along a destination row; about 3 % of the
// pixels map outside.
inline constexpr Homography kMaps[] = {
    {"axis-tilt", 1024, 0, 0, 0, 1024, 0, 0, 1, 1024},
    {"general", 8192, -850, 480000, 850, 8192, -850000, 1, 1, 8192},
};

// The pixels of BitmapRippleCircle's disc (radius kRippleRadius about the
// centre of the bitmap): whole-pixel distance at most the radius.
inline constexpr std::int32_t kRippleRadius = 200;
double ripple_disc_pixels(const Fixture& f);

}  // namespace zelt_bench
