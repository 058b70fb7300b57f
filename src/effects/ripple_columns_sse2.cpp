// The columns' wave, four pixels per store (SSE2): a vector of columns
// whose runs agree is one load of a source row; any other is put together
// lane by lane, each from its own source row.
#include <emmintrin.h>

#include <cstring>

#include "effects/effects.h"
#include "frame/simd_sse2.h"

namespace zelt {

namespace {

constexpr std::int32_t kLanes = 4;
// Rows ahead of the first use at which a source row is asked for.
constexpr std::int64_t kRowsAhead = 2;

}  // namespace

void ripple_band_sse2(const RippleBand& b) noexcept {
  // Vectors of columns whose runs are the same: their source pixels lie
  // side by side in one source row.
  bool same[kRippleBand / kLanes];
  for (std::int32_t i = 0; i + kLanes <= b.n; i += kLanes) {
    bool all = true;
    for (std::int32_t k = 1; k < kLanes; ++k)
      all = all && b.first[i + k] == b.first[i] && b.end[i + k] == b.end[i];
    same[i / kLanes] = all;
  }
  // The last vector of a band of at least four columns overlaps the one
  // before it: every pixel's value depends only on its column and row, so
  // storing one twice stores the same bytes.
  const std::int32_t last = b.n - kLanes;
  std::uint8_t* d = b.d;
  for (std::int32_t y = b.rows - 1; y >= 0; --y, d += b.d_stride) {
    ripple_band_ahead(b, y, kRowsAhead);
    const std::int32_t row_index = b.src_width * y;
    const auto pixel = [&](std::int32_t i) {
      std::int32_t px = 0;
      if (b.first[i] <= y && y < b.end[i])
        std::memcpy(&px, b.s + std::ptrdiff_t{b.index[i] - row_index} * 4, 4);
      return px;
    };
    const bool stream = b.stream && (reinterpret_cast<std::uintptr_t>(d) & 15) == 0;
    // `inner`: a vector on the row's vector boundaries (the overlapping
    // last one is not).
    const auto put = [&](std::int32_t i, bool uniform, bool inner) {
      __m128i v;
      if (uniform) {
        v = b.first[i] <= y && y < b.end[i]
                ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                      b.s + std::ptrdiff_t{b.index[i] - row_index} * 4))
                : _mm_setzero_si128();
      } else {
        v = _mm_setr_epi32(pixel(i), pixel(i + 1), pixel(i + 2), pixel(i + 3));
      }
      std::uint8_t* out = d + std::ptrdiff_t{i} * 4;
      if (stream && inner) {
        sse2::Ops::stream(out, v);
      } else {
        sse2::Ops::store(out, v);
      }
    };
    if (b.n < kLanes) {
      for (std::int32_t i = 0; i < b.n; ++i) ripple_band_pixel(b, d, i, y);
      continue;
    }
    std::int32_t i = 0;
    for (; i + kLanes <= b.n; i += kLanes) put(i, same[i / kLanes], true);
    if (i < b.n) put(last, false, false);
  }
}

}  // namespace zelt
