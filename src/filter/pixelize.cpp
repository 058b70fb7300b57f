// Pixelisation: a grid of blocks anchored at the top-left pixel, each block
// replaced by its average colour.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "filter/filter.h"
#include "frame/fill_rows.h"
#include "frame/numeric.h"

namespace zelt {

void accumulate_region(const BitmapView& view, Rect r, ColorSum& sum) noexcept {
  // A negative size, refused by the clip, adds nothing, as does an empty one.
  const auto c = clip_origin_rect(view.width, view.height, r);
  if (!c || c->w <= 0 || c->h <= 0) return;
  const std::int64_t w = c->w, h = c->h;
  std::uint64_t blue = 0, green = 0, red = 0, alpha = 0;
  const std::uint8_t* row = view.pixel_at(c->x, c->y);
  for (std::int64_t j = 0; j < h; ++j, row -= view.row_stride()) {
    const std::uint8_t* p = row;
    for (std::int64_t i = 0; i < w; ++i, p += 4) {
      blue += p[0];
      green += p[1];
      red += p[2];
      alpha += p[3];
    }
  }
  sum.blue += static_cast<std::int64_t>(blue);
  sum.green += static_cast<std::int64_t>(green);
  sum.red += static_cast<std::int64_t>(red);
  sum.alpha += static_cast<std::int64_t>(alpha);
  sum.count += w * h;
}

std::int32_t block_count(std::int32_t size, std::int32_t block) noexcept {
  if (block <= 0) return 0;
  const float quotient = static_cast<float>(size) / static_cast<float>(block);
  return truncate_i32(static_cast<float>(std::ceil(static_cast<double>(quotient))));
}

void pixelize_walk(const BitmapView& view, std::int32_t block_width,
                   std::int32_t block_height) noexcept {
  const std::int32_t nx = block_count(view.width, block_width);
  const std::int32_t ny = block_count(view.height, block_height);
  // From 2^24 pixels on, the single-precision count can exceed the blocks
  // that start on the bitmap; a block starting at or past the far edge holds
  // no pixel and is skipped (and so is every block after it in that
  // direction). Origins are formed in 64 bits.
  for (std::int32_t j = 0; j < ny; ++j) {
    const std::int64_t y = std::int64_t{j} * block_height;
    if (y >= view.height) break;
    for (std::int32_t i = 0; i < nx; ++i) {
      const std::int64_t x = std::int64_t{i} * block_width;
      if (x >= view.width) break;
      const Rect block{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), block_width,
                       block_height};
      ColorSum sum;
      accumulate_region(view, block, sum);
      if (sum.count == 0) continue;
      // Truncating divisions; each average is 0..255.
      const auto average = [&](std::int64_t s) { return static_cast<std::int32_t>(s / sum.count); };
      fill_region(
          view, block,
          fill_color(average(sum.red), average(sum.green), average(sum.blue), average(sum.alpha)));
    }
  }
}

BlockDivider::BlockDivider(std::int64_t c) noexcept
    : count(c),
      magic(c < kMagicLimit ? (std::uint64_t{1} << 32) / static_cast<std::uint64_t>(c) + 1 : 0),
      reciprocal(1.0 / static_cast<double>(c)) {}

std::uint8_t BlockDivider::divide(std::int64_t s) const noexcept {
  if (magic != 0) return static_cast<std::uint8_t>((static_cast<std::uint64_t>(s) * magic) >> 32);
  auto q = static_cast<std::int64_t>(static_cast<double>(s) * reciprocal);
  if (q * count > s) {
    --q;
  } else if ((q + 1) * count <= s) {
    ++q;
  }
  return static_cast<std::uint8_t>(q);
}

