// Solid rectangles: the rectangle fill, and rows of pixels set to one pixel
// value, its fast path, shared with clearing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/frame.h"
#include "frame/geometry.h"
#include "frame/simd.h"

namespace zelt {

// One colour for every byte of a fill; arguments keep their low 8 bits.
struct FillColor {
  std::uint8_t blue, green, red, alpha;
};

constexpr FillColor fill_color(std::int32_t red, std::int32_t green, std::int32_t blue,
                               std::int32_t alpha) noexcept {
  return {static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
          static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(alpha)};
}

// Sets every pixel of an already clipped rectangle, rows from the top, to
// the colour.
void fill_rect(const BitmapView& view, const Rect& r, FillColor color) noexcept;

// Clips as clip_fill_rect and fills; false when the clip refuses.
bool fill_region(const BitmapView& view, Rect r, FillColor color) noexcept;

// h rows of w pixels (w, h at least 1), the first at row, each next one
// row_stride bytes lower, set to the pixel px: with 16-byte stores, and
// with 32-byte ones (AVX2). Any alignment of row.
using FillRows = void (*)(std::uint8_t* row, std::ptrdiff_t row_stride, std::int32_t w,
                          std::int32_t h, const std::uint8_t px[4]) noexcept;
void fill_rows_sse2(std::uint8_t* row, std::ptrdiff_t row_stride, std::int32_t w, std::int32_t h,
                    const std::uint8_t px[4]) noexcept;
// The same with the processor's string stores (rep stosd), off x86 null.
extern const FillRows fill_rows_string;
// The fill rows take on instruction set isa when each run in memory (the
// whole block where the rows are whole, else one row) is run_bytes long:
// null on kScalar.
FillRows fill_rows_for(Isa isa, std::size_t run_bytes) noexcept;
void fill_rows_avx2(std::uint8_t* row, std::ptrdiff_t row_stride, std::int32_t w, std::int32_t h,
                    const std::uint8_t px[4]) noexcept;

}  // namespace zelt
