// Row and column offsets of the wave displacement.
#include <cmath>
#include <cstring>

#include "effects/effects.h"
#include "frame/sine.h"

namespace zelt {

std::int64_t ripple_offset(std::int32_t index, std::int32_t period,
                           std::int32_t amplitude) noexcept {
  // Period 0 leaves i / P without a finite value: unshifted.
  if (period == 0) return 0;
  const float phase = static_cast<float>(index) / static_cast<float>(period);
  const float s = static_cast<float>(sine(static_cast<double>(phase)));
  const float product = s * static_cast<float>(amplitude);
  // |s| ≤ 1, but single(INT_MAX) is 2^31, so s × A can reach ±2^31.
  if (!(product >= -2147483648.0f && product < 2147483648.0f)) return 0;
  const std::int64_t d = truncate_i32(product);
  return d + (amplitude < 0 ? -std::int64_t{amplitude} : std::int64_t{amplitude});
}

void ripple_walk(const BitmapView& dst, std::int32_t destination, std::int32_t source,
                 std::int32_t period, std::int32_t amplitude, std::int32_t direction) noexcept {
  const std::int32_t w = dst.width;
  const std::int32_t h = dst.height;
  clear_rect_by_id(destination, {0, 0, w, h});
  // An offset at or beyond the far edge leaves the row (column) wholly
  // outside: nothing to copy.
  if (direction == 0) {
    for (std::int32_t i = 0; i < h; ++i) {
      const std::int64_t offset = ripple_offset(i, period, amplitude);
      if (offset >= w) continue;
      blt_by_id(destination, source, {0, i, static_cast<std::int32_t>(offset), i, w, 1},
                kFullOpacity);
    }
  } else {
    for (std::int32_t i = 0; i < w; ++i) {
      const std::int64_t offset = ripple_offset(i, period, amplitude);
      if (offset >= h) continue;
      blt_by_id(destination, source, {i, 0, i, static_cast<std::int32_t>(offset), 1, h},
                kFullOpacity);
    }
  }
}

std::optional<BitmapView> ripple_source_apart(const BitmapView& dst, std::int32_t destination,
                                            std::int32_t source) noexcept {
  if (dst.width <= 0 || dst.height <= 0) return std::nullopt;
  const auto src = resolve_bitmap(source);
  if (!src) return std::nullopt;
  AddressSpan written, read;
  if (!pixel_span(dst, written) || !pixel_span(*src, read) || spans_meet(read, written))
    return std::nullopt;
  if (!records_outside(destination, written, {}) || !records_outside(source, written, {}))
    return std::nullopt;
  return src;
}

bool ripple_rows_fast(const BitmapView& dst, std::int32_t destination, std::int32_t source,
                      std::int32_t period, std::int32_t amplitude,
                      std::uint64_t stream_from) noexcept {
  const std::int32_t w = dst.width;
  const std::int32_t h = dst.height;
  const auto src = ripple_source_apart(dst, destination, source);
  if (!src) return false;
  const auto row = pick(simd_isa(), ripple_row_sse2, ripple_row_avx2);
  // The source lies apart from the destination (ripple_source_apart), so
  // a large destination may be written with streaming stores.
  const bool stream = row != nullptr && stream_pays(dst.pixel_count() * 4, stream_from);
  // Rows from the bottom one (the lowest in memory) up: memory is written
  // in ascending order; each row is written once, so the order cannot show.
  for (std::int32_t i = h - 1; i >= 0; --i) {
    const std::int64_t offset = ripple_offset(i, period, amplitude);
    std::optional<CopyRect> r;
    if (offset < w)  // clipped as the block transfer clips
      r = clip_copy_rects(src->width, src->height, w, h,
                          {0, i, static_cast<std::int32_t>(offset), i, w, 1});
    // The destination origin (offset, i) lies inside the bitmap, so a
    // clipped rectangle stays on row i.
    if (!r || r->w <= 0 || r->h <= 0) {
      clear_rect(dst, {0, i, w, 1});
      continue;
    }
    if (row != nullptr) {
      row(dst.pixel_at(0, i), src->pixel_at(r->sx, r->sy), r->dx, r->w, w - (r->dx + r->w),
          stream);
      continue;
    }
    clear_rect(dst, {0, i, r->dx, 1});
    std::memcpy(dst.pixel_at(r->dx, i), src->pixel_at(r->sx, r->sy),
                static_cast<std::size_t>(r->w) * 4);
    clear_rect(dst, {r->dx + r->w, i, w - (r->dx + r->w), 1});
  }
  if (stream) stream_fence();
  return true;
}

std::uint8_t ripple_by_id(std::int32_t destination, std::int32_t source, std::int32_t period,
                          std::int32_t amplitude, std::int32_t direction) noexcept {
  const auto dst = resolve_bitmap(destination);
  if (!dst) return kRefused;
  // The wave needs no ordered walk where its order cannot show; the scalar
  // build always takes the ordered one.
  const Isa isa = simd_isa();
  if (isa != Isa::kScalar &&
      (direction == 0 ? ripple_rows_fast(*dst, destination, source, period, amplitude)
                      : ripple_columns_fast(*dst, destination, source, period, amplitude, isa)))
    return kDone;
  ripple_walk(*dst, destination, source, period, amplitude, direction);
  return kDone;
}

}  // namespace zelt
