// AVX2 fast paths of the parametric adjustments, eight pixels per step,
// giving the bytes of the rules in color.h: the single-precision steps are
// the same operations in the same order (no fused multiply-add), and the
// mix of tint and colourise is the integer form that its rule equals for
// the arguments the caller checked.
#include <immintrin.h>

#include <cmath>

#include "color/color.h"
#include "color/color_avx2.h"

namespace zelt {

namespace {

using namespace color_avx2;

// truncate_clamp255: NaN and everything up to 0 give 0 (max returns its
// second operand 0 for NaN), everything from 255 up gives 255.
inline V truncate_clamp(__m256 v) noexcept {
  const __m256 c = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
  return _mm256_cvttps_epi32(c);
}

}  // namespace

// g = ((b0·0.299) + (b1·0.587)) + (b2·0.114); b' = ((b − g)·s) + g,
// truncated, and the bytes packed with saturation (pack_clamped), which is
// the rule's clamp: a negative truncation gives 0, one above 255 gives 255.
// No limit is needed before the truncation: s is at most (2^32 − 1) / 1000
// rounded to single, below 4.3·10^6, and |b − g| at most 255, so every v is
// finite and |v| < 255 · 4.3·10^6 + 255 < 2^31, where the truncation is
// exact.
void color_saturation_avx2(std::uint8_t* p, std::size_t n, float s) noexcept {
  const __m256 w0 = _mm256_set1_ps(0.299f), w1 = _mm256_set1_ps(0.587f), w2 = _mm256_set1_ps(0.114f);
  const __m256 sv = _mm256_set1_ps(s);
  each_eight(p, n, [=](V x) {
    const __m256 c0 = _mm256_cvtepi32_ps(_mm256_and_si256(x, _mm256_set1_epi32(0xFF)));
    const __m256 c1 = _mm256_cvtepi32_ps(byte_lane_shuffled(x, 1));
    const __m256 c2 = _mm256_cvtepi32_ps(byte_lane_shuffled(x, 2));
    const __m256 g = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(c0, w0), _mm256_mul_ps(c1, w1)),
                                   _mm256_mul_ps(c2, w2));
    const auto one = [&](__m256 c) {
      return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(c, g), sv), g));
    };
    return pack_clamped(x, one(c0), one(c1), one(c2));
  });
}

// b' = clamp(truncate(single(b − 128) × f + 128)). A finite f is at most
// 2^31 / 255 in magnitude (the denominator is a nonzero multiple of 255 and
// the numerator a 32-bit integer), so |v| <= 128 · 2^31 / 255 + 128 < 2^31:
// the truncation is exact and the saturation of the packing (pack_clamped)
// is the clamp. Only level 259 (f infinite, v infinite or NaN) needs the
// limits before the truncation.
void color_contrast_avx2(std::uint8_t* p, std::size_t n, float f) noexcept {
  const __m256 fv = _mm256_set1_ps(f), mid = _mm256_set1_ps(128.0f);
  const V k128 = _mm256_set1_epi32(128);
  if (std::isfinite(f)) {
    const auto one = [=](V b) {
      const __m256 c = _mm256_cvtepi32_ps(_mm256_sub_epi32(b, k128));
      return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(c, fv), mid));
    };
    each_eight(p, n, [=](V x) {
      return pack_clamped(x, one(_mm256_and_si256(x, _mm256_set1_epi32(0xFF))),
                          one(byte_lane_shuffled(x, 1)), one(byte_lane_shuffled(x, 2)));
    });
    return;
  }
  each_eight(p, n, [=](V x) {
    const auto one = [&](int k) {
      const __m256 c = _mm256_cvtepi32_ps(_mm256_sub_epi32(byte_lane(x, k), k128));
      return truncate_clamp(_mm256_add_ps(_mm256_mul_ps(c, fv), mid));
    };
    return join(x, one(0), one(1), one(2));
  });
}

// c' = (a_k + q·c) / 100 with a_k = level·t_k, q = 100 − level, every sum at
// most 25500; the division is (x · 41944) >> 22, exact up to 25500. Tint
// mixes each colour byte, colourise the grey (b0 + b1 + b2) / 3.
void color_mix_avx2(std::uint8_t* p, std::size_t n, const std::int32_t a[3], std::int32_t q,
                    bool grey) noexcept {
  const V a0 = _mm256_set1_epi32(a[0]), a1 = _mm256_set1_epi32(a[1]), a2 = _mm256_set1_epi32(a[2]);
  const V qv = _mm256_set1_epi32(q);
  const V hundredth = _mm256_set1_epi32(41944), third = _mm256_set1_epi32(0xAAAB);
  const auto mix = [=](V c, V ak) {
    const V x = _mm256_add_epi32(ak, _mm256_mullo_epi16(c, qv));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, hundredth), 6);
  };
  each_eight(p, n, [=](V x) {
    const V c0 = byte_lane(x, 0), c1 = byte_lane(x, 1), c2 = byte_lane(x, 2);
    if (grey) {
      const V sum = _mm256_add_epi32(_mm256_add_epi32(c0, c1), c2);
      const V g = _mm256_srli_epi16(_mm256_mulhi_epu16(sum, third), 1);
      return join(x, mix(g, a0), mix(g, a1), mix(g, a2));
    }
    return join(x, mix(c0, a0), mix(c1, a1), mix(c2, a2));
  });
}

// Every byte, alpha included: b × level / 100 (level 0..100, so the
// product is at most 25500 and the division is the exact multiply-shift),
// less one where bit b of `exact` is clear. The bit is found with two
// 16-entry shuffles: byte b >> 3 of the 32-byte set (the top bit of b picks
// its upper half), then the bit b & 7 of that byte.
void color_brightness_avx2(std::uint8_t* p, std::size_t n, std::int32_t level,
                           const std::uint8_t exact[32]) noexcept {
  const V lv = _mm256_set1_epi16(static_cast<short>(level));
  const V hundredth = _mm256_set1_epi16(static_cast<short>(41944));
  const V zero = _mm256_setzero_si256();
  const V lo_set = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(exact)));
  const V hi_set =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(exact + 16)));
  const V bits = _mm256_set1_epi64x(0x8040201008040201LL);
  const V k31 = _mm256_set1_epi8(31), k7 = _mm256_set1_epi8(7);
  const auto scale = [&](V b16) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(b16, lv), hundredth), 6);
  };
  each_eight(p, n, [&](V x) {
    const V q = _mm256_packus_epi16(scale(_mm256_unpacklo_epi8(x, zero)),
                                    scale(_mm256_unpackhi_epi8(x, zero)));
    const V index = _mm256_and_si256(_mm256_srli_epi16(x, 3), k31);
    const V set_byte = _mm256_blendv_epi8(_mm256_shuffle_epi8(lo_set, index),
                                          _mm256_shuffle_epi8(hi_set, index), x);
    const V bit = _mm256_shuffle_epi8(bits, _mm256_and_si256(x, k7));
    return _mm256_add_epi8(q, _mm256_cmpeq_epi8(_mm256_and_si256(set_byte, bit), zero));
  });
}

}  // namespace zelt
