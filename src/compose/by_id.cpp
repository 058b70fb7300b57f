// The copying family called with bitmap ids: what its exports do, and what
// the effects' ordered walks call for each of their steps.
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

std::uint8_t blt_by_id(std::int32_t destination, std::int32_t source, const CopyRect& r,
                       std::int32_t opacity) noexcept {
  const auto dst = resolve_bitmap(destination);
  if (!dst) return kRefused;
  const std::int32_t op = clamp_opacity(opacity);
  if (op == 0) return kRefused;
  const auto s = resolve_copy_source(*dst, source, r);
  if (!s) return kRefused;
  blt_alpha(*dst, s->src, s->rect, op);
  return kDone;
}

std::uint8_t simple_blt_by_id(std::int32_t destination, std::int32_t source,
                              const CopyRect& r) noexcept {
  const auto dst = resolve_bitmap(destination);
  if (!dst) return kRefused;
  const auto s = resolve_copy_source(*dst, source, r);
  if (!s) return kRefused;
  blt_copy(*dst, s->src, s->rect);
  return kDone;
}

std::uint8_t clear_rect_by_id(std::int32_t bitmap, const Rect& r) noexcept {
  const auto view = resolve_bitmap(bitmap);
  if (!view) return kRefused;
  const auto c = clip_origin_rect(view->width, view->height, r);
  if (!c) return kRefused;
  clear_rect(*view, *c);
  return kDone;
}

std::uint8_t transfer_blt_by_id(std::int32_t destination, std::int32_t source, const CopyRect& r,
                                std::int32_t mode, std::int32_t opacity) noexcept {
  const auto dst = resolve_bitmap(destination);
  if (!dst) return kRefused;
  const std::int32_t op = clamp_opacity(opacity);
  if (op == 0) return kRefused;
  const auto s = resolve_copy_source(*dst, source, r);
  if (!s) return kRefused;
  transfer_blt(*dst, s->src, s->rect, mode, op);
  return kDone;
}

std::uint8_t blend_blt_by_id(std::int32_t destination, std::int32_t source, const CopyRect& r,
                             std::int32_t mode, std::int32_t opacity) noexcept {
  const auto dst = resolve_bitmap(destination);
  if (!dst) return kRefused;
  if (opacity == 0 && mode != kBlendDissolve) return kRefused;
  const auto s = resolve_copy_source(*dst, source, r);
  if (!s) return kRefused;
  blend_blt(*dst, s->src, s->rect, mode, opacity, runtime_random());
  return kDone;
}

}  // namespace zelt
