// The wave's one-pass row, 16-byte vectors (SSE2).
#include "effects/effects.h"
#include "effects/row_copy.h"
#include "frame/simd_sse2.h"

namespace zelt {

void ripple_row_sse2(std::uint8_t* d, const std::uint8_t* s, std::int32_t lead, std::int32_t n,
                     std::int32_t tail, bool stream) noexcept {
  effects_simd::write_row<sse2::Ops>(d, s, lead, n, tail, stream);
}

}  // namespace zelt
