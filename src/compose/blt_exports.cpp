// BitmapBLT, BitmapSimpleBLT, BitmapClearRect.
#include "compose/compose.h"
#include "frame/float_env.h"
#include "zeltcore.h"

using namespace zelt;

extern "C" {

// Opacity 0 refuses before the source is resolved; other values are clamped, so -5 blends at 1 and
// 300 at 255.
ZELT_API zelt_truth ZELT_CALL BitmapBLT(int32_t destination, int32_t source, int32_t dest_x,
                                        int32_t dest_y, int32_t src_x, int32_t src_y,
                                        int32_t width, int32_t height, int32_t opacity) {
  // Named so that it lives until the call below returns; an unnamed temporary would be destroyed
  // at once.
  const FloatEnvironment fenv;
  // The source corner comes first here, although the parameters list the destination first.
  return blt_by_id(destination, source, {src_x, src_y, dest_x, dest_y, width, height}, opacity);
}

// No blending: transparent source pixels overwrite the destination too.
ZELT_API zelt_truth ZELT_CALL BitmapSimpleBLT(int32_t destination, int32_t source, int32_t dest_x,
                                              int32_t dest_y, int32_t src_x, int32_t src_y,
                                              int32_t width, int32_t height) {
  const FloatEnvironment fenv;
  return simple_blt_by_id(destination, source, {src_x, src_y, dest_x, dest_y, width, height});
}

ZELT_API zelt_truth ZELT_CALL BitmapClearRect(int32_t bitmap, int32_t x, int32_t y, int32_t width,
                                              int32_t height) {
  const FloatEnvironment fenv;
  return clear_rect_by_id(bitmap, {x, y, width, height});
}

}  // extern "C"
