#include "frame/frame.h"

namespace zelt {

bool describes_pixels(std::int32_t width, std::int32_t height, std::uint32_t top,
                      std::uint32_t base) noexcept {
  if (width < 0 || height < 0) return false;
  const std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) * 4;  // < 2^64
  if (bytes > 0x7FFFFFFF) return false;
  if (bytes == 0) return true;
  // The block [base, base + bytes) must lie below 2^32; its top row starts
  // (height − 1) rows above the base.
  const std::uint64_t top_offset = bytes - std::uint64_t(width) * 4;
  return top != 0 && base != 0 && std::uint64_t{base} + bytes <= (std::uint64_t{1} << 32) &&
         std::uint64_t{top} == std::uint64_t{base} + top_offset;
}

std::optional<BitmapView> resolve_bitmap(std::int32_t id) noexcept {
  return resolve_bitmap_visiting(id, [](std::uint32_t) { return true; });
}

}  // namespace zelt
