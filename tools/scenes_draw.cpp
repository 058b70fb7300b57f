/*
 * Builds the scenes for filled rectangles, circles and ellipses, all on samples of 160 × 120.
 * Three helpers turn short rows of numbers into full argument lists, and draw_scenes returns the
 * rows in order. Since size and outline colours are fixed in the helpers, the rows vary mainly in
 * geometry, with some shapes running past the border on purpose to show how they are cut.
 */
#include "scenes.h"

namespace zeltfx {

namespace {

Scene fill(std::string name, std::string sample, std::int32_t x, std::int32_t y, std::int32_t w,
           std::int32_t h, std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a,
           std::string caption) {
  // Colour goes in as red, green, blue, alpha, unlike the tint scenes, whose targets start with
  // blue.
  return {std::move(name), "BitmapFillRect",
          {image(std::move(sample), 160, 120), num(x), num(y), num(w), num(h), num(r), num(g), num(b),
           num(a)},
          std::move(caption)};
}

// Angles are in degrees, counter-clockwise from the top, so 90 is left and 270 is right. An arc
// runs from start up to end, wrapping at 360: 135 to 45 covers 225 + 45 = 270 degrees. Equal
// angles, as in 0 and 0, draw the whole circle.
Scene circle(std::string name, std::string sample, std::int32_t cx, std::int32_t cy,
             std::int32_t radius, std::int32_t thickness, std::int32_t start, std::int32_t end,
             std::string caption) {
  return {std::move(name), "BitmapDrawCircle",
          {image(std::move(sample), 160, 120), num(cx), num(cy), num(radius), num(thickness),
           num(start), num(end), num(250), num(60), num(40), num(255)},
          std::move(caption)};
}

Scene ellipse(std::string name, std::string sample, std::int32_t cx, std::int32_t cy,
              std::int32_t rx, std::int32_t ry, std::int32_t thickness, std::string caption) {
  // The two zeros fill the places where the circle call has its start and end angles, so these
  // scenes draw closed outlines.
  return {std::move(name), "BitmapDrawEllipse",
          {image(std::move(sample), 160, 120), num(cx), num(cy), num(rx), num(ry), num(thickness),
           num(0), num(0), num(30), num(220), num(250), num(255)},
          std::move(caption)};
}

}  // namespace

std::vector<Scene> draw_scenes() {
  // The point (80, 60) is the middle of the sample. The cut rectangle starts at (−30, −20) and
  // measures 90 × 70, so only columns 0 to 59 and rows 0 to 49 are filled. Thickness grows inward:
  // radius 55 with 12 rings ends at 44, and the 70 by 45 ellipse with 10 rings ends at 61 by 36.
  return {
      fill("fill-rect", "photo", 20, 15, 70, 40, 255, 200, 0, 255,
           "A solid rectangle: every byte replaced, alpha included"),
      fill("fill-rect-cut", "checker", -30, -20, 90, 70, 40, 40, 200, 255,
           "A negative origin cuts the rectangle: its right and bottom edges stay put"),
      fill("fill-rect-transparent", "photo", 50, 30, 60, 60, 255, 0, 0, 0,
           "Alpha 0 stores transparent pixels that keep the colour bytes"),
      circle("circle-full", "photo", 80, 60, 50, 1, 0, 0, "A full circle outline, radius 50"),
      circle("circle-thick", "gradient", 80, 60, 55, 12, 0, 0,
             "Twelve rings from radius 55 inward: a band without gaps"),
      circle("circle-arc-upper-left", "photo", 80, 60, 50, 6, 0, 90,
             "Angles 0 to 90: counter-clockwise from the top to the left"),
      circle("circle-arc-wrap", "photo", 80, 60, 50, 6, -90, 0,
             "Angles -90 to 0 wrap through the top: the upper-right quarter"),
      circle("circle-arc-short", "checker", 80, 60, 50, 8, 350, 10,
             "Angles 350 to 10: a short arc around the topmost point"),
      circle("circle-arc-three-quarters", "gradient", 80, 60, 45, 4, 135, 45,
             "Angles 135 to 45 pass through the top: three quarters of the ring"),
      circle("circle-off-bitmap", "photo", 150, 110, 70, 5, 0, 0,
             "A centre near the corner: the runs outside are cut by the fill"),
      ellipse("ellipse-round", "photo", 80, 60, 50, 50, 1, "Equal radii: a closed circle"),
      ellipse("ellipse-wide", "photo", 80, 60, 75, 25, 1, "A wide ellipse, 75 by 25"),
      ellipse("ellipse-tall", "gradient", 80, 60, 20, 55, 1, "A tall ellipse, 20 by 55"),
      ellipse("ellipse-flat", "checker", 80, 60, 76, 3, 1,
              "A very flat ellipse stays closed and reaches its end points"),
      ellipse("ellipse-thick", "photo", 80, 60, 70, 45, 10,
              "Ten rings with both radii one smaller each time, without holes"),
      ellipse("ellipse-off-bitmap", "photo", 10, 100, 90, 60, 4,
              "A centre near the edge: only the runs on the bitmap are drawn"),
  };
}

}  // namespace zeltfx
