#include "frame/frame.h"

namespace zelt {

std::optional<BitmapView> resolve_bitmap(std::int32_t id) noexcept {
  return resolve_bitmap_visiting(id, [](std::uint32_t) { return true; });
}

}  // namespace zelt
