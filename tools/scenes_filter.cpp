/*
 * Builds the gallery's scenes for the filtering, mosaic and circular ripple exports. Each scene
 * pairs a picture name and an export name with that export's arguments in call order, and ends
 * with a caption stating what the arguments should produce. The arguments and the caption have to
 * be changed together, because the captions quote the numbers. The list is pure data: the filters
 * themselves run elsewhere.
 */
#include "scenes.h"

namespace zeltfx {

std::vector<Scene> filter_scenes() {
  // The size is fixed here for the scenes that call it, and several of their numbers depend on it.
  // The circle centre 128, 96 is the middle of 256 × 192. In the tilt, the top row has m = 191, so
  // the denominator is 383 − 191 = 192 and x = 64 to 191 covers the whole photo width, leaving
  // both upper corners outside it.
  const auto photo = [] { return image("photo", 256, 192); };
  // In the BitmapFilter scenes the weight list holds columns × rows numbers, and the divisor sets
  // the brightness: 25 ones over 25 keep it, as do 5 − 4 = 1 over 1 for the sharpening.
  return {
      {"filter-box-blur-5x5",
       "BitmapFilter",
       {photo(), num(5), num(5), ints(std::vector<std::int32_t>(25, 1)), num(25)},
       "A 5 × 5 box blur: every weight 1, divided by 25; the edges repeat the border pixels."},
      {"filter-gaussian-3x3",
       "BitmapFilter",
       {photo(), num(3), num(3), ints({1, 2, 1, 2, 4, 2, 1, 2, 1}), num(16)},
       "A 3 × 3 binomial blur, weights 1 2 1 / 2 4 2 / 1 2 1 over 16."},
      {"filter-motion-blur",
       "BitmapFilter",
       {photo(), num(9), num(1), ints(std::vector<std::int32_t>(9, 1)), num(9)},
       "A 9 × 1 kernel: a horizontal smear of nine pixels."},
      {"filter-sharpen",
       "BitmapFilter",
       {photo(), num(3), num(3), ints({0, -1, 0, -1, 5, -1, 0, -1, 0}), num(1)},
       "Sharpen: five times the pixel less its four neighbours; sums clamp to 0..255."},
      {"filter-edges",
       "BitmapFilter",
       {photo(), num(3), num(3), ints({-1, -1, -1, -1, 8, -1, -1, -1, -1}), num(1)},
       "Edge detection: flat areas sum to 0 and turn black, edges stay bright."},
      {"filter33-emboss",
       "BitmapFilter33",
       {photo(), num(-2), num(-1), num(0), num(-1), num(1), num(1), num(0), num(1), num(2), num(1)},
       "The nine-weight filter as an emboss: w1..w3 weight the row below, w7..w9 the row above, "
       "so light seems to come from the top right."},
      {"filter34-perspective-tilt",
       "BitmapFilter34",
       {photo(), num(383), num(-128), num(0), num(0), num(192), num(0), num(0), num(-1), num(383)},
       "A perspective tilt: U = (383x − 128m) / (383 − m), V = 192m / (383 − m) with m counted "
       "from the bottom row; the top recedes and the uncovered corners become transparent."},
      {"filter34-zoom-bottom-left",
       "BitmapFilter34",
       {photo(), num(1), num(0), num(0), num(0), num(1), num(0), num(0), num(0), num(2)},
       "Denominator 2: the bottom-left quarter enlarged to the whole bitmap, nearest pixel."},
      {"pixelize-12x12",
       "BitmapPixelize",
       {photo(), num(12), num(12)},
       "A mosaic of 12 × 12 blocks anchored at the top left; the blocks cut by the right and "
       "bottom edges average only the pixels they keep."},
      {"pixelize-32x4",
       "BitmapPixelize",
       {image("gradient", 256, 192), num(32), num(4)},
       "Blocks need not be square: 32 × 4 over the gradient."},
      {"ripple-circle",
       "BitmapRippleCircle",
       {photo(), num(128), num(96), num(0), num(16), num(40), num(90)},
       "Rings of light and shadow every 16 pixels inside a disc of radius 90; outside the disc "
       "nothing changes."},
      {"ripple-circle-corner",
       "BitmapRippleCircle",
       {image("checker", 256, 192), num(0), num(191), num(4), num(24), num(100), num(220)},
       "Centre at the bottom-left corner, amplitude 100: the factor swings from 0 to 2."},
  };
}

}  // namespace zeltfx
