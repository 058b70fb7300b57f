// BitmapTransferBLT, BitmapBlendBLT.
#include "compose/compose.h"
#include "frame/float_env.h"
#include "zeltcore.h"

using namespace zelt;

extern "C" {

// Two C entry points take bitmaps by integer id, pack the coordinates into one rectangle and hand
// the work to the by-id functions, whose result they return unchanged; neither checks an argument
// itself.
ZELT_API zelt_truth ZELT_CALL BitmapTransferBLT(int32_t destination, int32_t source,
                                                int32_t dest_x, int32_t dest_y, int32_t src_x,
                                                int32_t src_y, int32_t width, int32_t height,
                                                int32_t mode, int32_t opacity) {
  // Named so that it lives until the return value has been computed; an unnamed temporary would
  // end before the call.
  const FloatEnvironment fenv;
  // The braces put the source corner before the destination corner, the reverse of the parameter
  // order; swapped pairs would still compile.
  return transfer_blt_by_id(destination, source, {src_x, src_y, dest_x, dest_y, width, height},
                            mode, opacity);
}

// Dissolve accepts opacity 0 and takes the opacity as passed; every other
// mode number, out-of-range ones included, refuses opacity 0.
ZELT_API zelt_truth ZELT_CALL BitmapBlendBLT(int32_t destination, int32_t source, int32_t dest_x,
                                             int32_t dest_y, int32_t src_x, int32_t src_y,
                                             int32_t width, int32_t height, int32_t mode,
                                             int32_t opacity) {
  const FloatEnvironment fenv;
  return blend_blt_by_id(destination, source, {src_x, src_y, dest_x, dest_y, width, height}, mode,
                         opacity);
}

}  // extern "C"
