// Ellipse outlines, ring by ring, one horizontal run per row and side
// through the rectangle fill, or, for rings wholly inside the bitmap, by
// direct stores.
//
// One ring with radii (a, b) uses the midpoint walk of (a, b), the outer
// walk, and that of (a − 1, b − 1), the inner walk. A walk starts at
// (0, b); in region 1 (while 2B·X < 2A·Y, A = a², B = b²) every step moves
// one column right and, when the midpoint (X, Y − 1/2) is on or outside the
// ellipse, one row down; in region 2 (while Y > 0) every step moves one row
// down and, when the midpoint (X + 1/2, Y) is inside, one column right.
// With the decision terms kept exactly, the tests are
//   region 1: F1(x, y) = 4B·x² + A·(2y − 1)² − 4AB >= 0   (step down),
//   region 2: F2(x, y) = B·(x² + x) + floor(B / 4) + A·y² − AB <= 0  (step right).
// For each row y the walk holds one or more columns: e(y) is the largest,
// xmin(y) the smallest, and e(0) is raised to a when b >= 1, so that the
// outline reaches its end points (cx ± a, cy). The ring draws, on the rows
// cy ± y, the columns lo..hi on each side of the centre with hi = e(y) and
// lo = min(e_inner(y) + 1, xmin(y)) (e_inner(y) = −1 above the inner walk).
//
// Only rows of the bitmap matter, so the walk is not stepped from its start:
// where it provably follows its closed form (the rounding of the ellipse to
// the nearest row or column, without lagging behind) its state at a row is
// computed directly, and it is stepped only between such places.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "draw/draw.h"

namespace zelt {
namespace {

using i64 = std::int64_t;

// Rings whose radii have a product of 2^30 or more would overflow even the
// 64-bit decision terms; they are not drawn.
constexpr i64 kRingLimit = i64{1} << 30;

class EllipseWalk {
 public:
  struct Row {
    i64 xmin, xmax;
  };

  // Radii with a, b >= 0 and a·b < 2^30: every product below then stays
  // under 2^63 (checked per term in the comments).
  EllipseWalk(i64 a, i64 b) noexcept : a_(a), b_(b), A_(a * a), B_(b * b) {}

  // Positions the walk so that next() gives row `top` (0 <= top <= b).
  void seek(i64 top) noexcept {
    if (b_ == 0) {
      phase_ = Phase::Region1, x_ = 0, y_ = 0;
      return;
    }
    if (phase_ == Phase::Closed && top <= y_) {
      y_ = top;
      return;
    }
    if (top == b_) {
      phase_ = Phase::Region1, x_ = 0, y_ = b_;
      return;
    }
    if (region1_jump(top)) {
      phase_ = Phase::Region1, x_ = row_drop(top + 1), y_ = top;
      return;
    }
    const i64 y1 = lowest_jump_row();
    phase_ = Phase::Region1;
    if (y1 < 0)
      x_ = 0, y_ = b_;
    else
      x_ = row_drop(y1 + 1), y_ = y1;
    while (y_ > top) {
      next();
      if (phase_ == Phase::Closed && top <= y_) y_ = top;
    }
  }

  // A lower bound on every column the walk holds on the rows 0..top,
  // found without walking (0 when none is at hand). Rows at and above a
  // row y_j where the walk provably enters at row_drop(y_j + 1) (see
  // region1_jump) are region-1 rows, entered at row_drop(y + 1) or later;
  // below y_j the columns only grow.
  i64 column_floor(i64 top) const noexcept {
    if (a_ == 0 || b_ < 2 || top >= b_) return 0;
    const double turn =
        static_cast<double>(B_) / std::sqrt(static_cast<double>(A_) + static_cast<double>(B_));
    const i64 yj = std::clamp<i64>(static_cast<i64>(turn) + 2, 0, b_ - 1);
    if (!region1_jump(yj)) return 0;
    i64 bound = row_drop(yj + 1);
    if (top > yj) bound = std::min(bound, row_drop(top + 1));
    return bound;
  }

