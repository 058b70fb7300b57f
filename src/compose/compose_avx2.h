// Compositing rules on the loaded bytes themselves (AVX2; include only from
// *_avx2.cpp files), for for_each_row_vector: eight pixels per vector, one
// per 32-bit lane, b g r a from the low byte up. The colour arithmetic runs
// in 16-bit lanes split by byte parity instead of widened halves: the even
// lanes hold bytes 0 and 2 of a pixel, the odd lanes bytes 1 and 3, and the
// results are merged back by a byte blend; behind works on 32-bit lanes one
// byte plane at a time. Each kernel gives the bytes of its scalar namesake
// (compose.h, transfer.cpp, blend.cpp), which the tests compare byte for
// byte. The kernels have no branches: on mixed alphas the special pixels
// (transparent destination, full coverage) are too common for a branch per
// vector to be foreseen, so they are blended in.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "frame/simd_avx2.h"

namespace zelt::avx2_bytes {

using V = __m256i;

inline V set16(std::int32_t x) noexcept { return _mm256_set1_epi16(static_cast<short>(x)); }
inline V set32(std::int32_t x) noexcept { return _mm256_set1_epi32(x); }

// The pixel-lane helpers of every AVX2 path (frame/simd_avx2.h).
using avx2::alpha_bytes;
using avx2::twice;

// A byte of each pixel copied into both bytes of a 16-bit lane (x·257):
// bytes 0 and 2 (even), 1 and 3 (odd), or the alpha byte into both lanes
// of the pixel.
inline V even_twice(V px) noexcept { return twice(px, 0, 2); }
inline V odd_twice(V px) noexcept { return twice(px, 1, 3); }
inline V alpha_twice(V px) noexcept { return twice(px, 3, 3); }

// For bytes x and y, x·y / 255 truncated is (257·x)·(256·y + 1) >> 24, and
// both factors fit 16 bits; mulhi gives the product >> 16, so the quotient
// is the high byte of mulhi(257·x, 256·y + 1): shifted down for the even
// lanes, taken in place for the odd ones (the tests check every x, y).
inline V product_high(V x257, V y256_1) noexcept { return _mm256_mulhi_epu16(x257, y256_1); }
inline V quotient_even(V x257, V y256_1) noexcept {
  return _mm256_srli_epi16(product_high(x257, y256_1), 8);
}

// Coverage in both 16-bit lanes of each pixel, as 256·u (u in the high
// byte, the low byte 0): u = opacity × S3 / 255, at opacity 255 u = S3.
template <bool kFullOpacity>
inline V coverage_high(V s, V op256_1) noexcept {
  if constexpr (kFullOpacity) {
    return _mm256_shuffle_epi8(
        s, _mm256_setr_epi8(-1, 3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1,
                            3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15));
  } else {
    return _mm256_and_si256(product_high(alpha_twice(s), op256_1), set16(0xFF00));
  }
}

// Whole pixels of `take` where the alpha byte of `mask` has its top bit
// set, else of `keep`: the float blend chooses by the top bit of each
// 32-bit lane, which is the top bit of the alpha byte, so a byte compare
// whose alpha byte decides stands for a per-pixel one.
inline V pick_by_alpha_byte(V mask, V take, V keep) noexcept {
  return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(keep),
                                              _mm256_castsi256_ps(take),
                                              _mm256_castsi256_ps(mask)));
}

// Add: Dk = min(d + s·u/255, 255), D3 = min(D3 + u·u/255, 255); at full
// coverage (opacity 255 with S3 = 255, the only way to reach m = 65025)
// the colour gets min(d + s, 255), which the formula gives at u = 255, and
// alpha is kept; a transparent destination not fully covered takes
// (S0, S1, S2, u). The quotients are formed on the byte-parity lanes, the
// alpha lane with u in place of S3 (at opacity 255 they are equal), and
// added to the destination bytes with unsigned saturation; at opacity 255
// the fully covered pixels' alpha quotient is dropped. Below opacity 255
// the factor 256·u + 1 and the source with u for alpha are each one byte
// blend of the raw coverage product, whose high byte is u (its low byte is
// replaced by 1, and only its alpha byte is taken).
template <bool kFullOpacity>
struct AddKernel {
  V op256_1;
  explicit AddKernel(std::int32_t opacity) noexcept : op256_1(set16(opacity * 256 + 1)) {}
  V operator()(V d, V s) const noexcept {
    V factor, source = s;
    if constexpr (kFullOpacity) {
      factor = _mm256_or_si256(coverage_high<true>(s, op256_1), set16(1));
    } else {
      const V u_raw = product_high(alpha_twice(s), op256_1);  // u in the high bytes
      factor = _mm256_blendv_epi8(u_raw, set16(1), set16(0x00FF));
      source = _mm256_blendv_epi8(s, u_raw, alpha_bytes());
    }
    const V even_q = quotient_even(even_twice(source), factor);
    V odd_source = odd_twice(source);
    V opaque = _mm256_setzero_si256();
    if constexpr (kFullOpacity) {
      // 257·S3 + 1 in the alpha lane: for S3 ≤ 254 the quotient is still
      // S3·S3 / 255 (checked for every S3), and at S3 = 255 it wraps to 0,
      // so a fully covered pixel's alpha quotient drops out.
      odd_source = _mm256_add_epi16(odd_source, set32(0x00010000));
      opaque = _mm256_cmpeq_epi8(s, _mm256_set1_epi8(-1));
    }
    const V q = _mm256_blendv_epi8(even_q, product_high(odd_source, factor),
                                   set16(static_cast<std::int32_t>(0xFF00)));
    const V out = _mm256_adds_epu8(d, q);
    // D3 = 0, and (at opacity 255) S3 below 255: the alpha byte of the
    // compare is all ones exactly there.
    const V take = _mm256_cmpeq_epi8(kFullOpacity ? _mm256_or_si256(d, opaque) : d,
                                     _mm256_setzero_si256());
    return pick_by_alpha_byte(take, source, out);
  }
};

