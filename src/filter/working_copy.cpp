// The working copy of a bitmap.
#include <algorithm>
#include <cstring>

#include "filter/filter.h"

namespace zelt {

// Negative sizes count as 0, and the product is formed in 64 bits, so it cannot wrap.
WorkingCopy::WorkingCopy(const BitmapView& view) noexcept
    : buffer(std::uint64_t{static_cast<std::uint32_t>(std::max(view.width, 0))} *
                 static_cast<std::uint32_t>(std::max(view.height, 0)),
             4) {
  if (!buffer.ok()) return;
  copy.width = view.width;
  copy.height = view.height;
  copy.base = copy.top = buffer.as<std::uint8_t>();
  const std::size_t pixels = view.pixel_count();
  if (pixels == 0) return;
  std::memcpy(copy.base, view.base, pixels * 4);
  // Top keeps its distance from base, so the copy's rows run as the view's do.
  copy.top = copy.base + (view.top - view.base);
}

}  // namespace zelt
