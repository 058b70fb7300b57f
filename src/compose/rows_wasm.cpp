// The WebAssembly build has no fast rows (its SIMD files are left out): the
// pickers name none, so every transfer and blend mode walks pair by pair by
// its scalar rule. Built only there.
#include "compose/compose.h"

namespace zelt {

CopyRow transfer_row_sse2(std::int32_t) noexcept { return nullptr; }
CopyRow transfer_row_avx2(std::int32_t) noexcept { return nullptr; }
CopyRow blend_row_sse2(std::int32_t) noexcept { return nullptr; }
CopyRow blend_row_avx2(std::int32_t) noexcept { return nullptr; }
CopyRow blend_row_avx512(std::int32_t) noexcept { return nullptr; }

}  // namespace zelt
