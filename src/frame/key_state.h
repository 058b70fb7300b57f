// Where KeyboardTrigger reads a key's 16-bit state: GetKeyState on Windows,
// a small table of the library's own on other systems, set by tests.
#pragma once

#include <cstdint>

namespace zelt {

std::uint16_t key_state(std::int32_t key_code) noexcept;

#if !defined(_WIN32)
// Sets the state reported for a key code 0..255 (others always read 0).
void set_key_state(std::int32_t key_code, std::uint16_t state) noexcept;
#endif

}  // namespace zelt
