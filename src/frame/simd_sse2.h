// SSE2 building blocks of the fast paths. Every helper gives exactly the
// integer result its comment states, for the whole input range named there.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "frame/simd_ops.h"

namespace zelt::sse2 {

// x / 255, truncated, in every unsigned 16-bit lane, exact for 0..65535:
// (x · 0x8081) >> 23.
inline __m128i div255_epu16(__m128i x) noexcept {
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Lane 3 of every pixel of two pixels widened to 16-bit lanes, copied into
// all four lanes of that pixel.
inline __m128i broadcast_alpha_epi16(__m128i px) noexcept {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xFF), 0xFF);
}

// mask ? a : b, bit by bit.
inline __m128i select(__m128i mask, __m128i a, __m128i b) noexcept {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// The colour bytes of four pixels stored at p, keeping the alpha bytes
// already there.
inline void store_color(std::uint8_t* p, __m128i bytes) noexcept {
  auto* out = reinterpret_cast<__m128i*>(p);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  _mm_storeu_si128(out, select(alpha, _mm_loadu_si128(out), bytes));
}

// The operations that the rule templates of the fast paths are written in:
// pixels widened to unsigned 16-bit lanes, two per 128 bits (b, g, r, a).
struct Ops {
  using V = __m128i;
  static constexpr int kPixels = 4;  // pixels per load and store

  static V load(const std::uint8_t* p) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void store(std::uint8_t* p, V v) noexcept {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  }
  // A streaming store (past the caches) at p, a multiple of 16 bytes; see
  // stream_fence in frame/simd.h.
  static void stream(std::uint8_t* p, V v) noexcept {
    _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
  }
  // Bytes of the low and high half of a load, widened to 16 bits.
  static V widen_lo(V v) noexcept { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
  static V widen_hi(V v) noexcept { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
  // Back to bytes; every lane is clamped to 0..255 (signed 16-bit input).
  static V narrow(V lo, V hi) noexcept { return _mm_packus_epi16(lo, hi); }

  static V set(std::int32_t x) noexcept { return _mm_set1_epi16(static_cast<short>(x)); }
  static V zero() noexcept { return _mm_setzero_si128(); }
  // All ones in the alpha lane of each pixel.
  static V alpha_lanes() noexcept { return _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0); }

  static V add(V a, V b) noexcept { return _mm_add_epi16(a, b); }
  static V sub(V a, V b) noexcept { return _mm_sub_epi16(a, b); }
  static V mul(V a, V b) noexcept { return _mm_mullo_epi16(a, b); }
  // Unsigned saturating a − b.
  static V subs(V a, V b) noexcept { return _mm_subs_epu16(a, b); }
  static V min_s(V a, V b) noexcept { return _mm_min_epi16(a, b); }
  static V max_s(V a, V b) noexcept { return _mm_max_epi16(a, b); }
  static V div255(V x) noexcept { return div255_epu16(x); }
  // x / 255 for 0 <= x <= 65534 by shifts and adds: (x + 1 + (x >> 8)) >> 8.
  // Gives the multiplier a rest where a rule divides twice.
  static V div255_shift(V x) noexcept {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
  }
  // Per pixel of a load (32-bit lanes): the alpha byte, in the low 16 bits.
  static V alpha32(V px) noexcept { return _mm_srli_epi32(px, 24); }
  // A 16-bit value in the low half of each 32-bit lane, copied to both halves.
  static V dup16(V x) noexcept { return _mm_or_si128(x, _mm_slli_epi32(x, 16)); }
  // Per-pixel lanes of a load spread over the pixels of its widened low and
  // high halves: lane i of pixels 0, 1 (and 4, 5) or 2, 3 (and 6, 7).
  static V spread_lo(V x) noexcept { return _mm_unpacklo_epi32(x, x); }
  static V spread_hi(V x) noexcept { return _mm_unpackhi_epi32(x, x); }
  static V eq32(V a, V b) noexcept { return _mm_cmpeq_epi32(a, b); }
  static V set32(std::int32_t x) noexcept { return _mm_set1_epi32(x); }
  static V alpha(V px) noexcept { return broadcast_alpha_epi16(px); }
  static V eq(V a, V b) noexcept { return _mm_cmpeq_epi16(a, b); }
  static V lt_s(V a, V b) noexcept { return _mm_cmplt_epi16(a, b); }
  static V pick(V mask, V a, V b) noexcept { return select(mask, a, b); }
  static V or_(V a, V b) noexcept { return _mm_or_si128(a, b); }
  static V and_(V a, V b) noexcept { return _mm_and_si128(a, b); }
  // ~mask & a
  static V andnot(V mask, V a) noexcept { return _mm_andnot_si128(mask, a); }
  // Unsigned saturating a + b.
  static V adds(V a, V b) noexcept { return _mm_adds_epu16(a, b); }
  // 32-bit lanes: the products of two 16-bit vectors, lanes 0..3 and 4..7
  // of each 128 bits, exact for unsigned 16-bit inputs.
  static V mul_wide_lo(V a, V b) noexcept {
    return _mm_unpacklo_epi16(_mm_mullo_epi16(a, b), _mm_mulhi_epu16(a, b));
  }
  static V mul_wide_hi(V a, V b) noexcept {
    return _mm_unpackhi_epi16(_mm_mullo_epi16(a, b), _mm_mulhi_epu16(a, b));
  }
  static V widen32_lo(V a) noexcept { return _mm_unpacklo_epi16(a, _mm_setzero_si128()); }
  static V widen32_hi(V a) noexcept { return _mm_unpackhi_epi16(a, _mm_setzero_si128()); }
  static V add32(V a, V b) noexcept { return _mm_add_epi32(a, b); }
  // Back to 16-bit lanes, saturating to the signed 16-bit range.
  static V narrow32(V lo, V hi) noexcept { return _mm_packs_epi32(lo, hi); }
  // x / 255 and x / 65025, truncated, in 32-bit lanes, exact for
  // 0 <= x < 2^26: a single-precision estimate (at most one off there)
  // corrected by the remainder, which needs no 32-bit multiplication since
  // q·255 = (q << 8) − q and q·65025 = (q << 16) − (q << 9) + q.
  static V div255_32(V x) noexcept {
    V q = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(x), _mm_set1_ps(1.0f / 255.0f)));
    const V r = _mm_sub_epi32(x, _mm_sub_epi32(_mm_slli_epi32(q, 8), q));
    q = _mm_sub_epi32(q, _mm_cmpgt_epi32(r, _mm_set1_epi32(254)));
    return _mm_add_epi32(q, _mm_cmplt_epi32(r, _mm_setzero_si128()));
  }
  static V div65025_32(V x) noexcept {
    V q = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(x), _mm_set1_ps(1.0f / 65025.0f)));
    const V qm = _mm_add_epi32(_mm_sub_epi32(_mm_slli_epi32(q, 16), _mm_slli_epi32(q, 9)), q);
    const V r = _mm_sub_epi32(x, qm);
    q = _mm_sub_epi32(q, _mm_cmpgt_epi32(r, _mm_set1_epi32(65024)));
    return _mm_add_epi32(q, _mm_cmplt_epi32(r, _mm_setzero_si128()));
  }
  static V sub32(V a, V b) noexcept { return _mm_sub_epi32(a, b); }
  static V gt32(V a, V b) noexcept { return _mm_cmpgt_epi32(a, b); }
  template <int kBits>
  static V shl32(V a) noexcept { return _mm_slli_epi32(a, kBits); }
  // The low 32 bits of the products of 32-bit lanes (wrapping), from the
  // two 64-bit products of the even and of the odd lanes.
  static V mullo32(V a, V b) noexcept {
    const V even = _mm_mul_epu32(a, b);
    const V odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
  }
  static V max_s32(V a, V b) noexcept { return select(_mm_cmpgt_epi32(a, b), a, b); }
  static bool any(V mask) noexcept { return _mm_movemask_epi8(mask) != 0; }
  // x / d in 32-bit lanes for 0 <= x < 2^24 and 1 <= d < 2^24: the
  // single-precision quotient (x and d are exact there, so it is at most
  // one off) corrected by the remainder.
  static V div_exact32(V x, V d) noexcept {
    V q = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(x), _mm_cvtepi32_ps(d)));
    q = _mm_add_epi32(q, _mm_cmpgt_epi32(mullo32(q, d), x));  // q·d > x: one less
    const V r = _mm_sub_epi32(x, mullo32(q, d));
    return _mm_sub_epi32(q, _mm_cmpgt_epi32(r, _mm_sub_epi32(d, _mm_set1_epi32(1))));
  }
  // The 16 bytes at p in every 128-bit half.
  static V load_repeat16(const std::uint8_t* p) noexcept { return load(p); }
  // The high 16 bits of the unsigned products of 16-bit lanes.
  static V mulhi(V a, V b) noexcept { return _mm_mulhi_epu16(a, b); }
  // 16-bit lanes shifted right by the count in the low 64 bits of `count`.
  static V srl16(V x, __m128i count) noexcept { return _mm_srl_epi16(x, count); }
  static void store_color(std::uint8_t* p, V bytes) noexcept { sse2::store_color(p, bytes); }

  // Single-precision lanes: in the sums of the convolution strips, one
  // pixel's blue, green, red, alpha per vector.
  using F = __m128;
  static constexpr int kSumVectors = 4;  // vectors of four pixels' sums
  // Integers in single precision, for the rules that divide by a pixel's
  // byte or need products wider than 16 bits (SSE2 has no 32-bit multiply):
  // every integer of magnitude below 2^24 is exact there, and so is a sum,
  // difference or product of such integers while its value stays below
  // 2^24, so a rule that keeps every intermediate there (and says why beside
  // each step) computes the integer steps themselves.
  //
  // Unsigned 16-bit lanes 0..3 or 4..7 of each 128 bits as single-precision
  // values, in the order of mul_wide_lo / mul_wide_hi (narrowf undoes them).
  static F widenf_lo(V v) noexcept { return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, _mm_setzero_si128())); }
  static F widenf_hi(V v) noexcept { return _mm_cvtepi32_ps(_mm_unpackhi_epi16(v, _mm_setzero_si128())); }
  // 32-bit integer lanes (as mul_wide_lo gives them) as single precision.
  static F float32(V v) noexcept { return _mm_cvtepi32_ps(v); }
  // Truncated toward zero and packed back to 16-bit lanes, saturating to
  // the signed 16-bit range.
  static V narrowf(F lo, F hi) noexcept {
    return _mm_packs_epi32(_mm_cvttps_epi32(lo), _mm_cvttps_epi32(hi));
  }
  // Truncated toward zero into 32-bit integer lanes (|x| < 2^31), or kept
  // in single precision.
  static V trunc32(F x) noexcept { return _mm_cvttps_epi32(x); }
  static F truncf(F x) noexcept { return _mm_cvtepi32_ps(_mm_cvttps_epi32(x)); }
  static F subf(F a, F b) noexcept { return _mm_sub_ps(a, b); }
  static F minf(F a, F b) noexcept { return _mm_min_ps(a, b); }
  static F maxf(F a, F b) noexcept { return _mm_max_ps(a, b); }
  static F loadf(const float* p) noexcept { return _mm_loadu_ps(p); }
  // kPixels × 2 bytes at p, each widened to 16 bits, in order.
  static V load_widen(const std::uint8_t* p) noexcept {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                             _mm_setzero_si128());
  }
  // The first and the second half of the unsigned 16-bit lanes, in single.
  static F floats_lo(V v) noexcept { return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, _mm_setzero_si128())); }
  static F floats_hi(V v) noexcept { return _mm_cvtepi32_ps(_mm_unpackhi_epi16(v, _mm_setzero_si128())); }
  static void storef(float* p, F x) noexcept { _mm_storeu_ps(p, x); }
  static F setf(float x) noexcept { return _mm_set1_ps(x); }
  static F zerof() noexcept { return _mm_setzero_ps(); }
  static F addf(F a, F b) noexcept { return _mm_add_ps(a, b); }
  static F mulf(F a, F b) noexcept { return _mm_mul_ps(a, b); }
  static F divf(F a, F b) noexcept { return _mm_div_ps(a, b); }
  // Four pixels' quotients (kSumVectors vectors), each limited to 0..255
  // (NaN to 0) and truncated; the colour bytes stored at p, its alpha bytes
  // kept.
  static void store_color_quotients(std::uint8_t* p, const F* q) noexcept {
    const __m128 top = _mm_set1_ps(255.0f);
    __m128i n[4];
    for (int j = 0; j < 4; ++j)
      n[j] = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(q[j], _mm_setzero_ps()), top));
    sse2::store_color(p,
                      _mm_packus_epi16(_mm_packs_epi32(n[0], n[1]), _mm_packs_epi32(n[2], n[3])));
  }
  // Four pixels' sums divided by the divisor, stored as above.
  static void store_color_sums(std::uint8_t* p, const F* sums, F divisor) noexcept {
    const F q[4] = {divf(sums[0], divisor), divf(sums[1], divisor), divf(sums[2], divisor),
                    divf(sums[3], divisor)};
    store_color_quotients(p, q);
  }
};

static_assert(LaneOps<Ops>, "sse2::Ops offers every lane operation of the fast paths");

}  // namespace zelt::sse2
