// Temporary memory of one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace zelt {

// Temporary memory of one call: taken with a non-throwing allocation and
// released by the destructor on every path. Sizes are computed in 64 bits
// and anything larger than an object may be (PTRDIFF_MAX bytes) is refused
// without asking the allocator. ok() is false when the memory could not be
// had; the call then changes nothing.
class ScratchBuffer {
 public:
  ScratchBuffer(std::uint64_t count, std::size_t item_size) noexcept;
  ~ScratchBuffer() { std::free(data_); }
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;

  bool ok() const noexcept { return data_ != nullptr; }
  template <class T>
  T* as() const noexcept {
    return static_cast<T*>(data_);
  }

 private:
  void* data_ = nullptr;
};

}  // namespace zelt