// Behind, with a = D3 and t = 255 − a, on 32-bit lanes one byte plane at a
// time: P = t·u and Q = a·(510 − u) per pixel, then per colour byte
//   Dk = min((Sk·P + Dk·Q) / 65025, 255),  D3 = a + P / 255,
// which at u = 255 is the full rule; a = 255 and m = 0 keep the pixel.
// The sum N = Sk·P + Dk·Q (below 2^26) is formed exactly in 32-bit lanes
// and divided in single precision: where N is at most 2^24 it converts
// exactly and fl(N · fl(1/65025)) truncates to N / 65025 (checked for every
// such N); a larger N converts to at least 2^24, whose quotient is at least
// 256 like the true one, and the narrowing clamps both to 255. The planes
// are put back together by two saturating packs and one byte shuffle.
template <bool kFullOpacity>
struct BehindKernel {
  V op256_1;
  explicit BehindKernel(std::int32_t opacity) noexcept
      : op256_1(set32(opacity * 256 + 1)) {}
  V operator()(V d, V s) const noexcept {
    const V k255 = set32(255);
    const V a = _mm256_srli_epi32(d, 24);
    const V sa = _mm256_srli_epi32(s, 24);
    V u = sa;
    if constexpr (!kFullOpacity) {
      // 257·S3 in the low half of each lane: u = mulhi(257·S3, 256·opacity + 1) >> 8.
      const V sa257 = _mm256_shuffle_epi8(
          s, _mm256_setr_epi8(3, 3, -1, -1, 7, 7, -1, -1, 11, 11, -1, -1, 15, 15, -1, -1, 3, 3, -1,
                              -1, 7, 7, -1, -1, 11, 11, -1, -1, 15, 15, -1, -1));
      u = _mm256_srli_epi32(_mm256_mulhi_epu16(sa257, op256_1), 8);
    }
    const V p = _mm256_mullo_epi16(_mm256_xor_si256(a, k255), u);  // at most 65025
    const V q = _mm256_madd_epi16(a, _mm256_sub_epi32(set32(510), u));
    const __m256 c = _mm256_set1_ps(1.0f / 65025.0f);
    const auto plane = [&](int k) {
      const V sk = k == 0 ? _mm256_and_si256(s, k255) : avx2::byte_lane_shuffled(s, k);
      const V dk = k == 0 ? _mm256_and_si256(d, k255) : avx2::byte_lane_shuffled(d, k);
      const V n = _mm256_add_epi32(_mm256_mullo_epi32(sk, p), _mm256_mullo_epi32(dk, q));
      return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), c));
    };
    const V grown = _mm256_add_epi32(a, _mm256_srli_epi16(_mm256_mulhi_epu16(p, set16(0x8081)), 7));
    // Per 128-bit half: b0 of pixels 0..3, b1, b2, alpha; then interleaved.
    const V planes = _mm256_packus_epi16(_mm256_packus_epi32(plane(0), plane(1)),
                                         _mm256_packus_epi32(plane(2), grown));
    const V out = _mm256_shuffle_epi8(
        planes, _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12,
                                 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
    const V keep = _mm256_or_si256(_mm256_cmpeq_epi32(a, k255),
                                   _mm256_cmpeq_epi32(sa, _mm256_setzero_si256()));
    return _mm256_blendv_epi8(out, d, keep);
  }
};

