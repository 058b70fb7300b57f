// Temporary memory of one filter call and the working copy of a bitmap.
#include <algorithm>
#include <cstring>

#include "filter/filter.h"
#include "frame/alloc_seam.h"

namespace zelt {

// A failed request leaves no block behind, and since nothing is thrown the caller has to ask ok().
ScratchBuffer::ScratchBuffer(std::uint64_t count, std::size_t item_size) noexcept {
  const std::uint64_t limit = static_cast<std::uint64_t>(PTRDIFF_MAX);
  // Dividing first rejects a product above PTRDIFF_MAX before it is formed; a zero item size would
  // divide by zero.
  if (item_size == 0 || count > limit / item_size) return;
  const std::uint64_t bytes = count * item_size;
  if (alloc_should_fail(static_cast<std::size_t>(bytes))) return;
  // malloc(0) may return null, which would look like a failure, so one byte is requested instead.
  data_ = std::malloc(bytes == 0 ? 1 : static_cast<std::size_t>(bytes));
}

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
  // Keeps top's offset from base, so the copy has the view's row order.
  copy.top = copy.base + (view.top - view.base);
}

}  // namespace zelt
