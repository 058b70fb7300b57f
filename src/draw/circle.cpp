// Circle and arc outlines, ring by ring, run by run through the rectangle
// fill, or, for rings wholly inside the bitmap, by direct stores.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "draw/draw.h"
#include "frame/numeric.h"

namespace zelt {
namespace {

using i64 = std::int64_t;

// Degrees reduced into 0..359 (remainder with the dividend's sign, then
// + 360 when negative). Start 0 with end 0 (any two multiples of 360) is
// the full circle: end becomes 360.
struct Arc {
  std::int32_t start, end;

  // A run with angle a (0..360) is drawn when start <= a <= end; when the
  // arc passes through the upward direction (end < start), when a <= end or
  // a >= start; equal angles draw nothing.
  bool contains(i64 a) const noexcept {
    if (end > start) return start <= a && a <= end;
    if (end < start) return a <= end || a >= start;
    return false;
  }
};

constexpr std::int32_t normalise_angle(std::int32_t deg) noexcept {
  const std::int32_t m = safe_rem(deg, 360);
  return m < 0 ? m + 360 : m;
}

Arc make_arc(std::int32_t start, std::int32_t end) noexcept {
  Arc arc{normalise_angle(start), normalise_angle(end)};
  if (arc.start == 0 && arc.end == 0) arc.end = 360;
  return arc;
}

// Largest x >= 0 with x² <= v, or -1 when v < 0.
i64 floor_root(i64 v) noexcept {
  return v < 0 ? -1 : static_cast<i64>(isqrt_u64(static_cast<std::uint64_t>(v)));
}


// The two walks of one ring, sharing the row offset Y:
//   outer X from r, E = X² + Y² − r² − r (kept by the updates);
//   inner Xi from r − 1, Ei = Xi² + Y² − r² + r.
// At every step the outer X is the largest x with x² + Y² < r² + r; the
// inner Xi is the largest x with x² + Y² < r² − r as long as Y has never
// passed Xi (and never smaller than that).
struct CircleWalk {
  i64 r, x, e, xi, ei, y;

  void start(i64 radius) noexcept {
    r = radius;
    x = r, e = -r, xi = r - 1, ei = -(r - 1), y = 0;
  }
  // The state of step y, when the inner walk has stayed exact up to it
  // (false otherwise).
  bool jump(i64 to) noexcept {
    const i64 c = r * r + r, ci = r * r - r;
    const i64 gi_prev = floor_root(ci - 1 - (to - 1) * (to - 1));
    if (to > gi_prev) return false;
    y = to;
    x = floor_root(c - 1 - to * to);
    xi = floor_root(ci - 1 - to * to);
    e = x * x + to * to - c;
    ei = xi * xi + to * to - ci;
    return true;
  }
  // Marks the walk as ended before step `to`.
  void finish(i64 to) noexcept { y = to, x = to - 1; }
  bool running() const noexcept { return x >= y; }
  void step() noexcept {
    e += 2 * y + 1;
    ei += 2 * y + 1;
    ++y;
    if (e >= 0) e -= 2 * x - 1, --x;
    if (ei >= 0) ei -= 2 * xi - 1, --xi;
  }
};

class CircleDrawer {
 public:
  CircleDrawer(const BitmapView& view, i64 cx, i64 cy, Arc arc, FillColor color) noexcept
      : view_(view), cx_(cx), cy_(cy), arc_(arc), color_(color) {
    rows_ = axis_span(cy, view.height);
    cols_ = axis_span(cx, view.width);
    const std::uint8_t px[4] = {color.blue, color.green, color.red, color.alpha};
    std::memcpy(&word_, px, 4);
    // Every run's angle lies in 0..360 (the offset v lies in 0..61).
    full_ = arc.start == 0 && arc.end == 360;
  }

  // One ring with walk radius r >= 1 (the outline's radius − 1).
  void ring(i64 r) noexcept {
    CircleWalk w;
    w.start(r);
    // Steps whose row offset Y is neither a row distance (cy ± Y) nor a
    // column distance (cx ± Y) of the bitmap set no pixel: runs 1-4 lie on
    // the rows cy ± Y, runs 5-8 on the columns cx ± Y.
    AxisSpan first = rows_, second = cols_;
    if (second.lo < first.lo) std::swap(first, second);
    if (second.lo <= first.hi + 1) first.hi = std::max(first.hi, second.hi), second = {1, 0};
    for (const AxisSpan s : {first, second}) {
      if (s.lo > s.hi) continue;
      seek(w, s.lo);
      for (; w.running() && w.y <= s.hi; w.step()) draw_step(w);
      if (!w.running()) return;
    }
  }

