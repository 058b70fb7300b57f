// Clipped block transfers from a source bitmap onto a destination bitmap.
#pragma once

#include <cstdint>
#include <optional>

#include "frame/fill_rows.h"
#include "frame/frame.h"
#include "frame/geometry.h"
#include "frame/simd.h"

namespace zelt {

// The source side of a copying export's call: the source bitmap resolved
// and the rectangle clipped against both bitmaps. Empty when the source has
// no pixels or the clipping refuses (a negative width or height).
struct CopySource {
  BitmapView src;
  CopyRect rect;
};
std::optional<CopySource> resolve_copy_source(const BitmapView& dst, std::int32_t source,
                                              CopyRect r) noexcept;

// The opacity of a block transfer that covers fully wherever the source is
// opaque, as the effects draw.
inline constexpr std::int32_t kFullOpacity = 255;

// Opacity as the compositing exports use it: 0 stays 0 (the call refuses),
// values outside 0..255 are clamped into 1..255.
constexpr std::int32_t clamp_opacity(std::int32_t opacity) noexcept {
  return opacity == 0 ? 0 : opacity < 1 ? 1 : opacity > 255 ? 255 : opacity;
}

// ---- calls by bitmap id -----------------------------------------------------

// The copying family as its exports run it, r the source rectangle at
// (sx, sy) and the destination origin (dx, dy) as passed: the destination
// resolved, the opacity checked, the source resolved and both rectangles
// clipped, then the rule run. kRefused, with nothing changed, where a
// bitmap has no pixels, the clip refuses (a negative width or height) or
// the opacity is 0; kDone otherwise. The block transfer and the transfer
// modes clamp the opacity into 1..255; the blend modes refuse opacity 0 but
// for dissolve, which takes it as passed, and draw dissolve's chance from
// runtime_random(). The clear fits its rectangle as clip_origin_rect does.
std::uint8_t blt_by_id(std::int32_t destination, std::int32_t source, const CopyRect& r,
                       std::int32_t opacity) noexcept;
std::uint8_t simple_blt_by_id(std::int32_t destination, std::int32_t source,
                              const CopyRect& r) noexcept;
std::uint8_t clear_rect_by_id(std::int32_t bitmap, const Rect& r) noexcept;
std::uint8_t transfer_blt_by_id(std::int32_t destination, std::int32_t source, const CopyRect& r,
                                std::int32_t mode, std::int32_t opacity) noexcept;
std::uint8_t blend_blt_by_id(std::int32_t destination, std::int32_t source, const CopyRect& r,
                             std::int32_t mode, std::int32_t opacity) noexcept;

// The weight of one source pixel: m = opacity × source alpha. Full coverage
// is m = 65025 exactly; otherwise u = m / 255, truncated (0 whenever m < 255).
struct Coverage {
  std::int32_t m;
  std::int32_t u;
  constexpr bool full() const noexcept { return m == 65025; }
};

constexpr Coverage coverage(std::int32_t opacity, std::uint8_t source_alpha) noexcept {
  const std::int32_t m = opacity * source_alpha;
  return {m, m / 255};
}

// Alpha growth of a partially covered pixel: u × u / 255, truncated.
constexpr std::int32_t alpha_growth(std::int32_t u) noexcept { return u * u / 255; }

// The rectangle walk of every copying export: rows from the rectangle's top
// row down, each row left to right, one running address per bitmap. The rule
// is called as rule(dst_pixel, src_pixel) for every pair, in that order, so
// where source and destination are the same bitmap a source pixel that the
// walk already changed is read with its new value. A rule must read the
// source pixel before it writes the destination (they may be the same pixel).
template <class Rule>
void walk_copy_rect(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
                    Rule&& rule) noexcept {
  if (r.w <= 0 || r.h <= 0) return;
  std::uint8_t* d_row = dst.pixel_at(r.dx, r.dy);
  const std::uint8_t* s_row = src.pixel_at(r.sx, r.sy);
  const std::ptrdiff_t d_stride = dst.row_stride();
  const std::ptrdiff_t s_stride = src.row_stride();
  for (std::int32_t j = 0; j < r.h; ++j) {
    std::uint8_t* d = d_row;
    const std::uint8_t* s = s_row;
    for (std::int32_t i = 0; i < r.w; ++i, d += 4, s += 4) rule(d, s);
    d_row -= d_stride;
    s_row -= s_stride;
  }
}

// The BLT pixel rule, decided in this order:
//   full coverage      D0..2 = S0..2, D3 = 255
//   D3 = 0             D0..2 = S0..2, D3 = u (also at m = 0)
//   u = 0              unchanged
//   otherwise          Dk = Sk·u/255 + Dk·(255−u)/255, each quotient
//                      truncated on its own; D3 = min(D3 + u·u/255, 255)
// `opacity` is already clamped into 1..255.
void blt_alpha(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
               std::int32_t opacity) noexcept;

// One pair of the BLT pixel rule above: the reference that every fast path
// of it matches byte for byte.
inline void blt_alpha_pixel(std::uint8_t* d, const std::uint8_t* s, std::int32_t opacity) noexcept {
  const std::uint8_t s0 = s[0], s1 = s[1], s2 = s[2];
  const Coverage c = coverage(opacity, s[3]);
  if (c.full()) {
    d[0] = s0, d[1] = s1, d[2] = s2, d[3] = 255;
    return;
  }
  if (d[3] == 0) {
    d[0] = s0, d[1] = s1, d[2] = s2, d[3] = static_cast<std::uint8_t>(c.u);
    return;
  }
  if (c.u == 0) return;
  const std::int32_t u = c.u, v = 255 - c.u;
  d[0] = static_cast<std::uint8_t>(s0 * u / 255 + d[0] * v / 255);
  d[1] = static_cast<std::uint8_t>(s1 * u / 255 + d[1] * v / 255);
  d[2] = static_cast<std::uint8_t>(s2 * u / 255 + d[2] * v / 255);
  const std::int32_t a = d[3] + alpha_growth(u);
  d[3] = static_cast<std::uint8_t>(a >= 255 ? 255 : a);
}

// True when the walk's order shows in the result: the two rectangles share
// memory and their pairs are not the same pixels, so a pair may read a source
// pixel that an earlier pair wrote. Such a rectangle keeps the ordered walk;
// a fast path may take disjoint rectangles and the same pixels read and
// written in place.
bool copy_order_matters(const BitmapView& dst, const BitmapView& src, const CopyRect& r) noexcept;

// A fast path's walk of a rectangle: h rows of w pairs, the first row at d
// and s, each next row d_stride and s_stride bytes lower, pairs left to
// right, under one opacity (already clamped where the rule clamps it). d and
// s are the same pixels or do not overlap.
using CopyRow = void (*)(std::uint8_t* d, std::ptrdiff_t d_stride, const std::uint8_t* s,
                         std::ptrdiff_t s_stride, std::int32_t w, std::int32_t h,
                         std::int32_t opacity) noexcept;

// Fast paths of blt_alpha, giving the bytes of blt_alpha_pixel.
void blt_alpha_rows_sse2(std::uint8_t* d, std::ptrdiff_t d_stride, const std::uint8_t* s,
                         std::ptrdiff_t s_stride, std::int32_t w, std::int32_t h,
                         std::int32_t opacity) noexcept;
void blt_alpha_rows_avx2(std::uint8_t* d, std::ptrdiff_t d_stride, const std::uint8_t* s,
                         std::ptrdiff_t s_stride, std::int32_t w, std::int32_t h,
                         std::int32_t opacity) noexcept;

// The BLT pixel rule over pieces set side by side, such as one band of
// tiles: `rows` rows, each of `count` pieces of `piece` pairs; in row r,
// piece c is blended from s[c] + r × s_step onto d + r × d_step +
// c × piece × 4, rows in that order, pieces left to right. No destination
// pixel is met twice and no source pixel lies in the destination.
using PieceRows = void (*)(std::uint8_t* d, std::ptrdiff_t d_step, const std::uint8_t* const* s,
                           std::ptrdiff_t s_step, std::int32_t count, std::int32_t piece,
                           std::int32_t rows, std::int32_t opacity) noexcept;
void blt_alpha_pieces_sse2(std::uint8_t* d, std::ptrdiff_t d_step, const std::uint8_t* const* s,
                           std::ptrdiff_t s_step, std::int32_t count, std::int32_t piece,
                           std::int32_t rows, std::int32_t opacity) noexcept;
void blt_alpha_pieces_avx2(std::uint8_t* d, std::ptrdiff_t d_step, const std::uint8_t* const* s,
                           std::ptrdiff_t s_step, std::int32_t count, std::int32_t piece,
                           std::int32_t rows, std::int32_t opacity) noexcept;

// One row of n pairs moved: the BLT pixel rule at opacity 255 from s onto
// d, then s cleared (all four bytes 0), in one pass. d and s do not
// overlap. The walk asks for the lines d_ahead and s_ahead bytes from the
// ones it works on (either way), such as the same place of the row a
// strip walk takes next.
void blt_move_row_sse2(std::uint8_t* d, std::uint8_t* s, std::int32_t n, std::ptrdiff_t d_ahead,
                       std::ptrdiff_t s_ahead) noexcept;
void blt_move_row_avx2(std::uint8_t* d, std::uint8_t* s, std::int32_t n, std::ptrdiff_t d_ahead,
                       std::ptrdiff_t s_ahead) noexcept;

// The fast paths of the transfer and blend modes, by mode number; null for
// a mode without one.
using ModeRows = CopyRow (*)(std::int32_t mode) noexcept;
CopyRow transfer_row_sse2(std::int32_t mode) noexcept;
CopyRow transfer_row_avx2(std::int32_t mode) noexcept;
CopyRow blend_row_sse2(std::int32_t mode) noexcept;
CopyRow blend_row_avx2(std::int32_t mode) noexcept;
// The AVX2 rows with add on 512-bit vectors, where simd_avx512() holds.
CopyRow blend_row_avx512(std::int32_t mode) noexcept;

// Walks the rectangle with the fast row for `mode` of the lookup that
// pick(simd_isa(), rows_sse2, rows_avx2) chooses. False, with nothing done,
// where the build forces the scalar rules, where the mode has no fast row,
// or where the walk's order shows (copy_order_matters): the caller then
// walks pair by pair.
bool fast_copy_rows(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
                    std::int32_t mode, std::int32_t opacity, ModeRows rows_sse2,
                    ModeRows rows_avx2) noexcept;

// The rows of the rectangle walk for a fast path: row(d, s, n) for each row
// from the rectangle's top row down, with the addresses of its first pair
// and n = w pairs.
template <class Row>
void walk_copy_rows(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
                    Row&& row) noexcept {
  if (r.w <= 0 || r.h <= 0) return;
  std::uint8_t* d_row = dst.pixel_at(r.dx, r.dy);
  const std::uint8_t* s_row = src.pixel_at(r.sx, r.sy);
  const std::ptrdiff_t d_stride = dst.row_stride();
  const std::ptrdiff_t s_stride = src.row_stride();
  for (std::int32_t j = 0; j < r.h; ++j, d_row -= d_stride, s_row -= s_stride) row(d_row, s_row, r.w);
}

// Copies all four bytes of every pair.
void blt_copy(const BitmapView& dst, const BitmapView& src, const CopyRect& r) noexcept;

// Sets all four bytes of every pixel of an already clipped rectangle to 0.
void clear_rect(const BitmapView& view, const Rect& r) noexcept;

// ---- Transfer modes -------------------------------------------------------

// Transfer mode numbers; any other number selects no mode.
inline constexpr std::int32_t kTransferOver = 0;
inline constexpr std::int32_t kTransferReplace = 1;
inline constexpr std::int32_t kTransferAtop = 2;
inline constexpr std::int32_t kTransferBehind = 3;

// Composites an already clipped rectangle with one transfer mode, pair by
// pair in walk order (m = opacity × S3, u = m / 255; every division
// truncates where it stands; the colour bytes read D3 as it was before the
// pair, alpha is written last):
//   over     the BLT pixel rule
//   replace  D0..2 = S0..2, D3 = u (255 at full coverage, 0 where m = 0);
//            nothing of the destination is read
//   atop     D3 = 0: unchanged; full: Dk = Sk; u = 0: unchanged;
//            otherwise Dk = (Sk·u + Dk·(255 − u)) / 255; D3 is kept
//   behind   with a = D3: a = 255: unchanged;
//            full: Dk = (Sk·(255 − a) + Dk·a) / 255, D3 = 255;
//            m = 0: unchanged;
//            otherwise (u = 0 included)
//              Dk = min((Sk·(255 − a)·u + Dk·a·(510 − u)) / 65025, 255),
//              D3 = a + (255 − a)·u / 255
// A mode number outside 0..3 leaves every pixel unchanged. `opacity` is
// already clamped into 1..255.
void transfer_blt(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
                  std::int32_t mode, std::int32_t opacity) noexcept;

// transfer_blt pair by pair in walk order: the reference of its fast paths,
// and the walk it keeps where the order shows.
void transfer_walk(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
                   std::int32_t mode, std::int32_t opacity) noexcept;

// ---- Blend modes ----------------------------------------------------------

// Blend mode numbers; any other number selects no mode.
inline constexpr std::int32_t kBlendNormal = 0;
inline constexpr std::int32_t kBlendAdd = 1;
inline constexpr std::int32_t kBlendSubtract = 2;
inline constexpr std::int32_t kBlendMultiply = 3;
inline constexpr std::int32_t kBlendScreen = 4;
inline constexpr std::int32_t kBlendMultiplyOrScreen = 5;
inline constexpr std::int32_t kBlendSoftLight = 6;
inline constexpr std::int32_t kBlendColorDodge = 7;
inline constexpr std::int32_t kBlendColorBurn = 8;
inline constexpr std::int32_t kBlendLinearBurn = 9;
inline constexpr std::int32_t kBlendDivide = 10;
inline constexpr std::int32_t kBlendDifference = 11;
inline constexpr std::int32_t kBlendDissolve = 12;

// A private run of the process's generator: a copy of its state that makes
// the same draws as the generator would, without going through it.
struct DrawRun {
  std::uint32_t words[31];  // the generator's words, the next one first
  void* live;               // where the generator keeps them, or null
};

// Where dissolve takes its chance from: the calendar clock in whole seconds,
// the generator's seed function and one draw of 0..32767. Tests pass their
// own; the exports pass runtime_random().
//
// open, fill and close, where set, run the generator privately: open(seed,
// draw, run), called right after seed(seed), copies the generator's state
// into run and checks it against draw(), which may draw; it returns false
// where the copy does not draw what draw() does (the caller then seeds again
// and draws one by one). fill(run, draws, n) makes the next n draws of the
// run; close(run) leaves the generator in the state the run has reached, as
// if every draw of the run had been made by draw() after seed(seed).
struct DissolveRandom {
  std::uint32_t (*clock)() noexcept;
  void (*seed)(std::uint32_t) noexcept;
  std::int32_t (*draw)() noexcept;
  bool (*open)(std::uint32_t seed, std::int32_t (*draw)() noexcept, DrawRun& run) noexcept = nullptr;
  void (*fill)(DrawRun& run, std::int32_t* draws, std::int32_t n) noexcept = nullptr;
  void (*close)(const DrawRun& run) noexcept = nullptr;
};

// The C runtime's time, srand and rand: the process's own generator, so the
// host's next rand() after a dissolve is the one after the call's draws.
// Where the runtime's rand is wider than 0..32767 (RAND_MAX 2^31 − 1 with
// glibc) a draw keeps its low 15 bits. Where the runtime's generator is one
// this library can run privately (the C runtime of Windows, glibc) open, fill
// and close run it so (dissolve_random.cpp); elsewhere they are null.
DissolveRandom runtime_random() noexcept;

// Dissolve's choice over the first pairs of a row whose draws (0..32767)
// are made, one per pair: all four source bytes replace the destination
// pixel where draws[i] mod 258 ≤ opacity. Does whole vectors only and
// returns how many pairs it did. d and s are the same pixels or do not
// overlap.
using DissolvePixels = std::int32_t (*)(std::uint8_t* d, const std::uint8_t* s,
                                        const std::int32_t* draws, std::int32_t n,
                                        std::int32_t opacity) noexcept;
std::int32_t dissolve_pixels_sse2(std::uint8_t* d, const std::uint8_t* s, const std::int32_t* draws,
                                  std::int32_t n, std::int32_t opacity) noexcept;
std::int32_t dissolve_pixels_avx2(std::uint8_t* d, const std::uint8_t* s, const std::int32_t* draws,
                                  std::int32_t n, std::int32_t opacity) noexcept;

// Composites an already clipped rectangle with one blend mode, pair by pair
// in walk order. Modes 0..11 clamp `opacity` into 1..255 and change nothing
// at 0 (the exports refuse it before). Dissolve takes it as passed: it seeds
// the generator once from the clock, also for an empty rectangle, then draws
// one r per pair and copies all four source bytes where r mod 258 ≤ opacity.
// A mode number outside 0..12 leaves every pixel unchanged and draws nothing.
// The per-mode rules are written above each rule in blend.cpp.
void blend_blt(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
               std::int32_t mode, std::int32_t opacity, const DissolveRandom& random) noexcept;

// Modes 0..11 of blend_blt pair by pair in walk order, `opacity` already
// clamped into 1..255: the reference of the fast paths, and the walk they
// keep where the order shows.
void blend_walk(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
                std::int32_t mode, std::int32_t opacity) noexcept;

}  // namespace zelt