// Normal: Dk = (Sk·u + Dk·(255 − u)) / 255, D3 = min(D3 + u·u/255, 255),
// one division of the whole sum on the byte-parity lanes; full coverage
// (u = 255) and u = 0 fall out of it, and a transparent destination takes
// (S0, S1, S2, u). The alpha lane weighs u (the source's alpha lane holds
// u) against D3 with 255 in place of 255 − u, which gives u·u + 255·D3: a
// sum that may pass 16 bits, so it is added with unsigned saturation and
// held below 65280, where every larger sum's quotient is 255 or more.
template <bool kFullOpacity>
struct NormalKernel {
  V op256_1;
  explicit NormalKernel(std::int32_t opacity) noexcept : op256_1(set16(opacity * 256 + 1)) {}
  V operator()(V d, V s) const noexcept {
    const V alpha = alpha_bytes();
    const V low = set16(0x00FF);
    V u;  // u in the low byte of each 16-bit lane
    V source = s;
    if constexpr (kFullOpacity) {
      u = _mm256_shuffle_epi8(s, _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15,
                                                  -1, 15, -1, 3, -1, 3, -1, 7, -1, 7, -1, 11, -1,
                                                  11, -1, 15, -1, 15, -1));
    } else {
      const V u_high = coverage_high<false>(s, op256_1);
      u = _mm256_srli_epi16(u_high, 8);
      source = _mm256_blendv_epi8(s, u_high, alpha);
    }
    const V v = _mm256_xor_si256(u, low);
    const V v_odd = _mm256_or_si256(v, set32(0x00FF0000));
    const V even_sum = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(source, low), u),
                                        _mm256_mullo_epi16(_mm256_and_si256(d, low), v));
    const V odd_sum = _mm256_min_epu16(
        _mm256_adds_epu16(_mm256_mullo_epi16(_mm256_srli_epi16(source, 8), u),
                          _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), v_odd)),
        set16(65279));
    const V k = set16(0x8081);
    const V even_q = _mm256_srli_epi16(_mm256_mulhi_epu16(even_sum, k), 7);
    const V odd_q = _mm256_slli_epi16(_mm256_mulhi_epu16(odd_sum, k), 1);
    const V out = _mm256_blendv_epi8(even_q, odd_q, set16(static_cast<std::int32_t>(0xFF00)));
    return pick_by_alpha_byte(_mm256_cmpeq_epi8(d, _mm256_setzero_si256()), source, out);
  }
};

// The BLT pixel rule: Dk = Sk·u/255 + Dk·(255 − u)/255, each quotient by
// the one-multiply form, D3 = min(D3 + u·u/255, 255), a transparent
// destination taking (S0, S1, S2, u). The two quotients of each byte are
// added with unsigned byte saturation while they are still the high bytes
// of their products (a byte add does not carry between the bytes), then
// the even lanes are shifted down and merged with the odd ones: the colour
// sum never passes 255, and in the alpha byte the source side gives
// u·u/255 (its alpha lane holds u) and the destination side
// D3·255/255 = D3, so the saturation is the clamp. Full coverage (u = 255)
// and u = 0 fall out of the formula. Below opacity 255 the source factor
// 256·u + 1 and the source with u for alpha are byte blends of the raw
// coverage product, whose high byte is u; the destination factor
// 256·(255 − u) + 1 is the source one with its high byte inverted.
template <bool kFullOpacity>
struct BltKernel {
  V op256_1;
  explicit BltKernel(std::int32_t opacity) noexcept : op256_1(set16(opacity * 256 + 1)) {}
  V operator()(V d, V s) const noexcept {
    V s_factor, source = s;
    if constexpr (kFullOpacity) {
      s_factor = _mm256_or_si256(coverage_high<true>(s, op256_1), set16(1));  // 256·u + 1
    } else {
      const V u_raw = product_high(alpha_twice(s), op256_1);  // u in the high bytes
      s_factor = _mm256_blendv_epi8(u_raw, set16(1), set16(0x00FF));
      source = _mm256_blendv_epi8(s, u_raw, alpha_bytes());
    }
    const V odd_bytes = set16(static_cast<std::int32_t>(0xFF00));
    const V d_factor = _mm256_xor_si256(s_factor, odd_bytes);            // 256·(255 − u) + 1
    const V d_factor_odd = _mm256_or_si256(d_factor, alpha_bytes());     // 256·255 + 1 for D3
    const V even = _mm256_adds_epu8(product_high(even_twice(source), s_factor),
                                    product_high(even_twice(d), d_factor));
    const V odd = _mm256_adds_epu8(product_high(odd_twice(source), s_factor),
                                   product_high(odd_twice(d), d_factor_odd));
    const V out = _mm256_blendv_epi8(_mm256_srli_epi16(even, 8), odd, odd_bytes);
    return pick_by_alpha_byte(_mm256_cmpeq_epi8(d, _mm256_setzero_si256()), source, out);
  }
};

}  // namespace zelt::avx2_bytes
