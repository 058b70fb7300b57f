// Kernel convolution and the nine-weight 3 × 3 filter, both run through one
// ordered list of terms per pixel.
#include <algorithm>
#include <cstring>

#include "filter/filter.h"
#include "frame/numeric.h"

namespace zelt {

SmallDivisor::SmallDivisor(std::int32_t d) noexcept {
  if (d <= 1) return;
  int l = 0;
  while ((std::int32_t{1} << l) < d) ++l;
  magic = static_cast<std::uint16_t>((std::uint32_t{1} << (15 + l)) / static_cast<std::uint32_t>(d) + 1);
  shift = l - 1;
  one = false;
}

namespace {

// Largest weight magnitude whose products with a byte stay exact in 32 bits
// (255 × 8,421,504 = 2,147,483,520) and whose single value is exact (below
// 2^24). For such a weight, single(byte) × single(weight) rounds the exact
// product once, exactly as converting the 32-bit product does.
constexpr std::int32_t kExactWeight = 8421504;

constexpr std::uint64_t kMaxKernelCells = std::uint64_t{1} << 30;

// One term, prepared for one output row: `row` is the copy's row y + dy
// (clamped), so the sample of column x is row + 4 × clamp(x + dx).
struct CellRow {
  const std::uint8_t* row;
  std::ptrdiff_t dx;
  float weight_f;
  std::int32_t weight;
  bool single_product;
};

// term = single(byte × weight), the 32-bit product wrapping, or
// single(byte) × single(weight) for a single-product cell.
inline float convolve_term(std::uint8_t byte, const CellRow& c) noexcept {
  return c.single_product ? static_cast<float>(byte) * c.weight_f
                          : static_cast<float>(wrap_mul(byte, c.weight));
}

// q = sum / divisor in single; q < 0 stores 0, q > 255 stores 255, otherwise
// q truncated toward zero.
inline std::uint8_t convolve_store(float sum, float divisor) noexcept {
  const float q = sum / divisor;
  if (q < 0.0f) return 0;
  if (q > 255.0f) return 255;
  return static_cast<std::uint8_t>(q);
}

// One output pixel at column x, every sample column clamped into 0..W-1.
inline void convolve_pixel(std::uint8_t* dst, std::int32_t x, std::int32_t width,
                           const CellRow* cells, std::size_t count, float divisor) noexcept {
  float blue = 0.0f, green = 0.0f, red = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const CellRow& c = cells[i];
    const std::ptrdiff_t sx = std::clamp<std::ptrdiff_t>(x + c.dx, 0, width - 1);
    const std::uint8_t* p = c.row + sx * 4;
    blue = convolve_term(p[0], c) + blue;
    green = convolve_term(p[1], c) + green;
    red = convolve_term(p[2], c) + red;
  }
  dst[0] = convolve_store(blue, divisor);
  dst[1] = convolve_store(green, divisor);
  dst[2] = convolve_store(red, divisor);
}

// The original rows a walk reads: the rows of a separate copy, or, for a
// walk in place, a ring of copies of the bitmap's own rows, each taken
// before its row is overwritten. Output row y reads rows y + dy (clamped)
// for dy in min_dy .. max_dy, and rows are written top to bottom, so the
// ring keeps rows y + min(min_dy, 0) .. y + max(max_dy, 0): one slot per
// row of that span (at most the bitmap's height), slot sy rem rows for row
// sy. A row leaves the ring only when no later output row reads it.
class SourceRows {
 public:
  SourceRows(const BitmapView& view, const BitmapView* copy, std::int64_t min_dy,
             std::int64_t max_dy) noexcept
      : view_(view),
        copy_(copy),
        ahead_(std::max<std::int64_t>(max_dy, 0)),
        rows_(copy != nullptr ? 0
                              : static_cast<std::int32_t>(std::min<std::int64_t>(
                                    ahead_ - std::min<std::int64_t>(min_dy, 0) + 1,
                                    std::max(view.height, 1)))),
        stride_(std::ptrdiff_t{std::max(view.width, 0)} * 4),
        ring_(rows_fit(view) ? static_cast<std::uint64_t>(rows_) *
                                   static_cast<std::uint64_t>(std::max(view.width, 0))
                             : UINT64_MAX,
              4) {}
  // A view claiming more bytes than any object may hold has no rows to
  // keep: refused before the allocator is asked.
  bool ok() const noexcept { return copy_ != nullptr || ring_.ok(); }
  // Before output row y is written: takes every row up to y + max(max_dy, 0)
  // not yet taken (all of them still unchanged).
  void advance(std::int32_t y) noexcept {
    if (copy_ != nullptr) return;
    const std::int64_t want = std::min<std::int64_t>(y + ahead_, std::int64_t{view_.height} - 1);
    for (; taken_ < want; ++taken_) {
      const auto sy = static_cast<std::int32_t>(taken_ + 1);
      std::memcpy(slot(sy), view_.top - view_.row_stride() * static_cast<std::ptrdiff_t>(sy),
                  static_cast<std::size_t>(stride_));
    }
  }
  // The original bytes of row sy (0 <= sy < height), for the rows the
  // current output row reads.
  const std::uint8_t* row(std::int32_t sy) const noexcept {
    if (copy_ != nullptr) return copy_->top - copy_->row_stride() * static_cast<std::ptrdiff_t>(sy);
    return slot(sy);
  }

