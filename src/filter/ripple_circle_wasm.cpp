// The WebAssembly build has no AVX2 steps (its SIMD files are left out) and
// simd_isa() is kScalar there, so the ripple walks never ask for these: the
// row step does no pixel, and the mirrored walk's steps are never reached.
// Built only there.
#include "filter/filter.h"

namespace zelt {

std::int32_t ripple_circle_row_avx2(std::uint8_t*, std::int32_t, std::int32_t, float, float,
                                    std::int32_t, const float*, std::int64_t,
                                    std::int64_t) noexcept {
  return 0;
}

void ripple_circle_factors_avx2(float*, std::int32_t, std::int32_t, float, std::int32_t,
                                const float*, std::int64_t, std::int64_t) noexcept {
  __builtin_trap();
}

void ripple_circle_apply_avx2(std::uint8_t*, const float*, std::int32_t) noexcept {
  __builtin_trap();
}

}  // namespace zelt
