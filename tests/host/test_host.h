// A stand-in for the host application: it lays out bitmap records, pixel
// blocks and arrays the way the host does, in memory whose addresses fit in
// 32 bits (always so on Win32; below 4 GiB via MAP_32BIT on 64-bit Linux),
// and hands out bitmap ids and 32-bit addresses for the exports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <unordered_map>
#include <vector>

namespace zelt_test {

// One pixel in memory order: blue, green, red, alpha.
struct Px {
  std::uint8_t b = 0, g = 0, r = 0, a = 0;
  friend bool operator==(const Px&, const Px&) = default;
};
std::ostream& operator<<(std::ostream& os, const Px& p);

class HostArena {
 public:
  explicit HostArena(std::size_t bytes = std::size_t{64} << 20);
  ~HostArena();
  HostArena(const HostArena&) = delete;
  HostArena& operator=(const HostArena&) = delete;

  // A bitmap of width × height pixels, all bytes 0; returns its id.
  std::int32_t bitmap(std::int32_t width, std::int32_t height);
  // A bitmap whose pixels are given row by row from the top row.
  std::int32_t bitmap(std::int32_t width, std::int32_t height, std::initializer_list<Px> pixels);
  // A bitmap with the same pixel value everywhere.
  std::int32_t bitmap(std::int32_t width, std::int32_t height, Px fill);
  // A bitmap whose record has no pixel memory (null pixel store).
  std::int32_t pixelless_bitmap();

  // A copy of `values` in host memory; returns its 32-bit address.
  std::int32_t array(const std::vector<std::int32_t>& values);
  // `bytes` zeroed bytes of host memory; returns its 32-bit address.
  std::int32_t block(std::size_t bytes);
  // Writes a 32-bit integer into host memory at `address`.
  static void poke(std::int32_t address, std::int32_t value);

  std::int32_t width(std::int32_t id) const;
  std::int32_t height(std::int32_t id) const;
  // Pixel (x, y), row 0 the top row.
  Px get(std::int32_t id, std::int32_t x, std::int32_t y) const;
  void set(std::int32_t id, std::int32_t x, std::int32_t y, Px p);
  void fill(std::int32_t id, Px p);
  // Random bytes (alpha included) from a fixed seed.
  void randomize(std::int32_t id, std::uint32_t seed);
  // The whole pixel block in memory order (bottom row first).
  std::vector<std::uint8_t> bytes(std::int32_t id) const;
  // Pixels row by row from the top row.
  std::vector<Px> pixels(std::int32_t id) const;
  std::uint8_t* base(std::int32_t id) const;

 private:
  struct Info {
    std::int32_t width, height;
    std::uint8_t* base;
  };
  std::uint8_t* take(std::size_t bytes);
  std::uint8_t* pixel_address(std::int32_t id, std::int32_t x, std::int32_t y) const;
  const Info& info(std::int32_t id) const;

  std::uint8_t* memory_ = nullptr;
  std::size_t size_ = 0;
  std::size_t used_ = 0;
  std::unordered_map<std::int32_t, Info> bitmaps_;
};

// Converts a pointer inside a HostArena to the 32-bit address the exports take.
std::int32_t address_of(const void* p);

}  // namespace zelt_test