  // An upper bound on every column the walk holds on the rows
  // bottom..b, found without walking, or −1 when none is at hand. Above a
  // row y_j where region1_jump holds, the walk leaves each row y at
  // row_drop(y) exactly, so rows from bottom > y_j up hold at most
  // row_drop(bottom) − 1.
  i64 column_ceiling(i64 bottom) const noexcept {
    if (a_ == 0 || b_ < 2 || bottom < 1) return -1;
    const double turn =
        static_cast<double>(B_) / std::sqrt(static_cast<double>(A_) + static_cast<double>(B_));
    const i64 yj = std::clamp<i64>(static_cast<i64>(turn) + 2, 0, b_ - 1);
    if (bottom <= yj || !region1_jump(yj)) return -1;
    return row_drop(bottom) - 1;
  }

  // Row y of the walk, then moves to row y − 1.
  Row next() noexcept {
    if (b_ == 0) return {0, 0};  // the walk of a flat ring is its start (0, 0)
    Row row{};
    const i64 y = y_;
    switch (phase_) {
      case Phase::Region1: {
        // Head (X, Y) of region 1: the walk stays on row Y for the columns
        // X, X + 1, ... until it steps down (at the first column x > X with
        // F1(x, Y) >= 0) or region 1 ends (at the first x >= X with
        // B·x >= A·Y).
        const i64 x_drop = std::max(x_ + 1, row_drop(y));
        const i64 x_end = region1_end_column(x_, x_drop, y);
        if (x_end < x_drop) {
          row = {x_, x_end};
          phase_ = Phase::Region2, x_ = x_end;
        } else {
          row = {x_, x_drop - 1};
          x_ = x_drop;
        }
        break;
      }
      case Phase::Region2:
        row = {x_, x_};
        break;
      case Phase::Closed: {
        const i64 q = column_right(y);
        const i64 x = ahead_ ? std::max(ref_x_, q) : std::min(ref_x_ + (ref_y_ - y), q);
        row = {x, x};
        break;
      }
    }
    if (y == 0 && b_ >= 1) row.xmax = std::max(row.xmax, a_);
    // Moves to row y − 1 (region 2 and the closed form).
    if (phase_ == Phase::Region2 && y > 0) {
      if (steep_from(y)) {
        phase_ = Phase::Closed, ref_x_ = x_, ref_y_ = y, ahead_ = x_ >= column_right(y);
      } else if (!outside2(x_, y - 1)) {
        ++x_;
      }
    }
    y_ = y - 1;
    return row;
  }

 private:
  enum class Phase { Region1, Region2, Closed };

  // F1(x, y) >= 0: the midpoint (x, y − 1/2) is on or outside the ellipse.
  // True for x >= a. Terms: 4B·x² < 4(ab)², A·(2y − 1)² <= 4a²b² + a².
  bool outside1(i64 x, i64 y) const noexcept {
    if (x >= a_) return true;
    const i64 t = 2 * y - 1;
    return 4 * B_ * x * x + A_ * t * t >= 4 * A_ * B_;
  }

  // F2(x, y) > 0: the midpoint (x + 1/2, y) is outside, with the decision
  // term's fraction dropped. True for x > a (and for x = a when a >= 1).
  // Terms: B·(x² + x) <= b²(a + 1)(a + 2), A·y² <= AB.
  bool outside2(i64 x, i64 y) const noexcept {
    if (x > a_ + 1 || (x >= a_ && a_ >= 1)) return true;
    return B_ * (x * x + x) + B_ / 4 + A_ * y * y - A_ * B_ > 0;
  }

  // Smallest x >= 0 with outside1(x, y): the column where the walk steps
  // down from row y (1 <= y <= b); at most a.
  i64 row_drop(i64 y) const noexcept {
    if (a_ == 0) return 0;
    const double t = 2.0 * static_cast<double>(y) - 1.0;
    const double n = static_cast<double>(A_) * (4.0 * static_cast<double>(B_) - t * t);
    const double guess = std::ceil(std::sqrt(std::max(n, 0.0) / (4.0 * static_cast<double>(B_))));
    i64 x = std::clamp<i64>(static_cast<i64>(std::min(guess, 4e18)), 0, a_);
    while (x > 0 && outside1(x - 1, y)) --x;
    while (!outside1(x, y)) ++x;
    return x;
  }

  // Smallest x >= 0 with outside2(x, y): the column region 2 settles on at
  // row y; at most max(a, 1).
  i64 column_right(i64 y) const noexcept {
    const double k = static_cast<double>(A_) * (static_cast<double>(B_) - static_cast<double>(y) * static_cast<double>(y));
    const double guess = std::floor(std::sqrt(std::max(k, 0.0) / static_cast<double>(B_)) - 0.5) + 1.0;
    i64 x = std::clamp<i64>(static_cast<i64>(std::max(guess, 0.0)), 0, a_ + 1);
    while (x > 0 && outside2(x - 1, y)) --x;
    while (!outside2(x, y)) ++x;
    return x;
  }

