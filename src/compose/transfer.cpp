// The transfer modes: over, replace, atop and behind.
#include "compose/compose.h"
#include "frame/numeric.h"

namespace zelt {

namespace {

// Replace: D0..2 = S0..2, D3 = u. At full coverage u = 65025 / 255 = 255;
// where m = 0 the colour bytes are still copied and alpha becomes 0.
inline void transfer_replace(std::uint8_t* d, const std::uint8_t* s,
                             std::int32_t opacity) noexcept {
  const std::uint8_t s0 = s[0], s1 = s[1], s2 = s[2];
  const Coverage c = coverage(opacity, s[3]);
  d[0] = s0, d[1] = s1, d[2] = s2, d[3] = static_cast<std::uint8_t>(c.u);
}

// Atop, decided in this order:
//   D3 = 0          unchanged, colour bytes included
//   full coverage   Dk = Sk, D3 kept
//   u = 0           unchanged
//   otherwise       Dk = (Sk·u + Dk·(255 − u)) / 255, D3 kept
// One division of the whole sum, where the BLT rule truncates two quotients.
inline void transfer_atop(std::uint8_t* d, const std::uint8_t* s, std::int32_t opacity) noexcept {
  const std::int32_t s0 = s[0], s1 = s[1], s2 = s[2];
  const Coverage c = coverage(opacity, s[3]);
  if (d[3] == 0) return;
  if (c.full()) {
    d[0] = static_cast<std::uint8_t>(s0);
    d[1] = static_cast<std::uint8_t>(s1);
    d[2] = static_cast<std::uint8_t>(s2);
    return;
  }
  if (c.u == 0) return;
  const std::int32_t u = c.u, v = 255 - c.u;
  d[0] = static_cast<std::uint8_t>((s0 * u + d[0] * v) / 255);
  d[1] = static_cast<std::uint8_t>((s1 * u + d[1] * v) / 255);
  d[2] = static_cast<std::uint8_t>((s2 * u + d[2] * v) / 255);
}

// Behind, with a = D3 before the pair, decided in this order:
//   a = 255         unchanged
//   full coverage   Dk = (Sk·(255 − a) + Dk·a) / 255, D3 = 255
//   m = 0           unchanged
//   otherwise       Dk = (Sk·(255 − a)·u + Dk·a·(510 − u)) / 65025, clamped
//                   to 255; D3 = a + (255 − a)·u / 255
// The partial rule applies also where u truncates to 0 (m in 1..254). Its
// destination weight is a·(510 − u), so at u = 255 it meets the full rule;
// for a ≥ 128 and small u the quotient reaches up to 508, hence the clamp.
// The largest numerator, 65025·764, fits in 32 bits.
inline void transfer_behind(std::uint8_t* d, const std::uint8_t* s,
                            std::int32_t opacity) noexcept {
  const std::int32_t s0 = s[0], s1 = s[1], s2 = s[2];
  const Coverage c = coverage(opacity, s[3]);
  const std::int32_t a = d[3];
  if (a == 255) return;
  const std::int32_t t = 255 - a;
  if (c.full()) {
    d[0] = static_cast<std::uint8_t>((s0 * t + d[0] * a) / 255);
    d[1] = static_cast<std::uint8_t>((s1 * t + d[1] * a) / 255);
    d[2] = static_cast<std::uint8_t>((s2 * t + d[2] * a) / 255);
    d[3] = 255;
    return;
  }
  if (c.m == 0) return;
  const std::int32_t su = t * c.u, dw = a * (510 - c.u);
  d[0] = clamp255((s0 * su + d[0] * dw) / 65025);
  d[1] = clamp255((s1 * su + d[1] * dw) / 65025);
  d[2] = clamp255((s2 * su + d[2] * dw) / 65025);
  d[3] = static_cast<std::uint8_t>(a + su / 255);
}

template <void (*Rule)(std::uint8_t*, const std::uint8_t*, std::int32_t) noexcept>
void transfer_rect(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
                   std::int32_t opacity) noexcept {
  walk_copy_rect(dst, src, r,
                 [opacity](std::uint8_t* d, const std::uint8_t* s) { Rule(d, s, opacity); });
}

}  // namespace

void transfer_blt(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
                  std::int32_t mode, std::int32_t opacity) noexcept {
  if (fast_copy_rows(dst, src, r, mode, opacity, transfer_row_sse2, transfer_row_avx2)) return;
  transfer_walk(dst, src, r, mode, opacity);
}

void transfer_walk(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
                   std::int32_t mode, std::int32_t opacity) noexcept {
  switch (mode) {
    case kTransferOver:
      walk_copy_rect(dst, src, r, [opacity](std::uint8_t* d, const std::uint8_t* s) {
        blt_alpha_pixel(d, s, opacity);
      });
      break;
    case kTransferReplace: transfer_rect<transfer_replace>(dst, src, r, opacity); break;
    case kTransferAtop: transfer_rect<transfer_atop>(dst, src, r, opacity); break;
    case kTransferBehind: transfer_rect<transfer_behind>(dst, src, r, opacity); break;
    default: break;
  }
}

}  // namespace zelt
