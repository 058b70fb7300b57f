/*
 * Sizes and allocates one block; each early return leaves data_ null, so ok() is false.
 */
#include "frame/scratch.h"

#include <cstdint>

#include "frame/alloc_seam.h"

namespace zelt {

ScratchBuffer::ScratchBuffer(std::uint64_t count, std::size_t item_size) noexcept {
  const std::uint64_t limit = static_cast<std::uint64_t>(PTRDIFF_MAX);
  // Dividing the limit keeps the product below from wrapping.
  if (item_size == 0 || count > limit / item_size) return;
  const std::uint64_t bytes = count * item_size;
  if (alloc_should_fail(static_cast<std::size_t>(bytes))) return;
  // malloc(0) may return null, which ok() would report as failure.
  data_ = std::malloc(bytes == 0 ? 1 : static_cast<std::size_t>(bytes));
}

}  // namespace zelt
