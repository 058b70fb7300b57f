// The fill's 16-byte stores against the pixel-by-pixel rule: every width
// around the vector width, part rows and whole rows, nothing outside the
// rectangle touched; clearing shares the same stores.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compose/compose.h"
#include "draw/draw.h"
#include "simd_test_support.h"

namespace {

// Every fill-rows kernel this CPU runs: the vector ones and the string
// stores.
struct FillKernel {
  std::string name;
  zelt::FillRows rows;
};
std::vector<FillKernel> fill_kernels() {
  std::vector<FillKernel> kernels;
  for (const auto& path : zelt_test::runnable_fast_paths())
    kernels.push_back({path.name, path.isa == zelt::Isa::kAvx2 ? zelt::fill_rows_avx2 : zelt::fill_rows_sse2});
  if (zelt::fill_rows_string != nullptr) kernels.push_back({"string", zelt::fill_rows_string});
  return kernels;
}

TEST(DrawSimdCore, FillRowsSetTheRectangleAndNothingElse) {
  const std::uint8_t px[4] = {1, 2, 3, 4};
  for (const auto& path : fill_kernels())
  for (const std::int32_t width : {1, 5, 9, 19}) {
    const std::int32_t height = 5;
    for (std::int32_t x = 0; x < width; ++x)
      for (const std::int32_t w : zelt_test::kSimdWidths) {
        if (x + w > width) continue;
        for (std::int32_t h = 1; h <= 3; ++h) {
          auto fast = zelt_test::random_bytes(std::size_t(width * height) * 4, std::uint32_t(x * 100 + w * 7 + h));
          auto ref = fast;
          const zelt::BitmapView v{width, height, fast.data() + std::size_t((height - 1) * width) * 4, fast.data()};
          path.rows(v.pixel_at(x, 1), v.row_stride(), w, h, px);
          const zelt::BitmapView rv{width, height, ref.data() + std::size_t((height - 1) * width) * 4, ref.data()};
          for (std::int32_t j = 1; j < 1 + h; ++j)
            for (std::int32_t i = x; i < x + w; ++i) std::memcpy(rv.pixel_at(i, j), px, 4);
          ASSERT_EQ(fast, ref) << path.name << " width " << width << " x " << x << " w " << w << " h " << h;
        }
      }
  }
}

// One run of every length up to 130 pixels from every start address modulo
// 32, as one row and as a block of whole rows: the head, aligned body and
// tail stores of the 32-byte kernel, and a start off the pixel grid, where
// its body's pattern must be turned to the run's phase.
TEST(DrawSimdCore, FillRowsOfEveryLengthAndAlignment) {
  const std::uint8_t px[4] = {0x11, 0x22, 0x33, 0x44};
  constexpr std::size_t kMargin = 64;
  for (const auto& path : fill_kernels())
    for (std::int32_t w = 1; w <= 130; ++w)
      for (std::size_t align = 0; align < 32; ++align)
        for (const std::ptrdiff_t gap : {0, 4}) {
          const std::size_t bytes = std::size_t(w) * 4;
          auto fast = zelt_test::random_bytes(bytes + 2 * kMargin + 32, std::uint32_t(w * 32 + align));
          const std::size_t at =
              kMargin + (align - reinterpret_cast<std::uintptr_t>(fast.data() + kMargin)) % 32;
          auto ref = fast;
          for (std::size_t i = 0; i < bytes; ++i) ref[at + i] = px[i % 4];
          path.rows(fast.data() + at, std::ptrdiff_t(bytes) + gap, w, 1, px);
          ASSERT_EQ(fast, ref) << path.name << " w " << w << " align " << align << " gap " << gap;
        }
}

TEST(DrawSimdCore, ClearAndFillOfWholeRowsStayInsideTheRows) {
  for (const std::int32_t width : {1, 3, 4, 7, 16, 700}) {
    auto pixels = zelt_test::random_bytes(std::size_t(width) * 6 * 4, std::uint32_t(width));
    const auto before = pixels;
    const zelt::BitmapView v{width, 6, pixels.data() + std::size_t(5 * width) * 4, pixels.data()};
    zelt::clear_rect(v, zelt::Rect{0, 2, width, 3});
    zelt::fill_rect(v, zelt::Rect{0, 0, width, 1}, zelt::fill_color(9, 8, 7, 6));
    for (std::int32_t y = 0; y < 6; ++y)
      for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* p = v.pixel_at(x, y);
        const std::size_t off = static_cast<std::size_t>(p - pixels.data());
        if (y == 0) {
          EXPECT_EQ(p[0], 7); EXPECT_EQ(p[1], 8); EXPECT_EQ(p[2], 9); EXPECT_EQ(p[3], 6);
        } else if (y >= 2 && y <= 4) {
          EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0);
        } else {
          EXPECT_EQ(std::memcmp(p, &before[off], 4), 0) << "row " << y;
        }
      }
  }
}

}  // namespace
