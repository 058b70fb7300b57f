// Reading and writing PNG files as 8-bit BGRA with straight alpha.
#pragma once

#include <cstdint>
#include <string>

#include "samples.h"

namespace zeltfx {

// Reads any PNG (palette, grey, 16-bit, with or without alpha) into 8-bit
// BGRA. An image whose pixels would need more than max_bytes is refused
// before its pixels are allocated. On failure returns false and sets error.
bool read_png(const std::string& path, std::uint64_t max_bytes, Image& out, std::string& error);

// Writes the image to a temporary file beside `path` and renames it over
// `path`, so a failed write never leaves a partial file or destroys an
// existing one.
bool write_png(const std::string& path, const Image& image, std::string& error);

}  // namespace zeltfx
