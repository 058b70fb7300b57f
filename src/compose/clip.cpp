#include "compose/compose.h"

namespace zelt {

std::optional<Rect> clip_origin_rect(std::int32_t width, std::int32_t height, Rect r) noexcept {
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

std::optional<CopyRect> clip_copy_rects(std::int32_t src_width, std::int32_t src_height,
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

std::optional<CopySource> resolve_copy_source(const BitmapView& dst, std::int32_t source,
                                              CopyRect r) noexcept {
  const auto src = resolve_bitmap(source);
  if (!src) return std::nullopt;
  const auto clipped = clip_copy_rects(src->width, src->height, dst.width, dst.height, r);
  if (!clipped) return std::nullopt;
  return CopySource{*src, *clipped};
}

}  // namespace zelt
