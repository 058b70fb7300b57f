// The columns' wave in memory order: the runs of each band of columns are
// formed once, then the band is written row by row.
#include <algorithm>

#include "effects/effects.h"

namespace zelt {

bool ripple_columns_fast(const BitmapView& dst, std::int32_t destination, std::int32_t source,
                         std::int32_t period, std::int32_t amplitude, Isa isa,
                         std::uint64_t stream_from) noexcept {
  const auto src = ripple_source_apart(dst, destination, source);
  if (!src || src->width < 0 || src->height < 0) return false;
  const std::int32_t w = dst.width, h = dst.height;
  // Every index the bands form lies within ±(W + Ws × (H + Hs)).
  const std::int64_t reach = std::int64_t{w} + std::int64_t{src->width} * (std::int64_t{h} + src->height);
  if (reach >= (std::int64_t{1} << 31)) return false;
  const auto band_walk = pick(isa, ripple_band_sse2, ripple_band_avx2);
  if (band_walk == nullptr) return false;
  // The source lies apart from the destination: a large one may be
  // written with streaming stores.
  const bool stream = stream_pays(std::uint64_t{dst.pixel_count()} * 4, stream_from);

  std::int32_t first[kRippleBand], end[kRippleBand], index[kRippleBand];
  for (std::int32_t x0 = 0; x0 < w; x0 += std::min(kRippleBand, w - x0)) {
    const std::int32_t n = std::min(kRippleBand, w - x0);
    std::int32_t max_first = 0;
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t x = x0 + i;
      first[i] = end[i] = 0;
      // The column's block transfer, clipped as it clips; an offset at or
      // beyond the bottom edge copies nothing.
      const std::int64_t offset = ripple_offset(x, period, amplitude);
      if (offset < h) {
        const auto r = clip_copy_rects(src->width, src->height, w, h,
                                       {x, 0, x, static_cast<std::int32_t>(offset), 1, h});
        // The destination origin lies in the bitmap, so the run stays in
        // column x; its source rows are 0 .. r->h − 1.
        if (r && r->w > 0 && r->h > 0) {
          first[i] = r->dy;
          end[i] = r->dy + r->h;
          max_first = std::max(max_first, r->dy);
        }
      }
      index[i] = x + src->width * first[i];
    }
    band_walk({dst.pixel_at(x0, h - 1), dst.row_stride(), src->top, src->width, x0, n, h, first,
               end, index, max_first, stream});
  }
  if (stream) stream_fence();
  return true;
}

}  // namespace zelt
