// BitmapTilemap, BitmapSplit, BitmapRipple, BitmapTransitionIN.
#include "effects/effects.h"
#include "frame/float_env.h"
#include "zeltcore.h"

using namespace zelt;

extern "C" {

ZELT_API zelt_truth ZELT_CALL BitmapTilemap(int32_t tile_ids, int32_t keys, int32_t layer_record,
                                            int32_t sheet, int32_t /*unused1*/,
                                            int32_t destination, int32_t /*unused2*/,
                                            int32_t /*unused3*/, int32_t key) {
  const FloatEnvironment fenv;
  const auto dst = resolve_bitmap(destination);
  if (!dst) return kRefused;
  const TilemapCall call{tile_ids, keys, layer_record, sheet, destination, key};
  if (!tilemap_fast(*dst, call)) tilemap_walk(*dst, call);
  return kDone;
}

ZELT_API zelt_truth ZELT_CALL BitmapSplit(int32_t first, int32_t second, int32_t row_step,
                                          int32_t column_step) {
  const FloatEnvironment fenv;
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

ZELT_API zelt_truth ZELT_CALL BitmapRipple(int32_t destination, int32_t source, int32_t period,
                                           int32_t amplitude, int32_t direction) {
  const FloatEnvironment fenv;
  const auto dst = resolve_bitmap(destination);
  if (!dst) return kRefused;
  // The rows' wave needs no ordered walk where its order cannot show; the
  // scalar build always takes the ordered one.
  if (direction == 0 && simd_isa() != Isa::kScalar &&
      ripple_rows_fast(*dst, destination, source, period, amplitude))
    return kDone;
  ripple_walk(*dst, destination, source, period, amplitude, direction);
  return kDone;
}

ZELT_API zelt_truth ZELT_CALL BitmapTransitionIN(int32_t target, int32_t grey_map, int32_t level,
                                                 int32_t span, int32_t ramp) {
  const FloatEnvironment fenv;
  const auto t = resolve_bitmap(target);
  if (!t) return kRefused;
  const auto g = resolve_bitmap(grey_map);
  if (!g) return kRefused;
  if (g->width < t->width || g->height < t->height) return kRefused;
  transition_in(*t, *g, level, span, ramp);
  return kDone;
}

}  // extern "C"
