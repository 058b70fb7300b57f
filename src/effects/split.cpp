// Where a split transition cuts its picture.
#include <algorithm>
#include <cmath>

#include "effects/effects.h"

namespace zelt {

namespace {

// |v| as a single; |INT_MIN| = 2^31 is exact.
float magnitude(std::int32_t v) noexcept {
  return static_cast<float>(v < 0 ? -std::int64_t{v} : std::int64_t{v});
}

}  // namespace

SplitPlan split_plan(std::int32_t width, std::int32_t height, std::int32_t p,
                     std::int32_t q) noexcept {
  const std::int32_t m = std::min(width, height);
  std::int32_t hx = (width - m) / 2;
  std::int32_t hy = (height - m) / 2;

  // Centring adjustment: the shorter side's margin becomes a negative shift.
  if (hx == 0 && p != 0) hx = truncate_i32(static_cast<float>(-hy) / magnitude(p));
  if (hy == 0 && q != 0) hy = truncate_i32(static_cast<float>(-hx) / magnitude(q));

  // Orientation: the step's slope against the bitmap's aspect; the product is
  // formed in double and rounded once to single.
  const float r = static_cast<float>(width) / static_cast<float>(height);
  const float o = static_cast<float>(static_cast<double>(p) * static_cast<double>(r));
  const bool horizontal = std::fabs(o) >= magnitude(q);

  // Start offset: the centre line minus half the cut's drift across m.
  const float fm = static_cast<float>(m);
  float a, b;
  if (horizontal) {
    a = static_cast<float>(hx) + fm / 2.0f;
    b = static_cast<float>(q) / magnitude(p);
  } else {
    a = static_cast<float>(hy) + fm / 2.0f;
    b = static_cast<float>(p) / magnitude(q);
  }
  b = b * fm;
  b = b / 2.0f;
  return {horizontal, truncate_i32(a - b)};
}

}  // namespace zelt
