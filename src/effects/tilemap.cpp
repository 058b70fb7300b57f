// Tile positions on a tile sheet, and the tile map's walks.
#include <cmath>
#include <cstring>
#include <limits>

#include "effects/effects.h"

namespace zelt {

namespace {

// Element i of a host array of 32-bit integers; the address wraps in 32 bits.
std::int32_t host_element(std::int32_t array, std::uint32_t i) noexcept {
  return read_host_int(static_cast<std::uint32_t>(array) + 4u * i);
}


// Whole tiles side by side in one band, drawn one pixel row across all of
// them at a time, from the band's lowest row in memory up, each tile row
// blended straight from the sheet: memory is then read and written in
// ascending order. Only used where the sheet does not overlap the
// destination, so the bytes are those of one transfer per tile.
class BandRun {
 public:
  BandRun(const BitmapView& dst, const BitmapView& sheet, PieceRows pieces) noexcept
      : dst_(dst), sheet_(sheet), pieces_(pieces) {}

  // A whole 32 × 32 tile whose cell follows the run's last one (or starts
  // a run).
  void add(const CopyRect& r) noexcept {
    if (count_ > 0 && r.dx != next_dx_) flush();
    if (count_ == 0) {
      dx_ = r.dx;
      dy_ = r.dy;
    }
    tiles_[count_++] = sheet_.pixel_at(r.sx, r.sy + kTileSize - 1);
    next_dx_ = r.dx + kTileSize;
    if (count_ == kRunTiles) flush();
  }

  void flush() noexcept {
    if (count_ == 0) return;
    pieces_(dst_.pixel_at(dx_, dy_ + kTileSize - 1), dst_.row_stride(), tiles_,
            sheet_.row_stride(), count_, kTileSize, kTileSize, kFullOpacity);
    count_ = 0;
  }

 private:
  static constexpr std::int32_t kRunTiles = 64;
  const BitmapView& dst_;
  const BitmapView& sheet_;
  PieceRows pieces_;
  std::int32_t count_ = 0, dx_ = 0, dy_ = 0, next_dx_ = 0;
  // Each tile's lowest row in memory.
  const std::uint8_t* tiles_[kRunTiles] = {};
};

}  // namespace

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

void tilemap_walk(const BitmapView& dst, const TilemapCall& call) noexcept {
  const std::int32_t columns = dst.width / kTileSize;
  const std::int32_t rows = dst.height / kTileSize;
  const std::uint32_t layer_count_address = static_cast<std::uint32_t>(call.layer_record) + 8u;
  std::uint32_t i = 0;  // running index over every cell layer, drawn or not
  for (std::int32_t x = 0; x < columns; ++x) {
    for (std::int32_t y = 0; y < rows; ++y) {
      // The layer count is read again before every layer step.
      for (std::int32_t l = 0; l < read_host_int(layer_count_address); ++l, ++i) {
        const std::int32_t t = host_element(call.tile_ids, i);
        if (host_element(call.keys, i) != call.key || t < kFirstTileId) continue;
        const SheetPosition s = tile_sheet_position(t);
        blt_by_id(call.destination, call.sheet,
                  {s.x, s.y, x * kTileSize, y * kTileSize, kTileSize, kTileSize}, kFullOpacity);
      }
    }
  }
}

bool tilemap_fast(const BitmapView& dst, const TilemapCall& call) noexcept {
  const std::int32_t columns = dst.width / kTileSize;
  const std::int32_t rows = dst.height / kTileSize;
  if (columns <= 0 || rows <= 0) return true;  // no cell: nothing is read
  const std::uint32_t layer_count_address = static_cast<std::uint32_t>(call.layer_record) + 8u;
  const std::int32_t layers = read_host_int(layer_count_address);
  // No layer step draws, so nothing can change the count.
  if (layers <= 0) return true;
  // Without sheet pixels every transfer refuses and nothing changes.
  const auto sheet = resolve_bitmap(call.sheet);
  if (!sheet) return true;

  AddressSpan written, read;
  if (!pixel_span(dst, written)) return false;
  if (!pixel_span(*sheet, read) || spans_meet(read, written)) return false;
  if (!word_span(layer_count_address, 1, read) || spans_meet(read, written)) return false;
  // Every cell has `layers` steps: columns × rows × layers elements of each
  // array (below 2^30, or word_span refuses).
  const std::uint64_t cells = std::uint64_t(columns) * std::uint64_t(rows);
  if (cells >= (std::uint64_t{1} << 30)) return false;
  const std::uint64_t elements = cells * static_cast<std::uint64_t>(layers);
  if (!word_span(static_cast<std::uint32_t>(call.tile_ids), elements, read) ||
      spans_meet(read, written))
    return false;
  if (!word_span(static_cast<std::uint32_t>(call.keys), elements, read) || spans_meet(read, written))
    return false;
  if (!records_outside(call.destination, written, {}) || !records_outside(call.sheet, written, {}))
    return false;

  const auto n_layers = static_cast<std::uint32_t>(layers);
  const PieceRows pieces = pick(simd_isa(), blt_alpha_pieces_sse2, blt_alpha_pieces_avx2);
  BandRun run{dst, *sheet, pieces};
  // Cell rows outer: one band of 32 destination rows is drawn at a time,
  // layer by layer, so each cell still gets its layers in order.
  // Bands from the lowest in memory (the bottom one) up.
  for (std::int32_t y = rows - 1; y >= 0; --y) {
    for (std::uint32_t l = 0; l < n_layers; ++l) {
      for (std::int32_t x = 0; x < columns; ++x) {
        // The ordered walk's running index at this cell layer.
        const std::uint32_t i = (static_cast<std::uint32_t>(x) * static_cast<std::uint32_t>(rows) +
                                 static_cast<std::uint32_t>(y)) *
                                    n_layers +
                                l;
        const std::int32_t t = host_element(call.tile_ids, i);
        if (host_element(call.keys, i) != call.key || t < kFirstTileId) {
          run.flush();
          continue;
        }
        const SheetPosition s = tile_sheet_position(t);
        // Clipped as the block transfer clips.
        const auto r = clip_copy_rects(sheet->width, sheet->height, dst.width, dst.height,
                                       {s.x, s.y, x * kTileSize, y * kTileSize, kTileSize, kTileSize});
        if (!r) {
          run.flush();
        } else if (pieces != nullptr && r->w == kTileSize && r->h == kTileSize) {
          run.add(*r);
        } else {
          run.flush();
          blt_alpha(dst, *sheet, *r, kFullOpacity);
        }
      }
      run.flush();
    }
  }
  return true;
}

std::uint8_t tilemap_by_id(const TilemapCall& call) noexcept {
  const auto dst = resolve_bitmap(call.destination);
  if (!dst) return kRefused;
  if (!tilemap_fast(*dst, call)) tilemap_walk(*dst, call);
  return kDone;
}

}  // namespace zelt
