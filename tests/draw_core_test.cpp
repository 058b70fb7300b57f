// The outline walks on views: the fast walks (which skip what cannot reach
// the bitmap) against plain step-by-step walks of the same rules, and the
// shape properties of every small ellipse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <random>
#include <vector>

#include "draw/draw.h"
#include "test_host.h"

namespace {

using i64 = std::int64_t;
using zelt::BitmapView;
using zelt::FillColor;
using zelt_test::HostArena;

constexpr FillColor kInk{10, 20, 30, 255};

BitmapView view_of(std::int32_t id) { return *zelt::resolve_bitmap(id); }

void plain_fill(const BitmapView& v, i64 x, i64 y, i64 w, i64 h) {
  // Test coordinates stay well inside the 32-bit range.
  zelt::fill_region(v,
                    zelt::Rect{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                               static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)},
                    kInk);
}

// The circle outline stepped from every ring's first step, without any
// skipping.
void plain_circle(const BitmapView& v, i64 cx, i64 cy, i64 radius, i64 thickness, i64 start,
                  i64 end) {
  auto norm = [](i64 d) { return (d % 360 + 360) % 360; };
  start = norm(start), end = norm(end);
  if (start == 0 && end == 0) end = 360;
  auto in_arc = [&](i64 a) {
    return end > start ? start <= a && a <= end : end < start ? (a <= end || a >= start) : false;
  };
  for (i64 R = radius, t = thickness;; --R, --t) {
    const i64 r = R - 1;
    if (r == 0) {
      plain_fill(v, cx, cy, 1, 1);
      return;
    }
    if (r < 0) return;
    i64 X = r, E = -r, Xi = r - 1, Ei = -(r - 1), Y = 0;
    while (X >= Y) {
      const i64 len = X - Xi, a = 61 * Y / r;
      auto run = [&](i64 ang, i64 x, i64 y, i64 w, i64 h) {
        if (in_arc(ang)) plain_fill(v, x, y, w, h);
      };
      run(270 - a, cx + Xi + 1, cy + Y, len, 1);
      run(90 + a, cx - X, cy + Y, len, 1);
      if (Y != 0) run(270 + a, cx + Xi + 1, cy - Y, len, 1), run(90 - a, cx - X, cy - Y, len, 1);
      if (X != Y) {
        run(180 + a, cx + Y, cy + Xi + 1, 1, len), run(180 - a, cx - Y, cy + Xi + 1, 1, len);
        run(360 - a, cx + Y, cy - X, 1, len), run(a, cx - Y, cy - X, 1, len);
      }
      E += 2 * Y + 1, Ei += 2 * Y + 1, ++Y;
      if (E >= 0) E -= 2 * X - 1, --X;
      if (Ei >= 0) Ei -= 2 * Xi - 1, --Xi;
    }
    if (t <= 1) return;
  }
}

// The midpoint walk of radii (a, b), stepped in full: the largest and the
// smallest column held on each row 0..b, with the largest on row 0 raised
// to a (b >= 1).
struct PlainWalk {
  std::vector<i64> e_, xmin_;
  i64 e(i64 y) const { return e_[static_cast<std::size_t>(y)]; }
  i64 xmin(i64 y) const { return xmin_[static_cast<std::size_t>(y)]; }
  PlainWalk(i64 a, i64 b)
      : e_(static_cast<std::size_t>(b + 1), -1), xmin_(static_cast<std::size_t>(b + 1), -1) {
    const i64 A = a * a, B = b * b;
    i64 X = 0, Y = b, PX = 0, PY = 2 * A * b;
    auto hold = [&] {
      i64& top = e_[static_cast<std::size_t>(Y)];
      i64& low = xmin_[static_cast<std::size_t>(Y)];
      top = std::max(top, X);
      if (low < 0 || X < low) low = X;
    };
    hold();
    i64 P = B - A * b + A / 4;
    while (PX < PY) {
      ++X, PX += 2 * B;
      if (P < 0) {
        P += B + PX;
      } else {
        --Y, PY -= 2 * A;
        P += B + PX - PY;
      }
      hold();
    }
    P = B * X * X + B * X + B / 4 + A * (Y - 1) * (Y - 1) - A * B;
    while (Y > 0) {
      --Y, PY -= 2 * A;
      if (P > 0) {
        P += A - PY;
      } else {
        ++X, PX += 2 * B;
        P += A - PY + PX;
      }
      hold();
    }
    if (b >= 1) e_[0] = std::max(e_[0], a);
  }
};