  void centre() noexcept { fill_run(view_, cx_, cy_, 1, 1, color_); }

  // Whether every pixel ring r can set lies inside the bitmap. Every step
  // the walk draws has 0 <= Y <= X <= r and Xi >= r − 1 − Y >= −1 (X starts
  // at r and Xi at r − 1, each falls by at most one per step, and the walk
  // runs while X >= Y), so its runs lie within cx ± r, cy ± r.
  bool ring_inside(i64 r) const noexcept {
    return cx_ - r >= 0 && cx_ + r < view_.width && cy_ - r >= 0 && cy_ + r < view_.height;
  }

  // A ring wholly inside the bitmap (ring_inside), every step drawn, with
  // stores at running addresses instead of a clipped fill per run. The
  // runs are those of draw_step; only the order of the stores differs,
  // which cannot show, every store setting the same colour. In the full
  // circle every angle is in the arc: no angle is computed, and the runs
  // of step 0 on the rows cy ± 0, the same pixels, are simply set twice.
  void ring_direct(i64 r) noexcept {
    std::uint8_t* const c = view_.pixel_at(static_cast<std::int32_t>(cx_), static_cast<std::int32_t>(cy_));
    const std::ptrdiff_t down = -view_.row_stride();  // one row down
    CircleWalk w;
    w.start(r);
    if (full_) {
      for (; w.running(); w.step()) {
        // Rows cy ± Y: columns Xi + 1..X either side; columns cx ± Y:
        // rows Xi + 1..X either side.
        const std::ptrdiff_t y = static_cast<std::ptrdiff_t>(w.y);
        const std::ptrdiff_t lo = static_cast<std::ptrdiff_t>(w.xi) + 1, hi = static_cast<std::ptrdiff_t>(w.x);
        std::uint8_t* const row_d = c + y * down;
        std::uint8_t* const row_u = c - y * down;
        for (std::ptrdiff_t k = lo; k <= hi; ++k) {
          put(row_d + 4 * k), put(row_d - 4 * k), put(row_u + 4 * k), put(row_u - 4 * k);
        }
        if (w.x != w.y) {
          std::uint8_t* const col_r = c + 4 * y;
          std::uint8_t* const col_l = c - 4 * y;
          for (std::ptrdiff_t k = lo; k <= hi; ++k) {
            put(col_r + k * down), put(col_l + k * down), put(col_r - k * down), put(col_l - k * down);
          }
        }
      }
      return;
    }
    for (; w.running(); w.step()) {
      const i64 v = (61 * w.y) / w.r;
      const std::ptrdiff_t y = static_cast<std::ptrdiff_t>(w.y);
      const std::ptrdiff_t lo = static_cast<std::ptrdiff_t>(w.xi) + 1, hi = static_cast<std::ptrdiff_t>(w.x);
      std::uint8_t* const row_d = c + y * down;
      std::uint8_t* const row_u = c - y * down;
      if (arc_.contains(270 - v)) line(row_d, 4, lo, hi);
      if (arc_.contains(90 + v)) line(row_d, -4, lo, hi);
      if (y != 0) {
        if (arc_.contains(270 + v)) line(row_u, 4, lo, hi);
        if (arc_.contains(90 - v)) line(row_u, -4, lo, hi);
      }
      if (w.x != w.y) {
        std::uint8_t* const col_r = c + 4 * y;
        std::uint8_t* const col_l = c - 4 * y;
        if (arc_.contains(180 + v)) line(col_r, down, lo, hi);
        if (arc_.contains(180 - v)) line(col_l, down, lo, hi);
        if (arc_.contains(360 - v)) line(col_r, -down, lo, hi);
        if (arc_.contains(v)) line(col_l, -down, lo, hi);
      }
    }
  }

 private:
  // Moves the walk forward to step `to` (or the nearest earlier step where
  // the closed form holds, from which the walk is stepped on); the steps
  // passed over lie outside the spans and draw nothing.
  void seek(CircleWalk& w, i64 to) const noexcept {
    if (to <= w.y) return;
    if (w.r >= 3) {
      // The walk runs while X >= Y, and X is then the largest x with
      // x² + Y² < r² + r: when that x is below `to` the walk has ended.
      if (to > w.r) return w.finish(to);
      const i64 x_to = floor_root(w.r * w.r + w.r - 1 - to * to);
      if (x_to < to) return w.finish(to);
      // The inner walk leaves its closed form only in the last steps
      // before the outer one ends: a few steps back it holds again.
      for (i64 t = to; t > w.y + 1 && t > to - 8; --t)
        if (w.jump(t)) break;
    }
    while (w.running() && w.y < to) w.step();
  }

