// What the playground's module adds to the exports: the gallery's sample
// images, drawn by the same code as the tool's. The page builds the host
// records itself in the module's memory (malloc) and calls the exports.
#include <cstdlib>
#include <cstring>
#include <string>

#include "samples.h"

extern "C" {

// The sample `name` at width × height as BGRA bytes, top row first, in
// memory from malloc (the caller frees it); null for an unknown name, a
// size outside 1..4096 or a failed allocation.
__attribute__((used, visibility("default"))) std::uint8_t* zelt_play_sample(const char* name,
                                                                          std::int32_t width,
                                                                          std::int32_t height) {
  if (name == nullptr || width < 1 || height < 1 || width > 4096 || height > 4096) return nullptr;
  zeltfx::Image img;
  if (!zeltfx::make_sample(name, width, height, img)) return nullptr;
  auto* out = static_cast<std::uint8_t*>(std::malloc(img.bgra.size()));
  if (out != nullptr) std::memcpy(out, img.bgra.data(), img.bgra.size());
  return out;
}

}  // extern "C"
