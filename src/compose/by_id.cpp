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

namespace {

// The steps every copying export takes: the destination resolved, then the
// call refused where `refused` holds (before the source is read), then the
// source resolved and both rectangles clipped, and rule(dst, src, clipped)
// run.
template <class Rule>
std::uint8_t copy_by_id(std::int32_t destination, std::int32_t source, const CopyRect& r,
                        bool refused, Rule&& rule) noexcept {
  const auto dst = resolve_bitmap(destination);
  if (!dst || refused) return kRefused;
  const auto s = resolve_copy_source(*dst, source, r);
  if (!s) return kRefused;
  rule(*dst, s->src, s->rect);
  return kDone;
}

}  // namespace

std::uint8_t blt_by_id(std::int32_t destination, std::int32_t source, const CopyRect& r,
                       std::int32_t opacity) noexcept {
  const std::int32_t op = clamp_opacity(opacity);
  return copy_by_id(destination, source, r, op == 0,
                    [op](const BitmapView& dst, const BitmapView& src, const CopyRect& c) {
                      blt_alpha(dst, src, c, op);
                    });
}

std::uint8_t simple_blt_by_id(std::int32_t destination, std::int32_t source,
                              const CopyRect& r) noexcept {
  return copy_by_id(destination, source, r, false,
                    [](const BitmapView& dst, const BitmapView& src, const CopyRect& c) {
                      blt_copy(dst, src, c);
                    });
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
  const std::int32_t op = clamp_opacity(opacity);
  return copy_by_id(destination, source, r, op == 0,
                    [mode, op](const BitmapView& dst, const BitmapView& src, const CopyRect& c) {
                      transfer_blt(dst, src, c, mode, op);
                    });
}

// Dissolve takes the opacity as passed, 0 included.
std::uint8_t blend_blt_by_id(std::int32_t destination, std::int32_t source, const CopyRect& r,
                             std::int32_t mode, std::int32_t opacity) noexcept {
  return copy_by_id(
      destination, source, r, opacity == 0 && mode != kBlendDissolve,
      [mode, opacity](const BitmapView& dst, const BitmapView& src, const CopyRect& c) {
        blend_blt(dst, src, c, mode, opacity, runtime_random());
      });
}

}  // namespace zelt