  // The first column x in from..to − 1 with B·x >= A·y, where region 1
  // ends on row y, or `to` when it does not end there. B·x <= b²·max(a, X + 1)
  // and A·y <= a²b stay below 2^61.
  i64 region1_end_column(i64 from, i64 to, i64 y) const noexcept {
    const i64 target = A_ * y;
    if (B_ * from >= target) return from;
    if (B_ * (to - 1) < target) return to;
    // B·from < target <= B·(to − 1): the answer lies in from + 1 .. to − 1.
    const double guess = std::ceil(static_cast<double>(target) / static_cast<double>(B_));
    i64 x = std::clamp<i64>(static_cast<i64>(std::min(guess, 4e18)), from + 1, to - 1);
    while (x > from + 1 && B_ * (x - 1) >= target) --x;
    while (B_ * x < target) ++x;
    return x;
  }

  // Whether the walk's head at row y (0 <= y < b) is the closed form
  // (row_drop(y + 1), y), still in region 1: every row above was left
  // without lag, which holds when the ellipse falls by a whole column or
  // more per row from row y + 1 up (2A·j − B >= 2B·row_drop(j + 1) at
  // j = y + 1, and then for every j above), and the head has not reached
  // the end of region 1. True on an interval [y1, b − 1].
  bool region1_jump(i64 y) const noexcept {
    if (a_ == 0 || y < 0 || y >= b_) return false;
    const i64 x = row_drop(y + 1);
    if (B_ * x >= A_ * y) return false;
    if (y == b_ - 1) return true;
    const i64 j = y + 1;
    return 2 * A_ * j - B_ >= 2 * B_ * row_drop(j + 1);
  }

  // The lowest row y1 with region1_jump(y1), or −1: bisection, started
  // from a window around the row where the ellipse turns 45 degrees,
  // b² / sqrt(a² + b²), when the window holds the boundary.
  i64 lowest_jump_row() const noexcept {
    const double turn =
        static_cast<double>(B_) / std::sqrt(static_cast<double>(A_) + static_cast<double>(B_));
    const i64 guess = std::clamp<i64>(static_cast<i64>(turn), 0, b_ - 1);
    const i64 g_hi = std::min(guess + 2, b_ - 1), g_lo = std::max<i64>(guess - 2, 0);
    i64 lo, hi;  // region1_jump(lo) fails (or lo = −1), region1_jump(hi) holds
    if (region1_jump(g_hi)) {
      hi = g_hi;
      lo = region1_jump(g_lo) ? -1 : g_lo;
      if (lo < 0) hi = g_lo;
    } else {
      if (!region1_jump(b_ - 1)) return -1;
      lo = g_hi, hi = b_ - 1;
    }
    while (hi - lo > 1) {
      const i64 mid = lo + (hi - lo) / 2;
      (region1_jump(mid) ? hi : lo) = mid;
    }
    return hi;
  }

  // Whether every region-2 step from row y down moves at most one column
  // from one settled column to the next: the ellipse widens by at most one
  // column per row there, A·(2y − 1) <= B·max(1, 2·column_right(y)).
  // Then, from the walk's column X at row y, the column at each lower row
  // is max(X, column_right) when X is not left of it, and otherwise X plus
  // one per row until it meets column_right. Terms: A·2y <= 2a²b.
  bool steep_from(i64 y) const noexcept {
    return A_ * (2 * y - 1) <= B_ * std::max<i64>(1, 2 * column_right(y));
  }

  i64 a_, b_, A_, B_;
  Phase phase_ = Phase::Region1;
  i64 x_ = 0, y_ = 0;
  i64 ref_x_ = 0, ref_y_ = 0;
  bool ahead_ = false;
};

// The same midpoint walk stepped from its start (0, b), one step at a time
// with the decision terms of the walk kept incrementally, for a ring whose
// every row is drawn: the rows b, b − 1, ..., 0 in turn, each with the
// smallest and the largest column the walk holds on it, and e(0) raised to
// a when b >= 1. Region 1 steps one column right and, when P >= 0, one row
// down; region 2 steps one row down and, when P <= 0, one column right:
//   region 1: P starts at B − A·b + floor(A / 4) (while 2B·X < 2A·Y),
//   region 2: P starts at B·X² + B·X + floor(B / 4) + A·(Y − 1)² − AB.
// Radii as for EllipseWalk (a·b < 2^30), so every term stays below 2^63.
class SteppedEllipseWalk {
 public:
  SteppedEllipseWalk(i64 a, i64 b) noexcept
      : a_(a), b_(b), A_(a * a), B_(b * b), y_(b), px_(0), py_(2 * A_ * b),
        p_(B_ - A_ * b + A_ / 4) {}

