// The radial ripple: rings of light and shadow over a disc, from a table of
// one sine period built per call.
#include <algorithm>
#include <cmath>

#include "filter/filter.h"
#include "frame/numeric.h"

namespace zelt {

float ripple_factor(std::int32_t phase, std::int32_t length, std::int32_t amplitude,
                    std::int32_t k) noexcept {
  // phase + k is formed exactly before the remainder, which keeps the sign
  // of the dividend.
  const auto e = static_cast<std::int32_t>((std::int64_t{phase} + k) % length);
  const double e_d = static_cast<double>(static_cast<float>(e));
  const double theta =
      ((e_d * 3.141592653589793) * 2.0) / static_cast<double>(length) + 4.71238898038469;
  const double entry = (static_cast<double>(amplitude) * std::sin(theta)) / 100.0;
  return static_cast<float>(1.0 + entry);
}

namespace {

// v = single(byte) × m; v >= 255 stores 255, v <= 0 stores 0, otherwise v
// truncated.
inline std::uint8_t ripple_byte(std::uint8_t byte, float m) noexcept {
  const float v = static_cast<float>(byte) * m;
  if (v >= 255.0f) return 255;
  if (v <= 0.0f) return 0;
  return static_cast<std::uint8_t>(v);
}

}  // namespace

bool ripple_circle(const BitmapView& view, const RippleArgs& a) noexcept {
  if (a.length <= 0 || a.length > kMaxRippleLength) return false;
  // Only distances 0 .. radius are ever looked up, so the table holds the
  // factors of min(length, radius + 1) distance steps; the sine is
  // evaluated once for each.
  const std::int64_t entries =
      std::clamp<std::int64_t>(std::int64_t{a.radius} + 1, 0, a.length);
  ScratchBuffer table_buffer(static_cast<std::uint64_t>(entries), sizeof(float));
  if (!table_buffer.ok()) return false;
  float* factors = table_buffer.as<float>();
  for (std::int32_t k = 0; k < entries; ++k)
    factors[k] = ripple_factor(a.phase, a.length, a.amplitude, k);

  // The disc's bounding box cut to the bitmap, in 64 bits.
  const std::int64_t x0 = std::max<std::int64_t>(std::int64_t{a.cx} - a.radius, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{a.cx} + a.radius, view.width - 1);
  const std::int64_t y0 = std::max<std::int64_t>(std::int64_t{a.cy} - a.radius, 0);
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{a.cy} + a.radius, view.height - 1);
  if (x0 > x1 || y0 > y1) return true;

  const float cx = static_cast<float>(a.cx), cy = static_cast<float>(a.cy);
  std::uint8_t* row =
      view.pixel_at(static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0));
  for (auto y = static_cast<std::int32_t>(y0); y <= y1; ++y, row -= view.row_stride()) {
    const float dy = static_cast<float>(y) - cy;
    const float dy2 = dy * dy;
    std::uint8_t* p = row;
    for (auto x = static_cast<std::int32_t>(x0); x <= x1; ++x, p += 4) {
      // d = trunc(sqrt(dx² + dy²)), every step in single. A distance past
      // the 32-bit range saturates, so d >= 0 always.
      const float dx = static_cast<float>(x) - cx;
      const std::int32_t d = truncate_i32(std::sqrt(dx * dx + dy2));
      if (d > a.radius) continue;
      const float m = factors[d % a.length];
      p[0] = ripple_byte(p[0], m);
      p[1] = ripple_byte(p[1], m);
      p[2] = ripple_byte(p[2], m);
    }
  }
  return true;
}

}  // namespace zelt
