// Integer and floating-point steps shared by the pixel rules, each defined
// for every input (no signed overflow, no out-of-range conversion).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace zelt {

// 32-bit signed arithmetic that wraps modulo 2^32, as a 32-bit machine
// register does.
constexpr std::int32_t wrap_add(std::int32_t a, std::int32_t b) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrap_sub(std::int32_t a, std::int32_t b) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrap_mul(std::int32_t a, std::int32_t b) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrap_neg(std::int32_t a) noexcept {
  return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
}

// Truncating 32-bit division without the two undefined cases: a zero
// divisor gives 0, INT_MIN / -1 wraps to INT_MIN.
constexpr std::int32_t safe_div(std::int32_t a, std::int32_t b) noexcept {
  if (b == 0) return 0;
  if (b == -1) return wrap_neg(a);
  return a / b;
}
constexpr std::int32_t safe_rem(std::int32_t a, std::int32_t b) noexcept {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

// Discards the fraction and converts to a signed 32-bit integer. Values
// outside the 32-bit range saturate at its ends; NaN gives 0. Inside the
// range this is exactly the truncating conversion.
inline std::int32_t truncate_i32(double v) noexcept {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483649.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}
inline std::int32_t truncate_i32(float v) noexcept { return truncate_i32(static_cast<double>(v)); }

// The low 8 bits of an integer, as a stored byte (300 stores 44, -1 255).
constexpr std::uint8_t low8(std::int32_t v) noexcept { return static_cast<std::uint8_t>(v); }

// Limits an integer to 0..255.
constexpr std::uint8_t clamp255(std::int64_t v) noexcept {
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace zelt
