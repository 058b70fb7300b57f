/*
 * Builds the bitmaps, the list of timed cases and the preparation step that a timing program
 * combines. A Fixture holds the inputs of one bitmap size, and a Case holds callbacks that take
 * any Fixture, so one list of cases serves every size. For each timed call the program first runs
 * prepare with the case's masks and blocks, then the case's run callback. The masks, blocks and
 * pixel count of a case must describe what its run callback touches, because nothing here compares
 * them.
 */
#include "cases.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace zelt_bench {

// Row k describes the kernel that make_fixture stores in f.kernel[k], so the order must follow the
// Kernel enum. Each divisor is the sum of its kernel's weights, for example 16 · 16 = 256 for
// binomial5x5 and 256 · 256 = 65536 for binomial9x9.
const KernelInfo kKernelInfo[kKernels] = {
    {"3x3", 3, 9},           {"5x5", 5, 25},           {"9x9", 9, 81},
    {"3x3/16", 3, 16},       {"binomial5x5", 5, 256},  {"binomial9x9", 9, 65536},
};

// The export list expands to one string comparison per export, each returning the member pointer
// of that name. An unknown name and an export whose pointer is null both give null, so a caller
// can skip the case on one test.
const void* Api::find(const std::string& name) const {
#define ZELT_EXPORT(ordinal, n, kind, ready, params) \
  if (name == #n) return reinterpret_cast<const void*>(n);
#include "frame/export_list.inc"
#undef ZELT_EXPORT
  return nullptr;
}

namespace {

// A volatile store counts as a visible effect, so the compiler must keep the reads in prepare that
// lead to the stored sum.
volatile std::uint8_t warm_sink;

}  // namespace

// Works in two passes, setting back first and reading through second, so that the read pass ends
// with every touched bitmap recently used. Offsets are not checked: each block must lie inside the
// bitmap and have a width of at least 1.
void prepare(const Fixture& f, unsigned writes, unsigned reads, const std::vector<Block>& blocks) {
  const std::size_t row = std::size_t(f.w) * 4;
  // Without blocks, one block covering the full bitmap stands in, so both passes need a single row
  // loop.
  const Block whole[] = {{0, 0, f.w, f.h}};
  const Block* first = blocks.empty() ? whole : blocks.data();
  const Block* last = blocks.empty() ? whole + 1 : blocks.data() + blocks.size();
  // Hands `visit` the byte offset and byte length of each row of each block. With w = 640 the
  // block {320, 0, 320, 480} gives offsets 1280, 3840, 6400 and so on, each with 1280 bytes.
  const auto each_row = [&](auto&& visit) {
    for (const Block* b = first; b != last; ++b)
      for (std::int32_t r = b->row; r < b->row + b->h; ++r)
        visit(std::size_t(r) * row + std::size_t(b->x) * 4, std::size_t(b->w) * 4);
  };
  // Only these two bitmaps have a saved band. A case that named another bitmap in `writes` would
  // have it read through but not set back.
  const std::pair<unsigned, const std::vector<std::uint8_t>*> bands[] = {
      {kDst, &f.dst_band}, {kSecond, &f.second_band}};
  // Band size in bytes, used as a divisor below. It is never zero for a fixture from make_fixture,
  // which keeps at least one row.
  const std::size_t band = std::size_t(f.band_rows) * row;
  for (const auto& [bit, copy] : bands) {
    if (!(writes & bit)) continue;
    std::uint8_t* p = f.host->base(bit == kDst ? f.dst : f.second);
    const std::uint8_t* from = copy->data();
    // The band is a whole number of rows, so the remainder keeps the column and turns row r into r
    // % band_rows, and a row's span cannot run past the band's end. With w = 640 the band has 204
    // rows, so bitmap row 205 is set back from band row 1.
    each_row([&](std::size_t at, std::size_t n) { std::memcpy(p + at, from + at % band, n); });
  }
  const unsigned touched = writes | reads;
  // The destination comes last, which leaves it the most recently read of the bitmaps.
  const std::pair<unsigned, std::int32_t> all[] = {
      {kSheet, f.sheet}, {kGrey, f.grey}, {kSecond, f.second}, {kSrc, f.src}, {kDst, f.dst}};
  std::uint8_t sum = 0;
  for (const auto& [bit, id] : all) {
    if (!(touched & bit)) continue;
    const std::uint8_t* p = f.host->base(id);
    // The sheet is 256 × 256 at every fixture size, so the blocks, which are in the fixture's
    // coordinates, do not apply to it and it is read whole.
    if (bit == kSheet) {
      for (std::size_t i = 0; i < 256 * 256 * 4; i += 64) sum = std::uint8_t(sum + p[i]);
      continue;
    }
    // One byte of every cache line of each row's span.
    each_row([&](std::size_t at, std::size_t n) {
      for (std::size_t i = at; i < at + n; i += 64) sum = std::uint8_t(sum + p[i]);
      // A span need not start on a cache line, so steps of 64 can miss its last line. A 32-byte
      // span starting 48 bytes into a line is read once by the loop, at 48, but ends at 79 in the
      // next line.
      sum = std::uint8_t(sum + p[at + n - 1]);
    });
  }
  warm_sink = sum;
}

// The width is w − w/2 rather than w/2, so that an odd width keeps its last column: 641 gives x =
// 320 and 321 columns.
std::vector<Block> right_half_blocks(const Fixture& f) { return {{f.w / 2, 0, f.w - f.w / 2, f.h}}; }

std::vector<Block> narrow_blocks(const Fixture& f, std::int32_t width) { return {{0, 0, width, f.h}}; }

std::vector<Block> sprite_blocks(const Fixture& f, std::int32_t side) {
  // A sprite at (x, y), y counted from the top, covers memory rows
  // h − y − side to h − y − 1.
  std::vector<Block> b;
  // With h = 480 and side 8, a sprite at y = 0 becomes rows 472 to 479. Any side other than 8
  // takes the 32-pixel spots.
  for (const auto& [x, y] : side == 8 ? f.spots8 : f.spots32) b.push_back({x, f.h - y - side, side, side});
  return b;
}

std::string size_name(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// The fixture keeps a plain pointer to `host`, which must outlive it. The order of steps matters:
// the bitmaps are filled with random bytes, then the bands are taken from them, then the bands are
// repeated over the bitmaps.
Fixture make_fixture(zelt_test::HostArena& host, std::int32_t w, std::int32_t h) {
  Fixture f;
  f.host = &host;
  f.w = w, f.h = h;
  f.dst = host.bitmap(w, h);
  f.src = host.bitmap(w, h);
  f.second = host.bitmap(w, h);
  f.grey = host.bitmap(w, h);
  f.sheet = host.bitmap(256, 256);
  // Depends on the size alone, so every run and both timing programs ask for the same data. The
  // offsets 1 to 5 give each bitmap its own seed.
  const auto seed = static_cast<std::uint32_t>(w * 7 + h);
  host.randomize(f.dst, seed + 1);
  host.randomize(f.src, seed + 2);
  host.randomize(f.second, seed + 3);
  host.randomize(f.grey, seed + 4);
  host.randomize(f.sheet, seed + 5);
  const std::size_t row = std::size_t(w) * 4;
  // As many whole rows as fit in 512 KiB, held between 1 and h: 204 rows at width 640, 68 at 1920
  // and 34 at 3840.
  f.band_rows = std::max<std::int32_t>(1, std::min<std::int32_t>(h, std::int32_t((512u << 10) / row)));
  // Repeating the band makes the bitmap match what prepare later writes, so the first call starts
  // from the same pixels as the following ones.
  for (const auto& [id, band] : {std::pair{f.dst, &f.dst_band}, std::pair{f.second, &f.second_band}}) {
    std::uint8_t* p = host.base(id);
    band->assign(p, p + std::size_t(f.band_rows) * row);
    // Copies row by row because h need not be a multiple of band_rows: 480 rows are two bands of
    // 204 and 72 rows of a third. The first band is copied onto itself unchanged.
    for (std::size_t at = 0; at < f.bytes(); at += row)
      std::memcpy(p + at, band->data() + at % band->size(), row);
  }
  // The weights sum to 16 and 256, so their outer products sum to the squares of these, the
  // divisors in kKernelInfo.
  const std::vector<std::int32_t> smooth = {1, 4, 6, 4, 1}, wide = {1, 8, 28, 56, 70, 56, 28, 8, 1};
  const auto outer = [](const std::vector<std::int32_t>& v) {
    std::vector<std::int32_t> k;
    for (const auto r : v)
      for (const auto c : v) k.push_back(r * c);
    return k;
  };
  const auto ones = [](int n) { return std::vector<std::int32_t>(std::size_t(n * n), 1); };
  f.kernel[kBox3] = host.array(ones(3));
  f.kernel[kBox5] = host.array(ones(5));
  f.kernel[kBox9] = host.array(ones(9));
  f.kernel[kSmooth3] = host.array({1, 2, 1, 2, 4, 2, 1, 2, 1});
  f.kernel[kBinomial5] = host.array(outer(smooth));
  f.kernel[kBinomial9] = host.array(outer(wide));
  // One layer per cell, every key 7, tile ids spread over the sheet's 64 tiles.
  const std::size_t cells = std::size_t(w / 32) * std::size_t(h / 32);
  // Only whole 32 × 32 cells count: 1920 × 1080 has 60 · 33 = 1980, and its remaining 24 rows have
  // none.
  std::vector<std::int32_t> ids(cells), keys(cells, 7);
  // One generator feeds the tile ids, then the 8-pixel spots, then the 32-pixel ones, so adding or
  // moving a draw changes everything after it. The standard fixes the output of mt19937, and plain
  // remainders avoid the distributions, whose results may differ between standard libraries.
  std::mt19937 rng(seed);
  // Ids run from 384 to 447.
  for (auto& id : ids) id = 384 + static_cast<std::int32_t>(rng() % 64);
  f.tile_ids = host.array(ids);
  f.keys = host.array(keys);
  f.layers = host.array({0, 0, 1});
  for (auto* spots : {&f.spots8, &f.spots32}) {
    const std::int32_t side = spots == &f.spots8 ? 8 : 32;
    for (int i = 0; i < kSprites; ++i) {
      // The remainder runs from 0 to w − side, so the sprite stays inside: 0 to 632 for w = 640
      // and side 8. The bitmap must be at least `side` pixels each way, as w = side − 1 would
      // divide by zero. Spots may overlap or repeat.
      const auto x = static_cast<std::int32_t>(rng() % std::uint32_t(w - side + 1));
      const auto y = static_cast<std::int32_t>(rng() % std::uint32_t(h - side + 1));
      spots->emplace_back(x, y);
    }
  }
  return f;
}

double ripple_disc_pixels(const Fixture& f) {
  // A pixel changes when its truncated distance is at most the radius, that
  // is when dx² + dy² < (radius + 1)².
  const std::int64_t cx = f.w / 2, cy = f.h / 2, r1 = std::int64_t{kRippleRadius} + 1;
  // Comparing squares in integers avoids a square root. With radius 200 the limit is 201² = 40401:
  // dx = 200, dy = 20 gives 40400 and counts, while dy = 21 gives 40441 and does not.
  double n = 0;
  // The walk is clipped to the bitmap, which matters only where a side is too short for the
  // 401-pixel box.
  for (std::int64_t y = std::max<std::int64_t>(cy - kRippleRadius, 0);
       y <= std::min<std::int64_t>(cy + kRippleRadius, f.h - 1); ++y)
    for (std::int64_t x = std::max<std::int64_t>(cx - kRippleRadius, 0);
         x <= std::min<std::int64_t>(cx + kRippleRadius, f.w - 1); ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r1 * r1) n += 1;
  return n;
}

namespace {

double frame_pixels(const Fixture& f) { return double(f.w) * double(f.h); }

// A case over the whole bitmap that writes `writes` and reads `reads`.
Case frame_case(std::string name, std::string export_name, unsigned writes, unsigned reads,
                std::function<void(const Api&, const Fixture&)> run, bool whole = false) {
  // `blocks` stays empty, which makes prepare work on whole bitmaps. Callers that touch less must
  // replace both `pixels` and `blocks`.
  Case c;
  c.name = std::move(name);
  c.export_name = std::move(export_name);
  c.writes = writes;
  c.reads = reads;
  c.pixels = frame_pixels;
  c.run = std::move(run);
  c.whole = whole;
  return c;
}

// A whole-bitmap export that changes the destination in place.
Case in_place(std::string name, std::string export_name,
              std::function<void(const Api&, const Fixture&)> run) {
  // Such a call works on its own earlier output unless the destination is set back, hence kDst in
  // `writes`. The final true also runs the case at the scaling size.
  return frame_case(std::move(name), std::move(export_name), kDst, kNone, std::move(run), true);
}

}  // namespace

// The callbacks outlive the loops that create them, so they capture loop variables by value.
std::vector<Case> export_cases() {
  std::vector<Case> c;
  // An empty export name skips the lookup in Api::find. The name must keep its "memcpy" prefix,
  // because runs_at uses it to admit the case at the scaling size.
  c.push_back(frame_case("memcpy", "", kDst, kSrc, [](const Api&, const Fixture& f) {
    std::memcpy(f.dst_pixels(), f.src_pixels(), f.bytes());
  }));
  // The same copy called again and again with nothing in between: the
  // steady state that the prepared regime stands in for.
  c.push_back(frame_case("memcpy/repeated", "", kNone, kNone, [](const Api&, const Fixture& f) {
    std::memcpy(f.dst_pixels(), f.src_pixels(), f.bytes());
  }));

  // Compositing.
  for (int op : {255, 128})
    c.push_back(frame_case("BitmapBLT/opacity:" + std::to_string(op), "BitmapBLT", kDst, kSrc,
                           [op](const Api& a, const Fixture& f) {
                             a.BitmapBLT(f.dst, f.src, 0, 0, 0, 0, f.w, f.h, op);
                           }));
  // Narrow rectangles, W × the height: the rows shorter than a vector.
  for (int width : {1, 2, 4, 7, 8})
    for (int op : {255, 128}) {
      Case n = frame_case("BitmapBLT/narrow:" + std::to_string(width) + "/opacity:" +
                              std::to_string(op),
                          "BitmapBLT", kDst, kSrc, [width, op](const Api& a, const Fixture& f) {
                            a.BitmapBLT(f.dst, f.src, 0, 0, 0, 0, width, f.h, op);
                          });
      n.pixels = [width](const Fixture& f) { return double(width) * double(f.h); };
      // Must describe the same columns as the call above, or the call would meet pixels that were
      // not set back or read through.
      n.blocks = [width](const Fixture& f) { return narrow_blocks(f, width); };
      c.push_back(std::move(n));
    }
  // Sprites: kSprites calls of side × side at spots spread over the bitmap.
  for (int side : {8, 32})
    for (int op : {255, 128}) {
      const std::string s = std::to_string(side);
      Case n = frame_case("BitmapBLT/sprite:" + s + "x" + s + "/opacity:" + std::to_string(op),
                          "BitmapBLT", kDst, kSrc, [side, op](const Api& a, const Fixture& f) {
                            // Source and destination use the same position, so one list of blocks
                            // describes both bitmaps.
                            for (const auto& [x, y] : side == 8 ? f.spots8 : f.spots32)
                              a.BitmapBLT(f.dst, f.src, x, y, x, y, side, side, op);
                          });
      // Counts every call in full, overlaps included: 1024 · 64 = 65536 pixels for side 8 and
      // 1048576 for side 32.
      n.pixels = [side](const Fixture&) { return double(kSprites) * side * side; };
      n.blocks = [side](const Fixture& f) { return sprite_blocks(f, side); };
      c.push_back(std::move(n));
    }
  // The reference of the split: a transfer of exactly the rectangle the
  // split at row step 1 moves (the right half, rows of w − w/2 pixels).
  // Rows that cover half the bitmap cost more per pixel than the whole
  // frame's one block, so the full-frame case is not the same pixels.
  {
    Case half = frame_case("BitmapBLT/split-half", "BitmapBLT", kDst, kSrc,
                           [](const Api& a, const Fixture& f) {
                             a.BitmapBLT(f.dst, f.src, f.w / 2, 0, f.w / 2, 0, f.w - f.w / 2, f.h,
                                         255);
                           });
    half.pixels = [](const Fixture& f) { return double(f.w - f.w / 2) * double(f.h); };
    // Shares its blocks with the BitmapSplit case, so both have the same region prepared.
    half.blocks = right_half_blocks;
    c.push_back(std::move(half));
  }
  c.push_back(frame_case("BitmapSimpleBLT", "BitmapSimpleBLT", kDst, kSrc,
                         [](const Api& a, const Fixture& f) {
                           a.BitmapSimpleBLT(f.dst, f.src, 0, 0, 0, 0, f.w, f.h);
                         }));
  c.push_back(frame_case("BitmapClearRect", "BitmapClearRect", kDst, kNone,
                         [](const Api& a, const Fixture& f) { a.BitmapClearRect(f.dst, 0, 0, f.w, f.h); }));
  c.push_back(frame_case("BitmapFillRect", "BitmapFillRect", kDst, kNone, [](const Api& a, const Fixture& f) {
    a.BitmapFillRect(f.dst, 0, 0, f.w, f.h, 200, 120, 40, 255);
  }));
  for (int mode = 0; mode <= 3; ++mode)
    for (int op : {255, 128})
      c.push_back(frame_case(
          "BitmapTransferBLT/mode:" + std::to_string(mode) + "/opacity:" + std::to_string(op),
          "BitmapTransferBLT", kDst, kSrc, [mode, op](const Api& a, const Fixture& f) {
            a.BitmapTransferBLT(f.dst, f.src, 0, 0, 0, 0, f.w, f.h, mode, op);
          }));
  for (int mode = 0; mode <= 12; ++mode)
    for (int op : {255, 128})
      c.push_back(frame_case(
          "BitmapBlendBLT/mode:" + std::to_string(mode) + "/opacity:" + std::to_string(op),
          "BitmapBlendBLT", kDst, kSrc, [mode, op](const Api& a, const Fixture& f) {
            a.BitmapBlendBLT(f.dst, f.src, 0, 0, 0, 0, f.w, f.h, mode, op);
          }));

  // Colour adjustments.
  for (int level : {50, 100})
    c.push_back(in_place("BitmapColorBrightness/level:" + std::to_string(level),
                         "BitmapColorBrightness",
                         [level](const Api& a, const Fixture& f) { a.BitmapColorBrightness(f.dst, level); }));
  for (int level : {-100, 50, 200})
    c.push_back(in_place("BitmapColorContrast/level:" + std::to_string(level), "BitmapColorContrast",
                         [level](const Api& a, const Fixture& f) { a.BitmapColorContrast(f.dst, level); }));
  for (int level : {0, 500, 2000})
    c.push_back(in_place("BitmapColorSaturation/level:" + std::to_string(level),
                         "BitmapColorSaturation",
                         [level](const Api& a, const Fixture& f) { a.BitmapColorSaturation(f.dst, level); }));
  c.push_back(in_place("BitmapTint/level:50", "BitmapTint",
                       [](const Api& a, const Fixture& f) { a.BitmapTint(f.dst, 50, 0, 0, 255); }));
  c.push_back(in_place("BitmapColorize/level:50", "BitmapColorize",
                       [](const Api& a, const Fixture& f) { a.BitmapColorize(f.dst, 50, 0, 0, 255); }));
  c.push_back(in_place("BitmapToGrayscale", "BitmapToGrayscale",
                       [](const Api& a, const Fixture& f) { a.BitmapToGrayscale(f.dst); }));
  c.push_back(in_place("Monochrome", "Monochrome", [](const Api& a, const Fixture& f) { a.Monochrome(f.dst); }));
  c.push_back(in_place("BitmapRGBAInvert", "BitmapRGBAInvert",
                       [](const Api& a, const Fixture& f) { a.BitmapRGBAInvert(f.dst); }));
  c.push_back(in_place("BitmapRGBASepia", "BitmapRGBASepia",
                       [](const Api& a, const Fixture& f) { a.BitmapRGBASepia(f.dst); }));
  c.push_back(in_place("BitmapRGBACarmim", "BitmapRGBACarmim",
                       [](const Api& a, const Fixture& f) { a.BitmapRGBACarmim(f.dst); }));
  c.push_back(in_place("BitmapRGBABust", "BitmapRGBABust", [](const Api& a, const Fixture& f) {
    a.BitmapRGBABust(f.dst, 0, 1, 0, 1, 0, 0, 1, 1, 1);
  }));
  c.push_back(in_place("BitmapColor6Bit", "BitmapColor6Bit",
                       [](const Api& a, const Fixture& f) { a.BitmapColor6Bit(f.dst); }));

  // Drawing: outlines are timed per call.
  for (int t : {1, 5}) {
    // The destination is listed as read, not written: it is read through before each call but not
    // set back, so an outline stays in it for the next call.
    Case circle = frame_case("BitmapDrawCircle/radius:200/thickness:" + std::to_string(t),
                             "BitmapDrawCircle", kNone, kDst, [t](const Api& a, const Fixture& f) {
                               a.BitmapDrawCircle(f.dst, f.w / 2, f.h / 2, 200, t, 0, 0, 200, 120,
                                                  40, 255);
                             });
    // `pixels` still returns the whole frame here, so a report must look at this flag before
    // dividing by it.
    circle.per_call = true;
    c.push_back(std::move(circle));
    Case ellipse = frame_case("BitmapDrawEllipse/200x120/thickness:" + std::to_string(t),
                              "BitmapDrawEllipse", kNone, kDst, [t](const Api& a, const Fixture& f) {
                                a.BitmapDrawEllipse(f.dst, f.w / 2, f.h / 2, 200, 120, t, 0, 0, 200,
                                                    120, 40, 255);
                              });
    ellipse.per_call = true;
    c.push_back(std::move(ellipse));
  }

  // Filters and distortions.
  for (int k = 0; k < kKernels; ++k) {
    // The same index selects the description here and the host array in the fixture, which is why
    // both follow the Kernel enum.
    const KernelInfo info = kKernelInfo[k];
    c.push_back(in_place(std::string("BitmapFilter/") + info.name, "BitmapFilter",
                         [k, info](const Api& a, const Fixture& f) {
                           a.BitmapFilter(f.dst, info.size, info.size, f.kernel[k], info.divisor);
                         }));
  }
  // Passes the weights of kSmooth3 and their sum, 16, as plain arguments, so it does the
  // arithmetic of the "3x3/16" case without a host array.
  c.push_back(in_place("BitmapFilter33", "BitmapFilter33", [](const Api& a, const Fixture& f) {
    a.BitmapFilter33(f.dst, 1, 2, 1, 2, 4, 2, 1, 2, 1, 16);
  }));
  for (const Homography& m : kMaps)
    c.push_back(in_place(std::string("BitmapFilter34/") + m.name, "BitmapFilter34",
                         [m](const Api& a, const Fixture& f) {
                           a.BitmapFilter34(f.dst, m.a, m.b, m.c, m.d, m.e, m.f, m.g, m.h, m.k);
                         }));
  c.push_back(in_place("BitmapPixelize/8x8", "BitmapPixelize",
                       [](const Api& a, const Fixture& f) { a.BitmapPixelize(f.dst, 8, 8); }));
  // Counted over the disc it can change, not the box it walks.
  {
    // Has no blocks, so the whole bitmap is prepared even though only the disc is counted.
    Case ripple = frame_case("BitmapRippleCircle/radius:200", "BitmapRippleCircle", kDst, kNone,
                             [](const Api& a, const Fixture& f) {
                               a.BitmapRippleCircle(f.dst, f.w / 2, f.h / 2, 0, 16, 50, kRippleRadius);
                             });
    ripple.pixels = ripple_disc_pixels;
    c.push_back(std::move(ripple));
  }

  // Scene effects.
  {
    Case tiles = frame_case("BitmapTilemap/1layer", "BitmapTilemap", kDst, kSheet,
                            [](const Api& a, const Fixture& f) {
                              a.BitmapTilemap(f.tile_ids, f.keys, f.layers, f.sheet, 0, f.dst, 0, 0, 7);
                            });
    // Dividing before multiplying drops partial cells, in step with the cell count in
    // make_fixture: 1080 becomes 1056, giving 1920 · 1056 = 2027520 pixels.
    tiles.pixels = [](const Fixture& f) { return double(f.w / 32 * 32) * double(f.h / 32 * 32); };
    c.push_back(std::move(tiles));
  }
  // Row step 1, column step 0: the right half moves, one row per strip.
  {
    // Both bitmaps are in `writes`, so the right half of each is set back from its own band before
    // every call.
    Case split = frame_case("BitmapSplit/step:1", "BitmapSplit", kDst | kSecond, kNone,
                            [](const Api& a, const Fixture& f) { a.BitmapSplit(f.dst, f.second, 1, 0); });
    split.pixels = [](const Fixture& f) { return double(f.w - f.w / 2) * double(f.h); };
    split.blocks = right_half_blocks;
    c.push_back(std::move(split));
  }
  // Uses frame_case with an explicit true because in_place would leave the source out of `reads`,
  // and the case would then start without it read through.
  for (int direction : {0, 1})
    c.push_back(frame_case(direction == 0 ? "BitmapRipple/rows" : "BitmapRipple/columns",
                           "BitmapRipple", kDst, kSrc,
                           [direction](const Api& a, const Fixture& f) {
                             a.BitmapRipple(f.dst, f.src, 20, 10, direction);
                           },
                           true));
  // The grey bitmap is the one read here, so it is named in `reads` in place of the source.
  c.push_back(frame_case("BitmapTransitionIN", "BitmapTransitionIN", kDst, kGrey,
                         [](const Api& a, const Fixture& f) {
                           a.BitmapTransitionIN(f.dst, f.grey, 100, 255, 55);
                         },
                         true));
  return c;
}

}  // namespace zelt_bench
