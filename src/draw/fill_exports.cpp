// BitmapFillRect.
#include "draw/draw.h"
#include "frame/float_env.h"
#include "zeltcore.h"

using namespace zelt;

extern "C" {

// Passes the rectangle on as given, without clipping or checking it here; an id that does not
// resolve and a fill that reports failure both give kRefused, whereas BitmapDrawCircle returns
// kDone either way.
ZELT_API zelt_truth ZELT_CALL BitmapFillRect(int32_t bitmap, int32_t x, int32_t y, int32_t width,
                                             int32_t height, int32_t red, int32_t green,
                                             int32_t blue, int32_t alpha) {
  // Held as a named local so that it lasts until return, covering the colour conversion and the
  // fill.
  const FloatEnvironment fenv;
  const auto view = resolve_bitmap(bitmap);
  if (!view) return kRefused;
  return fill_region(*view, Rect{x, y, width, height}, fill_color(red, green, blue, alpha))
             ? kDone
             : kRefused;
}

}  // extern "C"
