// BitmapTilemap, BitmapSplit, BitmapRipple, BitmapTransitionIN.
#include "effects/effects.h"
#include "frame/float_env.h"
#include "zeltcore.h"

using namespace zelt;

extern "C" {

// These C entry points turn integer bitmap ids and settings into calls to the effect routines,
// each under a scoped FloatEnvironment, and return the routine's status unchanged.
ZELT_API zelt_truth ZELT_CALL BitmapTilemap(int32_t tile_ids, int32_t keys, int32_t layer_record,
                                            int32_t sheet, int32_t /*unused1*/,
                                            int32_t destination, int32_t /*unused2*/,
                                            int32_t /*unused3*/, int32_t key) {
  // Named so that it lives until the call below has returned; an unnamed temporary would be
  // destroyed first.
  const FloatEnvironment fenv;
  return tilemap_by_id({tile_ids, keys, layer_record, sheet, destination, key});
}

ZELT_API zelt_truth ZELT_CALL BitmapSplit(int32_t first, int32_t second, int32_t row_step,
                                          int32_t column_step) {
  const FloatEnvironment fenv;
  // Refused when both steps are 0 or the two bitmaps differ in size.
  return split_by_id(first, second, row_step, column_step);
}

ZELT_API zelt_truth ZELT_CALL BitmapRipple(int32_t destination, int32_t source, int32_t period,
                                           int32_t amplitude, int32_t direction) {
  const FloatEnvironment fenv;
  // Direction 0 shifts rows, any other value columns; amplitude 10 gives offsets from 0 to 20, and
  // period 0 gives none.
  return ripple_by_id(destination, source, period, amplitude, direction);
}

ZELT_API zelt_truth ZELT_CALL BitmapTransitionIN(int32_t target, int32_t grey_map, int32_t level,
                                                 int32_t span, int32_t ramp) {
  const FloatEnvironment fenv;
  return transition_in_by_id(target, grey_map, level, span, ramp);
}

}  // extern "C"