 private:
  static bool rows_fit(const BitmapView& view) noexcept {
    const std::uint64_t pixels = std::uint64_t{static_cast<std::uint32_t>(std::max(view.width, 0))} *
                                 static_cast<std::uint32_t>(std::max(view.height, 0));
    return pixels <= static_cast<std::uint64_t>(PTRDIFF_MAX) / 4;
  }
  std::uint8_t* slot(std::int32_t sy) const noexcept {
    return ring_.as<std::uint8_t>() + stride_ * (sy % rows_);
  }
  const BitmapView& view_;
  const BitmapView* copy_;
  std::int64_t ahead_;
  std::int32_t rows_;
  std::ptrdiff_t stride_;
  ScratchBuffer ring_;
  std::int64_t taken_ = -1;
};

// The fast paths work on rows of the copy widened to single (blue, green,
// red, alpha per pixel), kept in a ring of as many rows as the terms span,
// and compute a strip of neighbouring pixels at once (filter_simd.h). The
// ring: slot sy rem rows holds source row sy. The rows one output row needs
// are consecutive (clamping keeps them so) and at most `rows` of them, so
// they never share a slot.
struct WideRing {
  WideRing(std::int64_t span, std::int32_t width, std::int32_t height) noexcept
      : rows(std::min<std::int64_t>(span, height)),
        stride(std::ptrdiff_t{width} * 4),
        data(static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(width) * 4,
             sizeof(float)),
        owner(static_cast<std::uint64_t>(rows), sizeof(std::int64_t)) {
    if (ok())
      for (std::int64_t i = 0; i < rows; ++i) owner.as<std::int64_t>()[i] = -1;
  }
  bool ok() const noexcept { return data.ok() && owner.ok(); }
  // The widened source row sy, converted on first use.
  const float* row(std::int32_t sy, const SourceRows& source, std::int32_t width) noexcept {
    const std::int32_t slot = sy % static_cast<std::int32_t>(rows);
    float* out = data.as<float>() + stride * slot;
    if (owner.as<std::int64_t>()[slot] != sy) {
      widen_row_sse2(out, source.row(sy), width);
      owner.as<std::int64_t>()[slot] = sy;
    }
    return out;
  }
  std::int64_t rows;
  std::ptrdiff_t stride;
  ScratchBuffer data, owner;
};

// A small kernel's walk (weights' magnitudes adding up to at most
// kSmallWeightSum, 1 <= |d| <= 32767): the interior columns lo .. hi in
// 16-bit strips, the rest pixel by pixel. Terms of weight 0 add nothing and
// are left out of the strips. A negative divisor negates the weights, so
// the quotient is taken of |d|. false (nothing changed) when the term
// tables cannot be had.
bool convolve_small(const BitmapView& view, SourceRows& source, const KernelCell* cells,
                    CellRow* rows, std::size_t count, std::int64_t lo, std::int64_t hi,
                    std::int32_t d, Isa isa) noexcept {
  std::size_t terms = 0;
  for (std::size_t i = 0; i < count; ++i) terms += cells[i].weight != 0 ? 1 : 0;
  ScratchBuffer src_buffer(terms, sizeof(const std::uint8_t*));
  ScratchBuffer weight_buffer(std::uint64_t{terms} * 8, sizeof(std::int16_t));
  if (!src_buffer.ok() || !weight_buffer.ok()) return false;
  const std::uint8_t** src = src_buffer.as<const std::uint8_t*>();
  std::int16_t* weights = weight_buffer.as<std::int16_t>();
  for (std::size_t i = 0, j = 0; i < count; ++i) {
    if (cells[i].weight == 0) continue;
    const auto w = static_cast<std::int16_t>(d < 0 ? -cells[i].weight : cells[i].weight);
    for (int k = 0; k < 8; ++k) weights[8 * j + static_cast<std::size_t>(k)] = w;
    ++j;
  }
  const SmallDivisor divisor(d < 0 ? -d : d);
  // The widest strips first, then the narrower ones for what is left.
  const auto strips_avx2 = pick(isa, nullptr, convolve_small_strips_avx2);
  const auto strips_sse2 = pick(isa, convolve_small_strips_sse2, nullptr);
  const std::int32_t width = view.width, height = view.height;
  const float div = static_cast<float>(d);
  const auto first = static_cast<std::int32_t>(lo), last = static_cast<std::int32_t>(hi);
  std::uint8_t* dst_row = view.top;
  for (std::int32_t y = 0; y < height; ++y, dst_row -= view.row_stride()) {
    source.advance(y);
    for (std::size_t i = 0, j = 0; i < count; ++i) {
      const auto sy = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(std::int64_t{y} + cells[i].dy, 0, std::int64_t{height} - 1));
      rows[i].row = source.row(sy);
      // Column first + dx, inside the row: strips index from `first`.
      if (cells[i].weight != 0) src[j++] = rows[i].row + 4 * (lo + rows[i].dx);
    }
    std::int32_t x = 0;
    for (; x < first; ++x)
      convolve_pixel(dst_row + std::ptrdiff_t{x} * 4, x, width, rows, count, div);
    if (strips_avx2 != nullptr)
      x = strips_avx2(dst_row, x, last, first, src, weights, terms, divisor);
    if (strips_sse2 != nullptr)
      x = strips_sse2(dst_row, x, last, first, src, weights, terms, divisor);
    for (; x < width; ++x)
      convolve_pixel(dst_row + std::ptrdiff_t{x} * 4, x, width, rows, count, div);
  }
  return true;
}

