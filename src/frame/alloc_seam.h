// A seam for tests of allocation failure. In builds with ZELT_ALLOC_SEAM
// (the sanitizer and fuzz builds) a test may install a hook that makes the
// library's temporary allocations (working copies, tables) fail; elsewhere
// the check is a constant false and nothing of it is compiled in.
#pragma once

#include <cstddef>

namespace zelt {

#if defined(ZELT_ALLOC_SEAM)
// Asked before each temporary allocation of `bytes`; true makes it fail.
using AllocFailHook = bool (*)(std::size_t bytes) noexcept;
AllocFailHook& alloc_fail_hook() noexcept;

inline bool alloc_should_fail(std::size_t bytes) noexcept {
  const AllocFailHook hook = alloc_fail_hook();
  return hook != nullptr && hook(bytes);
}
#else
constexpr bool alloc_should_fail(std::size_t) noexcept { return false; }
#endif

}  // namespace zelt
