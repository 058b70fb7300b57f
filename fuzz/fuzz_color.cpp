// Fuzz target: the colour adjustments.
#include "harness.h"

// Each input picks one listed export by index, so reordering the names changes what saved inputs
// exercise; exports not linked in are skipped, and with none present run_one returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zelt_fuzz::run_one({"BitmapColorBrightness", "BitmapColorContrast", "BitmapColorSaturation",
                             "BitmapTint", "BitmapColorize", "BitmapToGrayscale", "Monochrome",
                             "BitmapRGBAInvert", "BitmapRGBASepia", "BitmapRGBACarmim", "BitmapRGBABust",
                             "BitmapColor6Bit"}, data, size);
}
