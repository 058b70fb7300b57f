// Scene effects: a layered tile map, a split transition, a wave
// displacement and a grey-map fade. The first three draw through the block
// transfer and clear by bitmap id (blt_by_id, clear_rect_by_id), step by
// step as their exports would; the arithmetic that decides where they draw
// lives in the small functions below.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include "compose/compose.h"
#include "frame/frame.h"
#include "frame/numeric.h"

namespace zelt {

// ---- tile map -----------------------------------------------------------------

// Tiles are 32 × 32 pixels; a sheet holds eight tiles per row, and ids below
// kFirstTileId are never drawn.
inline constexpr std::int32_t kTileSize = 32;
inline constexpr std::int32_t kSheetColumns = 8;
inline constexpr std::int32_t kFirstTileId = 384;

// Top-left pixel of a tile on the sheet.
struct SheetPosition {
  std::int32_t x, y;
};

// Tile id t ≥ 384 is tile n = t − 384 at sheet column n mod 8 and sheet row
// floor(n / 8.0), i.e. pixel (32 (n mod 8), 32 (n / 8)). A sheet row so far
// down that 32 × row leaves the 32-bit range gives y = INT_MAX, which lies
// below every sheet. Only called for t ≥ 384.
SheetPosition tile_sheet_position(std::int32_t tile_id) noexcept;

// The arguments of a tile map call that its walks read.
struct TilemapCall {
  std::int32_t tile_ids, keys, layer_record, sheet, destination, key;
};

// BitmapTilemap: the destination resolved (refused without pixels), then
// tilemap_fast where it can run, else tilemap_walk.
std::uint8_t tilemap_by_id(const TilemapCall& call) noexcept;

// Draws a tile map onto `dst` (the destination, resolved): the layer count is
// the word at layer_record + 8, read again before every layer step; cells are
// walked column by column (x outer, y inner), each cell's layers in order,
// with one running index i over every cell layer, drawn or not; layer i is
// drawn when keys[i] = key and tile_ids[i] ≥ 384, by a block transfer of
// opacity 255 of its 32 × 32 sheet tile onto the cell. Only whole cells are
// walked. This is the ordered walk, through blt_by_id.
void tilemap_walk(const BitmapView& dst, const TilemapCall& call) noexcept;

// The same drawing where the walk's order cannot show, done cell row by cell
// row with the sheet and destination resolved once: the sheet's pixels do
// not overlap the destination's, and neither the layer count, the array
// elements the walk reads nor either bitmap's records lie in the
// destination's pixels. Cells then cover disjoint pixels and everything the
// walk reads stays as it was. False, with nothing done, where that cannot be
// shown: the caller then takes the ordered walk.
bool tilemap_fast(const BitmapView& dst, const TilemapCall& call) noexcept;

// ---- host memory a walk writes ------------------------------------------------

// A range of addresses [lo, hi) as integers; empty when lo ≥ hi.
struct AddressSpan {
  std::uint64_t lo = 0, hi = 0;
};

// The bytes a bitmap's rows occupy (empty for an empty bitmap). False where
// they would wrap past the top of the address space or below address 0.
bool pixel_span(const BitmapView& view, AddressSpan& span) noexcept;

// The bytes of `count` 32-bit words from a host address on. False where the
// addresses would wrap past 2^32 (count ≥ 2^30 always does).
bool word_span(std::uint32_t address, std::uint64_t count, AddressSpan& span) noexcept;

// True when two non-empty spans share a byte.
bool spans_meet(const AddressSpan& a, const AddressSpan& b) noexcept;

// True when every record word that resolving bitmap `id` (one with pixels)
// reads lies outside both spans.
bool records_outside(std::int32_t id, const AddressSpan& first, const AddressSpan& second) noexcept;

// ---- split --------------------------------------------------------------------

// Where a split cuts a width × height picture (both > 0) for row step p and
// column step q (not both 0): along horizontal strips or vertical ones, and
// the column (row) at which the first strip's cut lies.
struct SplitPlan {
  bool horizontal;
  std::int32_t start;
};

// All in single precision, each step rounded to single in this order, every
// integer operand converted to single first:
//   m = min(W, H), hx = (W − m) / 2, hy = (H − m) / 2   (integers)
//   hx = trunc(−hy / |p|)   if hx = 0 and p ≠ 0
//   hy = trunc(−hx / |q|)   then, if hy = 0 and q ≠ 0
//   r = W / H;  o = single(double(p) × double(r))
//   horizontal when |o| ≥ |q|
//   horizontal: S = trunc((hx + m / 2) − ((q / |p|) × m) / 2)
//   vertical:   S = trunc((hy + m / 2) − ((p / |q|) × m) / 2)
// |INT_MIN| is 2^31, exact in single.
SplitPlan split_plan(std::int32_t width, std::int32_t height, std::int32_t p,
                     std::int32_t q) noexcept;

// Walks the strips of a split and calls emit(Rect) for every strip that
// reaches into the bitmap, in walk order:
//   horizontal, p > 0: strip k is (S + kq, kp, W − n, p) while kp < H
//   horizontal, p < 0: strip k is (S + kq, H − (k+1)|p|, W − n, |p|), from the
//                      bottom up while it covers a row; a strip above row 0 is
//                      cut at row 0
//   vertical: the same with rows and columns exchanged.
// Positions are formed in 64 bits. A strip whose cut lies at or beyond the
// far edge changes nothing and is skipped; a cut before column (row) 0 is
// passed as 0, which the block transfer's clipping treats exactly like any
// farther-out negative cut (the strip covers its whole rows or columns), so
// every emitted rectangle fits in 32 bits and means what the 64-bit one
// means. The walk ends as soon as the strips leave the bitmap.
template <class Emit>
void walk_split_strips(std::int32_t width, std::int32_t height, std::int32_t p, std::int32_t q,
                       const SplitPlan& plan, Emit&& emit) noexcept;

// BitmapSplit: refused for steps both 0, a bitmap without pixels or two
// sizes; done at once for an empty picture; otherwise split_fast where it
// can run, else split_walk.
std::uint8_t split_by_id(std::int32_t first, std::int32_t second, std::int32_t row_step,
                         std::int32_t column_step) noexcept;

// A split's drawing onto resolved bitmaps a (`first`) and b (`second`) of
// one size (both sides > 0): for each strip in walk order, a block transfer
// of opacity 255 of the strip of a onto the same place of b, then the strip
// of a cleared. The ordered walk, through blt_by_id and clear_rect_by_id.
void split_walk(std::int32_t first, std::int32_t second, std::int32_t row_step,
                std::int32_t column_step, const SplitPlan& plan, std::int32_t width,
                std::int32_t height) noexcept;

// The same drawing where its order cannot show, with both bitmaps resolved
// once and each strip row blended and cleared in one pass: the two bitmaps'
// pixels do not overlap, and neither bitmap's records lie in them. False,
// with nothing done, where that cannot be shown.
bool split_fast(const BitmapView& a, const BitmapView& b, std::int32_t first, std::int32_t second,
                std::int32_t row_step, std::int32_t column_step, const SplitPlan& plan) noexcept;

// ---- wave ---------------------------------------------------------------------

// Offset of row (column) i for period P and amplitude A:
//   s = single(sin(double(single(i) / single(P))))
//   d = trunc(single(s × A));  offset = d + |A|   (0 .. 2|A|)
// Where i / P has no finite value (P = 0) or s × A lies outside the 32-bit
// range, the row is copied unshifted: offset 0. Formed in 64 bits, since
// d + |A| can pass INT_MAX.
std::int64_t ripple_offset(std::int32_t index, std::int32_t period,
                           std::int32_t amplitude) noexcept;

// BitmapRipple: the destination resolved (refused without pixels), then
// the rows' wave by ripple_rows_fast where it can run, else ripple_walk.
std::uint8_t ripple_by_id(std::int32_t destination, std::int32_t source, std::int32_t period,
                          std::int32_t amplitude, std::int32_t direction) noexcept;

// A wave onto the resolved destination `dst` (both sides > 0): the whole
// destination cleared, then each row (direction 0) or column (otherwise) i
// copied from the source's row (column) i by a block transfer of opacity 255
// shifted by ripple_offset(i) along it. The ordered walk, through
// clear_rect_by_id and blt_by_id.
void ripple_walk(const BitmapView& dst, std::int32_t destination, std::int32_t source,
                 std::int32_t period, std::int32_t amplitude, std::int32_t direction) noexcept;

// The rows' wave where its order cannot show: the source's pixels do not
// overlap the destination's and neither bitmap's records lie in the
// destination's pixels. Every destination pixel is then cleared once and
// transferred onto at most once, and a transfer of opacity 255 onto a
// cleared pixel stores the source pixel as it is (full coverage gives
// S0..2 and 255 = S3; otherwise D3 = 0 gives S0..2 and u = S3), so each row
// is written once: zeros, the clipped source run, zeros. False, with
// nothing done, where that cannot be shown or the source has no pixels.
// A destination of at least `stream_from` bytes is written with streaming
// stores (frame/simd.h; tests lower the threshold to reach that route).
bool ripple_rows_fast(const BitmapView& dst, std::int32_t destination, std::int32_t source,
                      std::int32_t period, std::int32_t amplitude,
                      std::uint64_t stream_from = kStreamBytes) noexcept;

// The source of a wave onto `dst` (both sides > 0) where the wave's order
// cannot show: the source resolves to pixels that do not overlap the
// destination's, and neither bitmap's records lie in the destination's
// pixels. Nothing otherwise.
std::optional<BitmapView> ripple_source_apart(const BitmapView& dst, std::int32_t destination,
                                            std::int32_t source) noexcept;

// The columns' wave where its order cannot show (ripple_source_apart), in
// memory order: as for the rows, every destination pixel is cleared once
// and transferred onto at most once, at opacity 255 onto transparent black,
// which stores the source pixel as it is. Column x, with its block transfer
// clipped to a run of destination rows [first, first + n) from source rows
// [0, n), then reads
//   dst(x, y) = src(x, y − first) for first ≤ y < first + n, else 0,
// and the destination is written row by row from the bottom one, each row
// from the source rows its columns name. Columns are taken in bands of
// kRippleBand, whose runs are formed once (no allocation). `isa` names the
// vector walk (kSse2 or kAvx2). False, with nothing done, where the order
// could show, where the source has no pixels, or where a pixel index of
// the source would leave the 32-bit range. A destination of at least
// `stream_from` bytes is written with streaming stores (as the rows').
bool ripple_columns_fast(const BitmapView& dst, std::int32_t destination, std::int32_t source,
                         std::int32_t period, std::int32_t amplitude, Isa isa,
                         std::uint64_t stream_from = kStreamBytes) noexcept;

// Columns per band of the columns' wave.
inline constexpr std::int32_t kRippleBand = 512;

// One band of the columns' wave: n columns (1 ≤ n ≤ kRippleBand) starting at
// column x0, and `rows` destination rows. d is the band's first pixel in
// the destination's bottom row, the row above lying d_stride bytes higher;
// s is the source's first pixel of its top row. For band column i,
// destination row y (from the top) takes the source pixel at s + 4 ×
// (index[i] − src_width × y) when first[i] ≤ y < end[i], else 0, where
// index[i] = x0 + i + src_width × first[i]; every such pixel lies in the
// source, and every index − src_width × y for y < rows stays inside the
// 32-bit range. With `stream`, the whole vectors of a row whose first pixel
// lies on a vector boundary are streaming stores (each pixel is stored the
// same bytes whichever store writes it; the caller ends with stream_fence).
struct RippleBand {
  std::uint8_t* d;
  std::ptrdiff_t d_stride;
  const std::uint8_t* s;
  std::int32_t src_width;
  std::int32_t x0, n, rows;
  const std::int32_t* first;
  const std::int32_t* end;
  const std::int32_t* index;
  std::int32_t max_first;  // the largest first[i] of a column with a run
  bool stream;
};
void ripple_band_sse2(const RippleBand& band) noexcept;

// Asks for the band's part of the source row that its columns first read
// `rows_ahead` destination rows after row y (the walk goes up).
inline void ripple_band_ahead(const RippleBand& b, std::int32_t y, std::int64_t rows_ahead) noexcept {
  const std::int64_t row = std::int64_t{y} - b.max_first - rows_ahead;
  const std::int64_t at = (std::int64_t{b.x0} - std::int64_t{b.src_width} * row) * 4;
  for (std::int64_t line = 0; line < std::int64_t{b.n} * 4; line += 64)
    prefetch_at(b.s, static_cast<std::ptrdiff_t>(at + line));
}

// Destination pixel (i, y) of a band, one pixel at a time: the bands
// narrower than a vector.
inline void ripple_band_pixel(const RippleBand& b, std::uint8_t* d_row, std::int32_t i,
                              std::int32_t y) noexcept {
  std::uint32_t px = 0;
  if (b.first[i] <= y && y < b.end[i])
    std::memcpy(&px, b.s + std::ptrdiff_t{b.index[i] - b.src_width * y} * 4, 4);
  std::memcpy(d_row + std::ptrdiff_t{i} * 4, &px, 4);
}
void ripple_band_avx2(const RippleBand& band) noexcept;

// One row of the rows' wave written in one ascending pass: `lead` pixels
// set to 0, then `n` pixels copied from s (which does not overlap the row),
// then `tail` pixels set to 0 (each count at least 0). With `stream`, the
// inner vectors are streaming stores; the caller then calls stream_fence.
void ripple_row_sse2(std::uint8_t* d, const std::uint8_t* s, std::int32_t lead, std::int32_t n,
                     std::int32_t tail, bool stream) noexcept;
void ripple_row_avx2(std::uint8_t* d, const std::uint8_t* s, std::int32_t lead, std::int32_t n,
                     std::int32_t tail, bool stream) noexcept;

// ---- grey-map transition ------------------------------------------------------

// Threshold of a pixel whose map byte is g:
//   t = level − g × (span − ramp) / 255
// in wrapping 32-bit arithmetic, the division truncated toward zero.
constexpr std::int32_t transition_threshold(std::uint8_t g, std::int32_t level, std::int32_t span,
                                            std::int32_t ramp) noexcept;

// New alpha for threshold t:
//   0 < t ≤ ramp   a × t / ramp (the product in 64 bits, so 0..a for any t)
//   t ≤ 0          0
//   t > ramp       a
constexpr std::uint8_t transition_alpha(std::uint8_t a, std::int32_t t, std::int32_t ramp) noexcept;

// BitmapTransitionIN: both bitmaps resolved (refused without pixels, or
// for a map narrower or lower than the target), then transition_in.
std::uint8_t transition_in_by_id(std::int32_t target, std::int32_t grey_map, std::int32_t level,
                                 std::int32_t span, std::int32_t ramp) noexcept;

// Scales the alpha of every target pixel by the rule above, the map pixel
// at the same (x, y) giving g (its byte 2). The map is at least as wide and
// as high as the target. Rows from the top, each left to right. Larger
// bitmaps look the new alpha up in a table of all (g, a) pairs built first;
// it holds the same values.
void transition_in(const BitmapView& target, const BitmapView& map, std::int32_t level,
                   std::int32_t span, std::int32_t ramp) noexcept;

// The new alpha as one product: for each map byte g a multiplier M[g] in
// 0..2^24 with (a × M[g]) >> 24 equal to the rule's new alpha for every
// a = 0..255 (0 where t ≤ 0, 2^24 where t > ramp). Inside the ramp the new
// alphas are floor(a × f) for f = t / ramp in (0, 1]; every f' in
// [L, U) gives the same 256 values, where L = max over a of q_a / a and
// U = min of (q_a + 1) / a are fractions of denominators ≤ 255, so
// U − L ≥ 1 / 255² > 2^−16, and M = ceil(L × 2^24) lies in that range.
// Each multiplier is checked against the rule's 256 values; false, where
// one would not match (never expected), leaves the caller on the rule.
bool transition_multipliers(std::uint32_t multipliers[256], const std::int32_t threshold[256],
                            std::int32_t ramp) noexcept;

// The transition in 16-bit lanes, for the usual small steps: where
// 2 ≤ ramp ≤ 257, |span − ramp| ≤ 257 and level lies at least 257 inside
// the 32-bit range, so that g × |span − ramp| ≤ 65535 and t = level ∓ that
// / 255 cannot wrap. The rule is then
//   q = g × |d| / 255                 (exact: 16-bit lanes, div255)
//   t = level − q (d ≥ 0) or level + q (d < 0)
//   t' = min(max(t, 0), ramp)          (0 gives 0; ramp gives a)
//   alpha = a × t' / ramp              (a × t' ≤ 255 × 257 = 65535)
// with level clamped into −300..600 first, which changes no t' (|q| ≤ 257),
// and the division by the ramp a multiply and shift, (x × magic) >>
// (16 + shift) with magic below 2^17 (above 2^16 it is formed as
// t1 = (x × (magic − 2^16)) >> 16, (t1 + (x − t1) / 2) >> (shift − 1),
// all in 16 bits), checked at every step of x / ramp up to 255 × ramp:
// both sides are non-decreasing in x, so matching at each k × ramp − 1 and
// k × ramp matches everywhere.
struct NarrowTransition {
  std::int16_t level, ramp;
  std::uint16_t step;  // |span − ramp|
  bool step_negative;
  std::uint32_t magic;
  std::int32_t shift;
};
bool narrow_transition(std::int32_t level, std::int32_t span, std::int32_t ramp,
                       NarrowTransition& n) noexcept;

// The new alpha of the 16-bit rule above, one pixel.
constexpr std::uint8_t narrow_transition_alpha(const NarrowTransition& n, std::uint8_t g,
                                               std::uint8_t a) noexcept {
  const std::int32_t q = (g * n.step) / 255;
  std::int32_t t = n.step_negative ? n.level + q : n.level - q;
  t = t < 0 ? 0 : t > n.ramp ? n.ramp : t;
  const auto x = static_cast<std::uint64_t>(a * t);
  return static_cast<std::uint8_t>((x * n.magic) >> (16 + n.shift));
}

// The transition's walk with the 16-bit rule, sixteen pixels per step; the
// same requirement on map and target as transition_rows_avx2.
void transition_rows_narrow_avx2(std::uint8_t* t, std::ptrdiff_t t_stride, const std::uint8_t* m,
                                 std::ptrdiff_t m_stride, std::int32_t w, std::int32_t h,
                                 const NarrowTransition& n) noexcept;

// The transition's walk with the multipliers, eight pixels per step: rows
// from the top (h rows of w pixels, each next row t_stride and m_stride
// bytes lower), the map byte 2 of each pixel giving g. Each store rewrites
// a target pixel's colour bytes as they were loaded, so the map must not
// overlap the target, or lie exactly on it.
void transition_rows_avx2(std::uint8_t* t, std::ptrdiff_t t_stride, const std::uint8_t* m,
                          std::ptrdiff_t m_stride, std::int32_t w, std::int32_t h,
                          const std::uint32_t multipliers[256]) noexcept;

// ---- definitions of the templates and constexpr rules ------------------------

namespace detail {

// The cut of one strip at n, reaching to the far edge `extent`: (n, extent − n),
// nothing when n lies at or beyond the edge, (0, extent) for any n < 0.
struct StripSpan {
  std::int32_t origin, size;
};

inline std::optional<StripSpan> strip_cut(std::int64_t n, std::int32_t extent) noexcept {
  if (n >= extent) return std::nullopt;
  if (n < 0) n = 0;
  return StripSpan{static_cast<std::int32_t>(n), static_cast<std::int32_t>(extent - n)};
}

}  // namespace detail

template <class Emit>
void walk_split_strips(std::int32_t width, std::int32_t height, std::int32_t p, std::int32_t q,
                       const SplitPlan& plan, Emit&& emit) noexcept {
  // Across the strips: their thickness and the extent they are stacked in;
  // along: the step of the cut and the extent it runs to.
  const std::int32_t across_step = plan.horizontal ? p : q;
  const std::int32_t along_step = plan.horizontal ? q : p;
  const std::int32_t across_extent = plan.horizontal ? height : width;
  const std::int32_t along_extent = plan.horizontal ? width : height;
  if (across_step == 0) return;  // no strip has any thickness
  const std::int64_t thickness =
      across_step < 0 ? -std::int64_t{across_step} : std::int64_t{across_step};

  for (std::int64_t k = 0;; ++k) {
    std::int64_t lo, size = thickness;
    if (across_step > 0) {
      lo = k * thickness;
      if (lo >= across_extent) break;
    } else {
      lo = across_extent - (k + 1) * thickness;
      if (lo + thickness <= 0) break;
      if (lo < 0) {
        size = lo + thickness;
        lo = 0;
      }
    }
    const std::int64_t n = std::int64_t{plan.start} + k * std::int64_t{along_step};
    if (const auto cut = detail::strip_cut(n, along_extent)) {
      // lo < across_extent and size ≤ thickness, and a strip thicker than
      // INT_MAX starts above row 0 and was cut there, so both fit.
      const auto a_lo = static_cast<std::int32_t>(lo);
      const auto a_size = static_cast<std::int32_t>(size);
      emit(plan.horizontal ? Rect{cut->origin, a_lo, cut->size, a_size}
                           : Rect{a_lo, cut->origin, a_size, cut->size});
    } else if (along_step >= 0) {
      break;  // the cut only moves farther beyond the far edge
    }
  }
}

constexpr std::int32_t transition_threshold(std::uint8_t g, std::int32_t level, std::int32_t span,
                                            std::int32_t ramp) noexcept {
  return wrap_sub(level, wrap_mul(g, wrap_sub(span, ramp)) / 255);
}

constexpr std::uint8_t transition_alpha(std::uint8_t a, std::int32_t t, std::int32_t ramp) noexcept {
  if (t > 0 && t <= ramp) return static_cast<std::uint8_t>(std::int64_t{a} * t / ramp);
  if (t <= 0) return 0;
  return a;
}

}  // namespace zelt
