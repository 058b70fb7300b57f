// Solid rectangles, and the outlines drawn run by run through them.
#pragma once

#include <cstdint>
#include <optional>

#include "compose/compose.h"
#include "frame/frame.h"
#include "frame/simd.h"

namespace zelt {

// Clips a rectangle the way the rectangle fill does: an origin beyond the
// far edge (x > width or y > height, as passed) refuses; the part left of
// column 0 or above row 0 is cut off (the size shrinks by the negative
// origin, computed exactly); a negative size then refuses; the size is cut
// at the far edges. x = width or y = height gives an empty rectangle.
std::optional<Rect> clip_fill_rect(std::int32_t width, std::int32_t height, Rect r) noexcept;

// One colour for every byte of a fill; arguments keep their low 8 bits.
struct FillColor {
  std::uint8_t blue, green, red, alpha;
};

constexpr FillColor fill_color(std::int32_t red, std::int32_t green, std::int32_t blue,
                               std::int32_t alpha) noexcept {
  return {static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
          static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(alpha)};
}

// Sets every pixel of an already clipped rectangle, rows from the top, to
// the colour.
void fill_rect(const BitmapView& view, const Rect& r, FillColor color) noexcept;

// Clips as clip_fill_rect and fills; false when the clip refuses.
bool fill_region(const BitmapView& view, Rect r, FillColor color) noexcept;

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
