#include "cases.h"

#include <cstring>
#include <random>

namespace zelt_bench {

const void* Api::find(const std::string& name) const {
#define ZELT_EXPORT(ordinal, n, kind, ready, params) \
  if (name == #n) return reinterpret_cast<const void*>(n);
#include "frame/export_list.inc"
#undef ZELT_EXPORT
  return nullptr;
}

void Fixture::restore(unsigned writes, bool right_half) const {
  const auto set_back = [&](std::int32_t id, const std::vector<std::uint8_t>& first) {
    std::uint8_t* p = host->base(id);
    if (!right_half) {
      std::memcpy(p, first.data(), first.size());
      return;
    }
    const std::size_t row = std::size_t(w) * 4, from = std::size_t(w / 2) * 4;
    for (std::size_t at = 0; at < first.size(); at += row)
      std::memcpy(p + at + from, first.data() + at + from, row - from);
  };
  if (writes & kDst) set_back(dst, dst0);
  if (writes & kSrc) set_back(src, src0);
  if (writes & kSecond) set_back(second, second0);
}

std::string size_name(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

Fixture make_fixture(zelt_test::HostArena& host, std::int32_t w, std::int32_t h) {
  Fixture f;
  f.host = &host;
  f.w = w, f.h = h;
  f.dst = host.bitmap(w, h);
  f.src = host.bitmap(w, h);
  f.second = host.bitmap(w, h);
  f.grey = host.bitmap(w, h);
  f.sheet = host.bitmap(256, 256);
  const auto seed = static_cast<std::uint32_t>(w * 7 + h);
  host.randomize(f.dst, seed + 1);
  host.randomize(f.src, seed + 2);
  host.randomize(f.second, seed + 3);
  host.randomize(f.grey, seed + 4);
  host.randomize(f.sheet, seed + 5);
  f.dst0 = host.bytes(f.dst);
  f.src0 = host.bytes(f.src);
  f.second0 = host.bytes(f.second);
  const int sizes[3] = {3, 5, 9};
  for (int i = 0; i < 3; ++i)
    f.kernel[i] = host.array(std::vector<std::int32_t>(std::size_t(sizes[i] * sizes[i]), 1));
  // One layer per cell, every key 7, tile ids spread over the sheet's 64 tiles.
  const std::size_t cells = std::size_t(w / 32) * std::size_t(h / 32);
  std::vector<std::int32_t> ids(cells), keys(cells, 7);
  std::mt19937 rng(seed);
  for (auto& id : ids) id = 384 + static_cast<std::int32_t>(rng() % 64);
  f.tile_ids = host.array(ids);
  f.keys = host.array(keys);
  f.layers = host.array({0, 0, 1});
  return f;
}

namespace {

double frame_pixels(const Fixture& f) { return double(f.w) * double(f.h); }

// Pixels of the sprite cases: the whole cells of the frame.
double sprite_pixels(const Fixture& f, std::int32_t side) {
  return double(f.w / side * side) * double(f.h / side * side);
}

// Pixels of the ripple's walk box: the disc's bounding box cut to the bitmap.
constexpr std::int32_t kRippleRadius = 200;
double ripple_box_pixels(const Fixture& f) {
  const auto side = [](std::int32_t c, std::int32_t n) {
    const std::int32_t lo = std::max(c - kRippleRadius, 0), hi = std::min(c + kRippleRadius, n - 1);
    return hi < lo ? 0.0 : double(hi - lo + 1);
  };
  return side(f.w / 2, f.w) * side(f.h / 2, f.h);
}

Case frame_case(std::string name, std::string export_name, unsigned writes,
                std::function<void(const Api&, const Fixture&)> run) {
  return Case{std::move(name), std::move(export_name), writes, false, frame_pixels,
              std::move(run)};
}

}  // namespace

std::vector<Case> export_cases() {
  std::vector<Case> c;
  c.push_back(frame_case("memcpy", "", kDst, [](const Api&, const Fixture& f) {
    std::memcpy(f.dst_pixels(), f.src_pixels(), f.bytes());
  }));

  // Compositing.
  for (int op : {255, 128})
    c.push_back(frame_case("BitmapBLT/opacity:" + std::to_string(op), "BitmapBLT", kDst,
                           [op](const Api& a, const Fixture& f) {
                             a.BitmapBLT(f.dst, f.src, 0, 0, 0, 0, f.w, f.h, op);
                           }));
  // The reference of the split: a transfer of exactly the rectangle the
  // split at row step 1 moves (the right half, rows of w − w/2 pixels).
  // Rows that cover half the bitmap cost more per pixel than the whole
  // frame's one block, so the full-frame case is not the same pixels.
  c.push_back(Case{"BitmapBLT/split-half", "BitmapBLT", kDst, false,
                   [](const Fixture& f) { return double(f.w - f.w / 2) * double(f.h); },
                   [](const Api& a, const Fixture& f) {
                     a.BitmapBLT(f.dst, f.src, f.w / 2, 0, f.w / 2, 0, f.w - f.w / 2, f.h, 255);
                   },
                   true});
  // Narrow rectangles, W × h in one call, and sprites: every 8 × 8 (32 × 32)
  // cell of the frame by a call of its own, so the figure per pixel × 64
  // (× 1024) is the time per call.
  for (int w : kNarrowWidths)
    c.push_back(Case{"BitmapBLT/narrow:" + std::to_string(w), "BitmapBLT", kDst, false,
                     [w](const Fixture& f) { return double(w) * double(f.h); },
                     [w](const Api& a, const Fixture& f) {
                       a.BitmapBLT(f.dst, f.src, f.w / 2, 0, f.w / 2, 0, w, f.h, 128);
                     }});
  for (int side : kSpriteSides)
    c.push_back(Case{"BitmapBLT/sprite:" + std::to_string(side), "BitmapBLT", kDst, false,
                     [side](const Fixture& f) { return sprite_pixels(f, side); },
                     [side](const Api& a, const Fixture& f) {
                       for (std::int32_t y = 0; y + side <= f.h; y += side)
                         for (std::int32_t x = 0; x + side <= f.w; x += side)
                           a.BitmapBLT(f.dst, f.src, x, y, x, y, side, side, 128);
                     }});
  c.push_back(frame_case("BitmapSimpleBLT", "BitmapSimpleBLT", kDst, [](const Api& a, const Fixture& f) {
    a.BitmapSimpleBLT(f.dst, f.src, 0, 0, 0, 0, f.w, f.h);
  }));
  c.push_back(frame_case("BitmapClearRect", "BitmapClearRect", kDst, [](const Api& a, const Fixture& f) {
    a.BitmapClearRect(f.dst, 0, 0, f.w, f.h);
  }));
  c.push_back(frame_case("BitmapFillRect", "BitmapFillRect", kDst, [](const Api& a, const Fixture& f) {
    a.BitmapFillRect(f.dst, 0, 0, f.w, f.h, 200, 120, 40, 255);
  }));
  for (int mode = 0; mode <= 3; ++mode)
    for (int op : {255, 128})
      c.push_back(frame_case(
          "BitmapTransferBLT/mode:" + std::to_string(mode) + "/opacity:" + std::to_string(op),
          "BitmapTransferBLT", kDst, [mode, op](const Api& a, const Fixture& f) {
            a.BitmapTransferBLT(f.dst, f.src, 0, 0, 0, 0, f.w, f.h, mode, op);
          }));
  for (int mode = 0; mode <= 12; ++mode)
    for (int op : {255, 128})
      c.push_back(frame_case(
          "BitmapBlendBLT/mode:" + std::to_string(mode) + "/opacity:" + std::to_string(op),
          "BitmapBlendBLT", kDst, [mode, op](const Api& a, const Fixture& f) {
            a.BitmapBlendBLT(f.dst, f.src, 0, 0, 0, 0, f.w, f.h, mode, op);
          }));

  // Colour adjustments.
  for (int level : {50, 100})
    c.push_back(frame_case("BitmapColorBrightness/level:" + std::to_string(level),
                           "BitmapColorBrightness", kDst, [level](const Api& a, const Fixture& f) {
                             a.BitmapColorBrightness(f.dst, level);
                           }));
  for (int level : {-100, 50, 200})
    c.push_back(frame_case("BitmapColorContrast/level:" + std::to_string(level),
                           "BitmapColorContrast", kDst, [level](const Api& a, const Fixture& f) {
                             a.BitmapColorContrast(f.dst, level);
                           }));
  for (int level : {0, 500, 2000})
    c.push_back(frame_case("BitmapColorSaturation/level:" + std::to_string(level),
                           "BitmapColorSaturation", kDst, [level](const Api& a, const Fixture& f) {
                             a.BitmapColorSaturation(f.dst, level);
                           }));
  c.push_back(frame_case("BitmapTint/level:50", "BitmapTint", kDst, [](const Api& a, const Fixture& f) {
    a.BitmapTint(f.dst, 50, 0, 0, 255);
  }));
  c.push_back(frame_case("BitmapColorize/level:50", "BitmapColorize", kDst,
                         [](const Api& a, const Fixture& f) { a.BitmapColorize(f.dst, 50, 0, 0, 255); }));
  c.push_back(frame_case("BitmapToGrayscale", "BitmapToGrayscale", kDst,
                         [](const Api& a, const Fixture& f) { a.BitmapToGrayscale(f.dst); }));
  c.push_back(frame_case("Monochrome", "Monochrome", kDst,
                         [](const Api& a, const Fixture& f) { a.Monochrome(f.dst); }));
  c.push_back(frame_case("BitmapRGBAInvert", "BitmapRGBAInvert", kDst,
                         [](const Api& a, const Fixture& f) { a.BitmapRGBAInvert(f.dst); }));
  c.push_back(frame_case("BitmapRGBASepia", "BitmapRGBASepia", kDst,
                         [](const Api& a, const Fixture& f) { a.BitmapRGBASepia(f.dst); }));
  c.push_back(frame_case("BitmapRGBACarmim", "BitmapRGBACarmim", kDst,
                         [](const Api& a, const Fixture& f) { a.BitmapRGBACarmim(f.dst); }));
  c.push_back(frame_case("BitmapRGBABust", "BitmapRGBABust", kDst, [](const Api& a, const Fixture& f) {
    a.BitmapRGBABust(f.dst, 0, 1, 0, 1, 0, 0, 1, 1, 1);
  }));
  c.push_back(frame_case("BitmapColor6Bit", "BitmapColor6Bit", kDst,
                         [](const Api& a, const Fixture& f) { a.BitmapColor6Bit(f.dst); }));

  // Drawing: outlines are timed per call.
  for (int t : {1, 5}) {
    c.push_back(Case{"BitmapDrawCircle/radius:200/thickness:" + std::to_string(t),
                     "BitmapDrawCircle", kNone, true, frame_pixels,
                     [t](const Api& a, const Fixture& f) {
                       a.BitmapDrawCircle(f.dst, f.w / 2, f.h / 2, 200, t, 0, 0, 200, 120, 40, 255);
                     }});
    c.push_back(Case{"BitmapDrawEllipse/200x120/thickness:" + std::to_string(t),
                     "BitmapDrawEllipse", kNone, true, frame_pixels,
                     [t](const Api& a, const Fixture& f) {
                       a.BitmapDrawEllipse(f.dst, f.w / 2, f.h / 2, 200, 120, t, 0, 0, 200, 120, 40,
                                           255);
                     }});
  }

  // Filters and distortions.
  const int ksize[3] = {3, 5, 9};
  for (int i = 0; i < 3; ++i) {
    const int k = ksize[i];
    c.push_back(frame_case("BitmapFilter/" + std::to_string(k) + "x" + std::to_string(k),
                           "BitmapFilter", kDst, [i, k](const Api& a, const Fixture& f) {
                             a.BitmapFilter(f.dst, k, k, f.kernel[i], k * k);
                           }));
  }
  c.push_back(frame_case("BitmapFilter33", "BitmapFilter33", kDst, [](const Api& a, const Fixture& f) {
    a.BitmapFilter33(f.dst, 1, 2, 1, 2, 4, 2, 1, 2, 1, 16);
  }));
  // A perspective tilt: the top of the picture recedes.
  c.push_back(frame_case("BitmapFilter34/tilt", "BitmapFilter34", kDst, [](const Api& a, const Fixture& f) {
    a.BitmapFilter34(f.dst, 1024, 0, 0, 0, 1024, 0, 0, 1, 1024);
  }));
  // A general homography: the source row changes every ~25 pixels along a
  // destination row, and the denominator changes along both axes.
  c.push_back(frame_case("BitmapFilter34/general", "BitmapFilter34", kDst,
                         [](const Api& a, const Fixture& f) {
                           const auto k = kGeneralHomography;
                           a.BitmapFilter34(f.dst, k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7],
                                            k[8]);
                         }));
  c.push_back(frame_case("BitmapPixelize/8x8", "BitmapPixelize", kDst,
                         [](const Api& a, const Fixture& f) { a.BitmapPixelize(f.dst, 8, 8); }));
  c.push_back(Case{"BitmapRippleCircle/radius:200", "BitmapRippleCircle", kDst, false,
                   ripple_box_pixels, [](const Api& a, const Fixture& f) {
                     a.BitmapRippleCircle(f.dst, f.w / 2, f.h / 2, 0, 16, 50, kRippleRadius);
                   }});

  // Scene effects.
  c.push_back(Case{"BitmapTilemap/1layer", "BitmapTilemap", kDst, false,
                   [](const Fixture& f) { return double(f.w / 32 * 32) * double(f.h / 32 * 32); },
                   [](const Api& a, const Fixture& f) {
                     a.BitmapTilemap(f.tile_ids, f.keys, f.layers, f.sheet, 0, f.dst, 0, 0, 7);
                   }});
  // Row step 1, column step 0: the right half moves, one row per strip.
  c.push_back(Case{"BitmapSplit/step:1", "BitmapSplit", kDst | kSecond, false,
                   [](const Fixture& f) { return double(f.w - f.w / 2) * double(f.h); },
                   [](const Api& a, const Fixture& f) { a.BitmapSplit(f.dst, f.second, 1, 0); },
                   true});
  c.push_back(frame_case("BitmapRipple/rows", "BitmapRipple", kDst, [](const Api& a, const Fixture& f) {
    a.BitmapRipple(f.dst, f.src, 20, 10, 0);
  }));
  c.push_back(frame_case("BitmapRipple/columns", "BitmapRipple", kDst,
                         [](const Api& a, const Fixture& f) { a.BitmapRipple(f.dst, f.src, 20, 10, 1); }));
  c.push_back(frame_case("BitmapTransitionIN", "BitmapTransitionIN", kDst,
                         [](const Api& a, const Fixture& f) {
                           a.BitmapTransitionIN(f.dst, f.grey, 100, 255, 55);
                         }));
  return c;
}

}  // namespace zelt_bench
