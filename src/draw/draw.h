// Outlines drawn run by run through the rectangle fill (frame/fill_rows.h).
#pragma once

#include <cstdint>
#include <optional>

#include "frame/fill_rows.h"
#include "frame/frame.h"
#include "frame/geometry.h"

namespace zelt {

// The rectangle fill for a run whose position and size are computed in 64
// bits: the part of the run inside the bitmap is filled through
// fill_region. A run with a size of 0 or less, or one that lies outside the
// 32-bit range, sets no pixel.
void fill_run(const BitmapView& view, std::int64_t x, std::int64_t y, std::int64_t w,
              std::int64_t h, FillColor color) noexcept;

// Distances from a centre coordinate c to the pixel coordinates 0..n − 1
// of one axis (n >= 1): lo to the nearest (0 when c lies inside), hi to the
// farthest. A run on row (or column) c ± d can reach the bitmap only when
// lo <= d <= hi.
struct AxisSpan {
  std::int64_t lo, hi;
};
AxisSpan axis_span(std::int64_t c, std::int64_t n) noexcept;

// Largest s with s * s <= v.
std::uint64_t isqrt_u64(std::uint64_t v) noexcept;

// The circle outline: `thickness` concentric rings (at least one) from
// `radius` inward, each the band between two integer circle walks, drawn
// run by run; only runs whose angle lies in the arc from `start` to `end`
// (degrees, counter-clockwise from up) are set.
void draw_circle(const BitmapView& view, std::int32_t cx, std::int32_t cy, std::int32_t radius,
                 std::int32_t thickness, std::int32_t start, std::int32_t end,
                 FillColor color) noexcept;

// The ellipse outline: `thickness` concentric rings (at least one) with
// radii (rx − k, ry − k), each closed and inside its box cx ± rx, cy ± ry.
void draw_ellipse(const BitmapView& view, std::int32_t cx, std::int32_t cy, std::int32_t rx,
                  std::int32_t ry, std::int32_t thickness, FillColor color) noexcept;

}  // namespace zelt
