// Pixelisation: a grid of blocks anchored at the top-left pixel, each block
// replaced by its average colour.
#include <cmath>

#include "draw/draw.h"
#include "filter/filter.h"
#include "frame/numeric.h"

namespace zelt {

void accumulate_region(const BitmapView& view, Rect r, ColorSum& sum) noexcept {
  const std::int32_t width = view.width, height = view.height;
  std::int64_t x = r.x, y = r.y, w = r.w, h = r.h;
  if (x > width) x = width;
  if (y > height) y = height;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (x + w > width) w = width - x;
  if (y + h > height) h = height - y;
  if (w <= 0 || h <= 0) return;
  std::uint64_t blue = 0, green = 0, red = 0, alpha = 0;
  const std::uint8_t* row = view.pixel_at(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  for (std::int64_t j = 0; j < h; ++j, row -= view.row_stride()) {
    const std::uint8_t* p = row;
    for (std::int64_t i = 0; i < w; ++i, p += 4) {
      blue += p[0];
      green += p[1];
      red += p[2];
      alpha += p[3];
    }
  }
  sum.blue += static_cast<std::int64_t>(blue);
  sum.green += static_cast<std::int64_t>(green);
  sum.red += static_cast<std::int64_t>(red);
  sum.alpha += static_cast<std::int64_t>(alpha);
  sum.count += w * h;
}

std::int32_t block_count(std::int32_t size, std::int32_t block) noexcept {
  if (block <= 0) return 0;
  const float quotient = static_cast<float>(size) / static_cast<float>(block);
  return truncate_i32(static_cast<float>(std::ceil(static_cast<double>(quotient))));
}

void pixelize(const BitmapView& view, std::int32_t block_width,
              std::int32_t block_height) noexcept {
  const std::int32_t nx = block_count(view.width, block_width);
  const std::int32_t ny = block_count(view.height, block_height);
  // From 2^24 pixels on, the single-precision count can exceed the blocks
  // that start on the bitmap; a block starting at or past the far edge holds
  // no pixel and is skipped (and so is every block after it in that
  // direction). Origins are formed in 64 bits.
  for (std::int32_t j = 0; j < ny; ++j) {
    const std::int64_t y = std::int64_t{j} * block_height;
    if (y >= view.height) break;
    for (std::int32_t i = 0; i < nx; ++i) {
      const std::int64_t x = std::int64_t{i} * block_width;
      if (x >= view.width) break;
      const Rect block{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), block_width,
                       block_height};
      ColorSum sum;
      accumulate_region(view, block, sum);
      if (sum.count == 0) continue;
      // Truncating divisions; each average is 0..255.
      const auto average = [&](std::int64_t s) { return static_cast<std::int32_t>(s / sum.count); };
      fill_region(view, block,
                  fill_color(average(sum.red), average(sum.green), average(sum.blue),
                             average(sum.alpha)));
    }
  }
}

}  // namespace zelt
