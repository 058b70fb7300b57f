// Fuzz target: the convolutions, projective resample, pixelize and radial ripple.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zelt_fuzz::run_one({"BitmapFilter", "BitmapFilter33", "BitmapFilter34", "BitmapPixelize",
                             "BitmapRippleCircle"}, data, size);
}
