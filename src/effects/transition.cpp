// The grey-map transition's alpha walk.
#include <array>

#include "effects/effects.h"

namespace zelt {

void transition_in(const BitmapView& target, const BitmapView& map, std::int32_t level,
                   std::int32_t span, std::int32_t ramp) noexcept {
  if (target.width <= 0 || target.height <= 0) return;
  // The threshold depends on the map byte alone: one per grey value.
  std::array<std::int32_t, 256> threshold;
  for (int g = 0; g < 256; ++g)
    threshold[g] = transition_threshold(static_cast<std::uint8_t>(g), level, span, ramp);

  std::uint8_t* t_row = target.top;
  const std::uint8_t* m_row = map.top;
  const std::ptrdiff_t t_stride = target.row_stride();
  const std::ptrdiff_t m_stride = map.row_stride();
  for (std::int32_t y = 0; y < target.height; ++y) {
    std::uint8_t* t = t_row;
    const std::uint8_t* g = m_row;
    for (std::int32_t x = 0; x < target.width; ++x, t += 4, g += 4)
      t[3] = transition_alpha(t[3], threshold[g[2]], ramp);
    t_row -= t_stride;
    m_row -= m_stride;
  }
}

}  // namespace zelt
