/*
 * Builds the scenes that put one picture onto another, plus one that clears a rectangle. Calls
 * with their own geometry are written out in full, while the transfer and blend modes go through
 * mode_scene, which fixes the geometry so that only pictures, mode and opacity vary.
 * compose_scenes starts with the handwritten list and then appends one scene for each row of a
 * blend table.
 */
#include "scenes.h"

namespace zeltfx {

namespace {

// BitmapTransferBLT or BitmapBlendBLT over a whole destination of the
// source's size, from the source's top-left corner.
Scene mode_scene(std::string name, std::string exported, std::string dst, std::string src,
                 std::int32_t w, std::int32_t h, std::int32_t mode, std::int32_t opacity,
                 std::string caption) {
  // The argument order is destination, source, destination x and y, source x and y, width, height,
  // mode, opacity. Because w and h size both images as well as the rectangle, the call covers both
  // exactly. The strings are taken by value and moved on, so they must not be read after this
  // statement.
  return {std::move(name),
          std::move(exported),
          {image(std::move(dst), w, h), image(std::move(src), w, h), num(0), num(0), num(0),
           num(0), num(w), num(h), num(mode), num(opacity)},
          std::move(caption)};
}

}  // namespace

std::vector<Scene> compose_scenes() {
  // BitmapBLT takes the destination point before the source point, and its opacity last;
  // BitmapSimpleBLT has the same list without opacity. Sprites of 128 × 128 sit at (64, 32)
  // because that centres them on 256 × 192. Sample shapes follow the image's proportions, so the
  // sprite is a true circle only in a square image, as in the 192 × 192 transfers. For the
  // transparent destination, opacity 160 and source alpha 128 give about 160 × 128 / 255 = 80.
  std::vector<Scene> scenes = {
      {"blt-sprite-opaque",
       "BitmapBLT",
       {image("photo", 256, 192), image("sprite", 128, 128), num(64), num(32), num(0), num(0),
        num(128), num(128), num(255)},
       "An opaque disc on a transparent field at opacity 255: the disc is copied, the field "
       "leaves the photo alone"},
      {"blt-opacity-128",
       "BitmapBLT",
       {image("photo", 256, 192), image("sprite", 128, 128), num(64), num(32), num(0), num(0),
        num(128), num(128), num(128)},
       "The same disc at opacity 128: half the source, half the photo"},
      {"blt-soft-edges",
       "BitmapBLT",
       {image("gradient", 256, 192), image("alpha", 256, 192), num(0), num(0), num(0), num(0),
        num(256), num(192), num(255)},
       "Source alpha weights every pixel: the photo fades into the gradient toward its edges"},
      {"blt-onto-transparent",
       "BitmapBLT",
       {image("transparent", 256, 192), image("alpha", 256, 192), num(0), num(0), num(0), num(0),
        num(256), num(192), num(160)},
       "Onto a transparent destination each pixel takes the source colour and alpha "
       "opacity × source alpha / 255"},
      {"blt-negative-origin",
       "BitmapBLT",
       {image("photo", 256, 192), image("sprite", 128, 128), num(-40), num(32), num(0), num(0),
        num(128), num(128), num(255)},
       "Destination x −40 moves the rectangle to column 0 whole: it is shifted, not cut"},
      {"simple-blt-copy",
       "BitmapSimpleBLT",
       {image("photo", 256, 192), image("sprite", 128, 128), num(64), num(32), num(0), num(0),
        num(128), num(128)},
       "All four bytes copied: the transparent field replaces the photo, alpha included"},
      {"clear-rect",
       "BitmapClearRect",
       {image("photo", 256, 192), num(-32), num(-32), num(128), num(96)},
       "Clearing from (−32, −32), 128 × 96: the origin moves to (0, 0), so columns 0 to 127 "
       "of rows 0 to 95 become transparent black"},

      mode_scene("transfer-over", "BitmapTransferBLT", "photo", "alpha", 256, 192, 0, 192,
                 "Mode 0, over, at opacity 192: the block transfer's own rule; alpha grows"),
      mode_scene("transfer-replace", "BitmapTransferBLT", "photo", "alpha", 256, 192, 1, 255,
                 "Mode 1, replace: source colour and alpha = coverage replace every pixel, so "
                 "the edges turn transparent"),
      mode_scene("transfer-atop", "BitmapTransferBLT", "sprite", "gradient", 192, 192, 2, 200,
                 "Mode 2, atop: the gradient colours only the disc; the transparent field and "
                 "every alpha byte stay as they were"),
      mode_scene("transfer-behind", "BitmapTransferBLT", "sprite", "photo", 192, 192, 3, 255,
                 "Mode 3, behind: the photo shows through the transparent field around the "
                 "opaque disc"),
  };

  // Holds just what differs between the blend scenes; the photo as destination and the gradient as
  // source are set in the loop below. With d = 200 and s = 100, add gives 300, clamped to 255,
  // multiply gives about 78, screen about 222, and linear burn 45.
  const struct {
    const char* name;
    // Opacity 255 shows a mode's formula at full strength. Normal and dissolve use 128, since at
    // full opacity the opaque gradient would simply hide the photo.
    std::int32_t mode, opacity;
    const char* caption;
  } blends[] = {
      {"normal", 0, 128, "Mode 0, normal, at opacity 128: one division of the weighted sum"},
      {"add", 1, 255, "Mode 1, add: bytes summed, clamped at 255; alpha kept"},
      {"subtract", 2, 255, "Mode 2, subtract: the gradient taken from the photo, clamped at 0"},
      {"multiply", 3, 255, "Mode 3, multiply: d × s / 255, always darker"},
      {"screen", 4, 255, "Mode 4, screen: the inverse of multiplying the inverses, always lighter"},
      {"multiply-or-screen", 5, 255,
       "Mode 5: multiply where the photo is darker than 128, screen where it is lighter"},
      {"soft-light", 6, 255, "Mode 6, soft light: a gentle contrast from the gradient"},
      {"color-dodge", 7, 255, "Mode 7, colour dodge: the photo brightened by the gradient"},
      {"color-burn", 8, 255, "Mode 8, colour burn: the photo darkened by the gradient"},
      {"linear-burn", 9, 255, "Mode 9, linear burn: d + s − 255, clamped at 0"},
      {"divide", 10, 255, "Mode 10, divide: s × 255 / d where the gradient is darker"},
      {"difference", 11, 255, "Mode 11, difference: |d − s| in every colour byte"},
      {"dissolve", 12, 128,
       "Mode 12, dissolve at 128: about half the pixels replaced whole, chosen at random"},
  };
  // The prefix is made a std::string first because two character pointers can't be added. It also
  // keeps names such as "blend-normal" apart from the "transfer-" and "blt-" scenes, which matters
  // as names become file stems.
  for (const auto& b : blends)
    scenes.push_back(mode_scene(std::string("blend-") + b.name, "BitmapBlendBLT", "photo",
                                "gradient", 256, 192, b.mode, b.opacity, b.caption));
  return scenes;
}

}  // namespace zeltfx
