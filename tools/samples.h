// Sample images drawn by the tool itself, in 8-bit BGRA with straight alpha,
// rows from the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeltfx {

struct Image {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> bgra;  // width × height × 4, top row first
};

// Known names: "photo" (a landscape of sky, sun, hills and a lake, opaque),
// "gradient" (hue across, brightness down, opaque), "checker" (8-pixel
// squares), "alpha" (the photo with alpha falling off toward the edges),
// "sprite" (a round opaque disc on a transparent field), "transparent"
// (all bytes 0), "white", "greymap" (a radial grey ramp in every byte),
// "tiles" (a sheet of 8 × 4 numbered 32 × 32 tiles). Returns false for an
// unknown name.
bool make_sample(const std::string& name, std::int32_t width, std::int32_t height, Image& out);

std::vector<std::string> sample_names();

}  // namespace zeltfx
