// BitmapDrawCircle, BitmapDrawEllipse.
#include "draw/draw.h"
#include "frame/float_env.h"
#include "zeltcore.h"

using namespace zelt;

extern "C" {

// Every pixel is set through the rectangle fill's clipping; a bitmap
// without pixels makes every fill refuse, so nothing changes. The result
// is 1 in every case.
ZELT_API zelt_truth ZELT_CALL BitmapDrawCircle(int32_t bitmap, int32_t cx, int32_t cy,
                                               int32_t radius, int32_t thickness,
                                               int32_t start_angle, int32_t end_angle,
                                               int32_t red, int32_t green, int32_t blue,
                                               int32_t alpha) {
  const FloatEnvironment fenv;
  if (const auto view = resolve_bitmap(bitmap))
    draw_circle(*view, cx, cy, radius, thickness, start_angle, end_angle,
                fill_color(red, green, blue, alpha));
  return kDone;
}

// The two reserved arguments have no effect.
ZELT_API int32_t ZELT_CALL BitmapDrawEllipse(int32_t bitmap, int32_t cx, int32_t cy, int32_t rx,
                                             int32_t ry, int32_t thickness, int32_t /*reserved1*/,
                                             int32_t /*reserved2*/, int32_t red, int32_t green,
                                             int32_t blue, int32_t alpha) {
  const FloatEnvironment fenv;
  if (const auto view = resolve_bitmap(bitmap))
    draw_ellipse(*view, cx, cy, rx, ry, thickness, fill_color(red, green, blue, alpha));
  return 1;
}

}  // extern "C"
