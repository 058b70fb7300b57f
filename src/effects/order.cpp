// Where the effects' reordered and fused walks may run: the host memory that
// a walk writes against the memory it reads.
#include <cstdint>

#include "effects/effects.h"

namespace zelt {

namespace {

// One past the highest address: the 32-bit process's address space ends at
// 2^32, where a range would wrap to address 0.
constexpr std::uint64_t kAddressEnd =
    sizeof(void*) == 4 ? std::uint64_t{1} << 32 : ~std::uint64_t{0};

}  // namespace

bool pixel_span(const BitmapView& view, AddressSpan& span) noexcept {
  span = {};
  if (view.width <= 0 || view.height <= 0) return true;
  // The top row ends stride bytes above `top`; the bottom row starts
  // (height − 1) strides below it. width × height × 4 < 2^64.
  const auto stride = static_cast<std::uint64_t>(view.row_stride());
  const std::uint64_t bytes = stride * static_cast<std::uint64_t>(view.height);
  const auto top = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(view.top));
  if (top > kAddressEnd - stride) return false;
  const std::uint64_t hi = top + stride;
  if (bytes > hi) return false;
  span = {hi - bytes, hi};
  return true;
}

bool word_span(std::uint32_t address, std::uint64_t count, AddressSpan& span) noexcept {
  span = {};
  if (count == 0) return true;
  if (count >= (std::uint64_t{1} << 30)) return false;  // 4 × count bytes cover 2^32
  const std::uint64_t hi = std::uint64_t{address} + 4 * count;
  if (hi > (std::uint64_t{1} << 32)) return false;  // the addresses wrap past 2^32
  span = {address, hi};
  return true;
}

bool spans_meet(const AddressSpan& a, const AddressSpan& b) noexcept {
  return a.lo < a.hi && b.lo < b.hi && a.lo < b.hi && b.lo < a.hi;
}

bool records_outside(std::int32_t id, const AddressSpan& first, const AddressSpan& second) noexcept {
  return resolve_bitmap_visiting(id, [&](std::uint32_t address) {
           AddressSpan word;
           return word_span(address, 1, word) && !spans_meet(word, first) &&
                  !spans_meet(word, second);
         }).has_value();
}

}  // namespace zelt
