/*
 * Resolves a source id before clipping, since the clip needs both bitmaps' sizes; if either step
 * fails the result is empty.
 */
#include "compose/compose.h"

namespace zelt {

std::optional<CopySource> resolve_copy_source(const BitmapView& dst, std::int32_t source,
                                              CopyRect r) noexcept {
  const auto src = resolve_bitmap(source);
  if (!src) return std::nullopt;
  const auto clipped = clip_copy_rects(src->width, src->height, dst.width, dst.height, r);
  if (!clipped) return std::nullopt;
  return CopySource{*src, *clipped};
}

}  // namespace zelt