// `copy` null: in place, through a ring of the bitmap's own rows.
bool convolve_run(const BitmapView& view, const BitmapView* copy, const KernelCell* cells,
                  std::size_t count, std::int32_t divisor, Isa isa) noexcept {
  ScratchBuffer rows_buffer(count, sizeof(CellRow));
  if (!rows_buffer.ok()) return false;
  CellRow* rows = rows_buffer.as<CellRow>();
  const std::int32_t width = view.width, height = view.height;
  if (width <= 0 || height <= 0) return true;
  const float div = static_cast<float>(divisor == 0 ? 1 : divisor);

  // Columns whose samples need no clamping: lo .. hi.
  std::int64_t min_dx = 0, max_dx = 0, min_dy = 0, max_dy = 0;
  bool exact = true;
  std::int64_t weight_sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const KernelCell& c = cells[i];
    weight_sum += c.weight < 0 ? -std::int64_t{c.weight} : std::int64_t{c.weight};
    min_dx = std::min<std::int64_t>(min_dx, c.dx);
    max_dx = std::max<std::int64_t>(max_dx, c.dx);
    min_dy = std::min<std::int64_t>(min_dy, c.dy);
    max_dy = std::max<std::int64_t>(max_dy, c.dy);
    if (!c.single_product && (c.weight > kExactWeight || c.weight < -kExactWeight)) exact = false;
    rows[i].dx = c.dx;
    rows[i].weight = c.weight;
    rows[i].weight_f = static_cast<float>(c.weight);
    rows[i].single_product = c.single_product;
  }
  const std::int64_t lo = -min_dx, hi = std::int64_t{width} - 1 - max_dx;
  SourceRows source(view, copy, min_dy, max_dy);
  if (!source.ok()) return false;
  // Strips of kConvolveGroups vectors: 4 × kConvolveGroups pixels with
  // SSE2, the narrowest, which every fast path has.
  constexpr std::int64_t kStrip = 4 * kConvolveGroups;
  if (isa != Isa::kScalar && weight_sum <= kSmallWeightSum && divisor >= -32767 &&
      divisor <= 32767 && hi - lo + 1 >= kStrip &&
      convolve_small(view, source, cells, rows, count, lo, hi, divisor == 0 ? 1 : divisor, isa))
    return true;
  // Widened rows and their per-term pointers; without them (or where the
  // products are not exact in single) every pixel takes the scalar path.
  const auto strips_avx2 = pick(isa, nullptr, convolve_strips_avx2);
  const auto strips_sse2 = pick(isa, convolve_strips_sse2, nullptr);
  const bool simd = strips_sse2 != nullptr && exact && hi - lo + 1 >= kStrip;
  WideRing ring(simd ? max_dy - min_dy + 1 : 0, width, height);
  ScratchBuffer frow_buffer(simd ? count : 0, sizeof(const float*));
  ScratchBuffer weight_buffer(simd ? count : 0, sizeof(float));
  const bool use_ring = simd && ring.ok() && frow_buffer.ok() && weight_buffer.ok();
  const float** frow = frow_buffer.as<const float*>();
  float* weights = weight_buffer.as<float>();
  if (use_ring)
    for (std::size_t i = 0; i < count; ++i) weights[i] = rows[i].weight_f;

  std::uint8_t* dst_row = view.top;
  for (std::int32_t y = 0; y < height; ++y, dst_row -= view.row_stride()) {
    source.advance(y);
    for (std::size_t i = 0; i < count; ++i) {
      const auto sy = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(std::int64_t{y} + cells[i].dy, 0, std::int64_t{height} - 1));
      rows[i].row = source.row(sy);
      // Column first + dx, inside the row: strips index from `first`.
      if (use_ring) frow[i] = ring.row(sy, source, width) + 4 * (lo + rows[i].dx);
    }
    std::int32_t x = 0;
    if (use_ring) {
      const auto first = static_cast<std::int32_t>(lo), last = static_cast<std::int32_t>(hi);
      for (; x < first; ++x)
        convolve_pixel(dst_row + std::ptrdiff_t{x} * 4, x, width, rows, count, div);
      if (strips_avx2 != nullptr)
        x = strips_avx2(dst_row, x, last, first, frow, weights, count, div);
      x = strips_sse2(dst_row, x, last, first, frow, weights, count, div);
    }
    for (; x < width; ++x)
      convolve_pixel(dst_row + std::ptrdiff_t{x} * 4, x, width, rows, count, div);
  }
  return true;
}

}  // namespace

