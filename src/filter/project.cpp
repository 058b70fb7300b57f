// The projective resample: every pixel fetches the nearest pixel of a
// working copy at a position given by two linear forms over a third.
#include <algorithm>
#include <cstring>
#include <optional>

#include "filter/filter.h"
#include "frame/numeric.h"

namespace zelt {

namespace {

// Denominator of the mapping: single(nw), or 0.001 in single when nw is 0.
inline float project_denominator(std::int32_t nw) noexcept {
  return nw == 0 ? 0.001f : static_cast<float>(nw);
}

// U = single(nu) / den and V = single(nv) / den. Inside when 0 <= U < W and
// 0 <= V < H, tested before truncation (-0.0 is inside, -0.5 outside); the
// pixel then copies all four bytes of the copy's pixel at column trunc(U),
// memory row trunc(V). Outside gives 0, 0, 0, 0. Since W (as single) is the
// single nearest W, a single U below it truncates to at most W - 1, and the
// same for V and H.
inline void project_pixel(std::uint8_t* dst, const BitmapView& copy, float width_f, float height_f,
                          std::int32_t nu, std::int32_t nv, std::int32_t nw) noexcept {
  const float den = project_denominator(nw);
  const float u = static_cast<float>(nu) / den;
  const float v = static_cast<float>(nv) / den;
  if (u < 0.0f || u >= width_f || v < 0.0f || v >= height_f) {
    std::memset(dst, 0, 4);
    return;
  }
  const std::uint8_t* src = copy.base + copy.row_stride() * static_cast<std::int32_t>(v) +
                            std::ptrdiff_t{static_cast<std::int32_t>(u)} * 4;
  std::memcpy(dst, src, 4);
}

bool project_run(const BitmapView& view, const ProjectiveMap& t, Isa isa,
                 std::uint64_t stream_from) noexcept {
  const WorkingCopy wc(view);
  if (!wc.ok()) return false;
  const std::int32_t width = view.width, height = view.height;
  if (width <= 0 || height <= 0) return true;
  const float width_f = static_cast<float>(width), height_f = static_cast<float>(height);
  const auto row_fast = pick(isa, project_row_sse2, project_row_avx2);
  // Every pixel reads the working copy, never the bitmap, so a large
  // bitmap may be written with streaming stores: each row's pixels up to a
  // 32-byte boundary one by one, the rest by the vector walk (a pixel's
  // value depends only on its forms, which are the same whichever walk
  // reaches its column). Rows not on a 4-byte boundary keep ordinary stores.
  const bool stream =
      row_fast != nullptr && stream_pays(std::uint64_t{view.pixel_count()} * 4, stream_from);
  // The columns' copy indices of the last row, for the vector walk's hints
  // on the same large bitmaps (a copy that stays in the cache gains
  // nothing by them; none where the memory cannot be had: the bytes are
  // the same either way).
  std::optional<ScratchBuffer> history_buffer;
  if (stream) history_buffer.emplace(static_cast<std::uint32_t>(width), 4);
  std::int32_t* history =
      history_buffer && history_buffer->ok() ? history_buffer->as<std::int32_t>() : nullptr;
  if (history != nullptr) std::memset(history, 0, static_cast<std::size_t>(width) * 4);

  // Memory row m runs from the bottom row (at base) upward. The forms are
  // stepped by their column factors; in wrapping arithmetic this equals
  // forming a·x + b·m + c afresh.
  std::uint8_t* row = view.base;
  for (std::int32_t m = 0; m < height; ++m, row += view.row_stride()) {
    std::int32_t nu = wrap_add(wrap_mul(t.b, m), t.c);
    std::int32_t nv = wrap_add(wrap_mul(t.e, m), t.f);
    std::int32_t nw = wrap_add(wrap_mul(t.h, m), t.k);
    const auto step = [&](std::int32_t columns) {
      nu = wrap_add(nu, wrap_mul(t.a, columns));
      nv = wrap_add(nv, wrap_mul(t.d, columns));
      nw = wrap_add(nw, wrap_mul(t.g, columns));
    };
    std::int32_t x = 0;
    if (row_fast != nullptr && width >= 4) {
      const auto at = reinterpret_cast<std::uintptr_t>(row);
      const bool stream_row = stream && (at & 3) == 0;
      const std::int32_t head =
          stream_row ? std::min(width, static_cast<std::int32_t>(((32 - (at & 31)) & 31) / 4)) : 0;
      for (; x < head; ++x, step(1))
        project_pixel(row + std::ptrdiff_t{x} * 4, wc.copy, width_f, height_f, nu, nv, nw);
      const std::int32_t end = row_fast(row, x, wc.copy, t, nu, nv, nw, stream_row, history);
      step(end - x);
      x = end;
    }
    for (; x < width; ++x, step(1))
      project_pixel(row + std::ptrdiff_t{x} * 4, wc.copy, width_f, height_f, nu, nv, nw);
  }
  if (stream) stream_fence();
  return true;
}

}  // namespace

bool project(const BitmapView& view, const ProjectiveMap& map) noexcept {
  return project_run(view, map, simd_isa(), kStreamBytes);
}

bool project_walk(const BitmapView& view, const ProjectiveMap& map) noexcept {
  return project_run(view, map, Isa::kScalar, kStreamBytes);
}

bool project(const BitmapView& view, const ProjectiveMap& map, Isa isa,
             std::uint64_t stream_from) noexcept {
  return project_run(view, map, isa, stream_from);
}

}  // namespace zelt