void plain_ellipse(const BitmapView& v, i64 cx, i64 cy, i64 a, i64 b, i64 thickness) {
  for (i64 t = std::max<i64>(thickness, 1); t > 0; --t, --a, --b) {
    if (a < 0 || b < 0) return;
    if (b == 0) {
      plain_fill(v, cx, cy, 1, 1);
      continue;
    }
    if (a == 0) {
      plain_fill(v, cx, cy - b, 1, 1), plain_fill(v, cx, cy + b, 1, 1);
      continue;
    }
    const PlainWalk outer(a, b), inner(a - 1, b - 1);
    for (i64 y = 0; y <= b; ++y) {
      const i64 hi = outer.e(y), lo = std::min(y <= b - 1 ? inner.e(y) + 1 : 0, outer.xmin(y));
      for (const i64 row : {cy + y, cy - y}) {
        plain_fill(v, cx + lo, row, hi - lo + 1, 1);
        plain_fill(v, cx - hi, row, hi - lo + 1, 1);
      }
    }
  }
}

struct Pair {
  HostArena host;
  std::int32_t fast_id, plain_id;
  Pair(std::int32_t w, std::int32_t h) : host(std::size_t{8} << 20) {
    fast_id = host.bitmap(w, h), plain_id = host.bitmap(w, h);
  }
  BitmapView fast() { return view_of(fast_id); }
  BitmapView plain() { return view_of(plain_id); }
  bool same() const { return host.bytes(fast_id) == host.bytes(plain_id); }
};

TEST(DrawCore, CircleSkipsOnlyWhatCannotReachTheBitmap) {
  std::mt19937 rng(7);
  auto pick = [&](i64 lo, i64 hi) { return std::uniform_int_distribution<i64>(lo, hi)(rng); };
  for (int i = 0; i < 400; ++i) {
    const std::int32_t w = static_cast<std::int32_t>(pick(1, 40)), h = static_cast<std::int32_t>(pick(1, 40));
    const i64 radius = i % 4 == 0 ? pick(-3, 12) : pick(1, 2500);
    const i64 thickness = i % 3 == 0 ? pick(-2, 4) : pick(1, 60);
    const i64 reach = radius + 10;
    const i64 cx = pick(-reach, w + reach), cy = pick(-reach, h + reach);
    const i64 start = pick(-400, 400), end = i % 5 == 0 ? start + 360 * pick(-1, 1) : pick(-400, 400);
    Pair p(w, h);
    zelt::draw_circle(p.fast(), static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy),
                      static_cast<std::int32_t>(radius), static_cast<std::int32_t>(thickness),
                      static_cast<std::int32_t>(start), static_cast<std::int32_t>(end), kInk);
    plain_circle(p.plain(), cx, cy, radius, thickness, start, end);
    ASSERT_TRUE(p.same()) << w << "x" << h << " centre " << cx << "," << cy << " radius " << radius
                          << " thickness " << thickness << " angles " << start << "," << end;
  }
}

