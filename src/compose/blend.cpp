// The blend modes: eleven with a full and a partial rule, difference, and
// dissolve.
//
// Notation: d is a destination colour byte before the pair, s the source
// byte of the same index, u the coverage (1..254 in the partial rules), and
// a slash a signed 32-bit division truncated toward zero, at the place where
// it stands. Each mode is a type with
//   full(d, s)        the byte at full coverage (opacity × S3 = 65025)
//   partial(d, s, u)  the byte at partial coverage with u ≥ 1
//   kAlphaAtFull      alpha becomes 255 at full coverage (else it is kept)
//   kEmpty            what a transparent destination (D3 = 0) takes under
//                     partial coverage, u = 0 included: the source colour
//                     bytes, black, or no special rule
// and blend_pixel() decides between them.
#include <cstring>

#include "compose/compose.h"
#include "frame/numeric.h"

namespace zelt {

namespace {

enum class EmptyRule { kNone, kSource, kBlack };

// Normal.
//   full     s
//   partial  (s·u + d·(255 − u)) / 255, one division of the whole sum
struct BlendNormal {
  static constexpr bool kAlphaAtFull = true;
  static constexpr EmptyRule kEmpty = EmptyRule::kSource;
  static std::int32_t full(std::int32_t, std::int32_t s) noexcept { return s; }
  static std::int32_t partial(std::int32_t d, std::int32_t s, std::int32_t u) noexcept {
    return (s * u + d * (255 - u)) / 255;
  }
};

// Add.
//   full     min(d + s, 255)
//   partial  min(d + s·u / 255, 255)
struct BlendAdd {
  static constexpr bool kAlphaAtFull = false;
  static constexpr EmptyRule kEmpty = EmptyRule::kSource;
  static std::int32_t full(std::int32_t d, std::int32_t s) noexcept {
    return d + s > 255 ? 255 : d + s;
  }
  static std::int32_t partial(std::int32_t d, std::int32_t s, std::int32_t u) noexcept {
    const std::int32_t v = d + s * u / 255;
    return v > 255 ? 255 : v;
  }
};

// Subtract.
//   full     max(d − s, 0)
//   partial  max(d − s·u / 255, 0)
struct BlendSubtract {
  static constexpr bool kAlphaAtFull = false;
  static constexpr EmptyRule kEmpty = EmptyRule::kBlack;
  static std::int32_t full(std::int32_t d, std::int32_t s) noexcept {
    return d - s < 0 ? 0 : d - s;
  }
  static std::int32_t partial(std::int32_t d, std::int32_t s, std::int32_t u) noexcept {
    const std::int32_t v = d - s * u / 255;
    return v < 0 ? 0 : v;
  }
};

// Multiply.
//   full     d·s / 255
//   partial  (d·s·u / 255 + d·(255 − u)) / 255: d·s·u is divided before the
//            sum
struct BlendMultiply {
  static constexpr bool kAlphaAtFull = true;
  static constexpr EmptyRule kEmpty = EmptyRule::kNone;
  static std::int32_t full(std::int32_t d, std::int32_t s) noexcept { return d * s / 255; }
  static std::int32_t partial(std::int32_t d, std::int32_t s, std::int32_t u) noexcept {
    return (d * s * u / 255 + d * (255 - u)) / 255;
  }
};

// Screen.
//   full     255 − (255 − d)·(255 − s) / 255
//   partial  (d·(255 − u) + full(d, s)·u) / 255: the screen value is
//            truncated before it is weighted
struct BlendScreen {
  static constexpr bool kAlphaAtFull = true;
  static constexpr EmptyRule kEmpty = EmptyRule::kNone;
  static std::int32_t full(std::int32_t d, std::int32_t s) noexcept {
    return 255 - (255 - d) * (255 - s) / 255;
  }
  static std::int32_t partial(std::int32_t d, std::int32_t s, std::int32_t u) noexcept {
    return (d * (255 - u) + full(d, s) * u) / 255;
  }
};

// Multiply or screen: multiply where d < 128, screen where d ≥ 128, at full
// and at partial coverage.
struct BlendMultiplyOrScreen {
  static constexpr bool kAlphaAtFull = true;
  static constexpr EmptyRule kEmpty = EmptyRule::kNone;
  static std::int32_t full(std::int32_t d, std::int32_t s) noexcept {
    return d < 128 ? BlendMultiply::full(d, s) : BlendScreen::full(d, s);
  }
  static std::int32_t partial(std::int32_t d, std::int32_t s, std::int32_t u) noexcept {
    return d < 128 ? BlendMultiply::partial(d, s, u) : BlendScreen::partial(d, s, u);
  }
};

// Soft light, with K = d·(255·d + 2·s·(255 − d)) (at most 255³):
//   full     K / 65025
//   partial  (K·u / 65025 + d·(255 − u)) / 255. K·u reaches 4 228 250 625
//            and is formed in 64 bits; its quotient and the sum fit in 32.
struct BlendSoftLight {
  static constexpr bool kAlphaAtFull = true;
  static constexpr EmptyRule kEmpty = EmptyRule::kNone;
  static std::int32_t k(std::int32_t d, std::int32_t s) noexcept {
    return d * (255 * d + 2 * s * (255 - d));
  }
  static std::int32_t full(std::int32_t d, std::int32_t s) noexcept { return k(d, s) / 65025; }
  static std::int32_t partial(std::int32_t d, std::int32_t s, std::int32_t u) noexcept {
    const auto ku = static_cast<std::int32_t>(std::int64_t{k(d, s)} * u / 65025);
    return (ku + d * (255 - u)) / 255;
  }
};

// Colour dodge; the tests guard the divisions by 255 − s.
//   full     d < 255 − s: d·255 / (255 − s); otherwise 255
//   partial  s = 255: d unchanged;
//            otherwise min((d·u·255 / (255 − s) + d·(255 − u)) / 255, 255),
//            the quotient truncated before the sum
struct BlendColorDodge {
  static constexpr bool kAlphaAtFull = true;
  static constexpr EmptyRule kEmpty = EmptyRule::kNone;
  static std::int32_t full(std::int32_t d, std::int32_t s) noexcept {
    return d < 255 - s ? d * 255 / (255 - s) : 255;
  }
  static std::int32_t partial(std::int32_t d, std::int32_t s, std::int32_t u) noexcept {
    if (s == 255) return d;
    const std::int32_t v = (d * u * 255 / (255 - s) + d * (255 - u)) / 255;
    return v > 255 ? 255 : v;
  }
};

// Colour burn; the tests guard the divisions by s.
//   full     255 − d < s: 255 − (255 − d)·255 / s; otherwise 0
//   partial  s = 0: 255 − d, not weighted by coverage;
//            otherwise max((d·(255 − u) + (255 − (255 − d)·255 / s)·u) / 255, 0),
//            the quotient by s truncated before it is subtracted from 255.
// A negative sum truncates toward zero and is then clamped, which stores the
// same byte as flooring would.
struct BlendColorBurn {
  static constexpr bool kAlphaAtFull = true;
  static constexpr EmptyRule kEmpty = EmptyRule::kNone;
  static std::int32_t full(std::int32_t d, std::int32_t s) noexcept {
    return 255 - d < s ? 255 - (255 - d) * 255 / s : 0;
  }
  static std::int32_t partial(std::int32_t d, std::int32_t s, std::int32_t u) noexcept {
    if (s == 0) return 255 - d;
    const std::int32_t v = (d * (255 - u) + (255 - (255 - d) * 255 / s) * u) / 255;
    return v < 0 ? 0 : v;
  }
};

// Linear burn.
//   full     max(d + s − 255, 0)
//   partial  max((d·(255 − u) + (d + s − 255)·u) / 255, 0)
struct BlendLinearBurn {
  static constexpr bool kAlphaAtFull = true;
  static constexpr EmptyRule kEmpty = EmptyRule::kBlack;
  static std::int32_t full(std::int32_t d, std::int32_t s) noexcept {
    return d + s - 255 < 0 ? 0 : d + s - 255;
  }
  static std::int32_t partial(std::int32_t d, std::int32_t s, std::int32_t u) noexcept {
    const std::int32_t v = (d * (255 - u) + (d + s - 255) * u) / 255;
    return v < 0 ? 0 : v;
  }
};

// Divide; the tests guard the divisions by d.
//   full     s < d: s·255 / d; otherwise 255
//   partial  d = 0: s;
//            otherwise min((s·u·255 / d + d·(255 − u)) / 255, 255), the
//            quotient truncated before the sum
struct BlendDivide {
  static constexpr bool kAlphaAtFull = true;
  static constexpr EmptyRule kEmpty = EmptyRule::kNone;
  static std::int32_t full(std::int32_t d, std::int32_t s) noexcept {
    return s < d ? s * 255 / d : 255;
  }
  static std::int32_t partial(std::int32_t d, std::int32_t s, std::int32_t u) noexcept {
    if (d == 0) return s;
    const std::int32_t v = (s * u * 255 / d + d * (255 - u)) / 255;
    return v > 255 ? 255 : v;
  }
};

// Alpha under partial coverage, after the colour bytes: min(D3 + u·u / 255, 255).
inline std::uint8_t grown_alpha(std::int32_t a, std::int32_t u) noexcept {
  const std::int32_t v = a + alpha_growth(u);
  return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

// One pair under a mode of modes 0..10, decided in this order:
//   full coverage         Dk = full(d, s); D3 = 255 or kept (kAlphaAtFull)
//   D3 = 0, kEmpty set    Dk = Sk or 0; D3 = u (also at u = 0)
//   u = 0                 unchanged
//   otherwise             Dk = partial(d, s, u); D3 grows
// The source bytes are read before anything is written: with the same
// bitmap on both sides the pair may be one pixel.
template <class Mode>
inline void blend_pixel(std::uint8_t* d, const std::uint8_t* s, std::int32_t opacity) noexcept {
  const std::int32_t s0 = s[0], s1 = s[1], s2 = s[2];
  const Coverage c = coverage(opacity, s[3]);
  if (c.full()) {
    d[0] = static_cast<std::uint8_t>(Mode::full(d[0], s0));
    d[1] = static_cast<std::uint8_t>(Mode::full(d[1], s1));
    d[2] = static_cast<std::uint8_t>(Mode::full(d[2], s2));
    if constexpr (Mode::kAlphaAtFull) d[3] = 255;
    return;
  }
  if constexpr (Mode::kEmpty != EmptyRule::kNone) {
    if (d[3] == 0) {
      const bool copy = Mode::kEmpty == EmptyRule::kSource;
      d[0] = static_cast<std::uint8_t>(copy ? s0 : 0);
      d[1] = static_cast<std::uint8_t>(copy ? s1 : 0);
      d[2] = static_cast<std::uint8_t>(copy ? s2 : 0);
      d[3] = static_cast<std::uint8_t>(c.u);
      return;
    }
  }
  if (c.u == 0) return;
  d[0] = static_cast<std::uint8_t>(Mode::partial(d[0], s0, c.u));
  d[1] = static_cast<std::uint8_t>(Mode::partial(d[1], s1, c.u));
  d[2] = static_cast<std::uint8_t>(Mode::partial(d[2], s2, c.u));
  d[3] = grown_alpha(d[3], c.u);
}

// Difference, one rule at every coverage:
//   u = 0      unchanged
//   otherwise  Dk = |d − s|, not weighted; D3 grows (255 at full coverage,
//              where u = 255)
inline void blend_difference(std::uint8_t* d, const std::uint8_t* s,
                             std::int32_t opacity) noexcept {
  const std::int32_t s0 = s[0], s1 = s[1], s2 = s[2];
  const Coverage c = coverage(opacity, s[3]);
  if (c.u == 0) return;
  d[0] = static_cast<std::uint8_t>(d[0] > s0 ? d[0] - s0 : s0 - d[0]);
  d[1] = static_cast<std::uint8_t>(d[1] > s1 ? d[1] - s1 : s1 - d[1]);
  d[2] = static_cast<std::uint8_t>(d[2] > s2 ? d[2] - s2 : s2 - d[2]);
  d[3] = grown_alpha(d[3], c.u);
}

template <class Mode>
void blend_rect(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
                std::int32_t opacity) noexcept {
  walk_copy_rect(dst, src, r, [opacity](std::uint8_t* d, const std::uint8_t* s) {
    blend_pixel<Mode>(d, s, opacity);
  });
}

// Dissolve: one draw r per pair, in walk order, whether or not the pair
// changes; where r mod 258 ≤ opacity (opacity as passed, so no sum can
// overflow) all four source bytes replace the destination pixel. Opacity 257
// and above replaces every pixel, a negative opacity none; source alpha
// plays no part in the chance.
void blend_dissolve(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
                    std::int32_t opacity, const DissolveRandom& random) noexcept {
  const std::uint32_t seed = random.clock();
  random.seed(seed);
  // The choice is a select, not a branch: at middle opacities it is a coin
  // toss per pixel.
  const auto choose = [opacity](std::uint8_t* d, const std::uint8_t* s, std::int32_t draw) {
    std::uint32_t sp, dp;
    std::memcpy(&sp, s, 4);
    std::memcpy(&dp, d, 4);
    const std::uint32_t take = 0u - static_cast<std::uint32_t>(draw % 258 <= opacity);
    const std::uint32_t out = (sp & take) | (dp & ~take);
    std::memcpy(d, &out, 4);
  };
  // Where the rectangles do not overlap (or are the same pixels) the
  // choice runs in whole vectors over a batch of pairs whose draws are made
  // (dissolve_pixels_*), the batch's last pairs one by one; where they
  // overlap, every pair of the batch one by one in walk order. The draws are
  // made in walk order all the same, one per pair, and the choice draws
  // nothing, so batching them does not change which pairs are replaced.
  const DissolvePixels vector = copy_order_matters(dst, src, r)
                                    ? nullptr
                                    : pick(simd_isa(), dissolve_pixels_sse2, dissolve_pixels_avx2);
  constexpr std::int32_t kBatch = 256;
  const auto choose_batch = [vector, opacity, &choose](std::uint8_t* d, const std::uint8_t* s,
                                                       const std::int32_t* draws,
                                                       std::int32_t count) {
    std::int32_t k = vector != nullptr ? vector(d, s, draws, count, opacity) : 0;
    for (; k < count; ++k) choose(d + 4 * k, s + 4 * k, draws[k]);
  };
  // The draws in batches of up to kBatch, from next(draws, count), each
  // batch over as many pairs of a row as it has left and then the next
  // rows': exactly one draw per pair of the rectangle, none beyond.
  const std::int64_t pairs = r.w > 0 && r.h > 0 ? std::int64_t{r.w} * r.h : 0;
  const auto walk_batches = [&](const auto& next) {
    std::int32_t draws[kBatch];
    std::int64_t left = pairs;
    std::int32_t have = 0, at = 0;
    walk_copy_rows(dst, src, r, [&](std::uint8_t* d, const std::uint8_t* s, std::int32_t n) {
      for (std::int32_t i = 0; i < n;) {
        if (at == have) {
          have = left < kBatch ? static_cast<std::int32_t>(left) : kBatch;
          left -= have;
          at = 0;
          next(draws, have);
        }
        const std::int32_t count = n - i < have - at ? n - i : have - at;
        choose_batch(d + std::ptrdiff_t{i} * 4, s + std::ptrdiff_t{i} * 4, draws + at, count);
        i += count;
        at += count;
      }
    });
  };
  // A private run of the generator makes the same draws as random.draw()
  // would (open checks that it does), and close leaves the generator where
  // those draws would have; below kRunPairs pairs taking the generator over
  // costs more than it saves. Where open's check fails it may have drawn:
  // the generator is seeded again and draws one by one.
  constexpr std::int64_t kRunPairs = 32;
  if (random.open != nullptr && pairs >= kRunPairs) {
    DrawRun run;
    if (random.open(seed, random.draw, run)) {
      walk_batches([&random, &run](std::int32_t* draws, std::int32_t count) {
        random.fill(run, draws, count);
      });
      random.close(run);
      return;
    }
    random.seed(seed);
  }
  walk_batches([&random](std::int32_t* draws, std::int32_t count) {
    for (std::int32_t k = 0; k < count; ++k) draws[k] = random.draw();
  });
}

}  // namespace

void blend_blt(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
               std::int32_t mode, std::int32_t opacity, const DissolveRandom& random) noexcept {
  if (mode == kBlendDissolve) {
    blend_dissolve(dst, src, r, opacity, random);
    return;
  }
  const std::int32_t op = clamp_opacity(opacity);
  if (op == 0) return;
  if (fast_copy_rows(dst, src, r, mode, op, blend_row_sse2,
                     simd_avx512() ? blend_row_avx512 : blend_row_avx2))
    return;
  blend_walk(dst, src, r, mode, op);
}

void blend_walk(const BitmapView& dst, const BitmapView& src, const CopyRect& r,
                std::int32_t mode, std::int32_t op) noexcept {
  switch (mode) {
    case kBlendNormal: blend_rect<BlendNormal>(dst, src, r, op); break;
    case kBlendAdd: blend_rect<BlendAdd>(dst, src, r, op); break;
    case kBlendSubtract: blend_rect<BlendSubtract>(dst, src, r, op); break;
    case kBlendMultiply: blend_rect<BlendMultiply>(dst, src, r, op); break;
    case kBlendScreen: blend_rect<BlendScreen>(dst, src, r, op); break;
    case kBlendMultiplyOrScreen: blend_rect<BlendMultiplyOrScreen>(dst, src, r, op); break;
    case kBlendSoftLight: blend_rect<BlendSoftLight>(dst, src, r, op); break;
    case kBlendColorDodge: blend_rect<BlendColorDodge>(dst, src, r, op); break;
    case kBlendColorBurn: blend_rect<BlendColorBurn>(dst, src, r, op); break;
    case kBlendLinearBurn: blend_rect<BlendLinearBurn>(dst, src, r, op); break;
    case kBlendDivide: blend_rect<BlendDivide>(dst, src, r, op); break;
    case kBlendDifference:
      walk_copy_rect(dst, src, r, [op](std::uint8_t* d, const std::uint8_t* s) {
        blend_difference(d, s, op);
      });
      break;
    default: break;
  }
}

}  // namespace zelt
