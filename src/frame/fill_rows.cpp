#include "frame/fill_rows.h"

#include <cstring>

#include "frame/simd.h"

namespace zelt {

void fill_rect(const BitmapView& view, const Rect& r, FillColor color) noexcept {
  if (r.w <= 0 || r.h <= 0) return;
  const std::uint8_t px[4] = {color.blue, color.green, color.red, color.alpha};
  std::uint8_t* row = view.pixel_at(r.x, r.y);
  const auto rows = pick(simd_isa(), fill_rows_sse2, nullptr);
  if (r.w >= 4 && rows != nullptr) {
    rows(row, view.row_stride(), r.w, r.h, px);
    return;
  }
  for (std::int32_t j = 0; j < r.h; ++j, row -= view.row_stride()) {
    std::uint8_t* p = row;
    for (std::int32_t i = 0; i < r.w; ++i, p += 4) std::memcpy(p, px, 4);
  }
}

bool fill_region(const BitmapView& view, Rect r, FillColor color) noexcept {
  const auto c = clip_fill_rect(view.width, view.height, r);
  if (!c) return false;
  fill_rect(view, *c, color);
  return true;
}

}  // namespace zelt
