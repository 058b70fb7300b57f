/*
 * Builds fake host records in page-guarded memory and remembers what each id should resolve to.
 * Every block, record and array comes from guarded(), which takes a free mapping or makes one,
 * fills it with canaries and zeroes the block. chain() links the records and turns the last
 * address into an id, and the bitmap makers store that id in bitmaps_, where the accessors look it
 * up. canaries_intact() covers just the blocks handed out since the last clear(), so it has to run
 * before clear().
 */
#include "guarded_host.h"

#include <cstring>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zelt_test {

namespace {

// Differs from the zero bytes a block starts with, so padding and block contents can be told
// apart.
constexpr std::uint8_t kCanary = 0xA5;

void put_word(std::uint8_t* at, std::uint32_t value) { std::memcpy(at, &value, 4); }

// The records hold 32-bit addresses, so a higher one throws here instead of being cut to a wrong
// pointer.
std::uint32_t address32(const void* p) {
  const auto a = reinterpret_cast<std::uintptr_t>(p);
  if (a > 0xFFFFFFFFu) throw std::runtime_error("guarded memory above 4 GiB");
  return static_cast<std::uint32_t>(a);
}

std::size_t system_page() {
#if defined(_WIN32)
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  return si.dwPageSize;
#else
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// Maps pages + 2 pages, the first and the last protected.
std::uint8_t* map_guarded(std::size_t pages, std::size_t page) {
  const std::size_t total = (pages + 2) * page;
#if defined(_WIN32)
  auto* m = static_cast<std::uint8_t*>(
      VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (m == nullptr) throw std::runtime_error("VirtualAlloc failed");
  DWORD old = 0;
  if (!VirtualProtect(m, page, PAGE_NOACCESS, &old) ||
      !VirtualProtect(m + (pages + 1) * page, page, PAGE_NOACCESS, &old))
    throw std::runtime_error("VirtualProtect failed");
  return m;
#else
  // The whole range starts inaccessible and just the middle is opened, so the outer pages need no
  // second call. With 0 pages nothing is opened and the two protected pages touch.
  void* v = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (v == MAP_FAILED) throw std::runtime_error("mmap below 4 GiB failed");
  auto* m = static_cast<std::uint8_t*>(v);
  if (pages > 0 && mprotect(m + page, pages * page, PROT_READ | PROT_WRITE) != 0)
    throw std::runtime_error("mprotect failed");
  return m;
#endif
}

void unmap_guarded(std::uint8_t* m, std::size_t pages, std::size_t page) {
#if defined(_WIN32)
  (void)pages;
  (void)page;
  // MEM_RELEASE requires size 0 and frees the whole reservation, whereas munmap needs the full
  // length with both protected pages.
  VirtualFree(m, 0, MEM_RELEASE);
#else
  munmap(m, (pages + 2) * page);
#endif
}

}  // namespace

GuardedHost::GuardedHost() : page_(system_page()) {}

GuardedHost::~GuardedHost() {
  for (const Mapping& m : mappings_) unmap_guarded(m.base, m.pages, page_);
}

std::uint8_t* GuardedHost::guarded(std::size_t bytes, Guard guard) {
  // Rounds up to whole pages: with 4096-byte pages, 20 bytes take one page and Guard::End puts the
  // block at offset 4076. 0 bytes take no page.
  const std::size_t pages = (bytes + page_ - 1) / page_;
  Mapping* mapping = nullptr;
  for (Mapping& m : mappings_) {
    // The page count must match exactly, because usable_bytes and the end position are computed
    // from the requested count.
    if (!m.in_use && m.pages == pages) {
      mapping = &m;
      break;
    }
  }
  if (mapping == nullptr) {
    mappings_.push_back(Mapping{map_guarded(pages, page_), pages, false});
    mapping = &mappings_.back();
  }
  mapping->in_use = true;
  std::uint8_t* usable = mapping->base + page_;
  const std::size_t usable_bytes = pages * page_;
  std::uint8_t* data = guard == Guard::End ? usable + usable_bytes - bytes : usable;
  // Canaries go over the whole usable range first and the zeros second, so a reused mapping keeps
  // nothing from its former block.
  if (usable_bytes > 0) std::memset(usable, kCanary, usable_bytes);
  if (bytes > 0) std::memset(data, 0, bytes);
  blocks_.push_back(Block{data, bytes, usable, usable_bytes});
  return data;
}

// Built from the innermost record outwards, since each one stores the address of the one before
// it. The id is half the object's address, which fits a positive int32 for any 32-bit address.
std::int32_t GuardedHost::chain(std::uint32_t header, std::uint32_t top, std::uint32_t base) {
  std::uint8_t* store = guarded(20, Guard::End);
  put_word(store + 8, header);
  put_word(store + 12, top);
  put_word(store + 16, base);
  std::uint8_t* host_bitmap = guarded(12, Guard::End);
  put_word(host_bitmap + 8, address32(store));
  std::uint8_t* object = guarded(20, Guard::End);  // page end − 20: even, so id × 2 is exact
  put_word(object + 16, address32(host_bitmap));
  return static_cast<std::int32_t>(address32(object) / 2);
}

// The casts keep the bits of negative sizes, which raw_bitmap() may pass. Fields not written here
// stay 0 from guarded().
std::uint8_t* GuardedHost::header(std::int32_t width, std::int32_t height) {
  std::uint8_t* h = guarded(40, Guard::End);
  put_word(h + 0, 40);
  put_word(h + 4, static_cast<std::uint32_t>(width));
  put_word(h + 8, static_cast<std::uint32_t>(height));
  return h;
}

std::int32_t GuardedHost::bitmap(std::int32_t width, std::int32_t height, Guard guard) {
  if (width < 0 || height < 0) throw std::runtime_error("negative bitmap size");
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  std::uint8_t* block = guarded(bytes, guard);
  // top is the last row in memory: 3 × 2 gives 24 bytes and top = block + 12. Height 0 is split
  // off because height - 1 would point before the block.
  std::uint8_t* top =
      height > 0 ? block + (static_cast<std::size_t>(height) - 1) * static_cast<std::size_t>(width) * 4
                 : block;
  const auto id = chain(address32(header(width, height)), address32(top), address32(block));
  bitmaps_.push_back(BitmapInfo{id, width, height, block, bytes, block});
  return id;
}

// The word at host_bitmap + 8 is never written, so the zero fill leaves the store link null.
std::int32_t GuardedHost::pixelless_bitmap() {
  std::uint8_t* host_bitmap = guarded(12, Guard::End);
  std::uint8_t* object = guarded(20, Guard::End);
  put_word(object + 16, address32(host_bitmap));
  const auto id = static_cast<std::int32_t>(address32(object) / 2);
  bitmaps_.push_back(BitmapInfo{id, 0, 0, nullptr, 0, nullptr});
  return id;
}

std::int32_t GuardedHost::broken_chain(Link null_link) {
  std::int32_t id = 0;
  if (null_link == Link::HostBitmap) {
    std::uint8_t* object = guarded(20, Guard::End);
    put_word(object + 16, 0);
    id = static_cast<std::int32_t>(address32(object) / 2);
  } else if (null_link == Link::Store) {
    id = pixelless_bitmap();
    // pixelless_bitmap() has already recorded the id, so its entry is dropped before the shared
    // push_back below adds one.
    bitmaps_.pop_back();
  } else {
    // A real block stands behind top and base, so the header is the one null link in the chain.
    std::uint8_t* block = guarded(16, Guard::End);
    id = chain(0, address32(block), address32(block));
  }
  bitmaps_.push_back(BitmapInfo{id, 0, 0, nullptr, 0, nullptr});
  return id;
}

std::int32_t GuardedHost::raw_bitmap(std::int32_t width, std::int32_t height, std::size_t block_bytes,
                                     std::int64_t top_offset, bool null_pointers, Guard guard) {
  std::uint8_t* block = guarded(block_bytes, guard);
  const std::uint32_t base = null_pointers ? 0 : address32(block);
  // The sum wraps in 32 bits, so a top_offset of -4 gives base - 4.
  const std::uint32_t top = null_pointers ? 0 : base + static_cast<std::uint32_t>(top_offset);
  const auto id = chain(address32(header(width, height)), top, base);
  // What resolving it finds: the block for a header that describes it.
  const std::int64_t pixels = std::int64_t{width} * height;
  const bool empty = width >= 0 && height >= 0 && pixels == 0;
  // The header must describe the block exactly: 3 × 2 needs block_bytes 24 and top_offset 12. The
  // 64-bit product keeps extreme sizes from overflowing.
  const bool real = width > 0 && height > 0 && !null_pointers &&
                    static_cast<std::uint64_t>(pixels) * 4 == block_bytes && block_bytes <= 0x7FFFFFFF &&
                    top_offset == static_cast<std::int64_t>(block_bytes) - std::int64_t{width} * 4;
  if (empty || real)
    bitmaps_.push_back(BitmapInfo{id, width, height, block, block_bytes, block});
  else
    bitmaps_.push_back(BitmapInfo{id, 0, 0, nullptr, 0, block});
  return id;
}

std::int32_t GuardedHost::array(const std::vector<std::int32_t>& values, Guard guard) {
  std::uint8_t* p = guarded(values.size() * 4, guard);
  // data() may be null for an empty vector, so memcpy is skipped.
  if (!values.empty()) std::memcpy(p, values.data(), values.size() * 4);
  return static_cast<std::int32_t>(address32(p));
}

// Throws for an id that was never made or was forgotten by clear().
const GuardedHost::BitmapInfo& GuardedHost::info(std::int32_t id) const {
  for (const BitmapInfo& b : bitmaps_)
    if (b.id == id) return b;
  throw std::runtime_error("unknown bitmap id");
}

std::uint8_t* GuardedHost::pixels(std::int32_t id) const { return info(id).pixels; }
std::size_t GuardedHost::byte_count(std::int32_t id) const { return info(id).bytes; }
std::int32_t GuardedHost::width(std::int32_t id) const { return info(id).width; }
std::int32_t GuardedHost::height(std::int32_t id) const { return info(id).height; }
bool GuardedHost::has_pixels(std::int32_t id) const { return info(id).pixels != nullptr; }
std::uint8_t* GuardedHost::block(std::int32_t id) const { return info(id).block; }

bool GuardedHost::canaries_intact() const {
  for (const Block& b : blocks_) {
    // Under Guard::End the padding lies before the block and this loop checks it. Under
    // Guard::Start it lies after, and the second loop does.
    for (const std::uint8_t* p = b.usable; p < b.data; ++p)
      if (*p != kCanary) return false;
    for (const std::uint8_t* p = b.data + b.bytes; p < b.usable + b.usable_bytes; ++p)
      if (*p != kCanary) return false;
  }
  return true;
}

// Old ids and pointers must not be used afterwards, since the next guarded() call may hand out the
// same memory.
void GuardedHost::clear() {
  for (Mapping& m : mappings_) m.in_use = false;
  blocks_.clear();
  bitmaps_.clear();
}

}  // namespace zelt_test
