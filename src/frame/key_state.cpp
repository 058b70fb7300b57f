/*
 * Answers key-state queries; off Windows both functions share one table, zero until set_key_state
 * writes to it.
 */
#include "frame/key_state.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <array>
#endif

namespace zelt {

#if defined(_WIN32)

std::uint16_t key_state(std::int32_t key_code) noexcept {
  // The cast keeps all 16 bits of the signed result: -128 becomes 0xFF80.
  return static_cast<std::uint16_t>(GetKeyState(key_code));
}

#else

namespace {
std::array<std::uint16_t, 256>& key_table() noexcept {
  static std::array<std::uint16_t, 256> table{};
  return table;
}
}  // namespace

std::uint16_t key_state(std::int32_t key_code) noexcept {
  // Checked before the cast to size_t, where -1 would become a huge index.
  if (key_code < 0 || key_code > 255) return 0;
  return key_table()[static_cast<std::size_t>(key_code)];
}

void set_key_state(std::int32_t key_code, std::uint16_t state) noexcept {
  if (key_code < 0 || key_code > 255) return;
  key_table()[static_cast<std::size_t>(key_code)] = state;
}

#endif

}  // namespace zelt
