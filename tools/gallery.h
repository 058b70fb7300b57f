// The effects gallery, and moving images in and out of host bitmaps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "reference.h"
#include "samples.h"
#include "test_host.h"

namespace zeltfx {

// A host bitmap holding the image; returns its id.
std::int32_t load_bitmap(zelt_test::HostArena& host, const Image& image);
// The bitmap's pixels as an image.
Image store_bitmap(const zelt_test::HostArena& host, std::int32_t id);

// Renders every scene of every built export into DIR (PNG files and
// index.html). Returns the process exit code.
int render_gallery(const std::string& dir);

// The anchor and result picture of the export's first gallery scene that
// changes a bitmap.
std::optional<Picture> first_picture(std::string_view exported);

}  // namespace zeltfx
