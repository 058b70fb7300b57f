// Rectangles on bitmaps and the ways the exports fit them to a bitmap.
#pragma once

#include <cstdint>
#include <optional>

namespace zelt {

// A source rectangle of w × h pixels at (sx, sy) paired with a destination
// rectangle of the same size at (dx, dy).
struct CopyRect {
  std::int32_t sx, sy, dx, dy, w, h;
};

// A rectangle on one bitmap.
struct Rect {
  std::int32_t x, y, w, h;
};

// Fits a rectangle's origin and size to a width × height bitmap, the way the
// compositing family treats its destination: an origin beyond the far edge
// moves to the edge, a negative origin moves to 0 without shortening the
// rectangle (it is shifted, not cut), a negative w or h refuses, and the size
// is then cut at the far edges. Sums are compared exactly.
inline std::optional<Rect> clip_origin_rect(std::int32_t width, std::int32_t height,
                                            Rect r) noexcept {
  if (r.x > width) r.x = width;
  if (r.y > height) r.y = height;
  if (r.x < 0) r.x = 0;
  if (r.y < 0) r.y = 0;
  if (r.w < 0 || r.h < 0) return std::nullopt;
  // Exact sums: w and h are not negative here, and neither is x or y.
  if (std::int64_t{r.x} + r.w > width) r.w = width - r.x;
  if (std::int64_t{r.y} + r.h > height) r.h = height - r.y;
  return r;
}

// The shared clamp of a source rectangle (sx, sy, w, h) on a Ws × Hs source
// and a destination origin (dx, dy) on a Wd × Hd destination:
//   1-4   sx, sy clamped into 0..Ws, 0..Hs (upper bound first);
//   5-6   w, h cut so the rectangle ends inside the source;
//   7-13  the destination half, as clip_origin_rect (a negative w or h
//         refuses there).
// The result's w and h serve both bitmaps.
inline std::optional<CopyRect> clip_copy_rects(std::int32_t src_width, std::int32_t src_height,
                                               std::int32_t dst_width, std::int32_t dst_height,
                                               CopyRect r) noexcept {
  if (r.sx > src_width) r.sx = src_width;
  if (r.sy > src_height) r.sy = src_height;
  if (r.sx < 0) r.sx = 0;
  if (r.sy < 0) r.sy = 0;
  // Exact sums; a negative w or h stays negative and is refused below.
  if (std::int64_t{r.sx} + r.w > src_width) r.w = src_width - r.sx;
  if (std::int64_t{r.sy} + r.h > src_height) r.h = src_height - r.sy;
  const auto d = clip_origin_rect(dst_width, dst_height, Rect{r.dx, r.dy, r.w, r.h});
  if (!d) return std::nullopt;
  return CopyRect{r.sx, r.sy, d->x, d->y, d->w, d->h};
}

// Clips a rectangle the way the rectangle fill does: an origin beyond the
// far edge (x > width or y > height, as passed) refuses; the part left of
// column 0 or above row 0 is cut off (the size shrinks by the negative
// origin, computed exactly); a negative size then refuses; the size is cut
// at the far edges. x = width or y = height gives an empty rectangle.
inline std::optional<Rect> clip_fill_rect(std::int32_t width, std::int32_t height,
                                          Rect r) noexcept {
  if (r.x > width || r.y > height) return std::nullopt;
  std::int64_t w = r.w, h = r.h;
  if (r.x < 0) w += r.x, r.x = 0;
  if (r.y < 0) h += r.y, r.y = 0;
  if (w < 0 || h < 0) return std::nullopt;
  // 0 <= x <= width, so width - x cannot overflow; w, h fit again afterwards.
  if (w > width - r.x) w = width - r.x;
  if (h > height - r.y) h = height - r.y;
  r.w = static_cast<std::int32_t>(w);
  r.h = static_cast<std::int32_t>(h);
  return r;
}

}  // namespace zelt