  void draw_step(const CircleWalk& w) noexcept {
    const i64 len = w.x - w.xi;
    // Angle offset from the nearest axis: 0 on the axes, up to 45 near
    // the diagonals; exact in 64 bits.
    const i64 v = (61 * w.y) / w.r;
    const i64 x = w.x, xi = w.xi, y = w.y;
    run(270 - v, cx_ + xi + 1, cy_ + y, len, 1);
    run(90 + v, cx_ - x, cy_ + y, len, 1);
    if (y != 0) {
      run(270 + v, cx_ + xi + 1, cy_ - y, len, 1);
      run(90 - v, cx_ - x, cy_ - y, len, 1);
    }
    if (x != y) {
      run(180 + v, cx_ + y, cy_ + xi + 1, 1, len);
      run(180 - v, cx_ - y, cy_ + xi + 1, 1, len);
      run(360 - v, cx_ + y, cy_ - x, 1, len);
      run(v, cx_ - y, cy_ - x, 1, len);
    }
  }

  void run(i64 angle, i64 x, i64 y, i64 w, i64 h) noexcept {
    if (arc_.contains(angle)) fill_run(view_, x, y, w, h, color_);
  }

  void put(std::uint8_t* p) const noexcept { std::memcpy(p, &word_, 4); }

  // The pixels p + k·step for k = lo..hi.
  void line(std::uint8_t* p, std::ptrdiff_t step, std::ptrdiff_t lo, std::ptrdiff_t hi) const noexcept {
    for (std::ptrdiff_t k = lo; k <= hi; ++k) put(p + k * step);
  }

  const BitmapView& view_;
  i64 cx_, cy_;
  Arc arc_;
  FillColor color_;
  AxisSpan rows_{}, cols_{};
  std::uint32_t word_ = 0;  // the colour's four bytes, in memory order
  bool full_ = false;
};

// Distance bounds from the centre to the bitmap's pixels, given the
// nearest (or farthest) offsets along the axes: floor(dmin) and ceil(dmax).
// Offsets of 2^31 or more give a distance beyond every ring.
constexpr i64 kFar = i64{1} << 31;
i64 floor_distance(i64 dx, i64 dy) noexcept {
  if (dx >= kFar || dy >= kFar) return kFar;
  return static_cast<i64>(isqrt_u64(static_cast<std::uint64_t>(dx * dx) +
                                    static_cast<std::uint64_t>(dy * dy)));
}
i64 ceil_distance(i64 dx, i64 dy) noexcept {
  if (dx >= kFar || dy >= kFar) return i64{1} << 40;
  const std::uint64_t d2 = static_cast<std::uint64_t>(dx * dx) + static_cast<std::uint64_t>(dy * dy);
  const std::uint64_t s = isqrt_u64(d2);
  return static_cast<i64>(s * s == d2 ? s : s + 1);
}

}  // namespace

void draw_circle(const BitmapView& view, std::int32_t cx, std::int32_t cy, std::int32_t radius,
                 std::int32_t thickness, std::int32_t start, std::int32_t end,
                 FillColor color) noexcept {
  const Arc arc = make_arc(start, end);
  // Ring k has radius radius − k and walk radius r = radius − k − 1; ring
  // r = 0 is the centre pixel and the last ring; rings with r < 0 draw
  // nothing, nor do all rings after them.
  const i64 r_first = i64{radius} - 1;
  const i64 r_last = std::max<i64>(i64{radius} - std::max<i64>(thickness, 1), 0);
  if (r_first < 0 || view.width <= 0 || view.height <= 0) return;

  CircleDrawer drawer(view, cx, cy, arc, color);
  const AxisSpan rows = axis_span(cy, view.height), cols = axis_span(cx, view.width);
  const i64 d_lo = floor_distance(cols.lo, rows.lo);
  const i64 d_hi = ceil_distance(cols.hi, rows.hi);

  // For r >= 3 every pixel (dx, dy) a ring sets, relative to the centre,
  // has r² − r <= dx² + dy² < r² + r, so it lies farther than r − 1 and
  // nearer than r + 1/2. A ring with r − 1 >= ceil(dmax) or r + 1 <= floor(dmin)
  // therefore sets no pixel of the bitmap and is skipped.
  i64 r = r_first;
  if (r >= 3 && r >= d_hi + 1) r = std::max<i64>(d_hi, 2);
  for (; r >= r_last; --r) {
    if (r == 0) {
      drawer.centre();
      break;
    }
    if (r >= 3 && r + 1 <= d_lo) {
      r = 3;  // every ring from here down to r = 3 is skipped
      continue;
    }
    if (drawer.ring_inside(r)) {
      drawer.ring_direct(r);
    } else {
      drawer.ring(r);
    }
  }
}

}  // namespace zelt
