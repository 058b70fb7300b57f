// The compositing rules of the fast paths, written once over the operations
// of one instruction set (sse2::Ops, avx2::Ops) and instantiated in the
// *_sse2.cpp and *_avx2.cpp files. A rule takes two pixels' worth of 16-bit
// lanes (b, g, r, a per pixel) of the destination and the source and gives
// the new pixels' lanes; narrowing back to bytes clamps every lane to
// 0..255. Each rule gives the bytes of its scalar namesake, whose comment
// states the formula; the notes here say only how the lanes get there.
//
// In every rule, m = opacity × S3 is at most 65025 and fits an unsigned
// 16-bit lane; u = m / 255; products of two bytes fit too, and so does any
// sum of products whose true value is at most 65025. Anything wider goes
// through 32-bit lanes.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "compose/compose.h"
#include "frame/simd.h"

namespace zelt::simd {

// Coverage of the pixels of one widened half, every lane of a pixel alike:
// u = opacity × S3 / 255, `full` where opacity × S3 = 65025, `none` where
// it is 0 (S3 = 0, as the opacity is at least 1), and `empty` where the
// destination pixel is transparent (D3 = 0).
template <class O>
struct Cover {
  typename O::V u, full, none, empty;
};

// Asks for the cache line kPrefetchAhead bytes beyond p (prefetch_at). On
// long rows the walks below keep this far ahead of the loads: a rule of a
// few dozen operations per vector otherwise keeps too few misses in flight
// to run at the speed of memory. Walks that know where their next lines lie
// call prefetch_at themselves.
inline constexpr std::ptrdiff_t kPrefetchAhead = 4096;
inline void prefetch_ahead(const void* p) noexcept { prefetch_at(p, kPrefetchAhead); }

// How far ahead of the destination and the source a row walk asks for
// memory.
struct Ahead {
  std::ptrdiff_t d = kPrefetchAhead, s = kPrefetchAhead;
};

// The vector walk of one row of n pairs shared by the rows below:
// compute(dp, sp) loads the k = O::kPixels pairs at dp, sp and gives their
// new destination vector, put(dp, sp, v) stores it. Every pixel's result
// depends only on that pair's own bytes as they were before the walk, so a
// pair computed twice from unchanged bytes gets the same result twice; the
// walk uses that to cover a row with whole unaligned vectors, no buffer:
//   - a row that is not a whole number of vectors ends with a vector that
//     overlaps the ones before it; it and they are computed before any of
//     them is stored (so from the row's original bytes), and it is stored
//     last;
//   - a long row whose destination is not on a vector boundary starts with
//     one unaligned vector, computed together with the first aligned one
//     before either is stored, and goes on in aligned vectors.
// Rows of fewer than k pairs go through a small buffer, so that no byte
// beyond them is read or written. d and s are the same pixels or do not
// overlap.
template <class O, class Compute, class Put>
inline void walk_row_vectors(std::uint8_t* d, const std::uint8_t* s, std::int32_t n,
                             const Compute& compute, const Put& put, Ahead ahead = {}) noexcept {
  using V = typename O::V;
  constexpr std::int32_t k = O::kPixels;
  constexpr std::ptrdiff_t kBytes = 4 * k;
  if (n < k) {
    if (n <= 0) return;
    std::uint8_t db[kBytes] = {}, sb[kBytes] = {};
    const std::size_t bytes = static_cast<std::size_t>(n) * 4;
    std::memcpy(sb, s, bytes);
    std::memcpy(db, d, bytes);
    put(db, sb, compute(db, sb));
    std::memcpy(d, db, bytes);
    // A put that also writes the source (Put::kWritesSource) is given a
    // source it may write (the caller's own pixels).
    if constexpr (Put::kWritesSource) std::memcpy(const_cast<std::uint8_t*>(s), sb, bytes);
    return;
  }
  std::int32_t i = 0;
  // Stores that straddle two cache lines cost more than one extra vector
  // on long rows; short rows (a tile's 32 pairs) go unaligned.
  const auto misalign = reinterpret_cast<std::uintptr_t>(d) & (kBytes - 1);
  std::int32_t lead = 0;
  if (n >= 8 * k && misalign != 0 && misalign % 4 == 0)
    lead = static_cast<std::int32_t>((static_cast<std::uintptr_t>(kBytes) - misalign) / 4);
  if (lead > 0) {
    const std::ptrdiff_t at = std::ptrdiff_t{lead} * 4;
    const V first = compute(d, s);
    const V second = compute(d + at, s + at);
    put(d, s, first);
    put(d + at, s + at, second);
    i = lead + k, d += at + kBytes, s += at + kBytes;
  }
  // Two vectors per turn, with a hint for the lines ahead of both rows,
  // while more than a vector would be left after them (so at least one
  // whole vector is always left: n − i ≥ k holds here).
  for (; i + 3 * k <= n; i += 2 * k, d += 2 * kBytes, s += 2 * kBytes) {
    prefetch_at(s, ahead.s);
    prefetch_at(d, ahead.d);
    const V a = compute(d, s);
    put(d, s, a);
    const V b = compute(d + kBytes, s + kBytes);
    put(d + kBytes, s + kBytes, b);
  }
  // The last k ≤ r < 3k pairs: one or two whole vectors and, where r is
  // not a whole number of vectors, the last k pairs overlapping them, all
  // computed before any of them is stored.
  const std::int32_t r = n - i;
  const std::ptrdiff_t last_at = std::ptrdiff_t{r - k} * 4;
  const V a = compute(d, s);
  if (r >= 2 * k) {
    const V b = compute(d + kBytes, s + kBytes);
    if (r % k != 0) {
      const V last = compute(d + last_at, s + last_at);
      put(d, s, a);
      put(d + kBytes, s + kBytes, b);
      put(d + last_at, s + last_at, last);
    } else {
      put(d, s, a);
      put(d + kBytes, s + kBytes, b);
    }
  } else if (r % k != 0) {
    const V last = compute(d + last_at, s + last_at);
    put(d, s, a);
    put(d + last_at, s + last_at, last);
  } else {
    put(d, s, a);
  }
}

// put for the rows that only write the destination.
template <class O>
struct StoreDestination {
  static constexpr bool kWritesSource = false;
  void operator()(std::uint8_t* dp, const std::uint8_t*, typename O::V v) const noexcept {
    O::store(dp, v);
  }
};

// A widened rule on loaded vectors: rule(d, s, cover) on the widened
// halves of the k pairs of dv (destination) and sv (source), giving their
// new destination vector. The coverage is formed once per load, in 32-bit
// lanes (one per pixel), and spread to the halves; at opacity 255, u = S3.
template <class O, bool kFullOpacity, class Rule>
inline auto pixel_rule_on(std::int32_t opacity, const Rule& rule) noexcept {
  using V = typename O::V;
  return [op = O::set(opacity), rule](V dv, V sv) {
    const V a = O::alpha32(sv);
    V u, full;
    if constexpr (kFullOpacity) {
      u = a;
      full = O::eq32(a, O::set32(255));
    } else {
      const V m = O::mul(a, op);
      u = O::div255(m);
      full = O::eq32(m, O::set32(65025));
    }
    const V none = O::eq32(a, O::zero());
    const V empty = O::eq32(O::alpha32(dv), O::zero());
    const V u2 = O::dup16(u);
    const Cover<O> lo{O::spread_lo(u2), O::spread_lo(full), O::spread_lo(none),
                      O::spread_lo(empty)};
    const Cover<O> hi{O::spread_hi(u2), O::spread_hi(full), O::spread_hi(none),
                      O::spread_hi(empty)};
    return O::narrow(rule(O::widen_lo(dv), O::widen_lo(sv), lo),
                     rule(O::widen_hi(dv), O::widen_hi(sv), hi));
  };
}

// The compute of a widened rule (for walk_row_vectors): pixel_rule_on on
// the k pairs loaded from dp, sp.
template <class O, bool kFullOpacity, class Rule>
inline auto pixel_rule(std::int32_t opacity, const Rule& rule) noexcept {
  return [on = pixel_rule_on<O, kFullOpacity>(opacity, rule)](const std::uint8_t* dp,
                                                              const std::uint8_t* sp) {
    const auto sv = O::load(sp);
    return on(O::load(dp), sv);
  };
}

// Runs rule(d, s, cover) over a row of n pairs, on widened halves, left to
// right in whole vectors (walk_row_vectors, pixel_rule).
template <class O, bool kFullOpacity, class Rule>
inline void for_each_row_pixel(std::uint8_t* d, const std::uint8_t* s, std::int32_t n,
                               std::int32_t opacity, const Rule& rule, Ahead ahead = {}) noexcept {
  walk_row_vectors<O>(d, s, n, pixel_rule<O, kFullOpacity>(opacity, rule), StoreDestination<O>{},
                      ahead);
}

// A fast path's rectangle (d, s: its top row; each next row d_stride and
// s_stride bytes lower) turned round so that the walk goes from the row at
// the lowest address upwards (d_stride, s_stride negated, so that each next
// row still lies d_stride bytes lower), and memory is
// read and written in ascending order, the order the hardware prefetches
// best. The fast paths see disjoint rectangles or the same pixels, so the
// order of the rows does not show.
inline void lowest_row_first(std::uint8_t*& d, std::ptrdiff_t& d_stride, const std::uint8_t*& s,
                             std::ptrdiff_t& s_stride, std::int32_t h) noexcept {
  if (h <= 1) return;
  d -= (h - 1) * d_stride;
  s -= (h - 1) * s_stride;
  d_stride = -d_stride;
  s_stride = -s_stride;
}

// Where a rectangle walk asks for memory (after lowest_row_first, each
// next row lies −stride bytes on): rows that are not contiguous in memory
// (a part of each row) ask for the same place two rows on, where a fixed
// distance ahead would land in the pixels between them.
inline Ahead rect_ahead(std::ptrdiff_t d_stride, std::ptrdiff_t s_stride, std::int32_t w,
                        std::int32_t h) noexcept {
  const std::ptrdiff_t bytes = std::ptrdiff_t{w} * 4;
  const auto magnitude = [](std::ptrdiff_t v) { return v < 0 ? -v : v; };
  if (h <= 2) return {};
  Ahead a;
  if (bytes < magnitude(d_stride)) a.d = -2 * d_stride;
  if (bytes < magnitude(s_stride)) a.s = -2 * s_stride;
  return a;
}

// Runs kernel(dv, sv) → new dv over a row of n pairs on whole loads of
// O::kPixels pairs, left to right (walk_row_vectors). The kernel works on
// the loaded bytes as they are (no widening): each pair's pixel is a 32-bit
// lane. d and s are the same pixels or do not overlap.
template <class O, class Kernel>
inline void for_each_row_vector(std::uint8_t* d, const std::uint8_t* s, std::int32_t n,
                                const Kernel& kernel, Ahead ahead = {}) noexcept {
  const auto compute = [&kernel](const std::uint8_t* dp, const std::uint8_t* sp) {
    const auto sv = O::load(sp);
    return kernel(O::load(dp), sv);
  };
  walk_row_vectors<O>(d, s, n, compute, StoreDestination<O>{}, ahead);
}

// The rectangle walk of a byte-lane kernel (a CopyRow): Kernel<true> at
// opacity 255, Kernel<false> otherwise, each built once from the opacity.
template <class O, template <bool> class Kernel>
void kernel_row(std::uint8_t* d, std::ptrdiff_t d_stride, const std::uint8_t* s,
                std::ptrdiff_t s_stride, std::int32_t w, std::int32_t h,
                std::int32_t opacity) noexcept {
  lowest_row_first(d, d_stride, s, s_stride, h);
  const Ahead ahead = rect_ahead(d_stride, s_stride, w, h);
  if (opacity == 255) {
    const Kernel<true> kernel(opacity);
    for (std::int32_t j = 0; j < h; ++j, d -= d_stride, s -= s_stride)
      for_each_row_vector<O>(d, s, w, kernel, ahead);
  } else {
    const Kernel<false> kernel(opacity);
    for (std::int32_t j = 0; j < h; ++j, d -= d_stride, s -= s_stride)
      for_each_row_vector<O>(d, s, w, kernel, ahead);
  }
}

// put for moving pairs: the new destination vector stored, the source
// pairs cleared (all four bytes 0).
template <class O>
struct StoreAndClearSource {
  static constexpr bool kWritesSource = true;
  void operator()(std::uint8_t* dp, const std::uint8_t* sp, typename O::V v) const noexcept {
    O::store(dp, v);
    O::store(const_cast<std::uint8_t*>(sp), O::zero());
  }
};

// The walk of a PieceRows, with compute and put as for walk_row_vectors:
// rows in order, pieces left to right. Pieces of a whole number of vectors
// go vector by vector with nothing else per piece but a hint for the
// destination lines ahead (the source pieces are commonly tiles of a small
// sheet, already near); other pieces take walk_row_vectors.
template <class O, class Compute>
inline void walk_pieces(std::uint8_t* d, std::ptrdiff_t d_step, const std::uint8_t* const* s,
                        std::ptrdiff_t s_step, std::int32_t count, std::int32_t piece,
                        std::int32_t rows, const Compute& compute) noexcept {
  constexpr std::ptrdiff_t kBytes = 4 * O::kPixels;
  const std::ptrdiff_t piece_bytes = std::ptrdiff_t{piece} * 4;
  const StoreDestination<O> put;
  for (std::int32_t r = 0; r < rows; ++r, d += d_step) {
    const std::ptrdiff_t at = s_step * r;
    std::uint8_t* dp = d;
    if (piece == 32) {
      // A tile's row: a fixed count of vectors, unrolled.
      for (std::int32_t c = 0; c < count; ++c) {
        const std::uint8_t* sp = s[c] + at;
        prefetch_ahead(dp);
        prefetch_ahead(dp + 64);
        prefetch_at(sp, s_step);
        prefetch_at(sp, s_step + 64);
        for (std::ptrdiff_t b = 0; b < 128; b += kBytes, dp += kBytes, sp += kBytes)
          put(dp, sp, compute(dp, sp));
      }
    } else if (piece % O::kPixels == 0) {
      for (std::int32_t c = 0; c < count; ++c) {
        const std::uint8_t* sp = s[c] + at;
        for (std::ptrdiff_t b = 0; b < piece_bytes; b += 64) {
          prefetch_ahead(dp + b);
          prefetch_at(sp, s_step + b);
        }
        for (std::ptrdiff_t b = 0; b < piece_bytes; b += kBytes, dp += kBytes, sp += kBytes)
          put(dp, sp, compute(dp, sp));
      }
    } else {
      for (std::int32_t c = 0; c < count; ++c, dp += piece_bytes)
        walk_row_vectors<O>(dp, s[c] + at, piece, compute, put);
    }
  }
}

// ---- the BLT pixel rule -------------------------------------------------

// Dk = Sk·u/255 + Dk·(255 − u)/255, D3 = min(D3 + u·u/255, 255); a
// transparent destination takes (S0, S1, S2, u). Full coverage (u = 255)
// and u = 0 fall out of the general formula. The alpha lane rides along
// with the colour lanes: with u in the source's alpha lane and 255 in place
// of 255 − u, the same two quotients give u·u/255 + D3. That source vector
// is also the transparent destination's result.
template <class O>
struct BltAlpha {
  typename O::V operator()(typename O::V d, typename O::V s, const Cover<O>& c) const noexcept {
    using V = typename O::V;
    const V lanes = O::alpha_lanes();
    const V u = c.u;
    const V s_u = O::pick(lanes, u, s);
    const V v = O::sub(O::set(255), O::andnot(lanes, u));
    const V out = O::add(O::div255(O::mul(s_u, u)), O::div255(O::mul(d, v)));
    return O::pick(c.empty, s_u, out);
  }
};

// ---- transfer modes ---------------------------------------------------

// Replace: colour lanes from the source, alpha lane u.
template <class O>
struct TransferReplace {
  typename O::V operator()(typename O::V, typename O::V s, const Cover<O>& c) const noexcept {
    return O::pick(O::alpha_lanes(), c.u, s);
  }
};

// Atop: the one-division blend (s·u + d·(255 − u)) / 255 covers full
// coverage (u = 255 gives s) and u = 0 (gives d); alpha is kept, and a
// transparent destination is kept whole.
template <class O>
struct TransferAtop {
  typename O::V operator()(typename O::V d, typename O::V s, const Cover<O>& c) const noexcept {
    const auto u = c.u;
    const auto mix = O::div255(O::add(O::mul(s, u), O::mul(d, O::sub(O::set(255), u))));
    const auto out = O::pick(O::alpha_lanes(), d, mix);
    return O::pick(c.empty, d, out);
  }
};

// Behind, with a = D3 and t = 255 − a: the partial rule at u = 255 is the
// full rule, so one formula serves both:
//   Dk = min((Sk·(t·u) + (Dk·a)·(510 − u)) / 65025, 255)
//   D3 = a + (t·u) / 255
// with t·u, Dk·a and 510 − u each in 16 bits and the sum (below 2^26) in 32.
// a = 255 and m = 0 keep the pixel.
template <class O>
struct TransferBehind {
  typename O::V operator()(typename O::V d, typename O::V s, const Cover<O>& c) const noexcept {
    const auto a = O::alpha(d);
    const auto tu = O::mul(O::sub(O::set(255), a), c.u);
    const auto da = O::mul(d, a);
    const auto w = O::sub(O::set(510), c.u);
    const auto lo = O::div65025_32(O::add32(O::mul_wide_lo(s, tu), O::mul_wide_lo(da, w)));
    const auto hi = O::div65025_32(O::add32(O::mul_wide_hi(s, tu), O::mul_wide_hi(da, w)));
    const auto color = O::min_s(O::narrow32(lo, hi), O::set(255));
    const auto out = O::pick(O::alpha_lanes(), O::add(a, O::div255(tu)), color);
    const auto keep = O::or_(O::eq(a, O::set(255)), c.none);
    return O::pick(keep, d, out);
  }
};

// ---- blend modes ------------------------------------------------------

// The frame of modes 0..10 (blend_pixel): full coverage takes full(d, s)
// with alpha 255 or kept; a transparent destination under partial coverage
// takes the source colour or black with alpha u (modes with an empty rule);
// u = 0 keeps the pixel; otherwise partial(d, s, u) with alpha
// D3 + u·u / 255 (at most 509, clamped when narrowed).
enum class Empty { kNone, kSource, kBlack };

// Normal, with the frame folded in: the one-division blend gives s at full
// coverage and d at u = 0, and alpha grows by u·u/255 (255 at full coverage
// after the clamp). As in BltAlpha the alpha lane computes
// (u·u + D3·255) / 255 = D3 + u·u/255; that sum may pass 16 bits, so it is
// added with unsigned saturation: a saturated sum gives 257, and any true
// sum that large gives at least 256, both clamped to 255.
template <class O>
struct BlendNormalRule {
  typename O::V operator()(typename O::V d, typename O::V s, const Cover<O>& c) const noexcept {
    using V = typename O::V;
    const V lanes = O::alpha_lanes();
    const V u = c.u;
    const V s_u = O::pick(lanes, u, s);
    const V v = O::sub(O::set(255), O::andnot(lanes, u));
    const V out = O::div255(O::adds(O::mul(s_u, u), O::mul(d, v)));
    return O::pick(c.empty, s_u, out);
  }
};

// Add, with the frame folded in: d + s·u/255 gives d + s at full coverage
// and d at u = 0. The alpha lane adds u·u/255 the same way, except at full
// coverage, where alpha is kept: there the lane's factor is 0.
template <class O>
struct BlendAddRule {
  typename O::V operator()(typename O::V d, typename O::V s, const Cover<O>& c) const noexcept {
    using V = typename O::V;
    const V lanes = O::alpha_lanes();
    const V full = c.full;
    const V s_u = O::pick(lanes, O::andnot(full, c.u), s);
    const V out = O::add(d, O::div255(O::mul(s_u, c.u)));
    const V empty = O::andnot(full, c.empty);
    return O::pick(empty, O::pick(lanes, c.u, s), out);
  }
};

// A mode whose colour bytes come from one formula at every coverage
// (kOneRule) gives color(d, s, u, full): u is 255 at full coverage
// (m = 65025), where the formula gives the full rule's byte, and `full`
// marks those lanes for the few bytes where it does not. These modes take
// alpha 255 at full coverage and have no empty rule: their alpha lane is
// D3 + u·u / 255 throughout, which at u = 255 is at least 255 and clamps to
// 255 when narrowed.
// The traits of every mode with one formula at every coverage.
struct OneRuleMode {
  static constexpr bool kOneRule = true;
  static constexpr bool kAlphaAtFull = true;
  static constexpr Empty kEmpty = Empty::kNone;
};

template <class O, class Mode>
struct Blend {
  typename O::V operator()(typename O::V d, typename O::V s, const Cover<O>& c) const noexcept {
    using V = typename O::V;
    const V lanes = O::alpha_lanes();
    const V grown = O::add(d, O::div255_shift(O::mul(c.u, c.u)));
    if constexpr (requires { Mode::kOneRule; }) {
      static_assert(Mode::kAlphaAtFull && Mode::kEmpty == Empty::kNone);
      const V out = O::pick(lanes, grown, Mode::color(d, s, c.u, c.full));
      return O::pick(O::eq(c.u, O::zero()), d, out);
    } else {
      V out = O::pick(lanes, grown, Mode::partial(d, s, c.u));
      out = O::pick(O::eq(c.u, O::zero()), d, out);
      if constexpr (Mode::kEmpty != Empty::kNone) {
        const V color = Mode::kEmpty == Empty::kSource ? s : O::zero();
        out = O::pick(c.empty, O::pick(lanes, c.u, color), out);
      }
      const V full_alpha = Mode::kAlphaAtFull ? O::set(255) : d;
      const V full = O::pick(lanes, full_alpha, Mode::full(d, s));
      return O::pick(c.full, full, out);
    }
  }
};

// Subtract: d − s and d − s·u / 255, saturating at 0.
template <class O>
struct BlendSubtract {
  static constexpr bool kAlphaAtFull = false;
  static constexpr Empty kEmpty = Empty::kBlack;
  using V = typename O::V;
  static V full(V d, V s) noexcept { return O::subs(d, s); }
  static V partial(V d, V s, V u) noexcept { return O::subs(d, O::div255(O::mul(s, u))); }
};

// ---- modes in single-precision lanes (the F operations of each Ops)
//
// Every integer of magnitude below 2^24 is exact in single precision, and
// so is the sum, difference or product of two of them whose value stays
// below 2^24: the rules below keep every intermediate there, so each step
// is the integer step of the scalar rule. Three kinds of division remain:
//   by 65025  fl(N·fl(1/65025)) truncates to N / 65025 for every integer
//             0 ≤ N ≤ 2^24 (swept in the tests);
//   by 255    quot255: fl((N + 0.5)·fl(1/255)) truncates to N / 255 for
//             every integer 0 ≤ N ≤ 65280 (swept): (N + 0.5) / 255 lies at
//             least 0.5/255 from the integers, and the two roundings move it
//             by less than 2^-22 · 257;
//   by y      a pixel's byte (or 255 − it, at least 1 by the guards): for
//             integers 0 ≤ x < 2^24 and y ≥ 1, fl(x / y) truncates to x / y.
//             Where x / y is an integer k, fl gives k; otherwise x / y lies
//             at least 1/y below k + 1 = floor(x / y) + 1, and rounding moves
//             it by at most (x / y)·2^-24 < 1/y, so neither past k + 1 nor,
//             rounding being monotone, below the float k.

template <class O>
inline typename O::F quot255(typename O::F n) noexcept {
  return O::mulf(O::addf(n, O::setf(0.5f)), O::setf(1.0f / 255.0f));
}

// f(d, s, u) on the single-precision low and high halves of 16-bit lanes,
// giving a value each whose truncation is the lane's new byte.
template <class O, class F>
inline typename O::V in_floats(typename O::V d, typename O::V s, typename O::V u, const F& f) noexcept {
  return O::narrowf(f(O::widenf_lo(d), O::widenf_lo(s), O::widenf_lo(u)), f(O::widenf_hi(d), O::widenf_hi(s), O::widenf_hi(u)));
}

// Multiply, one formula at every coverage:
//   (d·s·u / 255 + d·(255 − u)) / 255 = d·t / 65025, t = 65025 − u·(255 − s):
// adding 255·d·(255 − u), a multiple of 255, before the inner division
// changes no quotient (x / 255 + y = (x + 255·y) / 255), and two truncated
// divisions by 255 are one by 65025 ((x / a) / b = x / (a·b) for x ≥ 0). At
// u = 255 it gives d·s / 255, the full rule. t fits 16 bits
// (255 ≤ t ≤ 65025), and d·t ≤ 255·65025 < 2^24 is exact in 32-bit lanes
// and in single precision.
template <class O>
struct BlendMultiply : OneRuleMode {
  using V = typename O::V;
  static V color(V d, V s, V u, V) noexcept {
    const V t = O::sub(O::set(65025), O::mul(u, O::sub(O::set(255), s)));
    const auto c = O::setf(1.0f / 65025.0f);
    return O::narrowf(O::mulf(O::float32(O::mul_wide_lo(d, t)), c),
                       O::mulf(O::float32(O::mul_wide_hi(d, t)), c));
  }
};

// Screen: 255 − (255 − d)·(255 − s) / 255; (d·(255 − u) + screen·u) / 255,
// the screen value truncated first (the sum is at most 65025).
template <class O>
struct BlendScreen {
  static constexpr bool kAlphaAtFull = true;
  static constexpr Empty kEmpty = Empty::kNone;
  using V = typename O::V;
  static V full(V d, V s) noexcept {
    const V k = O::set(255);
    return O::sub(k, O::div255(O::mul(O::sub(k, d), O::sub(k, s))));
  }
  static V partial(V d, V s, V u) noexcept {
    return O::div255(O::add(O::mul(d, O::sub(O::set(255), u)), O::mul(full(d, s), u)));
  }
};

// Multiply where d < 128, screen elsewhere, one formula at every coverage:
// the screen partial rule at u = 255 is (0 + screen·255) / 255, the full
// screen value.
template <class O>
struct BlendMultiplyOrScreen : OneRuleMode {
  using V = typename O::V;
  static V color(V d, V s, V u, V full) noexcept {
    return O::pick(O::lt_s(d, O::set(128)), BlendMultiply<O>::color(d, s, u, full),
                   BlendScreen<O>::partial(d, s, u));
  }
};

// Linear burn: d + s − 255 saturating at 0; partially
//   (d·(255 − u) + (d + s − 255)·u) / 255 = (255·(d − u) + s·u) / 255,
// and since 255·(d − u) is a multiple of 255 the truncated quotient is
// d − u + s·u / 255 wherever it is positive; where it is 0 or less the rule's
// quotient is 0 or less too, and both store 0 (narrowing clamps).
template <class O>
struct BlendLinearBurn {
  static constexpr bool kAlphaAtFull = true;
  static constexpr Empty kEmpty = Empty::kBlack;
  using V = typename O::V;
  static V full(V d, V s) noexcept { return O::subs(O::add(d, s), O::set(255)); }
  static V partial(V d, V s, V u) noexcept {
    return O::sub(O::add(d, O::div255(O::mul(s, u))), u);
  }
};

// Soft light, with K = d·(255·d + 2·s·(255 − d)) ≤ 255³ < 2^24 (the inner
// sum reaches 130050, K its bound at d = 255), in single precision:
//   q = K / 65025, r = K − 65025·q < 65025,
//   K·u / 65025 = q·u + r·u / 65025, with r·u < 65025·255 < 2^24,
//   N = K·u / 65025 + d·(255 − u) ≤ 255·u + 255·(255 − u) = 65025,
//   byte = N / 255.
// At u = 255: N / 255 = (255·K / 65025) / 255 = K / 65025, the full rule.
template <class O>
struct BlendSoftLight : OneRuleMode {
  using V = typename O::V;
  using F = typename O::F;
  static V color(V d, V s, V u, V) noexcept {
    return in_floats<O>(d, s, u, [](F df, F sf, F uf) {
      const F k255 = O::setf(255.0f), k65025 = O::setf(65025.0f);
      const F inner = O::addf(O::mulf(k255, df),
                              O::mulf(O::setf(2.0f), O::mulf(sf, O::subf(k255, df))));
      const F k = O::mulf(df, inner);
      const F q = O::truncf(O::mulf(k, O::setf(1.0f / 65025.0f)));
      const F r = O::subf(k, O::mulf(q, k65025));
      const F ku = O::addf(O::mulf(q, uf), O::truncf(O::mulf(O::mulf(r, uf), O::setf(1.0f / 65025.0f))));
      return quot255<O>(O::addf(ku, O::mulf(df, O::subf(k255, uf))));
    });
  }
};

// The partial rule shared by colour dodge and divide, in single precision:
// (255·x·u / y + d·(255 − u)) / 255 with y held at 1 or more, before its
// truncation (and the rules' clamp at 255): 255·x·u ≤ 255³ < 2^24, so the
// quotient by y is exact, and N = quotient + d·(255 − u) ≤ 255³ is held at
// 65280 before it is divided by 255 (any larger N gives 256 or more either
// way, which the clamp makes 255).
template <class O>
inline typename O::F quotient_over_byte(typename O::F x, typename O::F df, typename O::F y,
                                        typename O::F uf) noexcept {
  const auto k = O::setf(255.0f);
  const auto q = O::truncf(O::divf(O::mulf(O::mulf(k, x), uf), O::maxf(y, O::setf(1.0f))));
  return quot255<O>(O::minf(O::addf(q, O::mulf(df, O::subf(k, uf))), O::setf(65280.0f)));
}

// Colour dodge, y = 255 − s: min((255·d·u / y + d·(255 − u)) / 255, 255)
// (quotient_over_byte with x = d).
// At u = 255 with s < 255 this is min(255·d / y, 255), the full rule (d·255 /
// y is below 255 exactly where d < y). s = 255 (y = 0, divided as 1) keeps
// d partially and gives 255 at full coverage.
template <class O>
struct BlendColorDodge : OneRuleMode {
  using V = typename O::V;
  using F = typename O::F;
  static V color(V d, V s, V u, V full) noexcept {
    const V k255 = O::set(255);
    const V v = in_floats<O>(d, s, u, [](F df, F sf, F uf) {
      const F k = O::setf(255.0f);
      return quotient_over_byte<O>(df, df, O::subf(k, sf), uf);
    });
    return O::pick(O::eq(s, k255), O::pick(full, k255, d), O::min_s(v, k255));
  }
};

// Colour burn, in single precision:
//   q = 255·(255 − d) / s (at most 65025), N = d·(255 − u) + (255 − q)·u,
//   with |(255 − q)·u| ≤ 64770·255 < 2^24 and N ≤ 65025,
//   byte = max(N, 0) / 255: a negative N truncates toward zero and is then
//   clamped, which gives 0 as well.
// At u = 255 with s > 0 this is max(255 − q, 0), the full rule (q is below
// 255 exactly where 255 − d < s). s = 0 (divided as 1) gives 255 − d
// partially and 0 at full coverage.
template <class O>
struct BlendColorBurn : OneRuleMode {
  using V = typename O::V;
  using F = typename O::F;
  static V color(V d, V s, V u, V full) noexcept {
    const V k255 = O::set(255);
    const V v = in_floats<O>(d, s, u, [](F df, F sf, F uf) {
      const F k = O::setf(255.0f);
      const F y = O::maxf(sf, O::setf(1.0f));
      const F q = O::truncf(O::divf(O::mulf(k, O::subf(k, df)), y));
      const F n = O::addf(O::mulf(df, O::subf(k, uf)), O::mulf(O::subf(k, q), uf));
      return quot255<O>(O::maxf(n, O::setf(0.0f)));
    });
    return O::pick(O::eq(s, O::zero()), O::pick(full, O::zero(), O::sub(k255, d)), v);
  }
};

// Divide: min((255·s·u / d + d·(255 − u)) / 255, 255) (quotient_over_byte
// with x = s, y = d).
// At u = 255 with d > 0 this is min(255·s / d, 255), the full rule (below
// 255 exactly where s < d). d = 0 (divided as 1) gives s partially and 255
// at full coverage.
template <class O>
struct BlendDivide : OneRuleMode {
  using V = typename O::V;
  using F = typename O::F;
  static V color(V d, V s, V u, V full) noexcept {
    const V k255 = O::set(255);
    const V v = in_floats<O>(d, s, u, [](F df, F sf, F uf) {
      return quotient_over_byte<O>(sf, df, df, uf);
    });
    return O::pick(O::eq(d, O::zero()), O::pick(full, k255, s), O::min_s(v, k255));
  }
};

// Difference: u = 0 keeps the pixel; otherwise |d − s| and alpha grows.
template <class O>
struct BlendDifference {
  typename O::V operator()(typename O::V d, typename O::V s, const Cover<O>& c) const noexcept {
    const auto diff = O::or_(O::subs(d, s), O::subs(s, d));
    const auto grown = O::add(d, O::div255(O::mul(c.u, c.u)));
    return O::pick(O::eq(c.u, O::zero()), d, O::pick(O::alpha_lanes(), grown, diff));
  }
};

// Dissolve over the first pairs of a row whose draws are already made, one
// per pair: the pixel at d takes all four bytes of the one at s where
// r mod 258 ≤ opacity (any 32-bit opacity; r mod 258 is 0..257), for whole
// vectors of O::kPixels pairs; returns how many pairs it did (the caller
// does the rest). The draws are 0..32767: r / 258 is the truncation of
// fl((r + 0.5)·fl(1/258)), since (r + 0.5) / 258 lies at least 0.5/258
// from the integers and the two roundings move it by less than 2^-23·128
// (checked for every r). Each pixel is one 32-bit lane, as are the draws.
// d and s are the same pixels or do not overlap.
template <class O>
inline std::int32_t dissolve_pixels(std::uint8_t* d, const std::uint8_t* s,
                                    const std::int32_t* draws, std::int32_t n,
                                    std::int32_t opacity) noexcept {
  using V = typename O::V;
  constexpr std::int32_t k = O::kPixels;
  const V op = O::set32(opacity);
  const auto half = O::setf(0.5f), inverse = O::setf(1.0f / 258.0f);
  std::int32_t i = 0;
  for (; i + k <= n; i += k, d += 4 * k, s += 4 * k) {
    const V r = O::load(reinterpret_cast<const std::uint8_t*>(draws + i));
    const V q = O::trunc32(O::mulf(O::addf(O::float32(r), half), inverse));
    const V rest = O::sub32(r, O::add32(O::template shl32<8>(q), O::template shl32<1>(q)));
    const V sv = O::load(s);
    O::store(d, O::pick(O::gt32(rest, op), O::load(d), sv));
  }
  return i;
}

// The rectangle walk of one rule (a CopyRow): h rows of w pairs, with
// opacity 255 on a path of its own.
template <class O, class Rule>
void rule_row(std::uint8_t* d, std::ptrdiff_t d_stride, const std::uint8_t* s,
              std::ptrdiff_t s_stride, std::int32_t w, std::int32_t h,
              std::int32_t opacity) noexcept {
  lowest_row_first(d, d_stride, s, s_stride, h);
  const Ahead ahead = rect_ahead(d_stride, s_stride, w, h);
  if (opacity == 255) {
    for (std::int32_t j = 0; j < h; ++j, d -= d_stride, s -= s_stride)
      for_each_row_pixel<O, true>(d, s, w, opacity, Rule{}, ahead);
  } else {
    for (std::int32_t j = 0; j < h; ++j, d -= d_stride, s -= s_stride)
      for_each_row_pixel<O, false>(d, s, w, opacity, Rule{}, ahead);
  }
}

// The fast rows of the transfer modes over O (a ModeRows body), null for a
// mode without one: over is the BLT pixel rule's own row (kOver), behind
// the rule's row unless the instruction set has a kernel of its own for it.
template <class O, CopyRow kOver, CopyRow kBehind = rule_row<O, TransferBehind<O>>>
CopyRow transfer_row(std::int32_t mode) noexcept {
  switch (mode) {
    case kTransferOver: return kOver;
    case kTransferReplace: return rule_row<O, TransferReplace<O>>;
    case kTransferAtop: return rule_row<O, TransferAtop<O>>;
    case kTransferBehind: return kBehind;
    default: return nullptr;
  }
}

// The fast rows of the blend modes over O (a ModeRows body), null for a
// mode without one (dissolve walks pair by pair); normal and add are the
// rules' rows unless the instruction set has kernels of its own for them.
template <class O, CopyRow kNormal = rule_row<O, BlendNormalRule<O>>,
          CopyRow kAdd = rule_row<O, BlendAddRule<O>>>
CopyRow blend_row(std::int32_t mode) noexcept {
  switch (mode) {
    case kBlendNormal: return kNormal;
    case kBlendAdd: return kAdd;
    case kBlendSubtract: return rule_row<O, Blend<O, BlendSubtract<O>>>;
    case kBlendMultiply: return rule_row<O, Blend<O, BlendMultiply<O>>>;
    case kBlendScreen: return rule_row<O, Blend<O, BlendScreen<O>>>;
    case kBlendMultiplyOrScreen: return rule_row<O, Blend<O, BlendMultiplyOrScreen<O>>>;
    case kBlendSoftLight: return rule_row<O, Blend<O, BlendSoftLight<O>>>;
    case kBlendColorDodge: return rule_row<O, Blend<O, BlendColorDodge<O>>>;
    case kBlendColorBurn: return rule_row<O, Blend<O, BlendColorBurn<O>>>;
    case kBlendLinearBurn: return rule_row<O, Blend<O, BlendLinearBurn<O>>>;
    case kBlendDivide: return rule_row<O, Blend<O, BlendDivide<O>>>;
    case kBlendDifference: return rule_row<O, BlendDifference<O>>;
    default: return nullptr;
  }
}

}  // namespace zelt::simd