TEST(DrawCore, EllipseSkipsOnlyWhatCannotReachTheBitmap) {
  std::mt19937 rng(11);
  auto pick = [&](i64 lo, i64 hi) { return std::uniform_int_distribution<i64>(lo, hi)(rng); };
  for (int i = 0; i < 1500; ++i) {
    const std::int32_t w = static_cast<std::int32_t>(pick(1, 24)), h = static_cast<std::int32_t>(pick(1, 24));
    i64 a, b;
    switch (i % 4) {
      case 0: a = pick(-2, 40), b = pick(-2, 40); break;          // small rings
      case 1: a = pick(1, 3000), b = pick(1, 3000); break;        // large rings
      case 2: a = pick(1000, 40000), b = pick(1, 30); break;      // flat
      default: a = pick(1, 30), b = pick(1000, 40000); break;     // tall
    }
    const i64 thickness = pick(-1, 6);
    // Centres anywhere, or such that the bitmap holds the ring's end
    // points or the place where it turns 45 degrees (where the walk goes
    // from one region to the other).
    i64 cx, cy;
    const double fa = static_cast<double>(a), fb = static_cast<double>(b);
    const double turn = std::sqrt(fa * fa + fb * fb);
    switch (pick(0, 2)) {
      case 0: cx = pick(-a - 20, w + a + 20), cy = pick(-b - 20, h + b + 20); break;
      case 1:
        cx = (pick(0, 1) ? -a : w + a) + pick(-30, 30);
        cy = (pick(0, 1) ? -b : h + b) + pick(-30, 30);
        break;
      default:
        cx = w / 2 - static_cast<i64>(a > 0 ? fa * fa / turn : 0) + pick(-3, 3);
        cy = h / 2 + static_cast<i64>(b > 0 ? fb * fb / turn : 0) + pick(-3, 3);
        break;
    }
    Pair p(w, h);
    zelt::draw_ellipse(p.fast(), static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy),
                       static_cast<std::int32_t>(a), static_cast<std::int32_t>(b),
                       static_cast<std::int32_t>(thickness), kInk);
    plain_ellipse(p.plain(), cx, cy, a, b, thickness);
    ASSERT_TRUE(p.same()) << w << "x" << h << " centre " << cx << "," << cy << " radii " << a << ","
                          << b << " thickness " << thickness;
  }
}

TEST(DrawCore, EllipseWindowsMatchTheSteppedWalkForEverySmallRing) {
  // A 9 × 7 bitmap over the ring's turn, its side end point and its top.
  int failures = 0;
  for (i64 a = 1; a <= 60; ++a)
    for (i64 b = 1; b <= 60; ++b) {
      const double fa = static_cast<double>(a), fb = static_cast<double>(b);
      const double turn = std::sqrt(fa * fa + fb * fb);
      const i64 tx = static_cast<i64>(fa * fa / turn), ty = static_cast<i64>(fb * fb / turn);
      const i64 centres[][2] = {{4 - tx, 3 + ty}, {4 - a, 3}, {4, 3 + b}};
      for (const auto& c : centres)
        for (const i64 thickness : {1, 2}) {
          Pair p(9, 7);
          zelt::draw_ellipse(p.fast(), static_cast<std::int32_t>(c[0]),
                             static_cast<std::int32_t>(c[1]), static_cast<std::int32_t>(a),
                             static_cast<std::int32_t>(b), static_cast<std::int32_t>(thickness), kInk);
          plain_ellipse(p.plain(), c[0], c[1], a, b, thickness);
          if (!p.same() && ++failures <= 5)
            ADD_FAILURE() << "radii " << a << "," << b << " centre " << c[0] << "," << c[1];
        }
    }
  EXPECT_EQ(failures, 0);
}

