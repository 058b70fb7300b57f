// The timed cases of the exports, shared by the native benchmark and the
// Win32 timing program: the same bitmaps, sizes and arguments in both.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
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

// Which bitmaps a case writes; they are set back to their first contents
// before every timed call, outside the timing.
enum Writes : unsigned { kNone = 0, kDst = 1, kSrc = 2, kSecond = 4 };

// The bitmaps and host arrays of one size. All pixels, alpha included, are
// random bytes.
struct Fixture {
  zelt_test::HostArena* host = nullptr;
  std::int32_t w = 0, h = 0;
  std::int32_t dst = 0, src = 0, second = 0, grey = 0, sheet = 0;
  std::int32_t kernel[3] = {};  // box kernels of 3×3, 5×5, 9×9
  std::int32_t tile_ids = 0, keys = 0, layers = 0;
  std::vector<std::uint8_t> dst0, src0, second0;

  std::uint8_t* dst_pixels() const { return host->base(dst); }
  std::uint8_t* src_pixels() const { return host->base(src); }
  std::size_t bytes() const { return std::size_t(w) * std::size_t(h) * 4; }
  // Sets back the bitmaps in `writes`: whole, or only columns w/2 and on of
  // each row.
  void restore(unsigned writes, bool right_half = false) const;
};

// Makes the bitmaps of a w × h fixture in `host`.
Fixture make_fixture(zelt_test::HostArena& host, std::int32_t w, std::int32_t h);

struct Case {
  std::string name;         // "BitmapBLT/opacity:255"; peers "pixman:OVER", ...
  std::string export_name;  // empty for an anchor or a peer
  unsigned writes = kDst;
  bool per_call = false;    // outlines: reported per call, not per pixel
  std::function<double(const Fixture&)> pixels;  // pixels the call works on
  std::function<void(const Api&, const Fixture&)> run;
  // The case writes only columns w/2 and on of each row: only they are set
  // back, so that setting back moves no more memory than the call does.
  bool right_half = false;
};

// The widths of the narrow BitmapBLT cases (W × h in one call) and the
// sides of the sprite cases (one call per cell).
inline constexpr std::int32_t kNarrowWidths[] = {1, 2, 4, 7, 8};
inline constexpr std::int32_t kSpriteSides[] = {8, 32};

// The general homography of BitmapFilter34/general (a..k): a rotation of
// about 6 degrees under perspective (the denominator grows along both axes),
// so the source row changes every ~23 pixels along a destination row; about
// 3 % of the pixels map outside. The peer maps the same way.
inline constexpr std::int32_t kGeneralHomography[9] = {8192, -850, 480000, 850,  8192,
                                                       -850000, 1,  1,      8192};

// Every export case, and the memcpy anchor.
std::vector<Case> export_cases();

// The sizes: a cache-sized and a screen-sized bitmap.
struct Size {
  std::int32_t w, h;
};
inline constexpr Size kSizes[] = {{640, 480}, {1920, 1080}};

std::string size_name(Size s);

// Arena bytes that both fixtures need.
inline constexpr std::size_t kArenaBytes = std::size_t{160} << 20;

}  // namespace zelt_bench
