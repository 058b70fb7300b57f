// BitmapBLT, BitmapSimpleBLT, BitmapClearRect.
#include "compose/compose.h"
#include "frame/float_env.h"
#include "zeltcore.h"

using namespace zelt;

extern "C" {

ZELT_API zelt_truth ZELT_CALL BitmapBLT(int32_t destination, int32_t source, int32_t dest_x,
                                        int32_t dest_y, int32_t src_x, int32_t src_y,
                                        int32_t width, int32_t height, int32_t opacity) {
  const FloatEnvironment fenv;
  const auto dst = resolve_bitmap(destination);
  if (!dst) return kRefused;
  const std::int32_t op = clamp_opacity(opacity);
  if (op == 0) return kRefused;
  const auto s = resolve_copy_source(*dst, source, {src_x, src_y, dest_x, dest_y, width, height});
  if (!s) return kRefused;
  blt_alpha(*dst, s->src, s->rect, op);
  return kDone;
}

ZELT_API zelt_truth ZELT_CALL BitmapSimpleBLT(int32_t destination, int32_t source, int32_t dest_x,
                                              int32_t dest_y, int32_t src_x, int32_t src_y,
                                              int32_t width, int32_t height) {
  const FloatEnvironment fenv;
  const auto dst = resolve_bitmap(destination);
  if (!dst) return kRefused;
  const auto s = resolve_copy_source(*dst, source, {src_x, src_y, dest_x, dest_y, width, height});
  if (!s) return kRefused;
  blt_copy(*dst, s->src, s->rect);
  return kDone;
}

ZELT_API zelt_truth ZELT_CALL BitmapClearRect(int32_t bitmap, int32_t x, int32_t y, int32_t width,
                                              int32_t height) {
  const FloatEnvironment fenv;
  const auto view = resolve_bitmap(bitmap);
  if (!view) return kRefused;
  const auto r = clip_origin_rect(view->width, view->height, Rect{x, y, width, height});
  if (!r) return kRefused;
  clear_rect(*view, *r);
  return kDone;
}

}  // extern "C"