// Rings whose box lies inside the bitmap are set by direct stores, the
// others through the clipped fill; a thick outline near an edge mixes both.
// Every small ring inside, at the edges and just across them, then random
// outlines inside, across the edges and outside, against the plain walks
// (which fill every run through the clipping).
// Two bitmaps of one background byte, each with two rows and a few pixels
// of guard bytes before and after it, which no outline may change.
struct Reused {
  std::vector<std::uint8_t> fast_px, plain_px;
  std::int32_t w = 0, h = 0;
  std::size_t guard = 0;
  void reset(std::int32_t width, std::int32_t height, std::uint32_t seed) {
    w = width, h = height, guard = (std::size_t(width) * 2 + 8) * 4;
    const std::size_t n = std::size_t(width) * std::size_t(height) * 4 + 2 * guard;
    for (auto* px : {&fast_px, &plain_px}) px->assign(n, static_cast<std::uint8_t>(seed & 0x7F));
    for (std::size_t k = 0; k < guard; ++k) fast_px[k] = fast_px[n - 1 - k] = 0xEE;
  }
  static BitmapView view(std::vector<std::uint8_t>& px, std::int32_t w, std::int32_t h, std::size_t guard) {
    std::uint8_t* base = px.data() + guard;
    return {w, h, base + std::size_t(h - 1) * std::size_t(w) * 4, base};
  }
  BitmapView fast() { return view(fast_px, w, h, guard); }
  BitmapView plain() { return view(plain_px, w, h, guard); }
  bool same() const {
    const std::size_t n = fast_px.size();
    for (std::size_t k = 0; k < guard; ++k)
      if (fast_px[k] != 0xEE || fast_px[n - 1 - k] != 0xEE) return false;
    return std::equal(fast_px.begin() + std::ptrdiff_t(guard), fast_px.end() - std::ptrdiff_t(guard),
                      plain_px.begin() + std::ptrdiff_t(guard));
  }
};

TEST(DrawCore, DirectStoresMatchTheClippedFillsForSmallRings) {
  Reused p;
  int failures = 0;
  // Centre (64, 64) on 129 × 129, and centres whose box just touches or
  // just crosses the left and top edges.
  for (i64 a = 1; a <= 60; ++a)
    for (i64 b = 1; b <= 60; ++b)
      for (const auto& c : {std::pair<i64, i64>{64, 64}, {a, b}, {a - 1, 64}, {64, b - 1}})
        for (const i64 thickness : {1, 4}) {
          p.reset(129, 129, static_cast<std::uint32_t>(a * 61 + b));
          zelt::draw_ellipse(p.fast(), static_cast<std::int32_t>(c.first),
                             static_cast<std::int32_t>(c.second), static_cast<std::int32_t>(a),
                             static_cast<std::int32_t>(b), static_cast<std::int32_t>(thickness), kInk);
          plain_ellipse(p.plain(), c.first, c.second, a, b, thickness);
          if (!p.same() && ++failures <= 5)
            ADD_FAILURE() << "radii " << a << "," << b << " centre " << c.first << "," << c.second
                          << " thickness " << thickness;
        }
  for (i64 radius = 1; radius <= 64; ++radius)
    for (const i64 edge : {i64{64}, radius - 1, radius - 2, 129 - radius, 130 - radius})
      for (const i64 thickness : {1, 4})
        for (const auto& arc : {std::pair<i64, i64>{0, 0}, {30, 290}, {300, 40}}) {
          p.reset(129, 129, static_cast<std::uint32_t>(radius));
          zelt::draw_circle(p.fast(), static_cast<std::int32_t>(edge), 64,
                            static_cast<std::int32_t>(radius), static_cast<std::int32_t>(thickness),
                            static_cast<std::int32_t>(arc.first), static_cast<std::int32_t>(arc.second),
                            kInk);
          plain_circle(p.plain(), edge, 64, radius, thickness, arc.first, arc.second);
          if (!p.same() && ++failures <= 5)
            ADD_FAILURE() << "radius " << radius << " centre " << edge << ",64 thickness " << thickness
                          << " angles " << arc.first << "," << arc.second;
        }
  EXPECT_EQ(failures, 0);
}