  // Row y of the walk (the next one down), then moves to row y − 1.
  EllipseWalk::Row next() noexcept {
    const i64 y = y_;
    EllipseWalk::Row row{x_, x_};
    if (region1_) {
      while (px_ < py_) {
        ++x_, px_ += 2 * B_;
        if (p_ < 0) {
          p_ += B_ + px_;
          row.xmax = x_;
        } else {
          --y_, py_ -= 2 * A_;
          p_ += B_ + px_ - py_;
          return raised(row, y);
        }
      }
      region1_ = false;
      p_ = B_ * x_ * x_ + B_ * x_ + B_ / 4 + A_ * (y_ - 1) * (y_ - 1) - A_ * B_;
    }
    if (y_ > 0) {
      --y_, py_ -= 2 * A_;
      if (p_ > 0) {
        p_ += A_ - py_;
      } else {
        ++x_, px_ += 2 * B_;
        p_ += A_ - py_ + px_;
      }
    }
    return raised(row, y);
  }

 private:
  EllipseWalk::Row raised(EllipseWalk::Row row, i64 y) const noexcept {
    if (y == 0 && b_ >= 1) row.xmax = std::max(row.xmax, a_);
    return row;
  }

  i64 a_, b_, A_, B_;
  i64 x_ = 0, y_;
  i64 px_, py_, p_;
  bool region1_ = true;
};

class EllipseDrawer {
 public:
  EllipseDrawer(const BitmapView& view, i64 cx, i64 cy, FillColor color) noexcept
      : view_(view), cx_(cx), cy_(cy), color_(color),
        rows_(axis_span(cy, view.height)), cols_(axis_span(cx, view.width)) {
    const std::uint8_t px[4] = {color.blue, color.green, color.red, color.alpha};
    std::memcpy(&word_, px, 4);
  }

  const AxisSpan& rows() const noexcept { return rows_; }
  const AxisSpan& cols() const noexcept { return cols_; }

  // The ring with radii a, b >= 1 (a·b < 2^30), on the rows of the bitmap.
  void ring(i64 a, i64 b) noexcept {
    // Rows cy ± y outside the bitmap set nothing: only y in rows_ matter.
    const i64 top = std::min(rows_.hi, b), bottom = rows_.lo;
    if (bottom > top) return;
    // lo = min(e_inner + 1, xmin) on every row is at least the two walks'
    // column floors; when that lies beyond the bitmap's farthest column
    // the ring sets no pixel. The inner walk of one ring is the outer walk
    // of the next, at the same rows, so its floor and its positioned state
    // carry over.
    const i64 inner_top = std::min(top, b - 1);
    const i64 floor_outer =
        floor_a_ == a && floor_b_ == b ? floor_ : EllipseWalk(a, b).column_floor(top);
    floor_ = EllipseWalk(a - 1, b - 1).column_floor(inner_top), floor_a_ = a - 1, floor_b_ = b - 1;
    const bool carried = carry_a_ == a && carry_b_ == b;
    carry_a_ = carry_b_ = -1;
    if (std::min(floor_ + 1, floor_outer) > cols_.hi) return;

    EllipseWalk outer(a, b);
    if (carried) {
      outer = carry_;
    } else {
      outer.seek(top);
    }
    EllipseWalk inner(a - 1, b - 1);
    inner.seek(inner_top);
    carry_ = inner, carry_a_ = a - 1, carry_b_ = b - 1;

    // e and xmin only shrink as y grows, and so does e_inner: lo at the
    // top row and hi at the bottom row bound every row's run. A ring whose
    // runs all start beyond the bitmap's farthest column, or all end before
    // its nearest one, sets no pixel.
    i64 y = top;
    EllipseWalk::Row o = outer.next();
    i64 e_inner = y <= b - 1 ? inner.next().xmax : -1;
    if (std::min(e_inner + 1, o.xmin) > cols_.hi) return;
    if (const i64 ceiling = outer_ceiling(a, b, bottom); ceiling >= 0) {
      if (ceiling < cols_.lo) return;
    } else {
      EllipseWalk probe(a, b);
      probe.seek(bottom);
      if (probe.next().xmax < cols_.lo) return;
    }
    for (;;) {
      row_pair(y, std::min(e_inner + 1, o.xmin), o.xmax);
      if (--y < bottom) break;
      o = outer.next();
      e_inner = y <= b - 1 ? inner.next().xmax : -1;
    }
  }

