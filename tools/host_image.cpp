// Moving images in and out of host bitmaps.
#include <cstring>

#include "gallery.h"

namespace zeltfx {

std::int32_t load_bitmap(zelt_test::HostArena& host, const Image& image) {
  const std::int32_t id = host.bitmap(image.width, image.height);
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  std::uint8_t* base = host.base(id);
  // The image runs from the top row; the bitmap's memory from the bottom row.
  for (std::int32_t y = 0; y < image.height; ++y)
    std::memcpy(base + static_cast<std::size_t>(image.height - 1 - y) * row,
                image.bgra.data() + static_cast<std::size_t>(y) * row, row);
  return id;
}

Image store_bitmap(const zelt_test::HostArena& host, std::int32_t id) {
  Image image;
  image.width = host.width(id);
  image.height = host.height(id);
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  image.bgra.resize(row * static_cast<std::size_t>(image.height));
  const std::uint8_t* base = host.base(id);
  for (std::int32_t y = 0; y < image.height; ++y)
    std::memcpy(image.bgra.data() + static_cast<std::size_t>(y) * row,
                base + static_cast<std::size_t>(image.height - 1 - y) * row, row);
  return image;
}

}  // namespace zeltfx