TEST(DrawCore, DirectStoresMatchTheClippedFillsOnRandomOutlines) {
  std::mt19937 rng(23);
  auto pick = [&](i64 lo, i64 hi) { return std::uniform_int_distribution<i64>(lo, hi)(rng); };
  Reused p;
  // A centre coordinate on an axis of n pixels for a ring of radius r:
  // with the box inside (when it fits), with the box at or one past an
  // edge, or anywhere near the bitmap.
  auto place = [&](i64 r, i64 n) -> i64 {
    switch (pick(0, 2)) {
      case 0: return r <= n - 1 - r ? pick(r, n - 1 - r) : pick(0, n - 1);
      case 1: return pick(0, 1) ? r - pick(0, 1) : n - 1 - r + pick(0, 1);
      default: return pick(-r - 5, n + r + 5);
    }
  };
  for (int i = 0; i < 4000; ++i) {
    const auto w = static_cast<std::int32_t>(pick(1, 150)), h = static_cast<std::int32_t>(pick(1, 150));
    p.reset(w, h, static_cast<std::uint32_t>(i));
    const i64 thickness = i % 5 == 0 ? pick(-2, 2) : i % 5 == 1 ? pick(50, 200) : pick(1, 8);
    const bool full = pick(0, 1) != 0;
    if (i % 2 == 0) {
      const i64 radius = i % 8 == 0 ? pick(-3, 4) : pick(1, 90);
      const i64 cx = place(radius - 1, w), cy = place(radius - 1, h);
      const i64 start = full ? 0 : pick(-400, 400), end = full ? 360 * pick(-1, 1) : pick(-400, 400);
      zelt::draw_circle(p.fast(), static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy),
                        static_cast<std::int32_t>(radius), static_cast<std::int32_t>(thickness),
                        static_cast<std::int32_t>(start), static_cast<std::int32_t>(end), kInk);
      plain_circle(p.plain(), cx, cy, radius, thickness, start, end);
      ASSERT_TRUE(p.same()) << w << "x" << h << " centre " << cx << "," << cy << " radius " << radius
                            << " thickness " << thickness << " angles " << start << "," << end;
    } else {
      const i64 a = i % 8 == 1 ? pick(-2, 3) : pick(1, 90), b = i % 8 == 3 ? pick(-2, 3) : pick(1, 90);
      const i64 cx = place(a, w), cy = place(b, h);
      zelt::draw_ellipse(p.fast(), static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy),
                         static_cast<std::int32_t>(a), static_cast<std::int32_t>(b),
                         static_cast<std::int32_t>(thickness), kInk);
      plain_ellipse(p.plain(), cx, cy, a, b, thickness);
      ASSERT_TRUE(p.same()) << w << "x" << h << " centre " << cx << "," << cy << " radii " << a << ","
                            << b << " thickness " << thickness;
    }
  }
}

