/*
 * Computes sample pictures from formulas, so a given name and size produce the same picture on
 * each run. make_sample sizes the buffer, picks the formula by name for each pixel, and passes the
 * colour to put, which stores it as bytes. Until then colours are doubles on a 0 to 255 scale, so
 * blends lose nothing to rounding. Formulas in u and v stretch with the image, while the checker
 * and the tiles count whole pixels.
 */
#include "samples.h"

#include <algorithm>
#include <cmath>

namespace zeltfx {

namespace {

struct Rgba {
  double r, g, b, a;
};

// Clamping comes before the narrowing cast: 300 becomes 255, where the cast alone would wrap it to
// 44.
std::uint8_t to_byte(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

void put(Image& img, std::int32_t x, std::int32_t y, Rgba c) {
  // The cast widens the product before it can overflow 32 bits. In an image 160 wide, x = 3, y = 2
  // gives (2 × 160 + 3) × 4 = 1292. The caller must keep x and y inside the image.
  std::uint8_t* p = &img.bgra[(static_cast<std::size_t>(y) * img.width + x) * 4];
  p[0] = to_byte(c.b), p[1] = to_byte(c.g), p[2] = to_byte(c.r), p[3] = to_byte(c.a);
}

Rgba mix(Rgba a, Rgba b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// Sky, sun, two ranges of hills and a lake with a reflection.
Rgba photo(double u, double v) {
  const Rgba sky_top{40, 90, 200, 255}, sky_low{250, 190, 130, 255};
  Rgba c = mix(sky_top, sky_low, std::min(1.0, v / 0.6));
  const double sun = std::hypot(u - 0.7, v - 0.3);
  // The fourth power keeps the disc bright almost to its rim: halfway out t is 0.5^4 = 0.0625, and
  // at 0.09 it reaches 1, the plain sky, so no edge shows.
  if (sun < 0.09) c = mix(Rgba{255, 240, 180, 255}, c, std::pow(sun / 0.09, 4));
  const double far_hill = 0.52 + 0.05 * std::sin(u * 9.0) + 0.02 * std::sin(u * 23.0);
  // Layers are painted back to front, each replacing what lies behind it, so the order of these
  // tests matters.
  if (v > far_hill) c = mix(Rgba{90, 110, 150, 255}, Rgba{60, 90, 110, 255}, (v - far_hill) * 4);
  const double near_hill = 0.62 + 0.07 * std::sin(u * 5.0 + 1.0);
  if (v > near_hill) c = mix(Rgba{60, 140, 60, 255}, Rgba{20, 70, 30, 255}, (v - near_hill) * 3);
  if (v > 0.8) {
    const double ripple = 0.5 + 0.5 * std::sin(v * 140.0 + std::sin(u * 30.0));
    c = mix(Rgba{30, 80, 150, 255}, Rgba{110, 160, 210, 255}, ripple * (v - 0.8) * 5);
  }
  return c;
}

Rgba hue(double u, double v) {
  const double h = u * 6.0;
  // x is a triangle wave that fades one channel in or out within each sixth of the wheel. For u =
  // 0.25, h is 1.5 and x is 0.5, so case 1 gives half red with full green.
  const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h) % 6) {
    case 0: r = 1, g = x; break;
    case 1: r = x, g = 1; break;
    case 2: g = 1, b = x; break;
    case 3: g = x, b = 1; break;
    case 4: r = x, b = 1; break;
    default: r = 1, b = x; break;
  }
  const double light = 1.0 - v;
  return {r * 255 * light, g * 255 * light, b * 255 * light, 255};
}

// A tile sheet of 8 columns: each 32 × 32 tile a coloured frame with a
// pattern that tells its index apart.
Rgba tile(std::int32_t x, std::int32_t y) {
  const std::int32_t n = (y / 32) * 8 + x / 32;
  const std::int32_t tx = x % 32, ty = y % 32;
  // 37 shares no factor with 64, so indexes 0 to 63 get 64 different hues, and neighbours land far
  // apart: 0, 37, then 10.
  const Rgba base = hue((n * 37 % 64) / 64.0, 0.15);
  if (tx == 0 || ty == 0 || tx == 31 || ty == 31) return {30, 30, 30, 255};
  const bool dot = ((tx / 4) + (ty / 4)) % (2 + n % 3) == 0;
  if (n % 4 == 3) {  // every fourth tile is a round sprite on transparency
    const double d = std::hypot(tx - 15.5, ty - 15.5);
    if (d > 12) return {0, 0, 0, 0};
    return mix(base, Rgba{255, 255, 255, 255}, dot ? 0.4 : 0.0);
  }
  return mix(base, Rgba{255, 255, 255, 255}, dot ? 0.5 : 0.0);
}

}  // namespace

std::vector<std::string> sample_names() {
  return {"photo", "gradient", "checker", "alpha", "sprite", "transparent", "white", "greymap",
          "tiles"};
}

bool make_sample(const std::string& name, std::int32_t width, std::int32_t height, Image& out) {
  out.width = width;
  out.height = height;
  out.bgra.assign(static_cast<std::size_t>(width) * height * 4, 0);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const double u = (x + 0.5) / width, v = (y + 0.5) / height;
      const double edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
      Rgba c;
      if (name == "photo") {
        c = photo(u, v);
      } else if (name == "gradient") {
        c = hue(u, v * 0.8);
      } else if (name == "checker") {
        c = ((x / 8) + (y / 8)) % 2 ? Rgba{230, 230, 230, 255} : Rgba{90, 90, 110, 255};
      } else if (name == "alpha") {
        c = photo(u, v);
        c.a = std::min(255.0, edge * 4 * 255);
      } else if (name == "sprite") {
        const double d = std::hypot(u - 0.5, v - 0.5);
        c = d < 0.42 ? mix(Rgba{255, 220, 60, 255}, Rgba{200, 40, 20, 255}, d / 0.42)
                     : Rgba{0, 0, 0, 0};
        // A thin rim fades the alpha from 255 at 0.42 to 0 at 0.48; at 0.45 it is 127.5.
        if (d >= 0.42 && d < 0.48) c = Rgba{200, 40, 20, (0.48 - d) / 0.06 * 255};
      } else if (name == "transparent") {
        c = {0, 0, 0, 0};
      } else if (name == "white") {
        c = {255, 255, 255, 255};
      } else if (name == "greymap") {
        const double d = std::min(1.0, std::hypot(u - 0.5, v - 0.5) / 0.7071);
        const double g = 255 * (0.5 + 0.5 * std::sin(d * 9.0 + u * 3.0)) * 0.3 + 255 * d * 0.7;
        c = {g, g, g, 255};
      } else if (name == "tiles") {
        c = tile(x, y);
      } else {
        // The name is only tested inside the loop, so out has already been resized and zeroed
        // here.
        return false;
      }
      put(out, x, y, c);
    }
  }
  return true;
}

}  // namespace zeltfx
