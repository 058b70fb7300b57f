#include <cstdint>
#include <string>
#include <vector>

#include "scenes.h"

namespace zeltfx {

namespace {

// Tile ids are 384 + the tile's index on the "tiles" sheet (8 × 4 tiles;
// every fourth one, index 3, 7, 11, ..., is a round sprite on transparency).
constexpr std::int32_t kTile = 384;

// A map of columns × rows cells with two layers, stored column by column:
// layer 0 a ground tile everywhere, layer 1 a sprite on every third cell.
std::vector<std::int32_t> layered_ids(std::int32_t columns, std::int32_t rows) {
  std::vector<std::int32_t> ids;
  for (std::int32_t x = 0; x < columns; ++x)
    for (std::int32_t y = 0; y < rows; ++y) {
      const std::int32_t ground = (x + 2 * y) % 24;
      ids.push_back(kTile + ground + ground / 3);  // skips the sprite indexes
      ids.push_back((x + y) % 3 == 0 ? kTile + 3 + 4 * ((x + y) % 8) : 0);
    }
  return ids;
}

// One layer, ids running through the sheet, keys 1 and 2 in a checker.
std::vector<std::int32_t> checker_keys(std::int32_t columns, std::int32_t rows) {
  std::vector<std::int32_t> keys;
  for (std::int32_t x = 0; x < columns; ++x)
    for (std::int32_t y = 0; y < rows; ++y) keys.push_back(1 + (x + y) % 2);
  return keys;
}

std::vector<std::int32_t> running_ids(std::int32_t count) {
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 0; i < count; ++i) ids.push_back(kTile + i % 32);
  return ids;
}

// The layer count is the record's integer at byte offset 8.
SceneArg layers(std::int32_t count) { return ints({0, 0, count, 0}); }

Scene transition_frame(std::int32_t level) {
  std::string name = "transition-level-" + std::to_string(level);
  return {name, "BitmapTransitionIN",
          {image("photo", 320, 200), image("greymap", 320, 200), num(level), num(287), num(32)},
          "grey-map fade, frame at level " + std::to_string(level) +
              ": pixels whose grey is at least the level are gone, a 32-step soft edge below it"};
}

}  // namespace

std::vector<Scene> effects_scenes() {
  return {
      {"tilemap-layers",
       "BitmapTilemap",
       {ints(layered_ids(8, 5)), ints(std::vector<std::int32_t>(80, 1)), layers(2),
        image("tiles", 256, 128), num(0), image("transparent", 256, 160), num(0), num(0), num(1)},
       "tile map of 8 × 5 cells with two layers: sprite tiles blended over ground tiles"},
      {"tilemap-key",
       "BitmapTilemap",
       {ints(running_ids(60)), ints(checker_keys(10, 6)), layers(1), image("tiles", 256, 128),
        num(0), image("photo", 330, 200), num(0), num(0), num(1)},
       "only cells whose key is 1 are drawn (a checker); the strips right of and below the last "
       "whole cell are never drawn"},
      {"split-diagonal",
       "BitmapSplit",
       {image("photo", 320, 200), image("transparent", 320, 200), num(1), num(1)},
       "split along a 45-degree cut: the right part moves, row by row, into the second bitmap"},
      {"split-steps",
       "BitmapSplit",
       {image("photo", 320, 200), image("transparent", 320, 200), num(-20), num(12)},
       "horizontal strips 20 rows high from the bottom up, the cut moving 12 columns per strip"},
      {"split-columns",
       "BitmapSplit",
       {image("photo", 200, 320), image("transparent", 200, 320), num(24), num(-16)},
       "vertical strips 16 columns wide from the right, the cut moving 24 rows per strip"},
      {"ripple-rows",
       "BitmapRipple",
       {image("white", 320, 200), image("photo", 320, 200), num(8), num(12), num(0)},
       "rows shifted right by 12 + 12 sin(row / 8); the uncovered start of each row is "
       "transparent"},
      {"ripple-columns",
       "BitmapRipple",
       {image("white", 320, 200), image("photo", 320, 200), num(20), num(-10), num(1)},
       "columns shifted down along a mirrored wave, amplitude -10, period 20"},
      transition_frame(64),
      transition_frame(160),
      transition_frame(256),
  };
}

}  // namespace zeltfx