  // Whether the ring's box cx ± a, cy ± b lies inside the bitmap: then
  // every row of the ring is drawn.
  bool ring_inside(i64 a, i64 b) const noexcept {
    return cx_ - a >= 0 && cx_ + a < view_.width && cy_ - b >= 0 && cy_ + b < view_.height;
  }

  // A ring inside the bitmap (ring_inside; a, b >= 1, a·b < 2^30): both
  // walks stepped from their starts, each row's runs set by stores at
  // running addresses instead of clipped fills. The pixels are those of
  // ring(); only the order of the stores differs, which cannot show, every
  // store setting the same colour. A row reaching past the bitmap's columns
  // (no walk passes column a, but the stores do not rely on it) goes
  // through the clipped fill.
  void ring_direct(i64 a, i64 b) noexcept {
    carry_a_ = carry_b_ = -1, floor_a_ = floor_b_ = -1;
    SteppedEllipseWalk outer(a, b), inner(a - 1, b - 1);
    std::uint8_t* const c = view_.pixel_at(static_cast<std::int32_t>(cx_), static_cast<std::int32_t>(cy_));
    const std::ptrdiff_t down = -view_.row_stride();  // one row down
    const i64 reach = std::min<i64>(cx_, view_.width - 1 - cx_);
    for (i64 y = b; y >= 0; --y) {
      const EllipseWalk::Row o = outer.next();
      const i64 e_inner = y <= b - 1 ? inner.next().xmax : -1;
      const i64 lo = std::min(e_inner + 1, o.xmin), hi = o.xmax;
      if (hi < lo) continue;
      if (hi > reach) {
        row_pair(y, lo, hi);
        continue;
      }
      // The rows cy ± y (the same row twice when y = 0).
      const auto d = static_cast<std::ptrdiff_t>(y);
      spans(c + d * down, lo, hi);
      spans(c - d * down, lo, hi);
    }
  }

  static i64 outer_ceiling(i64 a, i64 b, i64 bottom) noexcept {
    return EllipseWalk(a, b).column_ceiling(bottom);
  }

  // Rings with a radius of 0: the centre (b = 0) or the two end points.
  void end_points(i64 b) noexcept {
    fill_run(view_, cx_, cy_ - b, 1, 1, color_);
    fill_run(view_, cx_, cy_ + b, 1, 1, color_);
  }

 private:
  // Columns cx + lo .. cx + hi and cx − hi .. cx − lo on the rows cy ± y.
  void row_pair(i64 y, i64 lo, i64 hi) noexcept {
    const i64 w = hi - lo + 1;
    if (w <= 0) return;
    for (const i64 row : {cy_ + y, cy_ - y}) {
      fill_run(view_, cx_ + lo, row, w, 1, color_);
      fill_run(view_, cx_ - hi, row, w, 1, color_);
      if (y == 0) break;
    }
  }

  // Columns cx + lo .. cx + hi and cx − hi .. cx − lo of the row whose
  // pixel at column cx is p.
  void spans(std::uint8_t* p, i64 lo, i64 hi) const noexcept {
    for (auto k = static_cast<std::ptrdiff_t>(lo); k <= hi; ++k) {
      std::memcpy(p + 4 * k, &word_, 4);
      std::memcpy(p - 4 * k, &word_, 4);
    }
  }