// Pixel sets of outlines drawn around the centre of a canvas with room to
// spare on every side.
class Canvas {
 public:
  Canvas(i64 rx, i64 ry)
      : w_(static_cast<std::int32_t>(2 * rx + 5)), h_(static_cast<std::int32_t>(2 * ry + 5)),
        cx_(rx + 2), cy_(ry + 2), host_(std::size_t{1} << 20), id_(host_.bitmap(w_, h_)) {}
  void ellipse(i64 rx, i64 ry, i64 thickness) {
    zelt::draw_ellipse(view_of(id_), static_cast<std::int32_t>(cx_),
                       static_cast<std::int32_t>(cy_), static_cast<std::int32_t>(rx),
                       static_cast<std::int32_t>(ry), static_cast<std::int32_t>(thickness), kInk);
    set_.assign(static_cast<std::size_t>(w_) * h_, 0);
    for (std::int32_t y = 0; y < h_; ++y)
      for (std::int32_t x = 0; x < w_; ++x) set_[idx(x, y)] = host_.get(id_, x, y).a != 0;
  }
  bool at(i64 x, i64 y) const {
    return x >= 0 && y >= 0 && x < w_ && y < h_ && set_[idx(x, y)];
  }
  // Every row of the box has a pixel on each side of the centre column (or
  // on it), every column one on each side of the centre row.
  bool closed(i64 rx, i64 ry) const {
    for (i64 y = cy_ - ry; y <= cy_ + ry; ++y) {
      bool left = false, right = false;
      for (i64 x = 0; x < w_; ++x)
        if (at(x, y)) left |= x <= cx_, right |= x >= cx_;
      if (!left || !right) return false;
    }
    for (i64 x = cx_ - rx; x <= cx_ + rx; ++x) {
      bool up = false, down = false;
      for (i64 y = 0; y < h_; ++y)
        if (at(x, y)) up |= y <= cy_, down |= y >= cy_;
      if (!up || !down) return false;
    }
    return true;
  }
  bool inside_box(i64 rx, i64 ry) const {
    for (i64 y = 0; y < h_; ++y)
      for (i64 x = 0; x < w_; ++x)
        if (at(x, y) && (std::abs(x - cx_) > rx || std::abs(y - cy_) > ry)) return false;
    return true;
  }
  // Number of 8-connected components of set pixels (connected = true) or
  // 4-connected components of unset pixels that touch neither the canvas
  // border nor the centre (connected = false): holes.
  int components(bool ink) const {
    std::vector<char> seen(set_.size(), 0);
    auto flood = [&](i64 x0, i64 y0) {
      std::queue<std::pair<i64, i64>> q;
      q.push({x0, y0}), seen[idx(x0, y0)] = 1;
      while (!q.empty()) {
        const auto [x, y] = q.front();
        q.pop();
        for (i64 dy = -1; dy <= 1; ++dy)
          for (i64 dx = -1; dx <= 1; ++dx) {
            if (!ink && dx != 0 && dy != 0) continue;
            const i64 u = x + dx, v = y + dy;
            if (u < 0 || v < 0 || u >= w_ || v >= h_ || at(u, v) != ink || seen[idx(u, v)]) continue;
            seen[idx(u, v)] = 1, q.push({u, v});
          }
      }
    };
    if (!ink) {
      flood(0, 0);  // the corner lies outside every outline
      if (!at(cx_, cy_)) flood(cx_, cy_);
    }
    int n = 0;
    for (i64 y = 0; y < h_; ++y)
      for (i64 x = 0; x < w_; ++x)
        if (at(x, y) == ink && !seen[idx(x, y)]) ++n, flood(x, y);
    return n;
  }

 private:
  std::size_t idx(i64 x, i64 y) const { return static_cast<std::size_t>(y * w_ + x); }
  std::int32_t w_, h_;
  i64 cx_, cy_;
  HostArena host_;
  std::int32_t id_;
  std::vector<char> set_;
};

TEST(DrawCore, EveryEllipseUpTo60IsClosedConnectedAndInsideItsBox) {
  int failures = 0;
  for (i64 rx = 1; rx <= 60; ++rx)
    for (i64 ry = 1; ry <= 60; ++ry) {
      Canvas c(rx, ry);
      c.ellipse(rx, ry, 1);
      const bool ok = c.closed(rx, ry) && c.inside_box(rx, ry) && c.components(true) == 1 &&
                      c.at(rx + 2 - rx, ry + 2) && c.at(rx + 2 + rx, ry + 2);
      if (!ok && ++failures <= 5) ADD_FAILURE() << "radii " << rx << "," << ry;
    }
  EXPECT_EQ(failures, 0);
}

TEST(DrawCore, ThickEllipsesUpTo60HaveNoHolesBetweenTheirRings) {
  int failures = 0;
  for (const i64 thickness : {2, 3, 5})
    for (i64 rx = 1; rx <= 60; ++rx)
      for (i64 ry = 1; ry <= 60; ++ry) {
        Canvas c(rx, ry);
        c.ellipse(rx, ry, thickness);
        const bool ok = c.components(false) == 0 && c.inside_box(rx, ry);
        if (!ok && ++failures <= 5)
          ADD_FAILURE() << "radii " << rx << "," << ry << " thickness " << thickness;
      }
  EXPECT_EQ(failures, 0);
}

}  // namespace
