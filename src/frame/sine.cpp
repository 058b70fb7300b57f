#include "frame/sine.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zelt {

namespace {

std::uint32_t high_word(double x) noexcept {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return static_cast<std::uint32_t>(bits >> 32);
}

// Minimax polynomials on [-pi/4, pi/4]; x + y is the reduced argument with y
// the tail of the reduction.
double kernel_sin(double x, double y, bool has_tail) noexcept {
  constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                   S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                   S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  if ((high_word(x) & 0x7fffffff) < 0x3e400000) return x;  // |x| < 2^-27
  const double z = x * x;
  const double v = z * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  if (!has_tail) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

double kernel_cos(double x, double y) noexcept {
  constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                   C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                   C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  const std::uint32_t ix = high_word(x) & 0x7fffffff;
  if (ix < 0x3e400000) return 1.0;  // |x| < 2^-27
  const double z = x * x;
  const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
  if (ix < 0x3FD33333) return 1.0 - (0.5 * z - (z * r - x * y));  // |x| < 0.3
  double qx;
  if (ix > 0x3fe90000) {  // |x| > 0.78125
    qx = 0.28125;
  } else {
    const std::uint64_t bits = std::uint64_t{ix - 0x00200000u} << 32;  // x / 4, high word only
    std::memcpy(&qx, &bits, sizeof qx);
  }
  const double hz = 0.5 * z - qx;
  const double a = 1.0 - qx;
  return a - (hz - (z * r - x * y));
}

// Reduces x to y0 + y1 in [-pi/4, pi/4] and returns the quadrant count n
// (x = n * pi/2 + y0 + y1). For |x| <= 2^19 * pi/2.
int reduce_half_pi(double x, double& y0, double& y1) noexcept {
  constexpr double inv_pio2 = 6.36619772367581382433e-01;
  constexpr double pio2_1 = 1.57079632673412561417e+00, pio2_1t = 6.07710050650619224932e-11;
  constexpr double pio2_2 = 6.07710050630396597660e-11, pio2_2t = 2.02226624879595063154e-21;
  constexpr double pio2_3 = 2.02226624871116645580e-21, pio2_3t = 8.47842766036889956997e-32;
  const std::uint32_t hx = high_word(x);
  const std::uint32_t ix = hx & 0x7fffffff;
  const bool negative = (hx >> 31) != 0;
  if (ix < 0x4002d97c) {  // |x| < 3pi/4: n = ±1
    if (!negative) {
      double z = x - pio2_1;
      if (ix != 0x3ff921fb) {
        y0 = z - pio2_1t;
        y1 = (z - y0) - pio2_1t;
      } else {  // near pi/2: use 33 more bits of pi/2
        z -= pio2_2;
        y0 = z - pio2_2t;
        y1 = (z - y0) - pio2_2t;
      }
      return 1;
    }
    double z = x + pio2_1;
    if (ix != 0x3ff921fb) {
      y0 = z + pio2_1t;
      y1 = (z - y0) + pio2_1t;
    } else {
      z += pio2_2;
      y0 = z + pio2_2t;
      y1 = (z - y0) + pio2_2t;
    }
    return -1;
  }
  const double t = std::fabs(x);
  const int n = static_cast<int>(t * inv_pio2 + 0.5);
  const double fn = static_cast<double>(n);
  double r = t - fn * pio2_1;
  double w = fn * pio2_1t;  // good to 85 bits
  const int j = static_cast<int>(ix >> 20);
  y0 = r - w;
  int lost = j - static_cast<int>((high_word(y0) >> 20) & 0x7ff);
  if (lost > 16) {  // cancellation: a second round, good to 118 bits
    double u = r;
    w = fn * pio2_2;
    r = u - w;
    w = fn * pio2_2t - ((u - r) - w);
    y0 = r - w;
    lost = j - static_cast<int>((high_word(y0) >> 20) & 0x7ff);
    if (lost > 49) {  // a third round, good to 151 bits
      u = r;
      w = fn * pio2_3;
      r = u - w;
      w = fn * pio2_3t - ((u - r) - w);
      y0 = r - w;
    }
  }
  y1 = (r - y0) - w;
  if (negative) {
    y0 = -y0;
    y1 = -y1;
    return -n;
  }
  return n;
}

}  // namespace

double sine(double x) noexcept {
  const std::uint32_t ix = high_word(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) return kernel_sin(x, 0.0, false);  // |x| <= pi/4
  if (ix >= 0x7ff00000) return x - x;                      // NaN or infinity
  if (ix > 0x413921fb) return std::sin(x);                 // |x| > 2^19 * pi/2
  double y0, y1;
  const int n = reduce_half_pi(x, y0, y1);
  switch (n & 3) {
    case 0: return kernel_sin(y0, y1, true);
    case 1: return kernel_cos(y0, y1);
    case 2: return -kernel_sin(y0, y1, true);
    default: return -kernel_cos(y0, y1);
  }
}

}  // namespace zelt
