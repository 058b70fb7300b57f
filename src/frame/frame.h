// The chain from a host bitmap id to its pixels, and the views every pixel
// routine works on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace zelt {

// Turns a 32-bit host address into a pointer. Host records, pixel blocks and
// arrays all live in the low 4 GiB (always so in a 32-bit process; the test
// host and the tool place them there on 64-bit builds).
inline std::uint8_t* host_address(std::uint32_t address) noexcept {
  return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address));
}

// Reads a 32-bit little-endian word of host memory; host records need not be
// aligned.
inline std::uint32_t read_host_word(std::uint32_t address) noexcept {
  std::uint32_t word;
  std::memcpy(&word, host_address(address), sizeof word);
  return word;
}

inline std::int32_t read_host_int(std::uint32_t address) noexcept {
  return static_cast<std::int32_t>(read_host_word(address));
}

// One bitmap's pixels: width × height pixels of 4 bytes (blue, green, red,
// alpha), rows packed without gaps. `top` is the first pixel of row 0, the
// top row; `base` the lowest-addressed pixel, the first pixel of the bottom
// row. Rows run toward lower addresses: row y + 1 lies row_stride() bytes
// below row y.
struct BitmapView {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint8_t* top = nullptr;
  std::uint8_t* base = nullptr;

  // width × 4 bytes. Widened so that no width can overflow it.
  std::ptrdiff_t row_stride() const noexcept { return std::ptrdiff_t{width} * 4; }

  // Address of column x of row y (0 is the top row). Only called for
  // coordinates inside the bitmap.
  std::uint8_t* pixel_at(std::int32_t x, std::int32_t y) const noexcept {
    return top + std::ptrdiff_t{x} * 4 - row_stride() * y;
  }

  // Number of pixels; 0 for any empty or negative size.
  std::size_t pixel_count() const noexcept {
    if (width <= 0 || height <= 0) return 0;
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  }
};

// Follows the host's records from a bitmap id to its pixels:
//   [id × 2 + 16]      HostBitmap address (id × 2 wraps in 32 bits)
//   [HostBitmap + 8]   PixelStore address; null means the bitmap has no pixels
//   [PixelStore + 8]   PixelHeader address: width at +4, height at +8
//   [PixelStore + 12]  top-row pointer;  [PixelStore + 16] base pointer
// Returns no view for a bitmap without pixels, and for records that cannot
// describe a pixel block, which are treated alike:
//   - a null HostBitmap, PixelStore or PixelHeader address (nothing is read
//     through it);
//   - a negative width or height;
//   - width × height × 4 bytes above 2^31 − 1;
//   - for at least one pixel, a null top or base pointer, a block that would
//     run past the end of the 32-bit address space, or a top row that is not
//     (height − 1) × width × 4 bytes above the base.
// A 0 × h or w × 0 bitmap resolves, whatever its pointers: it has no pixel
// to reach. Every size an export computes from a view is therefore below
// 2^31 bytes.
std::optional<BitmapView> resolve_bitmap(std::int32_t id) noexcept;

// Whether width, height, top and base describe a block as resolve_bitmap
// requires (above).
bool describes_pixels(std::int32_t width, std::int32_t height, std::uint32_t top,
                      std::uint32_t base) noexcept;

// resolve_bitmap with every record word's address shown to visit(address)
// before the word is read, in the order above; a visit that returns false
// stops the walk, and there is then no view either. Lets a caller learn
// which host words resolving a bitmap depends on.
template <class Visit>
std::optional<BitmapView> resolve_bitmap_visiting(std::int32_t id, Visit&& visit) noexcept {
  std::uint32_t word = 0;
  const auto read = [&](std::uint32_t address) {
    if (!visit(address)) return false;
    word = read_host_word(address);
    return true;
  };
  if (!read(static_cast<std::uint32_t>(id) * 2u + 16u) || word == 0 || !read(word + 8u))
    return std::nullopt;
  const std::uint32_t store = word;
  if (store == 0 || !read(store + 8u)) return std::nullopt;
  const std::uint32_t header = word;
  if (header == 0 || !read(header + 4u)) return std::nullopt;
  const auto width = static_cast<std::int32_t>(word);
  if (!read(header + 8u)) return std::nullopt;
  const auto height = static_cast<std::int32_t>(word);
  if (!read(store + 12u)) return std::nullopt;
  const std::uint32_t top = word;
  if (!read(store + 16u)) return std::nullopt;
  const std::uint32_t base = word;
  if (!describes_pixels(width, height, top, base)) return std::nullopt;
  return BitmapView{width, height, host_address(top), host_address(base)};
}

// Truth results: 1 carried out, 0 refused.
inline constexpr std::uint8_t kDone = 1;
inline constexpr std::uint8_t kRefused = 0;

}  // namespace zelt
