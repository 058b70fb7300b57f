// The wave's one-pass row, 32-byte vectors (AVX2).
#include "effects/effects.h"
#include "effects/row_copy.h"
#include "frame/simd_avx2.h"

namespace zelt {

void ripple_row_avx2(std::uint8_t* d, const std::uint8_t* s, std::int32_t lead, std::int32_t n,
                     std::int32_t tail, bool stream) noexcept {
  effects_simd::write_row<avx2::Ops>(d, s, lead, n, tail, stream);
}

}  // namespace zelt
