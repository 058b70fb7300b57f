// Filters and distortions that read a bitmap and write it back in place:
// convolutions, the projective resample, pixelisation and the radial ripple.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/frame.h"
#include "frame/geometry.h"
#include "frame/scratch.h"
#include "frame/simd.h"

namespace zelt {

// A byte-for-byte copy of a bitmap's whole pixel block, with the same
// addressing as the bitmap (top row at top, rows toward lower addresses).
struct WorkingCopy {
  explicit WorkingCopy(const BitmapView& view) noexcept;
  bool ok() const noexcept { return buffer.ok(); }
  ScratchBuffer buffer;
  BitmapView copy;
};

// ---- convolution -------------------------------------------------------

// One term of a convolution: the copy's pixel at column x + dx and row
// y + dy (rows grow downward; both clamped into the bitmap, so a missing
// neighbour is replaced by the edge pixel) weighted by `weight`. A term is
// either the 32-bit product byte × weight (wrapping) converted to single, or,
// with `single_product`, the single product of the byte and the weight each
// converted to single.
struct KernelCell {
  std::int32_t dx, dy;
  std::int32_t weight;
  bool single_product;
};

// Sets bytes 0-2 of every pixel of `view` from the pixels of `copy` (same
// size): each byte's single sum, starting at 0, receives the terms of
// `cells` in their order (sum = term + sum); the sum is divided by the
// divisor converted to single, clamped to 0..255 and truncated. Byte 3 is
// not written. false (nothing changed) when its temporary memory cannot be
// had. The SIMD path is taken where it gives the same bytes.
bool convolve_cells(const BitmapView& view, const BitmapView& copy, const KernelCell* cells,
                    std::size_t count, std::int32_t divisor) noexcept;
// The same in place, `view` its own source: only the rows the terms span
// are kept aside, each copied before it is overwritten. false (nothing
// changed) when they cannot be had.
bool convolve_cells_in_place(const BitmapView& view, const KernelCell* cells, std::size_t count,
                             std::int32_t divisor) noexcept;
// The scalar reference of convolve_cells, pixel by pixel.
bool convolve_cells_walk(const BitmapView& view, const BitmapView& copy, const KernelCell* cells,
                         std::size_t count, std::int32_t divisor) noexcept;

// A convolution strip spans kConvolveGroups vectors of pixels: two on
// x86-64, one on 32-bit x86, where fewer registers hold the sums.
inline constexpr int kConvolveGroups = sizeof(void*) == 8 ? 2 : 1;

// How the strips below take a quotient of a sum: divided by `value` (the
// divisor in single), or, with `reciprocal`, multiplied by `value` = 1 / d
// for a divisor d = ±2^k. Every sum of the strips is a single of integer
// value (products and sums of integers round to integers in single), so it
// is 0 or at least 1 in magnitude, and s × 2^-k (k <= 31) is a normal single
// holding s / d exactly: the division's correctly rounded result is that
// same value.
struct SumDivisor {
  explicit SumDivisor(std::int32_t d) noexcept;
  float value;
  bool reciprocal;
};

// The interior strips of convolve_cells, kConvolveGroups vectors of pixels
// each (4 or 8 pixels with SSE2, 8 or 16 with AVX2), from x while whole
// strips end at or before `last`; returns the first column not done.
// frow[i] points at term i's widened sample (single blue, green, red,
// alpha) for column `first`; weights[i] is its weight in single. Only for
// terms whose products are exact in single.
std::int32_t convolve_strips_sse2(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                                  std::int32_t first, const float* const* frow,
                                  const float* weights, std::size_t count,
                                  const SumDivisor& divisor) noexcept;
std::int32_t convolve_strips_avx2(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                                  std::int32_t first, const float* const* frow,
                                  const float* weights, std::size_t count,
                                  const SumDivisor& divisor) noexcept;
// The terms of one pass of a rank-one kernel, whose sums are exact in any
// order: `pairs` terms weight × (first row + second row), then `singles`
// terms weight × row. rows holds the pairs' rows two by two, then the
// singles' rows; weights one weight per term, in the same order.
struct ExactTerms {
  const float* const* rows;
  const float* weights;
  std::size_t pairs, singles;
};
// The pass down: out[f] = the terms' sum at float f of their rows, for the
// floats from `f` while whole vectors fit below n; returns the first float
// not done.
std::ptrdiff_t convolve_sum_rows_sse2(float* out, const ExactTerms& terms, std::ptrdiff_t f,
                                      std::ptrdiff_t n) noexcept;
std::ptrdiff_t convolve_sum_rows_avx2(float* out, const ExactTerms& terms, std::ptrdiff_t f,
                                      std::ptrdiff_t n) noexcept;
// The pass down for factors that are all 0 or more and add up to at most
// kByteSumLimit: every partial sum of bytes times them is an integer in
// 0 .. 65,535, so 16-bit lanes hold it exactly. rows and weights as in
// ExactTerms, the rows being the source's byte rows.
constexpr std::int64_t kByteSumLimit = 65535 / 255;
struct ByteTerms {
  const std::uint8_t* const* rows;
  const std::int32_t* weights;
  std::size_t pairs, singles;
};
std::ptrdiff_t convolve_sum_byte_rows_sse2(float* out, const ByteTerms& terms, std::ptrdiff_t b,
                                           std::ptrdiff_t n) noexcept;
std::ptrdiff_t convolve_sum_byte_rows_avx2(float* out, const ByteTerms& terms, std::ptrdiff_t b,
                                           std::ptrdiff_t n) noexcept;
// The pass across: strips of kConvolveGroups vectors of pixels from x while
// they end at or before `last`; pixel x takes the quotient of the terms'
// sums at floats 4x .. 4x + 2 (blue, green, red). Returns the first column
// not done.
std::int32_t convolve_exact_strips_sse2(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                                        const ExactTerms& terms,
                                        const SumDivisor& divisor) noexcept;
std::int32_t convolve_exact_strips_avx2(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                                        const ExactTerms& terms,
                                        const SumDivisor& divisor) noexcept;
// A row of `width` pixels widened to single, blue, green, red, alpha per
// pixel: the samples the strips above read.
void widen_row_sse2(float* out, const std::uint8_t* row, std::int32_t width) noexcept;

// Kernels whose weights' magnitudes add up to at most kSmallWeightSum: every
// term and every partial sum is an integer of magnitude at most
// 255 × 128 = 32,640, exact in single whatever the order, so the single sum
// equals the 16-bit integer sum (wrapping 16-bit steps end at the exact
// value too).
constexpr std::int64_t kSmallWeightSum = 128;

// floor(n / d) for 0 <= n < 2^15 and 1 <= d <= 32767 without a division:
// with l = ceil(log2 d), magic = floor(2^(15 + l) / d) + 1 (below 2^16),
// floor(n / d) = ((n × magic) >> 16) >> (l − 1); d = 1 leaves n. For an
// integer sum s of magnitude below 2^15 and such a d, the single quotient
// s / d, clamped to 0..255 and truncated, is min(floor(max(s, 0) / d), 255):
// a quotient that is not an integer lies at least 1 / d > 2^-17 below the
// next integer, more than half a single step there, so it never rounds up
// to it.
struct SmallDivisor {
  explicit SmallDivisor(std::int32_t d) noexcept;
  std::uint16_t quotient(std::uint16_t n) const noexcept {
    return one ? n : static_cast<std::uint16_t>(((std::uint32_t{n} * magic) >> 16) >> shift);
  }
  std::uint16_t magic = 0;
  int shift = 0;
  bool one = true;
};

// The interior strips of a small kernel, kConvolveGroups vectors of pixels
// each, 16-bit sums, from x to `last` inclusive (a last strip may overlap
// the one before it);
// returns the first column not done, x itself when fewer than a strip's
// columns remain. src[i] points at term i's byte sample for column `first`;
// weights holds eight copies of each term's 16-bit weight (the divisor's
// sign folded in), `divisor` its magnitude.
std::int32_t convolve_small_strips_sse2(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                                        std::int32_t first, const std::uint8_t* const* src,
                                        const std::int16_t* weights, std::size_t count,
                                        const SmallDivisor& divisor) noexcept;
std::int32_t convolve_small_strips_avx2(std::uint8_t* dst_row, std::int32_t x, std::int32_t last,
                                        std::int32_t first, const std::uint8_t* const* src,
                                        const std::int16_t* weights, std::size_t count,
                                        const SmallDivisor& divisor) noexcept;

// The integer factors of a kernel whose cells fill the rectangle of nx
// columns from min_dx and ny rows from min_dy, each place once:
// weight(dx, dy) = across[dx - min_dx] × down[dy - min_dy] exactly. false
// when the cells are not such a rectangle, the kernel is not of rank one
// or the grid's memory cannot be had.
bool rank_one_factors(const KernelCell* cells, std::size_t count, std::int64_t min_dx,
                      std::int64_t min_dy, std::uint64_t nx, std::uint64_t ny, std::int64_t* across,
                      std::int64_t* down) noexcept;

// Effective kernel size: size + (size rem 2) - 1, exactly (4 -> 3, 3 -> 3,
// 0 -> -1, -1 -> -3, INT_MIN -> INT_MIN - 1). 0 or less visits no cell.
constexpr std::int64_t effective_kernel_size(std::int32_t size) noexcept {
  return std::int64_t{size} + size % 2 - 1;
}

// The kernel convolution. `kernel` is the host address of KW × KH 32-bit
// weights, row by row; the weight of kernel column k and row l is at index
// k + KW × l. Columns run left to right, rows upward: row 0 weights the
// pixels HH rows below the target, row KH - 1 those HH rows above. Terms
// are added columns outer, rows inner. Divisor 0 means 1. false (nothing
// changed) when the kernel's cell list or the kept rows cannot be had.
bool convolve_kernel(const BitmapView& view, std::int32_t kernel_width, std::int32_t kernel_height,
                     std::uint32_t kernel, std::int32_t divisor) noexcept;

// The nine-weight 3 × 3 filter: w[0..2] weight the row below (left to
// right), w[3..5] the row itself, w[6..8] the row above. The sum starts with
// the centre term as a single product, then adds w1, w2, w3, w4, w6, w7, w8,
// w9 as 32-bit products. Divisor 0 means 1.
bool convolve_nine(const BitmapView& view, const std::int32_t (&w)[9],
                   std::int32_t divisor) noexcept;

// ---- projective resample ------------------------------------------------

// Source column = (a·x + b·m + c) / (g·x + h·m + k) and source row =
// (d·x + e·m + f) / (same), for column x and memory row m (0 the bottom
// row); numerators and denominator in wrapping 32-bit arithmetic, then
// single; a zero denominator becomes 0.001.
struct ProjectiveMap {
  std::int32_t a, b, c, d, e, f, g, h, k;
};

// Redraws every pixel from the copy's pixel at the mapped position
// (truncated), alpha included; positions outside 0 <= U < W, 0 <= V < H
// (tested before truncation, so -0.5 is outside and -0.0 inside) give
// 0, 0, 0, 0. false (nothing changed) when the working copy cannot be had.
bool project(const BitmapView& view, const ProjectiveMap& map) noexcept;
// The same pixel by pixel: the reference of the fast path.
bool project_walk(const BitmapView& view, const ProjectiveMap& map) noexcept;
// The columns of one memory row from column `first` on, in steps of four,
// as project does them: `row` the row's column 0, nu, nv, nw the forms at
// column `first`, `copy` the working copy (its width the row's). Returns
// the column after the last one done (first plus a multiple of 4). With
// `stream` the pixels go out by streaming stores, and row + 4 × first lies
// on a 16-byte boundary; the caller ends the call with stream_fence.
std::int32_t project_row_sse2(std::uint8_t* row, std::int32_t first, const BitmapView& copy,
                              const ProjectiveMap& t, std::int32_t nu, std::int32_t nv,
                              std::int32_t nw, bool stream, std::int32_t* history) noexcept;
// The same in steps of eight (AVX2; with `stream` a 32-byte boundary).
// `history` (null, or one value per column of the row) carries each
// column's copy index from the row before to the next: the walk asks for
// the line that the row above will read there, the index extrapolated
// from this row's and the last one's. Only a hint: it changes no byte.
std::int32_t project_row_avx2(std::uint8_t* row, std::int32_t first, const BitmapView& copy,
                              const ProjectiveMap& t, std::int32_t nu, std::int32_t nv,
                              std::int32_t nw, bool stream, std::int32_t* history) noexcept;
// project on the vector walk of `isa` (kScalar: project_walk). A bitmap of
// at least `stream_from` bytes is written with streaming stores (its
// source is the working copy; tests lower the threshold to reach that
// route on small bitmaps).
bool project(const BitmapView& view, const ProjectiveMap& map, Isa isa,
             std::uint64_t stream_from = kStreamBytes) noexcept;

// ---- pixelize -----------------------------------------------------------

// Running sums of a region. 64-bit, so any region's sums are exact.
struct ColorSum {
  std::int64_t red = 0, green = 0, blue = 0, alpha = 0, count = 0;
};

// Adds the pixels of a rectangle to `sum`, clipped: an origin past the far
// edge moves to the edge, a negative origin moves to 0 without shortening
// the size, the size is cut where origin + size passes the far edge (exact
// sums); a negative size then adds nothing.
void accumulate_region(const BitmapView& view, Rect r, ColorSum& sum) noexcept;

// Truncated division of a block's sum s (0 <= s <= 255 × count) by its
// pixel count, without a division per sum. Below kMagicLimit pixels:
// (s × M) >> 32 with M = floor(2^32 / count) + 1, exact because
// 255 × count² < 2^32 keeps the error under 1 / count. Otherwise the
// double quotient through the reciprocal, off by at most one (s < 2^53)
// and corrected.
struct BlockDivider {
  static constexpr std::int64_t kMagicLimit = 4104;
  explicit BlockDivider(std::int64_t count) noexcept;
  std::uint8_t divide(std::int64_t s) const noexcept;
  std::int64_t count;
  std::uint64_t magic;
  double reciprocal;
};

// Number of blocks of `block` pixels across `size` pixels: size / block in
// single, widened to double, rounded up, narrowed to single, truncated
// (saturating). 0 for a block of 0 or less.
std::int32_t block_count(std::int32_t size, std::int32_t block) noexcept;

// Replaces every block of the grid anchored at the top-left pixel by its
// truncated per-byte average, alpha included.
void pixelize(const BitmapView& view, std::int32_t block_width, std::int32_t block_height) noexcept;
// The same, block by block through accumulate_region and fill_region; the
// reference, and the fallback when pixelize cannot have its row of sums.
void pixelize_walk(const BitmapView& view, std::int32_t block_width,
                   std::int32_t block_height) noexcept;

// ---- radial ripple ------------------------------------------------------

struct RippleCircleArgs {
  std::int32_t cx, cy, phase, length, amplitude, radius;
};

// Factor 1 + entry k of the ripple table, narrowed to single, where entry
// k = amplitude × sin(((e × π) × 2) / length + 3π/2) / 100 with
// e = (phase + k) rem length (exact, truncating). Every step in double,
// the sine the library's own (frame/sine.h), so every build agrees.
float ripple_circle_factor(std::int32_t phase, std::int32_t length, std::int32_t amplitude,
                           std::int32_t k) noexcept;

// Scales bytes 0-2 of every pixel whose truncated single-precision distance
// d from the centre is at most the radius by the factor for d rem length;
// alpha is not written. false (nothing changed) for a length of 0 or less,
// or a factor table that cannot be allocated. The factors are computed only
// for the distances that occur in the walked box, so the table is bounded by
// the box, never by the length. The
// sine is evaluated at most once per table step, and only for steps that
// occur.
bool ripple_circle(const BitmapView& view, const RippleCircleArgs& args) noexcept;
// The walk of one row, eight pixels per step with AVX2 (four with SSE2),
// from column x up to x1 while every lane's distance stays in the 32-bit
// range; pixels whose distance d is at most the radius take
// by_distance[d − d_min] where that index lies in 0..n − 1. The table holds
// kRippleCirclePadding entries of 1 after its n factors. Returns the number
// of pixels done.
inline constexpr std::int64_t kRippleCirclePadding = 16;
std::int32_t ripple_circle_row_sse2(std::uint8_t* p, std::int32_t x, std::int32_t x1, float cx,
                                    float dy2, std::int32_t radius, const float* by_distance,
                                    std::int64_t d_min, std::int64_t n) noexcept;
std::int32_t ripple_circle_row_avx2(std::uint8_t* p, std::int32_t x, std::int32_t x1, float cx,
                                    float dy2, std::int32_t radius, const float* by_distance,
                                    std::int64_t d_min, std::int64_t n) noexcept;
// The mirrored walk's AVX2 steps. ripple_circle_factors_avx2 writes, for i
// in 0 .. count − 1 rounded up to a multiple of 8, the factor of a pixel at
// column offset k = k_lo + i from the centre in a row whose squared offset
// is dy2 (1 where d > radius or outside the table) to g[i] where g is not
// null, and to rev_end[−1 − i] where rev_end is not null; exact for offsets
// below 2^23. ripple_circle_apply_avx2 scales count
// pixels from p by f[0 .. count − 1], reading up to 8 entries past the
// last.
void ripple_circle_factors_avx2(float* g, float* rev_end, std::int32_t k_lo, std::int32_t count,
                                float dy2, std::int32_t radius, const float* by_distance,
                                std::int64_t d_min, std::int64_t n) noexcept;
void ripple_circle_apply_avx2(std::uint8_t* p, const float* f, std::int32_t count) noexcept;
// The same walk in 16-bit integers: a factor m becomes the word w (kept
// twice, w | w << 16) for which min(255, (2b · w) >> 16) equals the byte
// rule's result at every byte b, checked over all 256 bytes.
// ripple_circle_words_avx2 finds the words of count factors, false where a
// factor has none (every factor of 2 or more). The word factors and the
// word apply work as the float ones, with kRippleCircleIdentityWord (2^15,
// which keeps every byte) in place of 1.
inline constexpr std::uint32_t kRippleCircleIdentityWord = 0x80008000u;
bool ripple_circle_words_avx2(const float* factors, std::uint32_t* words,
                              std::int64_t count) noexcept;
void ripple_circle_word_factors_avx2(std::uint32_t* g, std::uint32_t* rev_end, std::int32_t k_lo,
                                     std::int32_t count, float dy2, std::int32_t radius,
                                     const std::uint32_t* words, std::int64_t d_min,
                                     std::int64_t n) noexcept;
void ripple_circle_apply_words_avx2(std::uint8_t* p, const std::uint32_t* f,
                                    std::int32_t count) noexcept;
bool ripple_circle_walk(const BitmapView& view, const RippleCircleArgs& args) noexcept;

}  // namespace zelt