bool convolve_cells(const BitmapView& view, const BitmapView& copy, const KernelCell* cells,
                    std::size_t count, std::int32_t divisor) noexcept {
  return convolve_run(view, &copy, cells, count, divisor, simd_isa());
}

bool convolve_cells_in_place(const BitmapView& view, const KernelCell* cells, std::size_t count,
                             std::int32_t divisor) noexcept {
  return convolve_run(view, nullptr, cells, count, divisor, simd_isa());
}

bool convolve_cells_walk(const BitmapView& view, const BitmapView& copy, const KernelCell* cells,
                         std::size_t count, std::int32_t divisor) noexcept {
  return convolve_run(view, &copy, cells, count, divisor, Isa::kScalar);
}

bool convolve_kernel(const BitmapView& view, std::int32_t kernel_width, std::int32_t kernel_height,
                     std::uint32_t kernel, std::int32_t divisor) noexcept {
  const std::int64_t kw = effective_kernel_size(kernel_width);
  const std::int64_t kh = effective_kernel_size(kernel_height);
  const std::uint64_t count =
      kw > 0 && kh > 0 ? static_cast<std::uint64_t>(kw) * static_cast<std::uint64_t>(kh) : 0;
  // The host's array holds count 32-bit weights inside a 32-bit address
  // space, so a kernel of more than 2^30 weights cannot exist: refused.
  if (count > kMaxKernelCells) return false;
  ScratchBuffer cell_buffer(count, sizeof(KernelCell));
  if (!cell_buffer.ok()) return false;
  KernelCell* cells = cell_buffer.as<KernelCell>();
  // Columns outer, rows inner. The index k + KW × l and the address are
  // formed in 32 bits, as host addresses are.
  const auto half_w = static_cast<std::int32_t>((kw - 1) / 2);
  const auto half_h = static_cast<std::int32_t>((kh - 1) / 2);
  std::size_t n = 0;
  for (std::int64_t k = 0; k < kw && count != 0; ++k) {
    for (std::int64_t l = 0; l < kh; ++l, ++n) {
      const auto index = static_cast<std::uint32_t>(k) +
                         static_cast<std::uint32_t>(kw) * static_cast<std::uint32_t>(l);
      cells[n].dx = static_cast<std::int32_t>(k) - half_w;
      cells[n].dy = half_h - static_cast<std::int32_t>(l);
      cells[n].weight = read_host_int(kernel + 4u * index);
      cells[n].single_product = false;
    }
  }
  return convolve_cells_in_place(view, cells, n, divisor);
}

bool convolve_nine(const BitmapView& view, const std::int32_t (&w)[9],
                   std::int32_t divisor) noexcept {
  // The centre first, as a single product; then the row below, the row
  // itself and the row above, each left to right, centre skipped.
  const KernelCell cells[9] = {
      {0, 0, w[4], true},    {-1, 1, w[0], false}, {0, 1, w[1], false},
      {1, 1, w[2], false},   {-1, 0, w[3], false}, {1, 0, w[5], false},
      {-1, -1, w[6], false}, {0, -1, w[7], false}, {1, -1, w[8], false},
  };
  return convolve_cells_in_place(view, cells, 9, divisor);
}

}  // namespace zelt
