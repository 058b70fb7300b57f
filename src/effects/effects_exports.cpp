// BitmapTilemap, BitmapSplit, BitmapRipple, BitmapTransitionIN.
#include <limits>

#include "effects/effects.h"
#include "zeltcore.h"

using namespace zelt;

namespace {

constexpr std::int32_t kFullOpacity = 255;

}  // namespace

extern "C" {

ZELT_API zelt_truth ZELT_CALL BitmapTilemap(int32_t tile_ids, int32_t keys, int32_t layer_record,
                                            int32_t sheet, int32_t /*unused1*/,
                                            int32_t destination, int32_t /*unused2*/,
                                            int32_t /*unused3*/, int32_t key) {
  const auto dst = resolve_bitmap(destination);
  if (!dst) return kRefused;
  const TilemapCall call{tile_ids, keys, layer_record, sheet, destination, key};
  if (!tilemap_fast(*dst, call)) tilemap_walk(*dst, call);
  return kDone;
}

ZELT_API zelt_truth ZELT_CALL BitmapSplit(int32_t first, int32_t second, int32_t row_step,
                                          int32_t column_step) {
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
  const auto dst = resolve_bitmap(destination);
  if (!dst) return kRefused;
  const std::int32_t w = dst->width;
  const std::int32_t h = dst->height;
  BitmapClearRect(destination, 0, 0, w, h);
  // An offset at or beyond the far edge leaves the row (column) wholly
  // outside: nothing to copy.
  if (direction == 0) {
    for (std::int32_t i = 0; i < h; ++i) {
      const std::int64_t offset = wave_offset(i, period, amplitude);
      if (offset >= w) continue;
      BitmapBLT(destination, source, static_cast<std::int32_t>(offset), i, 0, i, w, 1,
                kFullOpacity);
    }
  } else {
    for (std::int32_t i = 0; i < w; ++i) {
      const std::int64_t offset = wave_offset(i, period, amplitude);
      if (offset >= h) continue;
      BitmapBLT(destination, source, i, static_cast<std::int32_t>(offset), i, 0, 1, h,
                kFullOpacity);
    }
  }
  return kDone;
}

ZELT_API zelt_truth ZELT_CALL BitmapTransitionIN(int32_t target, int32_t grey_map, int32_t level,
                                                 int32_t span, int32_t ramp) {
  const auto t = resolve_bitmap(target);
  if (!t) return kRefused;
  const auto g = resolve_bitmap(grey_map);
  if (!g) return kRefused;
  if (g->width < t->width || g->height < t->height) return kRefused;
  transition_in(*t, *g, level, span, ramp);
  return kDone;
}

}  // extern "C"
