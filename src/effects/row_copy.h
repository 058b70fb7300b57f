// One destination row written whole in one ascending pass: `lead` pixels
// of zeros, `n` pixels copied from the source, `tail` pixels of zeros, with
// whole unaligned vectors of one instruction set (sse2::Ops, avx2::Ops).
// A pure copy and a fill may store a pixel twice, so each part ends with a
// vector that overlaps the one before it; parts of fewer pixels than a
// vector go pixel by pixel. The source does not overlap the row.
#pragma once

#include <cstdint>
#include <cstring>

#include "frame/simd.h"

namespace zelt::effects_simd {

// How far ahead of the row the copy asks for memory.
inline constexpr std::ptrdiff_t kAhead = 4096;

template <class O>
inline void fill_zero(std::uint8_t* d, std::ptrdiff_t bytes) noexcept {
  constexpr std::ptrdiff_t kBytes = 4 * O::kPixels;
  if (bytes < kBytes) {
    for (std::ptrdiff_t i = 0; i < bytes; i += 4) std::memset(d + i, 0, 4);
    return;
  }
  const auto z = O::zero();
  std::ptrdiff_t i = 0;
  for (; i + kBytes <= bytes; i += kBytes) O::store(d + i, z);
  if (i < bytes) O::store(d + bytes - kBytes, z);
}

template <class O>
inline void copy_pixels(std::uint8_t* d, const std::uint8_t* s, std::ptrdiff_t bytes) noexcept {
  constexpr std::ptrdiff_t kBytes = 4 * O::kPixels;
  if (bytes < kBytes) {
    std::memcpy(d, s, static_cast<std::size_t>(bytes));
    return;
  }
  // One unaligned vector, then the stores on the destination's vector
  // boundaries (the source as it falls), two per turn.
  O::store(d, O::load(s));
  const auto skip = static_cast<std::ptrdiff_t>(
      (kBytes - static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(d) & (kBytes - 1))) &
      (kBytes - 1));
  std::ptrdiff_t i = skip == 0 ? kBytes : skip;
  for (; i + 2 * kBytes <= bytes; i += 2 * kBytes) {
    prefetch_at<true>(d + i, kAhead);
    prefetch_at(s + i, kAhead);
    const auto a = O::load(s + i), b = O::load(s + i + kBytes);
    O::store(d + i, a);
    O::store(d + i + kBytes, b);
  }
  if (i + kBytes <= bytes) O::store(d + i, O::load(s + i)), i += kBytes;
  if (i < bytes) O::store(d + bytes - kBytes, O::load(s + bytes - kBytes));
}

template <class O>
inline void write_row(std::uint8_t* d, const std::uint8_t* s, std::int32_t lead, std::int32_t n,
                      std::int32_t tail) noexcept {
  const std::ptrdiff_t lead_bytes = std::ptrdiff_t{lead} * 4, n_bytes = std::ptrdiff_t{n} * 4;
  fill_zero<O>(d, lead_bytes);
  copy_pixels<O>(d + lead_bytes, s, n_bytes);
  fill_zero<O>(d + lead_bytes + n_bytes, std::ptrdiff_t{tail} * 4);
}

}  // namespace zelt::effects_simd
