// A host whose every pixel block, array and record sits against protected
// pages: a read or write one byte outside it faults at once. The records have
// the same layout as in HostArena (test_host.h); all addresses fit in 32 bits
// (below 4 GiB via MAP_32BIT on 64-bit Linux).
//
// Each block gets its own mapping: a protected page, the block's pages, a
// protected page. The block is placed either so that its last byte touches
// the protected page after it (Guard::End) or so that its first byte follows
// the protected page before it (Guard::Start). The unused bytes between the
// block and the other protected page are filled with a canary that
// canaries_intact() checks, so a stray write there is caught too. A block of
// 0 bytes (a 0 × h bitmap, an empty array) points at the boundary between
// two protected pages: any access to it faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelt_test {

enum class Guard { End, Start };

class GuardedHost {
 public:
  GuardedHost();
  ~GuardedHost();
  GuardedHost(const GuardedHost&) = delete;
  GuardedHost& operator=(const GuardedHost&) = delete;

  // A bitmap of width × height pixels, all bytes 0; returns its id. Negative
  // sizes are not host bitmaps and are not accepted.
  std::int32_t bitmap(std::int32_t width, std::int32_t height, Guard guard = Guard::End);
  // A bitmap whose record has no pixel memory (null pixel store).
  std::int32_t pixelless_bitmap();
  // A record chain with one null link: the HostBitmap, PixelStore or
  // PixelHeader address is 0.
  enum class Link { HostBitmap, Store, Header };
  std::int32_t broken_chain(Link null_link);
  // A bitmap record whose header says width × height, whatever those are,
  // over a block of block_bytes zero bytes: base is the block, top the block
  // plus top_offset (formed in 32 bits), both 0 with null_pointers. Such a
  // record is a pixel-less bitmap for pixels() and has_pixels() unless it
  // describes the block (a 0 × h or w × 0 header, or a real bitmap's top);
  // block() gives the block either way.
  std::int32_t raw_bitmap(std::int32_t width, std::int32_t height, std::size_t block_bytes,
                          std::int64_t top_offset, bool null_pointers = false,
                          Guard guard = Guard::End);
  std::uint8_t* block(std::int32_t id) const;
  // A copy of `values` in guarded memory; returns its 32-bit address.
  std::int32_t array(const std::vector<std::int32_t>& values, Guard guard = Guard::End);

  // The pixel block of a bitmap made by bitmap(): memory order, bottom row
  // first, width × height × 4 bytes (null for a pixel-less bitmap).
  std::uint8_t* pixels(std::int32_t id) const;
  std::size_t byte_count(std::int32_t id) const;
  std::int32_t width(std::int32_t id) const;
  std::int32_t height(std::int32_t id) const;
  bool has_pixels(std::int32_t id) const;

  // False when a byte between a block and its far protected page changed.
  bool canaries_intact() const;

  // Forgets every bitmap and array; the mappings are kept for reuse, so a
  // fuzz loop does not map memory anew for every input.
  void clear();

 private:
  struct Mapping {
    std::uint8_t* base;  // first (protected) page
    std::size_t pages;   // usable pages between the two protected pages
    bool in_use;
  };
  struct Block {
    std::uint8_t* data;
    std::size_t bytes;
    std::uint8_t* usable;  // first usable byte of the mapping
    std::size_t usable_bytes;
  };
  struct BitmapInfo {
    std::int32_t id, width, height;
    std::uint8_t* pixels;
    std::size_t bytes;
    std::uint8_t* block;
  };

  // The records from a PixelStore's three words up to a new id.
  std::int32_t chain(std::uint32_t header, std::uint32_t top, std::uint32_t base);
  std::uint8_t* header(std::int32_t width, std::int32_t height);

  std::uint8_t* guarded(std::size_t bytes, Guard guard);
  const BitmapInfo& info(std::int32_t id) const;

  std::size_t page_ = 0;
  std::vector<Mapping> mappings_;
  std::vector<Block> blocks_;
  std::vector<BitmapInfo> bitmaps_;
};

}  // namespace zelt_test
