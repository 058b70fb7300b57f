#include <cstring>

#include "compose/compose.h"

namespace zelt {

void blt_alpha(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
               std::int32_t opacity) noexcept {
  walk_copy_rect(dst, src, r, [opacity](std::uint8_t* d, const std::uint8_t* s) {
    const std::uint8_t s0 = s[0], s1 = s[1], s2 = s[2];
    const Coverage c = coverage(opacity, s[3]);
    if (c.full()) {
      d[0] = s0, d[1] = s1, d[2] = s2, d[3] = 255;
      return;
    }
    if (d[3] == 0) {
      d[0] = s0, d[1] = s1, d[2] = s2, d[3] = static_cast<std::uint8_t>(c.u);
      return;
    }
    if (c.u == 0) return;
    const std::int32_t u = c.u, v = 255 - c.u;
    d[0] = static_cast<std::uint8_t>(s0 * u / 255 + d[0] * v / 255);
    d[1] = static_cast<std::uint8_t>(s1 * u / 255 + d[1] * v / 255);
    d[2] = static_cast<std::uint8_t>(s2 * u / 255 + d[2] * v / 255);
    const std::int32_t a = d[3] + alpha_growth(u);
    d[3] = static_cast<std::uint8_t>(a >= 255 ? 255 : a);
  });
}

void blt_copy(const BitmapView& dst, const BitmapView& src, const CopyRect& r) noexcept {
  walk_copy_rect(dst, src, r, [](std::uint8_t* d, const std::uint8_t* s) {
    std::uint8_t p[4];
    std::memcpy(p, s, 4);
    std::memcpy(d, p, 4);
  });
}

void clear_rect(const BitmapView& view, const Rect& r) noexcept {
  if (r.w <= 0 || r.h <= 0) return;
  std::uint8_t* row = view.pixel_at(r.x, r.y);
  const std::size_t bytes = static_cast<std::size_t>(r.w) * 4;
  for (std::int32_t j = 0; j < r.h; ++j, row -= view.row_stride()) std::memset(row, 0, bytes);
}

}  // namespace zelt
