// Fuzz target: the frame (queries) and the compositing exports.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zelt_fuzz::run_one({"BitmapBLT", "BitmapSimpleBLT", "BitmapClearRect", "BitmapTransferBLT",
                             "BitmapBlendBLT", "BitmapGetPixel", "INFO", "KeyboardTrigger"}, data, size);
}
