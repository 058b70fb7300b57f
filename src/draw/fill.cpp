#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw/draw.h"

namespace zelt {

std::optional<Rect> clip_fill_rect(std::int32_t width, std::int32_t height, Rect r) noexcept {
  if (r.x > width || r.y > height) return std::nullopt;
  std::int64_t w = r.w, h = r.h;
  if (r.x < 0) w += r.x, r.x = 0;
  if (r.y < 0) h += r.y, r.y = 0;
  if (w < 0 || h < 0) return std::nullopt;
  // 0 <= x <= width, so width - x cannot overflow; w, h fit again afterwards.
  if (w > width - r.x) w = width - r.x;
  if (h > height - r.y) h = height - r.y;
  r.w = static_cast<std::int32_t>(w);
  r.h = static_cast<std::int32_t>(h);
  return r;
}

void fill_rect(const BitmapView& view, const Rect& r, FillColor color) noexcept {
  if (r.w <= 0 || r.h <= 0) return;
  const std::uint8_t px[4] = {color.blue, color.green, color.red, color.alpha};
  std::uint8_t* row = view.pixel_at(r.x, r.y);
  if (r.w >= 4 && simd_isa() != Isa::kScalar) {
    fill_rows_sse2(row, view.row_stride(), r.w, r.h, px);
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

void fill_run(const BitmapView& view, std::int64_t x, std::int64_t y, std::int64_t w,
              std::int64_t h, FillColor color) noexcept {
  if (w <= 0 || h <= 0) return;
  // Inside the bitmap the cut below is exactly the fill's own clipping; it
  // only keeps runs that reach past the 32-bit range representable.
  const std::int64_t x0 = std::max<std::int64_t>(x, 0), y0 = std::max<std::int64_t>(y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(x + w, view.width);
  const std::int64_t y1 = std::min<std::int64_t>(y + h, view.height);
  if (x0 >= x1 || y0 >= y1) return;
  // The cut rectangle lies inside the bitmap, where the fill's clipping
  // leaves it as it is: it is filled directly.
  fill_rect(view,
            Rect{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
                 static_cast<std::int32_t>(x1 - x0), static_cast<std::int32_t>(y1 - y0)},
            color);
}

AxisSpan axis_span(std::int64_t c, std::int64_t n) noexcept {
  const std::int64_t last = n - 1;
  const std::int64_t lo = c < 0 ? -c : c > last ? c - last : 0;
  const std::int64_t hi = std::max(c < 0 ? -c : c, c < last ? last - c : c - last);
  return {lo, hi};
}

std::uint64_t isqrt_u64(std::uint64_t v) noexcept {
  // The double estimate is within a few units; the loops make it exact.
  std::uint64_t s = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(v)));
  if (s > 0xFFFFFFFFu) s = 0xFFFFFFFFu;
  while (s > 0 && s * s > v) --s;
  while (s < 0xFFFFFFFFu && (s + 1) * (s + 1) <= v) ++s;
  return s;
}

}  // namespace zelt