namespace {

// One block row at a time: its pixel rows are added column by column into
// `column_sums` (one sum per byte of a pixel row), each block then sums its
// columns, and every pixel row of the block row is written from one row of
// block colours. Sum is the column sums' type: 16 bits while a band holds
// at most 257 rows (257 · 255 = 65535, so no sum wraps), which halves the
// memory the adds of each pixel row walk and lets them run on twice the
// lanes; 32 bits otherwise, exact for up to 16,843,009 rows. Either way the
// sums are the true ones, so the averages are those of block by block.
template <class Sum>
void pixelize_bands(const BitmapView& view, std::int64_t bw, std::int64_t bh, std::int64_t ny,
                    std::int64_t columns, std::int64_t last_width, Sum* column_sums,
                    std::uint8_t* pattern) noexcept {
  const std::int32_t width = view.width, height = view.height;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  for (std::int64_t j = 0; j < ny; ++j) {
    const std::int64_t y0 = j * bh;
    if (y0 >= height) break;
    const auto band = clip_fill_rect(width, height,
                                     Rect{0, static_cast<std::int32_t>(y0), 1, static_cast<std::int32_t>(bh)});
    if (!band) break;
    const std::int64_t rows = band->h;
    std::memset(column_sums, 0, row_bytes * sizeof(Sum));
    std::uint8_t* const first_row = view.pixel_at(0, static_cast<std::int32_t>(y0));
    const std::uint8_t* row = first_row;
    // While a pixel row is added, the same row of the next block row is
    // asked for (a hint only, formed as an integer; it may lie past the
    // bitmap): a bitmap too large for the cache then arrives while this
    // block row is still being summed and written.
    const std::ptrdiff_t next_band = -static_cast<std::ptrdiff_t>(rows) * view.row_stride();
    for (std::int64_t r = 0; r < rows; ++r, row -= view.row_stride()) {
      std::size_t k = 0;
      for (; k + 64 <= row_bytes; k += 64) {
        prefetch_at(row + k, next_band);
        for (std::size_t b = k; b < k + 64; ++b) column_sums[b] = static_cast<Sum>(column_sums[b] + row[b]);
      }
      for (; k < row_bytes; ++k) column_sums[k] = static_cast<Sum>(column_sums[k] + row[k]);
    }
    const BlockDivider full(bw * rows);
    for (std::int64_t i = 0; i < columns; ++i) {
      const std::int64_t x0 = i * bw, n = i + 1 < columns ? bw : last_width;
      std::int64_t sum[4] = {0, 0, 0, 0};
      const Sum* c = column_sums + 4 * x0;
      for (std::int64_t x = 0; x < n; ++x, c += 4)
        for (int b = 0; b < 4; ++b) sum[b] += c[b];
      std::uint8_t color[4];
      if (n == bw) {
        for (int b = 0; b < 4; ++b) color[b] = full.divide(sum[b]);
      } else {  // the last block of the row, cut at the right edge
        const BlockDivider cut(n * rows);
        for (int b = 0; b < 4; ++b) color[b] = cut.divide(sum[b]);
      }
      std::uint8_t* out = pattern + 4 * x0;
      for (std::int64_t x = 0; x < n; ++x, out += 4) std::memcpy(out, color, 4);
    }
    std::uint8_t* dst = first_row;
    for (std::int64_t r = 0; r < rows; ++r, dst -= view.row_stride())
      std::memcpy(dst, pattern, row_bytes);
  }
}

}  // namespace

void pixelize(const BitmapView& view, std::int32_t block_width,
              std::int32_t block_height) noexcept {
  const std::int32_t width = view.width, height = view.height;
  const std::int32_t nx = block_count(width, block_width);
  const std::int32_t ny = block_count(height, block_height);
  if (nx <= 0 || ny <= 0 || width <= 0 || height <= 0) return;
  // Blocks of one pixel are their own averages.
  if (block_width == 1 && block_height == 1) return;
  // The same blocks and averages as block by block; only blocks that start
  // on the bitmap.
  const std::int64_t bw = block_width, bh = block_height;
  const std::int64_t columns = std::min<std::int64_t>(nx, (width + bw - 1) / bw);
  const std::int64_t band_rows = std::min<std::int64_t>(bh, height);
  const bool narrow_sums = band_rows <= 257;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  ScratchBuffer column_buffer(row_bytes, narrow_sums ? sizeof(std::uint16_t) : sizeof(std::uint32_t));
  ScratchBuffer pattern_buffer(row_bytes, 1);
  if (band_rows > 16843009 || !column_buffer.ok() || !pattern_buffer.ok()) {
    pixelize_walk(view, block_width, block_height);
    return;
  }
  // Block sizes as the fill clips them: every block of a row but the last
  // is whole; the last one is cut at the right edge.
  const auto last_block = clip_fill_rect(
      width, height, Rect{static_cast<std::int32_t>((columns - 1) * bw), 0, block_width, 1});
  if (!last_block) return;
  std::uint8_t* pattern = pattern_buffer.as<std::uint8_t>();
  if (narrow_sums) {
    pixelize_bands(view, bw, bh, ny, columns, last_block->w, column_buffer.as<std::uint16_t>(), pattern);
  } else {
    pixelize_bands(view, bw, bh, ny, columns, last_block->w, column_buffer.as<std::uint32_t>(), pattern);
  }
}

}  // namespace zelt
