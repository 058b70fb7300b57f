// The lane divisions of one instruction set over arrays of one vector's
// lanes, so that a test can sweep them without vector types of its own.
#pragma once

#include <cstdint>

namespace zelt_test {

struct DivisionKernels {
  const char* name;
  int lanes32;  // 32-bit lanes per vector; twice as many 16-bit lanes
  // x / 255 of every 16-bit lane.
  void (*div255_epu16)(const std::uint16_t* in, std::uint16_t* out) noexcept;
  // x / 255 and x / 65025 of every 32-bit lane.
  void (*wide_divisions)(const std::uint32_t* x, std::uint32_t* q255,
                         std::uint32_t* q65025) noexcept;
  // x / d of every 32-bit lane.
  void (*div_exact32)(const std::uint32_t* x, const std::uint32_t* d, std::uint32_t* q) noexcept;
};

namespace avx2_kernels {
void div255_epu16(const std::uint16_t* in, std::uint16_t* out) noexcept;
void wide_divisions(const std::uint32_t* x, std::uint32_t* q255, std::uint32_t* q65025) noexcept;
void div_exact32(const std::uint32_t* x, const std::uint32_t* d, std::uint32_t* q) noexcept;
}  // namespace avx2_kernels

}  // namespace zelt_test
