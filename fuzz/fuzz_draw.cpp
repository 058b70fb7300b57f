// Fuzz target: the rectangle fill, circle and ellipse outlines.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zelt_fuzz::run_one({"BitmapFillRect", "BitmapDrawCircle", "BitmapDrawEllipse"}, data, size);
}
