// Tile positions on a tile sheet.
#include <cmath>
#include <limits>

#include "effects/effects.h"

namespace zelt {

SheetPosition tile_sheet_position(std::int32_t tile_id) noexcept {
  const std::int32_t n = tile_id - kFirstTileId;  // tile_id ≥ 384: no overflow
  const std::int32_t column = n % kSheetColumns;
  // The row is the floor of the double quotient; for n ≥ 0 that is n / 8.
  const std::int32_t row = truncate_i32(std::floor(static_cast<double>(n) / 8.0));
  const std::int64_t y = std::int64_t{row} * kTileSize;
  return {column * kTileSize,
          y > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                       : static_cast<std::int32_t>(y)};
}

}  // namespace zelt
