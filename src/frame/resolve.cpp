#include "frame/frame.h"

namespace zelt {

std::optional<BitmapView> resolve_bitmap(std::int32_t id) noexcept {
  const std::uint32_t object = static_cast<std::uint32_t>(id) * 2u;
  const std::uint32_t host_bitmap = read_host_word(object + 16u);
  const std::uint32_t store = read_host_word(host_bitmap + 8u);
  if (store == 0) return std::nullopt;
  const std::uint32_t header = read_host_word(store + 8u);
  BitmapView view;
  view.width = read_host_int(header + 4u);
  view.height = read_host_int(header + 8u);
  view.top = host_address(read_host_word(store + 12u));
  view.base = host_address(read_host_word(store + 16u));
  return view;
}

}  // namespace zelt
