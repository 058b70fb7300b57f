// BitmapGetPixel, INFO and KeyboardTrigger: they answer questions and change
// nothing.
#include "frame/frame.h"
#include "frame/key_state.h"
#include "zeltcore.h"

#ifndef ZELT_WEB_ADDRESS
#define ZELT_WEB_ADDRESS "https://zeltcore.example.org"
#endif

namespace {

// Three lines joined by single line feeds, none after the last.
constexpr char kInfoText[] =
    "Created by Zelt Ondrix.\n"
    "Version: 0.411.1\n"
    "Visit: " ZELT_WEB_ADDRESS;

}  // namespace

extern "C" {

// The byte `byte_index` (0 blue .. 3 alpha) of pixel (x, y), zero-extended;
// 0 for a bitmap without pixels, a position outside it, or an index outside
// 0..3 (which reads nothing).
ZELT_API int32_t ZELT_CALL BitmapGetPixel(int32_t bitmap, int32_t x, int32_t y,
                                          int32_t byte_index) {
  const auto view = zelt::resolve_bitmap(bitmap);
  if (!view) return 0;
  if (y >= view->height || x >= view->width || y < 0 || x < 0) return 0;
  if (byte_index < 0 || byte_index > 3) return 0;
  return view->pixel_at(x, y)[byte_index];
}

ZELT_API const char* ZELT_CALL INFO(void) { return kInfoText; }

// 1 when any bit of the key's 16-bit state is set: down (high bit) or
// toggled on (low bit).
ZELT_API zelt_truth ZELT_CALL KeyboardTrigger(int32_t key_code) {
  return zelt::key_state(key_code) != 0 ? zelt::kDone : zelt::kRefused;
}

}  // extern "C"
