/*
 * Copies, alpha-blends and clears pixel rectangles, and picks between a fast row kernel and a
 * pair-by-pair walk for these and for the blend modes. A copy first asks whether its source and
 * destination share memory in a way that makes the order of pairs visible; if so it takes the
 * walk, otherwise whole rows go to a kernel or memcpy. Rows lie bottom-up, so a rectangle's last
 * row has its lowest address.
 */
#include <cstring>

#include "compose/compose.h"

namespace zelt {

namespace {

void run_copy_rows(CopyRow rows, const BitmapView& dst, const BitmapView& src, const CopyRect& r,
                   std::int32_t opacity) noexcept {
  if (r.w <= 0 || r.h <= 0) return;
  rows(dst.pixel_at(r.dx, r.dy), dst.row_stride(), src.pixel_at(r.sx, r.sy), src.row_stride(),
       r.w, r.h, opacity);
}

}  // namespace

// True sends the caller to the ordered walk. The test compares whole address spans, so
// side-by-side rectangles in one bitmap count as overlapping although they share no pixel; that
// costs speed, not correctness.
bool copy_order_matters(const BitmapView& dst, const BitmapView& src, const CopyRect& r) noexcept {
  if (r.w <= 0 || r.h <= 0) return false;
  const std::uint8_t* d_top = dst.pixel_at(r.dx, r.dy);
  const std::uint8_t* s_top = src.pixel_at(r.sx, r.sy);
  // The same pixels on both sides are harmless: each pair reads and writes only its own pixel.
  if (d_top == s_top && dst.row_stride() == src.row_stride()) return false;
  // Each rectangle spans from the first pair of its bottom row to the end of
  // its top row.
  const auto span = [&r](const BitmapView& v) {
    // With w = 10, h = 3 and a stride of 400 this is 2·400 + 40 = 840 bytes.
    return static_cast<std::size_t>(r.h - 1) * static_cast<std::size_t>(v.row_stride()) +
           static_cast<std::size_t>(r.w) * 4;
  };
  return spans_overlap(dst.pixel_at(r.dx, r.dy + r.h - 1), span(dst),
                       src.pixel_at(r.sx, r.sy + r.h - 1), span(src));
}

void blt_alpha(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
               std::int32_t opacity) noexcept {
  const CopyRow rows = pick(simd_isa(), blt_alpha_rows_sse2, blt_alpha_rows_avx2);
  if (rows == nullptr || copy_order_matters(dst, src, r)) {
    walk_copy_rect(dst, src, r, [opacity](std::uint8_t* d, const std::uint8_t* s) {
      blt_alpha_pixel(d, s, opacity);
    });
    return;
  }
  run_copy_rows(rows, dst, src, r, opacity);
}

// False means nothing was written and the caller must do the walk itself; true means the rectangle
// is finished, even an empty one.
bool fast_copy_rows(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
                    std::int32_t mode, std::int32_t opacity, ModeRows rows_sse2,
                    ModeRows rows_avx2) noexcept {
  const ModeRows rows = pick(simd_isa(), rows_sse2, rows_avx2);
  if (rows == nullptr) return false;
  const CopyRow row = rows(mode);
  if (row == nullptr || copy_order_matters(dst, src, r)) return false;
  run_copy_rows(row, dst, src, r, opacity);
  return true;
}

void blt_copy(const BitmapView& dst, const BitmapView& src, const CopyRect& r) noexcept {
  if (r.w <= 0 || r.h <= 0) return;
  if (simd_isa() == Isa::kScalar || copy_order_matters(dst, src, r)) {
    walk_copy_rect(dst, src, r, [](std::uint8_t* d, const std::uint8_t* s) {
      std::uint8_t p[4];
      std::memcpy(p, s, 4);
      std::memcpy(d, p, 4);
    });
    return;
  }
  std::uint8_t* d_top = dst.pixel_at(r.dx, r.dy);
  const std::uint8_t* s_top = src.pixel_at(r.sx, r.sy);
  // Equal starts get here only with equal strides; with different ones the spans overlap and the
  // walk has run.
  if (d_top == s_top) return;  // every pixel copied onto itself
  const std::size_t bytes = static_cast<std::size_t>(r.w) * 4;
  // Both widths must match, or one side's rows would have gaps between them. The block starts at
  // the bottom row.
  if (r.w == dst.width && r.w == src.width) {
    // Whole rows of both bitmaps: the rectangle is one block in memory.
    std::memcpy(dst.pixel_at(r.dx, r.dy + r.h - 1), src.pixel_at(r.sx, r.sy + r.h - 1),
                bytes * static_cast<std::size_t>(r.h));
    return;
  }
  walk_copy_rows(dst, src, r, [bytes](std::uint8_t* d, const std::uint8_t* s, std::int32_t) {
    std::memcpy(d, s, bytes);
  });
}

void clear_rect(const BitmapView& view, const Rect& r) noexcept {
  if (r.w <= 0 || r.h <= 0) return;
#if defined(_WIN32)
  // The fill's stores: the C runtime's memset of a 32-bit Windows process
  // is markedly slower.
  const std::size_t run = static_cast<std::size_t>(r.w) * 4 *
                          (r.w == view.width ? static_cast<std::size_t>(r.h) : 1);
  // A null result falls through to memset.
  if (const auto rows = fill_rows_for(simd_isa(), run)) {
    static constexpr std::uint8_t kClear[4] = {0, 0, 0, 0};
    rows(view.pixel_at(r.x, r.y), view.row_stride(), r.w, r.h, kClear);
    return;
  }
#endif
  const std::size_t bytes = static_cast<std::size_t>(r.w) * 4;
  if (r.w == view.width) {
    // Whole rows: one block in memory.
    std::memset(view.pixel_at(0, r.y + r.h - 1), 0, bytes * static_cast<std::size_t>(r.h));
    return;
  }
  std::uint8_t* row = view.pixel_at(r.x, r.y);
  // Subtracting the stride moves one row down the image.
  for (std::int32_t j = 0; j < r.h; ++j, row -= view.row_stride()) std::memset(row, 0, bytes);
}

}  // namespace zelt