  const BitmapView& view_;
  i64 cx_, cy_;
  FillColor color_;
  std::uint32_t word_ = 0;  // the colour's four bytes, in memory order
  AxisSpan rows_, cols_;
  EllipseWalk carry_{0, 0};
  i64 carry_a_ = -1, carry_b_ = -1;
  i64 floor_ = 0, floor_a_ = -1, floor_b_ = -1;
};

// Each walk holds, on every row, columns within one pixel of its ellipse
// (it rounds the ellipse to the nearest row or column without lagging), and
// the ring sets, on the rows cy ± y, columns between its inner and outer
// walks. So a ring (a, b) sets no pixel of a bitmap whose pixels all lie,
// with their 3-pixel neighbourhoods, inside the inner ellipse (a − 1,
// b − 1), or whose pixels all lie, with their 3-pixel neighbourhoods,
// outside the outer ellipse (a, b). With the bitmap's pixels at column and
// row offsets from the centre of at most (fx, fy) and at least (nx, ny),
// both are tests of one point, the ellipse being convex and symmetric.
// The margins keep the double steps' rounding on the safe side.
bool ring_beyond(i64 a, i64 b, i64 fx, i64 fy) noexcept {
  if (a < 2 || b < 2) return false;
  const double qx = static_cast<double>(fx + 3) / static_cast<double>(a - 1);
  const double qy = static_cast<double>(fy + 3) / static_cast<double>(b - 1);
  return qx * qx + qy * qy < 0.999;
}

bool ring_short(i64 a, i64 b, i64 nx, i64 ny) noexcept {
  if (a < 1 || b < 1) return false;
  const double qx = static_cast<double>(std::max<i64>(nx - 3, 0)) / static_cast<double>(a);
  const double qy = static_cast<double>(std::max<i64>(ny - 3, 0)) / static_cast<double>(b);
  return qx * qx + qy * qy > 1.001;
}

}  // namespace

void draw_ellipse(const BitmapView& view, std::int32_t cx, std::int32_t cy, std::int32_t rx,
                  std::int32_t ry, std::int32_t thickness, FillColor color) noexcept {
  if (view.width <= 0 || view.height <= 0) return;
  const i64 rings = std::max<i64>(thickness, 1);
  EllipseDrawer drawer(view, cx, cy, color);
  // Ring k has the radii (rx − k, ry − k). The first rings may be too
  // large for exact arithmetic (a·b >= 2^30): the first k below is found
  // by bisection, since a·b falls as k grows.
  i64 k = 0;
  if (rx >= 0 && ry >= 0 && i64{rx} * ry >= kRingLimit) {
    i64 lo = 0, hi = std::min<i64>(rx, ry);  // (rx − hi)(ry − hi) = 0
    while (hi - lo > 1) {
      const i64 mid = lo + (hi - lo) / 2;
      ((i64{rx} - mid) * (i64{ry} - mid) >= kRingLimit ? lo : hi) = mid;
    }
    k = hi;
  }
  // The first rings may lie wholly beyond the bitmap (ring_beyond); that
  // holds up to some k, since the rings shrink by one each, and is found by
  // bisection. Only rings that can reach the bitmap are walked, however
  // large the radii and the thickness.
  const i64 far_x = drawer.cols().hi, far_y = drawer.rows().hi;
  if (rx >= 0 && ry >= 0 && ring_beyond(rx - k, ry - k, far_x, far_y)) {
    i64 lo = k, hi = std::min<i64>(rx, ry);  // ring_beyond holds at lo, not at hi
    while (hi - lo > 1) {
      const i64 mid = lo + (hi - lo) / 2;
      (ring_beyond(rx - mid, ry - mid, far_x, far_y) ? lo : hi) = mid;
    }
    k = hi;
  }
  for (; k < rings; ++k) {
    const i64 a = i64{rx} - k, b = i64{ry} - k;
    // A negative radius ends the outline. The rings only get smaller: once
    // a ring's rows cy ± b no longer reach the bitmap, or its widest
    // column (at most a + b from the centre) falls short of the bitmap,
    // neither does any ring after it.
    if (a < 0 || b < 0) break;
    if (b < drawer.rows().lo || a + b < drawer.cols().lo) break;
    // Every column a ring sets is one its outer walk holds, and that walk
    // never passes column a (e(0) is raised to a, not beyond): a ring whose
    // a + 2 falls short of the bitmap's nearest column sets no pixel, nor
    // does any ring after it.
    if (a + 2 < drawer.cols().lo) break;
    // Once a ring falls short of the bitmap (ring_short), so do all after it.
    if (ring_short(a, b, drawer.cols().lo, drawer.rows().lo)) break;
    if (b == 0) {
      drawer.end_points(0);
    } else if (a == 0) {
      drawer.end_points(b);
    } else if (drawer.ring_inside(a, b)) {
      drawer.ring_direct(a, b);
    } else {
      drawer.ring(a, b);
    }
  }
}

}  // namespace zelt
