// Fuzz target: the tile map, split, wave displacement and grey-map transition.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zelt_fuzz::run_one({"BitmapTilemap", "BitmapSplit", "BitmapRipple", "BitmapTransitionIN"}, data, size);
}
