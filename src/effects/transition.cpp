// The grey-map transition's alpha walk.
#include <array>
#include <cstdint>

#include "effects/effects.h"
#include "frame/scratch.h"
#include "frame/simd.h"

namespace zelt {

namespace {

// Rows from the top, each left to right; rule(alpha, g) gives the new alpha.
template <class Rule>
void walk_transition(const BitmapView& target, const BitmapView& map, Rule&& rule) noexcept {
  std::uint8_t* t_row = target.top;
  const std::uint8_t* m_row = map.top;
  const std::ptrdiff_t t_stride = target.row_stride();
  const std::ptrdiff_t m_stride = map.row_stride();
  for (std::int32_t y = 0; y < target.height; ++y) {
    std::uint8_t* t = t_row;
    const std::uint8_t* g = m_row;
    for (std::int32_t x = 0; x < target.width; ++x, t += 4, g += 4) t[3] = rule(t[3], g[2]);
    t_row -= t_stride;
    m_row -= m_stride;
  }
}

// The new alpha for a = 0..255 at threshold t, as transition_alpha gives it.
// Inside the ramp a × t / ramp is built by repeated addition: q and r are the
// quotient and remainder of a × t by the ramp, and since t ≤ ramp each step
// carries at most once.
void fill_alpha_row(std::uint8_t* row, std::int32_t t, std::int32_t ramp) noexcept {
  if (t > 0 && t <= ramp) {
    std::uint32_t q = 0, r = 0;  // r < ramp ≤ INT_MAX, so r + t < 2^32
    for (int a = 0; a < 256; ++a) {
      row[a] = static_cast<std::uint8_t>(q);
      r += static_cast<std::uint32_t>(t);
      if (r >= static_cast<std::uint32_t>(ramp)) {
        r -= static_cast<std::uint32_t>(ramp);
        ++q;
      }
    }
  } else {
    for (int a = 0; a < 256; ++a) row[a] = t <= 0 ? 0 : static_cast<std::uint8_t>(a);
  }
}

// From this many pixels on, a table of the new alpha for every (g, a) pair
// (64 KiB) costs less than dividing per pixel.
constexpr std::size_t kAlphaTableMinPixels = std::size_t{1} << 14;

// The row of an exact fraction q / a (a ≥ 1) as a multiplier:
// ceil(q × 2^24 / a).
std::uint32_t ceil_fraction_24(std::uint32_t q, std::uint32_t a) noexcept {
  return static_cast<std::uint32_t>(((std::uint64_t{q} << 24) + a - 1) / a);
}

// The map and the target may share memory only pixel for pixel: a vector
// store rewrites a target pixel's colour bytes as it loaded them, which
// must not be map bytes that a later pixel reads.
bool vector_walk_allowed(const BitmapView& target, const BitmapView& map) noexcept {
  if (map.top == target.top && map.width == target.width) return true;
  AddressSpan t_span, m_span;
  return pixel_span(target, t_span) && pixel_span(map, m_span) && !spans_meet(t_span, m_span);
}

}  // namespace

bool transition_multipliers(std::uint32_t multipliers[256], const std::int32_t threshold[256],
                            std::int32_t ramp) noexcept {
  constexpr std::uint32_t kOne = std::uint32_t{1} << 24;
  std::uint8_t row[256];
  for (int g = 0; g < 256; ++g) {
    const std::int32_t t = threshold[g];
    // Outside the ramp: 0 × a = 0 and (a × 2^24) >> 24 = a.
    if (t <= 0) {
      multipliers[g] = 0;
      continue;
    }
    if (t > ramp) {
      multipliers[g] = kOne;
      continue;
    }
    fill_alpha_row(row, t, ramp);
    // L = the largest q_a / a, compared by cross products (below 2^16).
    std::uint32_t best_q = 0, best_a = 1;
    for (std::uint32_t a = 1; a < 256; ++a)
      if (std::uint32_t{row[a]} * best_a > best_q * a) best_q = row[a], best_a = a;
    const std::uint32_t m = ceil_fraction_24(best_q, best_a);
    if (m > kOne) return false;
    for (std::uint32_t a = 0; a < 256; ++a)
      if ((a * m) >> 24 != row[a]) return false;
    multipliers[g] = m;
  }
  return true;
}

bool narrow_transition(std::int32_t level, std::int32_t span, std::int32_t ramp,
                       NarrowTransition& n) noexcept {
  constexpr std::int32_t kMaxStep = 257;
  if (ramp < 2 || ramp > kMaxStep) return false;
  if (level < INT32_MIN + kMaxStep || level > INT32_MAX - kMaxStep) return false;
  const std::int32_t d = wrap_sub(span, ramp);
  if (d < -kMaxStep || d > kMaxStep) return false;
  n.level = static_cast<std::int16_t>(level < -300 ? -300 : level > 600 ? 600 : level);
  n.ramp = static_cast<std::int16_t>(ramp);
  n.step = static_cast<std::uint16_t>(d < 0 ? -d : d);
  n.step_negative = d < 0;
  const auto r = static_cast<std::uint64_t>(ramp);
  for (std::int32_t shift = 0; shift <= 16; ++shift) {
    const std::uint64_t magic = ((std::uint64_t{1} << (16 + shift)) + r - 1) / r;
    if (magic >= (std::uint64_t{1} << 17)) break;
    if (magic >= (std::uint64_t{1} << 16) && shift == 0) continue;
    const auto quotient = [&](std::uint64_t x) { return (x * magic) >> (16 + shift); };
    bool exact = true;
    for (std::uint64_t k = 1; k <= 255 && exact; ++k)
      exact = quotient(k * r - 1) == k - 1 && quotient(k * r) == k;
    if (exact) {
      n.magic = static_cast<std::uint32_t>(magic);
      n.shift = shift;
      return true;
    }
  }
  return false;
}

void transition_in(const BitmapView& target, const BitmapView& map, std::int32_t level,
                   std::int32_t span, std::int32_t ramp) noexcept {
  const std::size_t pixels = target.pixel_count();
  if (pixels == 0) return;
  // The threshold depends on the map byte alone: one per grey value.
  std::array<std::int32_t, 256> threshold;
  for (int g = 0; g < 256; ++g)
    threshold[g] = transition_threshold(static_cast<std::uint8_t>(g), level, span, ramp);

  // With AVX2: the 16-bit rule, sixteen pixels per step, where the
  // arguments allow it; else eight pixels per step with a multiplier per map
  // byte, a lookup in 1 KiB where the table takes 64 KiB. (One pixel at a
  // time the table is faster, so the other builds keep it.)
  const Isa isa = simd_isa();
  const auto narrow_rows = pick(isa, nullptr, transition_rows_narrow_avx2);
  const auto rows = pick(isa, nullptr, transition_rows_avx2);
  if (pixels >= kAlphaTableMinPixels && narrow_rows != nullptr && rows != nullptr &&
      vector_walk_allowed(target, map)) {
    NarrowTransition narrow;
    if (narrow_transition(level, span, ramp, narrow)) {
      narrow_rows(target.top, target.row_stride(), map.top, map.row_stride(), target.width,
                  target.height, narrow);
      return;
    }
    std::uint32_t multipliers[256];
    if (transition_multipliers(multipliers, threshold.data(), ramp)) {
      rows(target.top, target.row_stride(), map.top, map.row_stride(), target.width, target.height,
           multipliers);
      return;
    }
  }
  if (pixels >= kAlphaTableMinPixels) {
    const ScratchBuffer buffer(256 * 256, 1);
    if (buffer.ok()) {
      std::uint8_t* table = buffer.as<std::uint8_t>();
      for (int g = 0; g < 256; ++g) fill_alpha_row(table + g * 256, threshold[g], ramp);
      walk_transition(target, map,
                      [table](std::uint8_t a, std::uint8_t g) { return table[g * 256 + a]; });
      return;
    }
    // Without the table the per-pixel rule gives the same bytes.
  }
  walk_transition(target, map, [&threshold, ramp](std::uint8_t a, std::uint8_t g) {
    return transition_alpha(a, threshold[g], ramp);
  });
}

std::uint8_t transition_in_by_id(std::int32_t target, std::int32_t grey_map, std::int32_t level,
                                 std::int32_t span, std::int32_t ramp) noexcept {
  const auto t = resolve_bitmap(target);
  if (!t) return kRefused;
  const auto g = resolve_bitmap(grey_map);
  if (!g) return kRefused;
  if (g->width < t->width || g->height < t->height) return kRefused;
  transition_in(*t, *g, level, span, ramp);
  return kDone;
}

}  // namespace zelt
