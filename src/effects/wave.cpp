// Row and column offsets of the wave displacement.
#include <cmath>

#include "effects/effects.h"
#include "frame/sine.h"

namespace zelt {

std::int64_t wave_offset(std::int32_t index, std::int32_t period, std::int32_t amplitude) noexcept {
  // Period 0 leaves i / P without a finite value: unshifted.
  if (period == 0) return 0;
  const float phase = static_cast<float>(index) / static_cast<float>(period);
  const float s = static_cast<float>(sine(static_cast<double>(phase)));
  const float product = s * static_cast<float>(amplitude);
  // |s| ≤ 1, but single(INT_MAX) is 2^31, so s × A can reach ±2^31.
  if (!(product >= -2147483648.0f && product < 2147483648.0f)) return 0;
  const std::int64_t d = truncate_i32(product);
  return d + (amplitude < 0 ? -std::int64_t{amplitude} : std::int64_t{amplitude});
}

}  // namespace zelt
