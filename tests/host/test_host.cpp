/*
 * Hands out zeroed pieces of one fixed block of memory, and builds in them the linked records
 * through which a bitmap id leads to its pixels. Each piece comes from the same bump allocator,
 * and nothing is given back before the destructor frees the whole block. Bitmaps made with pixels
 * are also entered in a map by id, and the pixel accessors look sizes and base pointers up there
 * instead of walking the records. Failures such as a full arena, an unknown id or a pixel out of
 * range are thrown as std::runtime_error.
 */
#include "test_host.h"

#include <cstring>
#include <random>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__EMSCRIPTEN__)
#include <cstdlib>
#else
#include <sys/mman.h>
#endif

namespace zelt_test {

// The channels are widened to int because a uint8_t would print as a character.
std::ostream& operator<<(std::ostream& os, const Px& p) {
  return os << "(" << int{p.b} << ", " << int{p.g} << ", " << int{p.r} << ", " << int{p.a}
            << ")";
}

// Addresses from 2 GiB up come out negative: 0x80000000 becomes INT32_MIN. Callers cast back to
// uint32_t before widening.
std::int32_t address_of(const void* p) {
  const auto a = reinterpret_cast<std::uintptr_t>(p);
  if (a > 0xFFFFFFFFu) throw std::runtime_error("host memory above 4 GiB");
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a));
}

namespace {
void put_word(std::uint8_t* at, std::uint32_t value) { std::memcpy(at, &value, 4); }
}  // namespace

HostArena::HostArena(std::size_t bytes) : size_(bytes) {
#if defined(_WIN32)
  memory_ = static_cast<std::uint8_t*>(
      VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (memory_ == nullptr) throw std::runtime_error("VirtualAlloc failed");
#elif defined(__EMSCRIPTEN__)
  // WebAssembly addresses are 32-bit throughout.
  memory_ = static_cast<std::uint8_t*>(std::malloc(bytes));
  if (memory_ == nullptr) throw std::runtime_error("out of memory");
#else
  // MAP_32BIT keeps the mapping in the low 2 GiB, so address_of accepts every pointer into it.
  void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT,
                 -1, 0);
  // mmap reports failure as MAP_FAILED, which is not a null pointer.
  if (m == MAP_FAILED) throw std::runtime_error("mmap below 4 GiB failed");
  memory_ = static_cast<std::uint8_t*>(m);
#endif
}

HostArena::~HostArena() {
#if defined(_WIN32)
  // MEM_RELEASE requires a size of 0 and frees the whole reservation.
  VirtualFree(memory_, 0, MEM_RELEASE);
#elif defined(__EMSCRIPTEN__)
  std::free(memory_);
#else
  munmap(memory_, size_);
#endif
}

// Rounds the offset up to a multiple of 16 before placing the piece, so after 20 bytes the next
// piece starts at 32. The zeroing matters to callers: record fields they leave unwritten read as
// null links.
std::uint8_t* HostArena::take(std::size_t bytes) {
  used_ = (used_ + 15) & ~std::size_t{15};
  if (bytes > size_ - used_) throw std::runtime_error("host arena full");
  std::uint8_t* p = memory_ + used_;
  used_ += bytes;
  std::memset(p, 0, bytes);
  return p;
}

// Builds the chain from the far end, since each record stores the address of the next: object + 16
// leads to the host bitmap, its + 8 to the store, and the store holds the header, top row and
// block addresses.
std::int32_t HostArena::bitmap(std::int32_t width, std::int32_t height) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::uint8_t* block = take(pixels * 4 + 16);  // never empty, so every address is distinct
  std::uint8_t* header = take(40);
  put_word(header + 0, 40);
  put_word(header + 4, static_cast<std::uint32_t>(width));
  put_word(header + 8, static_cast<std::uint32_t>(height));
  std::uint8_t* store = take(20);
  // Rows lie bottom first, so the top row is the last one: for 5 x 3 it starts 2 * 5 * 4 = 40
  // bytes in. With height 0 the subtraction would wrap, hence the separate case.
  std::uint8_t* top = height > 0 ? block + (std::size_t(height) - 1) * std::size_t(width) * 4 : block;
  put_word(store + 8, static_cast<std::uint32_t>(address_of(header)));
  put_word(store + 12, static_cast<std::uint32_t>(address_of(top)));
  put_word(store + 16, static_cast<std::uint32_t>(address_of(block)));
  std::uint8_t* host_bitmap = take(12);
  put_word(host_bitmap + 8, static_cast<std::uint32_t>(address_of(store)));
  std::uint8_t* object = take(20);
  put_word(object + 16, static_cast<std::uint32_t>(address_of(host_bitmap)));
  // The id is half the object's address. The address is even, so doubling the id restores it, and
  // half of a 32-bit address always fits a positive int32_t.
  const std::int32_t id =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(address_of(object)) / 2);
  bitmaps_[id] = Info{width, height, block};
  return id;
}

