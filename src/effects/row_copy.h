// One destination row written whole in one ascending pass: `lead` pixels
// of zeros, `n` pixels copied from the source, `tail` pixels of zeros, with
// whole unaligned vectors of one instruction set (sse2::Ops, avx2::Ops).
// A pure copy and a fill may store a pixel twice, so each part ends with a
// vector that overlaps the one before it; parts of fewer pixels than a
// vector go pixel by pixel. The source does not overlap the row.
//
// With kStream the whole vectors on the destination's vector boundaries are
// streaming stores (Ops::stream) and the parts' first and last vectors stay
// ordinary ones; the caller ends the call with stream_fence. No two stores
// put different bytes in one place (an overlap stores the same copied
// pixels or the same zeros twice, within one part), so neither the order
// in which the two kinds of store reach memory nor the mix can show.
#pragma once

#include <cstdint>
#include <cstring>

#include "frame/simd.h"

namespace zelt::effects_simd {

// How far ahead of the row the copy asks for memory.
inline constexpr std::ptrdiff_t kAhead = 4096;

// Bytes from d to the next vector boundary of O (0 when d lies on one).
template <class O>
inline std::ptrdiff_t to_boundary(const std::uint8_t* d) noexcept {
  constexpr std::ptrdiff_t kBytes = 4 * O::kPixels;
  return static_cast<std::ptrdiff_t>(
      (kBytes - static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(d) & (kBytes - 1))) &
      (kBytes - 1));
}

// An inner store: streaming where asked (p lies on a vector boundary).
template <class O, bool kStream>
inline void inner_store(std::uint8_t* p, typename O::V v) noexcept {
  if constexpr (kStream) {
    O::stream(p, v);
  } else {
    O::store(p, v);
  }
}

template <class O, bool kStream>
inline void fill_zero(std::uint8_t* d, std::ptrdiff_t bytes) noexcept {
  constexpr std::ptrdiff_t kBytes = 4 * O::kPixels;
  if (bytes < kBytes) {
    for (std::ptrdiff_t i = 0; i < bytes; i += 4) std::memset(d + i, 0, 4);
    return;
  }
  const auto z = O::zero();
  std::ptrdiff_t i = 0;
  if constexpr (kStream) {
    // One unaligned vector, then the vectors on the boundaries.
    O::store(d, z);
    i = to_boundary<O>(d);
    if (i == 0) i = kBytes;
  }
  for (; i + kBytes <= bytes; i += kBytes) inner_store<O, kStream>(d + i, z);
  if (i < bytes) O::store(d + bytes - kBytes, z);
}

template <class O, bool kStream>
inline void copy_pixels(std::uint8_t* d, const std::uint8_t* s, std::ptrdiff_t bytes) noexcept {
  constexpr std::ptrdiff_t kBytes = 4 * O::kPixels;
  if (bytes < kBytes) {
    std::memcpy(d, s, static_cast<std::size_t>(bytes));
    return;
  }
  // One unaligned vector, then the stores on the destination's vector
  // boundaries (the source as it falls), two per turn.
  O::store(d, O::load(s));
  const std::ptrdiff_t skip = to_boundary<O>(d);
  std::ptrdiff_t i = skip == 0 ? kBytes : skip;
  for (; i + 2 * kBytes <= bytes; i += 2 * kBytes) {
    // A streaming store needs no line read in ahead of it.
    if constexpr (!kStream) prefetch_at<true>(d + i, kAhead);
    prefetch_at(s + i, kAhead);
    const auto a = O::load(s + i), b = O::load(s + i + kBytes);
    inner_store<O, kStream>(d + i, a);
    inner_store<O, kStream>(d + i + kBytes, b);
  }
  if (i + kBytes <= bytes) inner_store<O, kStream>(d + i, O::load(s + i)), i += kBytes;
  if (i < bytes) O::store(d + bytes - kBytes, O::load(s + bytes - kBytes));
}

template <class O, bool kStream>
inline void write_row_as(std::uint8_t* d, const std::uint8_t* s, std::int32_t lead,
                         std::int32_t n, std::int32_t tail) noexcept {
  const std::ptrdiff_t lead_bytes = std::ptrdiff_t{lead} * 4, n_bytes = std::ptrdiff_t{n} * 4;
  fill_zero<O, kStream>(d, lead_bytes);
  copy_pixels<O, kStream>(d + lead_bytes, s, n_bytes);
  fill_zero<O, kStream>(d + lead_bytes + n_bytes, std::ptrdiff_t{tail} * 4);
}

template <class O>
inline void write_row(std::uint8_t* d, const std::uint8_t* s, std::int32_t lead, std::int32_t n,
                      std::int32_t tail, bool stream) noexcept {
  if (stream) {
    write_row_as<O, true>(d, s, lead, n, tail);
  } else {
    write_row_as<O, false>(d, s, lead, n, tail);
  }
}

}  // namespace zelt::effects_simd
