// Where a split transition cuts its picture.
#include <algorithm>
#include <cmath>

#include "effects/effects.h"

namespace zelt {

namespace {

// How many rows ahead the walk asks for memory: a downward walk of one-row
// strips reads them next.
constexpr std::int32_t kAheadRows = 2;

// A row of pairs moved from a onto b (the BLT pixel rule at opacity 255,
// then the pairs of a cleared).
using MoveRow = void (*)(std::uint8_t* d, std::uint8_t* s, std::int32_t n, std::ptrdiff_t d_ahead,
                         std::ptrdiff_t s_ahead) noexcept;

// Row by row: the strip's pixels of a blended onto b and cleared in a in
// one pass, each vector of a read once and then zeroed. The same bytes as
// the whole transfer followed by the whole clear, since a and b do not
// overlap.
void blend_and_clear(const BitmapView& a, const BitmapView& b, const Rect& r, MoveRow move) noexcept {
  std::uint8_t* a_row = a.pixel_at(r.x, r.y);
  std::uint8_t* b_row = b.pixel_at(r.x, r.y);
  const std::ptrdiff_t a_stride = a.row_stride(), b_stride = b.row_stride();
  for (std::int32_t j = 0; j < r.h; ++j, a_row -= a_stride, b_row -= b_stride)
    move(b_row, a_row, r.w, -kAheadRows * b_stride, -kAheadRows * a_stride);
}

// |v| as a single; |INT_MIN| = 2^31 is exact.
float magnitude(std::int32_t v) noexcept {
  return static_cast<float>(v < 0 ? -std::int64_t{v} : std::int64_t{v});
}

}  // namespace

SplitPlan split_plan(std::int32_t width, std::int32_t height, std::int32_t p,
                     std::int32_t q) noexcept {
  const std::int32_t m = std::min(width, height);
  std::int32_t hx = (width - m) / 2;
  std::int32_t hy = (height - m) / 2;

  // Centring adjustment: the shorter side's margin becomes a negative shift.
  if (hx == 0 && p != 0) hx = truncate_i32(static_cast<float>(-hy) / magnitude(p));
  if (hy == 0 && q != 0) hy = truncate_i32(static_cast<float>(-hx) / magnitude(q));

  // Orientation: the step's slope against the bitmap's aspect; the product is
  // formed in double and rounded once to single.
  const float r = static_cast<float>(width) / static_cast<float>(height);
  const float o = static_cast<float>(static_cast<double>(p) * static_cast<double>(r));
  const bool horizontal = std::fabs(o) >= magnitude(q);

  // Start offset: the centre line minus half the cut's drift across m.
  const float fm = static_cast<float>(m);
  float a, b;
  if (horizontal) {
    a = static_cast<float>(hx) + fm / 2.0f;
    b = static_cast<float>(q) / magnitude(p);
  } else {
    a = static_cast<float>(hy) + fm / 2.0f;
    b = static_cast<float>(p) / magnitude(q);
  }
  b = b * fm;
  b = b / 2.0f;
  return {horizontal, truncate_i32(a - b)};
}

void split_walk(std::int32_t first, std::int32_t second, std::int32_t row_step,
                std::int32_t column_step, const SplitPlan& plan, std::int32_t width,
                std::int32_t height) noexcept {
  walk_split_strips(width, height, row_step, column_step, plan, [&](const Rect& r) {
    blt_by_id(second, first, {r.x, r.y, r.x, r.y, r.w, r.h}, kFullOpacity);
    clear_rect_by_id(first, r);
  });
}

bool split_fast(const BitmapView& a, const BitmapView& b, std::int32_t first, std::int32_t second,
                std::int32_t row_step, std::int32_t column_step, const SplitPlan& plan) noexcept {
  AddressSpan a_span, b_span;
  if (!pixel_span(a, a_span) || !pixel_span(b, b_span) || spans_meet(a_span, b_span)) return false;
  if (!records_outside(first, a_span, b_span) || !records_outside(second, a_span, b_span))
    return false;
  const MoveRow rows = pick(simd_isa(), blt_move_row_sse2, blt_move_row_avx2);
  walk_split_strips(a.width, a.height, row_step, column_step, plan, [&](const Rect& r) {
    // Clipped as the transfer and the clear clip.
    const auto copy = clip_copy_rects(a.width, a.height, b.width, b.height,
                                      {r.x, r.y, r.x, r.y, r.w, r.h});
    const auto clear = clip_origin_rect(a.width, a.height, r);
    if (rows != nullptr && copy && clear && copy->sx == clear->x && copy->dx == clear->x &&
        copy->sy == clear->y && copy->dy == clear->y && copy->w == clear->w &&
        copy->h == clear->h) {
      blend_and_clear(a, b, *clear, rows);
      return;
    }
    if (copy) blt_alpha(b, a, *copy, kFullOpacity);
    if (clear) clear_rect(a, *clear);
  });
  return true;
}

std::uint8_t split_by_id(std::int32_t first, std::int32_t second, std::int32_t row_step,
                         std::int32_t column_step) noexcept {
  if (row_step == 0 && column_step == 0) return kRefused;
  const auto a = resolve_bitmap(first);
  if (!a) return kRefused;
  const auto b = resolve_bitmap(second);
  if (!b) return kRefused;
  if (a->width != b->width || a->height != b->height) return kRefused;
  if (a->width == 0 || a->height == 0) return kDone;
  const SplitPlan plan = split_plan(a->width, a->height, row_step, column_step);
  if (!split_fast(*a, *b, first, second, row_step, column_step, plan))
    split_walk(first, second, row_step, column_step, plan, a->width, a->height);
  return kDone;
}

}  // namespace zelt
