#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw/draw.h"

namespace zelt {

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
