// AVX2 building blocks of the fast paths; include only from *_avx2.cpp
// files. Each helper is the 256-bit form of its namesake in simd_sse2.h,
// working on each 128-bit half alike.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace zelt::avx2 {

// x / 255, truncated, in every unsigned 16-bit lane, exact for 0..65535.
inline __m256i div255_epu16(__m256i x) noexcept {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

inline __m256i broadcast_alpha_epi16(__m256i px) noexcept {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px, 0xFF), 0xFF);
}

inline __m256i select(__m256i mask, __m256i a, __m256i b) noexcept {
  return _mm256_blendv_epi8(b, a, mask);
}

// The colour bytes of eight pixels stored at p, keeping the alpha bytes
// already there.
inline void store_color(std::uint8_t* p, __m256i bytes) noexcept {
  auto* out = reinterpret_cast<__m256i*>(p);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  _mm256_storeu_si256(out, select(alpha, _mm256_loadu_si256(out), bytes));
}

// The 256-bit form of sse2::Ops: eight pixels per load, and the widening
// and narrowing stay within each 128-bit half, so they undo each other.
struct Ops {
  using V = __m256i;
  static constexpr int kPixels = 8;

  static V load(const std::uint8_t* p) noexcept {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void store(std::uint8_t* p, V v) noexcept {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
  static V widen_lo(V v) noexcept { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
  static V widen_hi(V v) noexcept { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
  static V narrow(V lo, V hi) noexcept { return _mm256_packus_epi16(lo, hi); }

  static V set(std::int32_t x) noexcept { return _mm256_set1_epi16(static_cast<short>(x)); }
  static V zero() noexcept { return _mm256_setzero_si256(); }
  static V alpha_lanes() noexcept {
    return _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
  }

  static V add(V a, V b) noexcept { return _mm256_add_epi16(a, b); }
  static V sub(V a, V b) noexcept { return _mm256_sub_epi16(a, b); }
  static V mul(V a, V b) noexcept { return _mm256_mullo_epi16(a, b); }
  static V subs(V a, V b) noexcept { return _mm256_subs_epu16(a, b); }
  static V min_s(V a, V b) noexcept { return _mm256_min_epi16(a, b); }
  static V max_s(V a, V b) noexcept { return _mm256_max_epi16(a, b); }
  static V div255(V x) noexcept { return div255_epu16(x); }
  // x / 255 for 0 <= x <= 65534 by shifts and adds: (x + 1 + (x >> 8)) >> 8.
  // Gives the multiplier a rest where a rule divides twice.
  static V div255_shift(V x) noexcept {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
  }
  // Per pixel of a load (32-bit lanes): the alpha byte, in the low 16 bits.
  static V alpha32(V px) noexcept { return _mm256_srli_epi32(px, 24); }
  // A 16-bit value in the low half of each 32-bit lane, copied to both halves.
  static V dup16(V x) noexcept { return _mm256_or_si256(x, _mm256_slli_epi32(x, 16)); }
  // Per-pixel lanes of a load spread over the pixels of its widened low and
  // high halves: lane i of pixels 0, 1 (and 4, 5) or 2, 3 (and 6, 7).
  static V spread_lo(V x) noexcept { return _mm256_unpacklo_epi32(x, x); }
  static V spread_hi(V x) noexcept { return _mm256_unpackhi_epi32(x, x); }
  static V eq32(V a, V b) noexcept { return _mm256_cmpeq_epi32(a, b); }
  static V set32(std::int32_t x) noexcept { return _mm256_set1_epi32(x); }
  static V alpha(V px) noexcept { return broadcast_alpha_epi16(px); }
  static V eq(V a, V b) noexcept { return _mm256_cmpeq_epi16(a, b); }
  static V lt_s(V a, V b) noexcept { return _mm256_cmpgt_epi16(b, a); }
  static V pick(V mask, V a, V b) noexcept { return select(mask, a, b); }
  static V or_(V a, V b) noexcept { return _mm256_or_si256(a, b); }
  static V and_(V a, V b) noexcept { return _mm256_and_si256(a, b); }
  // ~mask & a
  static V andnot(V mask, V a) noexcept { return _mm256_andnot_si256(mask, a); }
  // Unsigned saturating a + b.
  static V adds(V a, V b) noexcept { return _mm256_adds_epu16(a, b); }
  static V mul_wide_lo(V a, V b) noexcept {
    return _mm256_unpacklo_epi16(_mm256_mullo_epi16(a, b), _mm256_mulhi_epu16(a, b));
  }
  static V mul_wide_hi(V a, V b) noexcept {
    return _mm256_unpackhi_epi16(_mm256_mullo_epi16(a, b), _mm256_mulhi_epu16(a, b));
  }
  static V widen32_lo(V a) noexcept { return _mm256_unpacklo_epi16(a, _mm256_setzero_si256()); }
  static V widen32_hi(V a) noexcept { return _mm256_unpackhi_epi16(a, _mm256_setzero_si256()); }
  static V add32(V a, V b) noexcept { return _mm256_add_epi32(a, b); }
  static V sub32(V a, V b) noexcept { return _mm256_sub_epi32(a, b); }
  static V narrow32(V lo, V hi) noexcept { return _mm256_packs_epi32(lo, hi); }
  static V div255_32(V x) noexcept {
    V q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(x), _mm256_set1_ps(1.0f / 255.0f)));
    const V r = _mm256_sub_epi32(x, _mm256_sub_epi32(_mm256_slli_epi32(q, 8), q));
    q = _mm256_sub_epi32(q, _mm256_cmpgt_epi32(r, _mm256_set1_epi32(254)));
    return _mm256_add_epi32(q, _mm256_cmpgt_epi32(_mm256_setzero_si256(), r));
  }
  // x / d in 32-bit lanes for 0 <= x < 2^24 and 1 <= d < 2^24: the
  // single-precision quotient (x and d are exact there, so it is at most
  // one off) corrected by the remainder.
  static V div_exact32(V x, V d) noexcept {
    V q = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(x), _mm256_cvtepi32_ps(d)));
    q = _mm256_add_epi32(q, _mm256_cmpgt_epi32(_mm256_mullo_epi32(q, d), x));  // q·d > x: one less
    const V r = _mm256_sub_epi32(x, _mm256_mullo_epi32(q, d));
    return _mm256_sub_epi32(q, _mm256_cmpgt_epi32(r, _mm256_sub_epi32(d, _mm256_set1_epi32(1))));
  }
  static V mullo32(V a, V b) noexcept { return _mm256_mullo_epi32(a, b); }
  static V max_s32(V a, V b) noexcept { return _mm256_max_epi32(a, b); }
  static bool any(V mask) noexcept { return _mm256_movemask_epi8(mask) != 0; }
  static V div65025_32(V x) noexcept {
    V q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(x), _mm256_set1_ps(1.0f / 65025.0f)));
    const V qm = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(q, 16), _mm256_slli_epi32(q, 9)), q);
    const V r = _mm256_sub_epi32(x, qm);
    q = _mm256_sub_epi32(q, _mm256_cmpgt_epi32(r, _mm256_set1_epi32(65024)));
    return _mm256_add_epi32(q, _mm256_cmpgt_epi32(_mm256_setzero_si256(), r));
  }
};

}  // namespace zelt::avx2
