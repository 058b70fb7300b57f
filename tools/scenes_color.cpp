/*
 * Lists the colour filter scenes as plain data: an export name, a sample picture, and the numbers
 * that follow it in the call. Nothing is drawn or called while the list is built. Several filters
 * appear on both the photo and the gradient, which shows the same arithmetic on a natural mix of
 * colours and on smooth ramps of hue.
 */
#include "scenes.h"

namespace zeltfx {

// The compiler can't check an argument list against its export, so count and order must be kept by
// hand. Scales differ too: brightness 50 halves a byte, while saturation counts in thousandths, so
// 2500 means 2.5 times.
std::vector<Scene> color_scenes() {
  // The lambdas below can use these without a capture because they are constants passed by value.
  constexpr std::int32_t kW = 256, kH = 192;
  // Each call returns a fresh argument that holds only the sample's name and size, so entries
  // share no state.
  const auto photo = [] { return image("photo", kW, kH); };
  // Brightness here runs from full at the top to about a fifth at the bottom, since make_sample
  // scales v by 0.8. The bright rows are what makes overflow visible: at brightness 150 a byte of
  // 200 comes to 300 and wraps to 44.
  const auto gradient = [] { return image("gradient", kW, kH); };
  // The nine numbers after a BitmapRGBABust image are three rows of three weights, for blue, green
  // and red. Rows run in place, so later ones read earlier results: with the swap weights, blue 10
  // and red 200 first give blue 200, then red takes that 200 instead of 10.
  return {
      {"brightness-50", "BitmapColorBrightness", {photo(), num(50)},
       "Brightness 50: every byte about halved, alpha included"},
      {"brightness-150-wraps", "BitmapColorBrightness", {gradient(), num(150)},
       "Brightness 150: bright bytes pass 255 and wrap around to dark ones"},
      {"brightness-alpha-70", "BitmapColorBrightness", {image("alpha", kW, kH), num(70)},
       "Brightness 70 on a photo with soft edges: alpha is scaled as well"},
      {"contrast-120", "BitmapColorContrast", {photo(), num(120)},
       "Contrast 120: colours pushed away from mid-grey and clamped"},
      {"contrast-minus-180", "BitmapColorContrast", {photo(), num(-180)},
       "Contrast -180: colours pulled toward mid-grey 128"},
      {"contrast-300-mirrors", "BitmapColorContrast", {gradient(), num(300)},
       "Contrast 300: beyond 259 the colours mirror about 128 before the clamp"},
      {"saturation-0", "BitmapColorSaturation", {photo(), num(0)},
       "Saturation 0: each pixel's weighted grey"},
      {"saturation-2500", "BitmapColorSaturation", {photo(), num(2500)},
       "Saturation 2500: colours two and a half times as far from their grey"},
      {"tint-40-red", "BitmapTint", {photo(), num(40), num(0), num(0), num(255)},
       "Tint 40 toward red (targets run blue, green, red)"},
      {"tint-70-teal", "BitmapTint", {gradient(), num(70), num(160), num(140), num(0)},
       "Tint 70 toward teal"},
      {"colorize-80-amber", "BitmapColorize", {photo(), num(80), num(0), num(160), num(255)},
       "Colourise 80 with amber: the pixel's mean grey mixed with the target"},
      {"colorize-50-blue", "BitmapColorize", {gradient(), num(50), num(255), num(64), num(0)},
       "Colourise 50 with blue"},
      {"grayscale", "BitmapToGrayscale", {photo()}, "Grey as the plain mean of the three colours"},
      {"grayscale-gradient", "BitmapToGrayscale", {gradient()},
       "Plain mean grey: equal weights flatten the hues"},
      {"monochrome", "Monochrome", {photo()}, "Grey by weights 77, 150, 29 on blue, green, red"},
      {"monochrome-gradient", "Monochrome", {gradient()},
       "Weighted grey: the weights show as bands across the hues"},
      {"invert", "BitmapRGBAInvert", {photo()}, "Colour bytes inverted, alpha kept"},
      {"invert-sprite", "BitmapRGBAInvert", {image("sprite", kW, kH)},
       "Inverted sprite: the transparent field keeps its alpha"},
      {"sepia", "BitmapRGBASepia", {photo()},
       "Sepia, rows applied in place: the weights sum to up to 1.9, so light areas reach white"},
      {"sepia-gradient", "BitmapRGBASepia", {gradient()}, "Sepia over every hue"},
      {"carmim", "BitmapRGBACarmim", {photo()}, "The carmine matrix: a dim, warm cast"},
      {"carmim-gradient", "BitmapRGBACarmim", {gradient()}, "Carmine over every hue"},
      {"bust-identity", "BitmapRGBABust",
       {photo(), num(1), num(0), num(0), num(0), num(1), num(0), num(0), num(0), num(1)},
       "Identity weights leave the picture as it was"},
      {"bust-chained-swap", "BitmapRGBABust",
       {photo(), num(0), num(0), num(1), num(0), num(1), num(0), num(1), num(0), num(0)},
       "Swap weights: rows run in place, so red lands in blue and is copied back"},
      {"bust-boost", "BitmapRGBABust",
       {gradient(), num(2), num(0), num(0), num(0), num(1), num(1), num(-1), num(0), num(2)},
       "Mixed weights: sums from 255 up stay 255, negative sums wrap"},
      {"6bit", "BitmapColor6Bit", {photo()},
       "Each colour byte doubled with its top three bits folded into the low ones"},
      {"6bit-gradient", "BitmapColor6Bit", {gradient()},
       "The bit-spreading map over smooth ramps: bands where bit 7 drops out"},
  };
}

}  // namespace zeltfx
