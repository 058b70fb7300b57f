// The radial ripple: rings of light and shadow over a disc, with factors
// from one sine period computed per call.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "filter/filter.h"
#include "frame/numeric.h"
#include "frame/simd.h"
#include "frame/sine.h"

namespace zelt {

float ripple_circle_factor(std::int32_t phase, std::int32_t length, std::int32_t amplitude,
                           std::int32_t k) noexcept {
  // phase + k is formed exactly before the remainder, which keeps the sign
  // of the dividend.
  const auto e = static_cast<std::int32_t>((std::int64_t{phase} + k) % length);
  const double e_d = static_cast<double>(static_cast<float>(e));
  const double theta =
      ((e_d * 3.141592653589793) * 2.0) / static_cast<double>(length) + 4.71238898038469;
  // The library's own sine: the same bits on every build (theta stays
  // within (-pi/2, 7pi/2)).
  const double entry = (static_cast<double>(amplitude) * sine(theta)) / 100.0;
  return static_cast<float>(1.0 + entry);
}

namespace {

// v = single(byte) × m; v >= 255 stores 255, v <= 0 stores 0, otherwise v
// truncated.
inline std::uint8_t ripple_circle_byte(std::uint8_t byte, float m) noexcept {
  const float v = static_cast<float>(byte) * m;
  if (v >= 255.0f) return 255;
  if (v <= 0.0f) return 0;
  return static_cast<std::uint8_t>(v);
}

// d = trunc(sqrt(dx² + dy²)) with dx = single(x) − single(cx) and likewise
// dy, every step in single. A distance past the 32-bit range saturates, so
// d >= 0 always. d never decreases as x or y moves away from the centre
// (each rounding is monotonic), so over a box it is smallest at the box's
// point nearest the centre and largest at a corner.
inline std::int32_t ripple_circle_distance(float dx, float dy2) noexcept {
  return truncate_i32(std::sqrt(dx * dx + dy2));
}

struct RippleCircleBox {
  std::int64_t x0, x1, y0, y1;
};

// One pixel: bytes 0-2 scaled by m, byte 3 untouched.
inline void ripple_circle_pixel(std::uint8_t* p, float m) noexcept {
  p[0] = ripple_circle_byte(p[0], m);
  p[1] = ripple_circle_byte(p[1], m);
  p[2] = ripple_circle_byte(p[2], m);
}

// The AVX2 walk by mirrored rows. Where the centre and the box lie within
// 2^23 of 0, every offset x − cx and y − cy is formed exactly in single, so
// a pixel's distance depends only on |x − cx| and |y − cy|: the factors of
// one row serve its mirror row about the centre, and each row's factors are
// computed for the offsets on one side of the centre only, by `factors`
// (forwards for the columns right of the centre, backwards for those left
// of it), and `apply` scales the row's pixels by them. Only the row's
// columns within the disc are scaled: as d never decreases away from the
// centre, they are the offsets up to the last one K whose d is at most the
// radius, and K never grows from one row to the next farther one. The
// columns are widened to a multiple of 8 within the box, where the extra
// ones take the identity factor (their d is beyond the radius) and keep
// their bytes. T is the entry of the table by distance: a float factor, or
// a word of the integer route. false (nothing done) where the offsets are
// not exact or the rows of factors cannot be had.
template <class T>
bool ripple_circle_mirrored(const BitmapView& view, const RippleCircleArgs& a,
                            const RippleCircleBox& box, const T* table, std::int64_t d_min,
                            std::int64_t n,
                            void (*factors)(T*, T*, std::int32_t, std::int32_t, float,
                                            std::int32_t, const T*, std::int64_t,
                                            std::int64_t) noexcept,
                            void (*apply)(std::uint8_t*, const T*,
                                          std::int32_t) noexcept) noexcept {
  constexpr std::int64_t kExact = std::int64_t{1} << 23;
  if (a.cx <= -kExact || a.cx >= kExact || a.cy <= -kExact || a.cy >= kExact || box.x1 >= kExact ||
      box.y1 >= kExact)
    return false;
  const std::int64_t cx = a.cx, cy = a.cy;
  // Column offsets k_lo .. k_hi from the centre occur in the box.
  const std::int64_t k_lo = std::max({std::int64_t{0}, box.x0 - cx, cx - box.x1});
  const std::int64_t k_hi = std::max(box.x1 - cx, cx - box.x0);
  const std::int64_t width = box.x1 - box.x0 + 1;
  // The row's factors by column from s (below): f[x − s]. The columns right
  // of the centre are written forwards from f + (cx − s), those left of it
  // backwards from f + (cx − s) + 1; both run up to 7 entries past the
  // offsets asked for, and the side that covers none of the columns s .. e
  // is not written. Every write then lies within width + 8 entries before f
  // and 2 × width + 16 after it.
  ScratchBuffer f_buffer(3 * static_cast<std::uint64_t>(width) + 32, sizeof(T));
  if (!f_buffer.ok()) return false;
  T* const f = f_buffer.as<T>() + (width + 8);
  const std::int64_t t_lo = std::max({std::int64_t{0}, box.y0 - cy, cy - box.y1});
  const std::int64_t t_hi = std::max(box.y1 - cy, cy - box.y0);
  std::int64_t k_last = k_hi;
  for (std::int64_t t = t_lo; t <= t_hi; ++t) {
    const float dy = static_cast<float>(t);
    const float dy2 = dy * dy;
    while (k_last >= k_lo && ripple_circle_distance(static_cast<float>(k_last), dy2) > a.radius)
      --k_last;
    if (k_last < k_lo) break;  // this row and the farther ones lie outside the disc
    // Columns s .. e: the disc's, widened to a multiple of 8 within the box.
    std::int64_t s = std::max(box.x0, cx - k_last), e = std::min(box.x1, cx + k_last);
    const std::int64_t count = std::min((e - s + 8) / 8 * 8, width);
    e = std::min(box.x1, s + count - 1);
    s = e - count + 1;
    const std::int64_t k_top = std::max(e - cx, cx - s);
    factors(cx <= e ? f + (cx - s + k_lo) : nullptr, cx > s ? f + (cx - s - k_lo + 1) : nullptr,
            static_cast<std::int32_t>(k_lo), static_cast<std::int32_t>(k_top - k_lo + 1), dy2,
            a.radius, table, d_min, n);
    const std::int64_t rows[2] = {cy - t, cy + t};
    for (int i = 0; i < (t == 0 ? 1 : 2); ++i) {
      const std::int64_t y = rows[i];
      if (y < box.y0 || y > box.y1) continue;
      apply(view.pixel_at(static_cast<std::int32_t>(s), static_cast<std::int32_t>(y)), f,
            static_cast<std::int32_t>(count));
    }
  }
  return true;
}

// Walks the box; a pixel at distance d <= radius takes the factor
// by_distance[d - d_min] (every such d lies in d_min .. d_min + n - 1), or
// where `words` is not null, the integer route may take words[d − d_min].
void ripple_circle_rows(const BitmapView& view, const RippleCircleArgs& a,
                        const RippleCircleBox& box, const float* by_distance,
                        const std::uint32_t* words, std::int64_t d_min, std::int64_t n,
                        Isa isa) noexcept {
  const auto word_factors = pick(isa, nullptr, ripple_circle_word_factors_avx2);
  const auto apply_words = pick(isa, nullptr, ripple_circle_apply_words_avx2);
  if (words != nullptr && word_factors != nullptr && apply_words != nullptr &&
      ripple_circle_mirrored(view, a, box, words, d_min, n, word_factors, apply_words))
    return;
  const auto factors = pick(isa, nullptr, ripple_circle_factors_avx2);
  const auto apply = pick(isa, nullptr, ripple_circle_apply_avx2);
  if (factors != nullptr && apply != nullptr &&
      ripple_circle_mirrored(view, a, box, by_distance, d_min, n, factors, apply))
    return;
  // The widest steps first, then the narrower ones for what is left.
  const auto row_avx2 = pick(isa, nullptr, ripple_circle_row_avx2);
  const auto row_sse2 = pick(isa, ripple_circle_row_sse2, nullptr);
  const float cx = static_cast<float>(a.cx), cy = static_cast<float>(a.cy);
  std::uint8_t* row =
      view.pixel_at(static_cast<std::int32_t>(box.x0), static_cast<std::int32_t>(box.y0));
  const auto lookup = [&](std::int32_t d) {
    const std::int64_t j = std::int64_t{d} - d_min;
    return j >= 0 && j < n ? by_distance[j] : 1.0f;
  };
  for (auto y = static_cast<std::int32_t>(box.y0); y <= box.y1; ++y, row -= view.row_stride()) {
    const float dy = static_cast<float>(y) - cy;
    const float dy2 = dy * dy;
    std::uint8_t* p = row;
    auto x = static_cast<std::int32_t>(box.x0);
    if (row_avx2 != nullptr) {
      const std::int32_t done = row_avx2(p, x, static_cast<std::int32_t>(box.x1), cx, dy2, a.radius,
                                         by_distance, d_min, n);
      x += done;
      p += std::ptrdiff_t{done} * 4;
    }
    if (row_sse2 != nullptr) {
      const std::int32_t done = row_sse2(p, x, static_cast<std::int32_t>(box.x1), cx, dy2, a.radius,
                                         by_distance, d_min, n);
      x += done;
      p += std::ptrdiff_t{done} * 4;
    }
    for (; x <= box.x1; ++x, p += 4) {
      const std::int32_t d = ripple_circle_distance(static_cast<float>(x) - cx, dy2);
      if (d > a.radius) continue;
      ripple_circle_pixel(p, lookup(d));
    }
  }
}

bool ripple_circle_run(const BitmapView& view, const RippleCircleArgs& a, Isa isa) noexcept {
  if (a.length <= 0) return false;
  // The disc's bounding box cut to the bitmap, in 64 bits.
  RippleCircleBox box;
  box.x0 = std::max<std::int64_t>(std::int64_t{a.cx} - a.radius, 0);
  box.x1 = std::min<std::int64_t>(std::int64_t{a.cx} + a.radius, std::int64_t{view.width} - 1);
  box.y0 = std::max<std::int64_t>(std::int64_t{a.cy} - a.radius, 0);
  box.y1 = std::min<std::int64_t>(std::int64_t{a.cy} + a.radius, std::int64_t{view.height} - 1);
  if (box.x0 > box.x1 || box.y0 > box.y1) return true;

  // The distances that occur in the box: d_min at the point nearest the
  // centre, at most the largest corner distance and the radius. Their span
  // is bounded by the box's size, not by the radius or the length.
  const float cx = static_cast<float>(a.cx), cy = static_cast<float>(a.cy);
  const auto distance = [&](std::int64_t x, std::int64_t y) {
    const float dy = static_cast<float>(y) - cy;
    return ripple_circle_distance(static_cast<float>(x) - cx, dy * dy);
  };
  const std::int64_t d_min = distance(std::clamp<std::int64_t>(a.cx, box.x0, box.x1),
                                      std::clamp<std::int64_t>(a.cy, box.y0, box.y1));
  const std::int64_t d_max = std::min<std::int64_t>(
      a.radius, std::max({distance(box.x0, box.y0), distance(box.x1, box.y0),
                          distance(box.x0, box.y1), distance(box.x1, box.y1)}));
  if (d_min > d_max) return true;
  const std::int64_t n = d_max - d_min + 1;

  // Factors by distance. The sine is evaluated once per table step k that
  // occurs: when the distances cover a whole period, the period's table is
  // built first and shared.
  // kRippleCirclePadding entries of 1 follow, for the AVX2 walk's windows.
  ScratchBuffer by_distance_buffer(static_cast<std::uint64_t>(n) + kRippleCirclePadding,
                                   sizeof(float));
  if (!by_distance_buffer.ok()) return false;
  float* by_distance = by_distance_buffer.as<float>();
  for (std::int64_t j = n; j < n + kRippleCirclePadding; ++j) by_distance[j] = 1.0f;
  // The integer route's words, where every factor that occurs has one:
  // found per step of the period when the distances cover a whole one, else
  // per distance, and only where checking them (256 bytes each) costs less
  // than a pass over the box. Without them (or without their memory) the
  // float factors give the same bytes.
  const std::int64_t to_check = std::min<std::int64_t>(n, a.length);
  const bool worth_words = (to_check << 8) <= (box.x1 - box.x0 + 1) * (box.y1 - box.y0 + 1);
  const auto make_words = worth_words ? pick(isa, nullptr, ripple_circle_words_avx2) : nullptr;
  const std::uint64_t word_count =
      make_words != nullptr ? static_cast<std::uint64_t>(n + kRippleCirclePadding) : 0;
  ScratchBuffer words_buffer(word_count, sizeof(std::uint32_t));
  std::uint32_t* words = word_count > 0 ? words_buffer.as<std::uint32_t>() : nullptr;
  if (words != nullptr)
    for (std::int64_t j = n; j < n + kRippleCirclePadding; ++j)
      words[j] = kRippleCircleIdentityWord;
  if (n >= a.length) {
    ScratchBuffer period_buffer(static_cast<std::uint64_t>(a.length), sizeof(float));
    if (!period_buffer.ok()) return false;
    float* period = period_buffer.as<float>();
    for (std::int32_t k = 0; k < a.length; ++k)
      period[k] = ripple_circle_factor(a.phase, a.length, a.amplitude, k);
    for (std::int64_t j = 0; j < n; ++j) by_distance[j] = period[(d_min + j) % a.length];
    if (words != nullptr) {
      ScratchBuffer period_words_buffer(static_cast<std::uint64_t>(a.length),
                                        sizeof(std::uint32_t));
      std::uint32_t* period_words = period_words_buffer.as<std::uint32_t>();
      if (period_words != nullptr && make_words(period, period_words, a.length))
        for (std::int64_t j = 0; j < n; ++j) words[j] = period_words[(d_min + j) % a.length];
      else
        words = nullptr;
    }
  } else {
    for (std::int64_t j = 0; j < n; ++j)
      by_distance[j] = ripple_circle_factor(a.phase, a.length, a.amplitude,
                                            static_cast<std::int32_t>((d_min + j) % a.length));
    if (words != nullptr && !make_words(by_distance, words, n)) words = nullptr;
  }
  ripple_circle_rows(view, a, box, by_distance, words, d_min, n, isa);
  return true;
}

}  // namespace

bool ripple_circle(const BitmapView& view, const RippleCircleArgs& args) noexcept {
  return ripple_circle_run(view, args, simd_isa());
}

bool ripple_circle_walk(const BitmapView& view, const RippleCircleArgs& args) noexcept {
  return ripple_circle_run(view, args, Isa::kScalar);
}

}  // namespace zelt
