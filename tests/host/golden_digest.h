// The digest every golden check folds its bytes into: FNV-1a over bytes,
// 64 bits. Integers go in as their eight bytes, lowest first, so a digest
// is the same on every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zelt_test {

class Digest {
 public:
  void add(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
  }
  void add(const std::vector<std::uint8_t>& v) { add(v.data(), v.size()); }
  void add(std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
      const auto b = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
      add(&b, 1);
    }
  }
  void add(const std::string& s) { add(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

}  // namespace zelt_test