std::int32_t HostArena::bitmap(std::int32_t width, std::int32_t height,
                               std::initializer_list<Px> pixels) {
  const std::int32_t id = bitmap(width, height);
  // Must come before the loop, which advances the iterator once per pixel without looking for the
  // list's end.
  if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    throw std::runtime_error("pixel list does not match the size");
  auto it = pixels.begin();
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) set(id, x, y, *it++);
  return id;
}

std::int32_t HostArena::bitmap(std::int32_t width, std::int32_t height, Px fill_value) {
  const std::int32_t id = bitmap(width, height);
  fill(id, fill_value);
  return id;
}

// The link at host_bitmap + 8 stays 0 from take. The id is not entered in bitmaps_, so width, get,
// fill and the like throw for it.
std::int32_t HostArena::pixelless_bitmap() {
  std::uint8_t* host_bitmap = take(12);
  std::uint8_t* object = take(20);
  put_word(object + 16, static_cast<std::uint32_t>(address_of(host_bitmap)));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(address_of(object)) / 2);
}

std::int32_t HostArena::array(const std::vector<std::int32_t>& values) {
  // The 4 spare bytes give an empty vector an address of its own.
  std::uint8_t* p = take(values.size() * 4 + 4);
  if (!values.empty()) std::memcpy(p, values.data(), values.size() * 4);
  return address_of(p);
}

std::int32_t HostArena::block(std::size_t bytes) { return address_of(take(bytes)); }

// Goes through uint32_t so that a negative address is zero-extended, not sign-extended, on 64-bit
// builds. The address is not checked against the arena.
void HostArena::poke(std::int32_t address, std::int32_t value) {
  auto* p = reinterpret_cast<std::uint8_t*>(
      static_cast<std::uintptr_t>(static_cast<std::uint32_t>(address)));
  std::memcpy(p, &value, 4);
}

const HostArena::Info& HostArena::info(std::int32_t id) const {
  const auto it = bitmaps_.find(id);
  if (it == bitmaps_.end()) throw std::runtime_error("unknown bitmap id");
  return it->second;
}

std::int32_t HostArena::width(std::int32_t id) const { return info(id).width; }
std::int32_t HostArena::height(std::int32_t id) const { return info(id).height; }
std::uint8_t* HostArena::base(std::int32_t id) const { return info(id).base; }

// Flips y, as callers count rows from the top and memory from the bottom. In a 4 x 3 bitmap, (1,
// 0) is in memory row 2, at byte (2 * 4 + 1) * 4 = 36.
std::uint8_t* HostArena::pixel_address(std::int32_t id, std::int32_t x, std::int32_t y) const {
  const Info& i = info(id);
  if (x < 0 || y < 0 || x >= i.width || y >= i.height)
    throw std::runtime_error("pixel outside the bitmap");
  const std::size_t memory_row = static_cast<std::size_t>(i.height - 1 - y);
  return i.base + (memory_row * static_cast<std::size_t>(i.width) + static_cast<std::size_t>(x)) * 4;
}

Px HostArena::get(std::int32_t id, std::int32_t x, std::int32_t y) const {
  const std::uint8_t* p = pixel_address(id, x, y);
  return Px{p[0], p[1], p[2], p[3]};
}

void HostArena::set(std::int32_t id, std::int32_t x, std::int32_t y, Px v) {
  std::uint8_t* p = pixel_address(id, x, y);
  p[0] = v.b, p[1] = v.g, p[2] = v.r, p[3] = v.a;
}

void HostArena::fill(std::int32_t id, Px v) {
  const Info& i = info(id);
  for (std::int32_t y = 0; y < i.height; ++y)
    for (std::int32_t x = 0; x < i.width; ++x) set(id, x, y, v);
}

// Fills in memory order with the top 8 bits of each draw. The standard fixes mt19937's sequence,
// so a seed gives the same bytes on every platform.
void HostArena::randomize(std::int32_t id, std::uint32_t seed) {
  const Info& i = info(id);
  std::mt19937 rng(seed);
  const std::size_t n = static_cast<std::size_t>(i.width) * static_cast<std::size_t>(i.height) * 4;
  for (std::size_t k = 0; k < n; ++k) i.base[k] = static_cast<std::uint8_t>(rng() >> 24);
}

std::vector<std::uint8_t> HostArena::bytes(std::int32_t id) const {
  const Info& i = info(id);
  const std::size_t n = static_cast<std::size_t>(i.width) * static_cast<std::size_t>(i.height) * 4;
  return std::vector<std::uint8_t>(i.base, i.base + n);
}

std::vector<Px> HostArena::pixels(std::int32_t id) const {
  const Info& i = info(id);
  std::vector<Px> out;
  for (std::int32_t y = 0; y < i.height; ++y)
    for (std::int32_t x = 0; x < i.width; ++x) out.push_back(get(id, x, y));
  return out;
}

}  // namespace zelt_test
