#include "frame/fill_rows.h"

#include <cstring>

#include "frame/simd.h"

namespace zelt {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// rep stosd stores the word n times upwards from row (the direction flag is
// clear on entry to every function): the same bytes, in the same order, as
// the pixel loop.
void string_fill(std::uint8_t* row, std::ptrdiff_t row_stride, std::int32_t w, std::int32_t h,
                 const std::uint8_t px[4]) noexcept {
  std::uint32_t word;
  std::memcpy(&word, px, 4);
  const auto one = [word](std::uint8_t* p, std::size_t n) {
    asm volatile("rep stosl" : "+D"(p), "+c"(n) : "a"(word) : "memory");
  };
  const auto n = static_cast<std::size_t>(w);
  if (std::ptrdiff_t{w} * 4 == row_stride) {
    one(row - row_stride * (h - 1), n * static_cast<std::size_t>(h));
    return;
  }
  for (std::int32_t j = 0; j < h; ++j, row -= row_stride) one(row, n);
}
#endif

// Runs from this many bytes up take the string stores. Their start costs
// a few dozen cycles, then they store whole cache lines without first
// reading them in: measured warm in one process on a 1920 x 1080 bitmap
// (one 8.3 MB block) under the 32-bit build, 0.032 ns/px against 0.043 for
// the 16- and 32-byte stores alike.
constexpr std::size_t kStringFillBytes = 2048;

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
const FillRows fill_rows_string = string_fill;
#else
const FillRows fill_rows_string = nullptr;
#endif

FillRows fill_rows_for(Isa isa, std::size_t run_bytes) noexcept {
#if defined(__x86_64__) || defined(__i386__)
  if (isa != Isa::kScalar && run_bytes >= kStringFillBytes) return string_fill;
#else
  static_cast<void>(run_bytes);
#endif
  return pick(isa, fill_rows_sse2, fill_rows_avx2);
}

void fill_rect(const BitmapView& view, const Rect& r, FillColor color) noexcept {
  if (r.w <= 0 || r.h <= 0) return;
  const std::uint8_t px[4] = {color.blue, color.green, color.red, color.alpha};
  std::uint8_t* row = view.pixel_at(r.x, r.y);
  const std::size_t bytes = static_cast<std::size_t>(r.w) * 4;
  const bool whole = std::ptrdiff_t{r.w} * 4 == view.row_stride();
  const auto rows = fill_rows_for(simd_isa(), whole ? bytes * static_cast<std::size_t>(r.h) : bytes);
  if (r.w >= 4 && rows != nullptr) {
    rows(row, view.row_stride(), r.w, r.h, px);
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

}  // namespace zelt
