// The fill's 16-byte stores against the pixel-by-pixel rule: every width
// around the vector width, part rows and whole rows, nothing outside the
// rectangle touched; clearing shares the same stores.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "compose/compose.h"
#include "draw/draw.h"
#include "simd_test_support.h"

namespace {

TEST(DrawSimdCore, FillRowsSetTheRectangleAndNothingElse) {
  const std::uint8_t px[4] = {1, 2, 3, 4};
  for (const std::int32_t width : {1, 5, 9, 19}) {
    const std::int32_t height = 5;
    for (std::int32_t x = 0; x < width; ++x)
      for (const std::int32_t w : zelt_test::kSimdWidths) {
        if (x + w > width) continue;
        for (std::int32_t h = 1; h <= 3; ++h) {
          auto fast = zelt_test::random_bytes(std::size_t(width * height) * 4, std::uint32_t(x * 100 + w * 7 + h));
          auto ref = fast;
          const zelt::BitmapView v{width, height, fast.data() + std::size_t((height - 1) * width) * 4, fast.data()};
          zelt::fill_rows_sse2(v.pixel_at(x, 1), v.row_stride(), w, h, px);
          const zelt::BitmapView rv{width, height, ref.data() + std::size_t((height - 1) * width) * 4, ref.data()};
          for (std::int32_t j = 1; j < 1 + h; ++j)
            for (std::int32_t i = x; i < x + w; ++i) std::memcpy(rv.pixel_at(i, j), px, 4);
          ASSERT_EQ(fast, ref) << "width " << width << " x " << x << " w " << w << " h " << h;
        }
      }
  }
}

TEST(DrawSimdCore, ClearAndFillOfWholeRowsStayInsideTheRows) {
  for (const std::int32_t width : {1, 3, 4, 7, 16}) {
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
