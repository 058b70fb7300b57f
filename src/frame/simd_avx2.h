// AVX2 building blocks of the fast paths; include only from *_avx2.cpp
// files. Each helper is the 256-bit form of its namesake in simd_sse2.h,
// working on each 128-bit half alike.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/simd_ops.h"
#include "frame/simd_sse2.h"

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

// ---- pixels as 32-bit lanes: eight pixels per vector, b g r a from the low
// byte up.

// The alpha byte of every pixel.
inline __m256i alpha_bytes() noexcept { return _mm256_set1_epi32(static_cast<int>(0xFF000000u)); }
// The alpha bytes of x, the colour bytes 0.
inline __m256i alpha_of(__m256i x) noexcept { return _mm256_and_si256(x, alpha_bytes()); }

// Byte k of each pixel, zero-extended to its lane: by a shift and a mask, or
// by one byte shuffle.
inline __m256i byte_lane(__m256i x, int k) noexcept {
  return _mm256_and_si256(_mm256_srli_epi32(x, 8 * k), _mm256_set1_epi32(0xFF));
}
inline __m256i byte_lane_shuffled(__m256i x, int k) noexcept {
  const auto b = [k](int i) { return static_cast<char>(k + i); };
  constexpr char z = -1;
  return _mm256_shuffle_epi8(
      x, _mm256_setr_epi8(b(0), z, z, z, b(4), z, z, z, b(8), z, z, z, b(12), z, z, z, b(0), z, z,
                          z, b(4), z, z, z, b(8), z, z, z, b(12), z, z, z));
}

// Bytes 0, 1, 2 from three lanes of 0..255 and alpha from x.
inline __m256i join(__m256i x, __m256i c0, __m256i c1, __m256i c2) noexcept {
  return _mm256_or_si256(_mm256_or_si256(alpha_of(x), c0),
                         _mm256_or_si256(_mm256_slli_epi32(c1, 8), _mm256_slli_epi32(c2, 16)));
}

// Bytes 0, 1, 2 from three lanes of at most 255, a lane below 0 giving 0
// (vpackusdw saturates it), and alpha from x: packed as (b0 × 4, b1 × 4,
// b2 × 4, alpha × 4) per half and shuffled back into pixel order.
inline __m256i pack_color(__m256i x, __m256i c0, __m256i c1, __m256i c2) noexcept {
  const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4,
                                         8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  const __m256i words01 = _mm256_packus_epi32(c0, c1);
  const __m256i words2a = _mm256_packus_epi32(c2, _mm256_srli_epi32(x, 24));
  return _mm256_shuffle_epi8(_mm256_packus_epi16(words01, words2a), order);
}

// A byte of each pixel copied into both bytes of a 16-bit lane (x·257):
// bytes `first` and `second` of each pixel into its low and high lane.
inline __m256i twice(__m256i px, int first, int second) noexcept {
  const auto b = [](int i) { return static_cast<char>(i); };
  const int f = first, g = second;
  return _mm256_shuffle_epi8(
      px,
      _mm256_setr_epi8(b(f), b(f), b(g), b(g), b(f + 4), b(f + 4), b(g + 4), b(g + 4), b(f + 8),
                       b(f + 8), b(g + 8), b(g + 8), b(f + 12), b(f + 12), b(g + 12), b(g + 12),
                       b(f), b(f), b(g), b(g), b(f + 4), b(f + 4), b(g + 4), b(g + 4), b(f + 8),
                       b(f + 8), b(g + 8), b(g + 8), b(f + 12), b(f + 12), b(g + 12), b(g + 12)));
}

// The last n (1..7) pixels at p through a buffer: loaded from it, mapped,
// stored back, so nothing beyond the pixels is read or written.
template <class Map>
inline void map_tail(std::uint8_t* p, std::size_t n, const Map& map) noexcept {
  alignas(32) std::uint8_t buf[32] = {};
  const std::size_t bytes = n * 4;
  std::memcpy(buf, p, bytes);
  _mm256_store_si256(reinterpret_cast<__m256i*>(buf),
                     map(_mm256_load_si256(reinterpret_cast<const __m256i*>(buf))));
  std::memcpy(p, buf, bytes);
}

// Runs map over n packed pixels, eight at a time, the last n mod 8 through
// a buffer.
template <class Map>
inline void each_eight(std::uint8_t* p, std::size_t n, const Map& map) noexcept {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8, p += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                        map(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))));
  if (i < n) map_tail(p, n - i, map);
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
  // A streaming store at p, a multiple of 32 bytes (see sse2::Ops::stream).
  static void stream(std::uint8_t* p, V v) noexcept {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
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
  static V gt32(V a, V b) noexcept { return _mm256_cmpgt_epi32(a, b); }
  template <int kBits>
  static V shl32(V a) noexcept { return _mm256_slli_epi32(a, kBits); }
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
  static V load_repeat16(const std::uint8_t* p) noexcept {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static V mulhi(V a, V b) noexcept { return _mm256_mulhi_epu16(a, b); }
  static V srl16(V x, __m128i count) noexcept { return _mm256_srl_epi16(x, count); }
  static void store_color(std::uint8_t* p, V bytes) noexcept { avx2::store_color(p, bytes); }

  // Single-precision lanes: in the sums of the convolution strips, two
  // pixels' blue, green, red, alpha per vector.
  using F = __m256;
  static constexpr int kSumVectors = 2;
  // Integers in single precision, each 128-bit half as in sse2::Ops.
  static F widenf_lo(V v) noexcept {
    return _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(v, _mm256_setzero_si256()));
  }
  static F widenf_hi(V v) noexcept {
    return _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(v, _mm256_setzero_si256()));
  }
  static F float32(V v) noexcept { return _mm256_cvtepi32_ps(v); }
  static V narrowf(F lo, F hi) noexcept {
    return _mm256_packs_epi32(_mm256_cvttps_epi32(lo), _mm256_cvttps_epi32(hi));
  }
  static V trunc32(F x) noexcept { return _mm256_cvttps_epi32(x); }
  static F truncf(F x) noexcept { return _mm256_cvtepi32_ps(_mm256_cvttps_epi32(x)); }
  static F subf(F a, F b) noexcept { return _mm256_sub_ps(a, b); }
  static F minf(F a, F b) noexcept { return _mm256_min_ps(a, b); }
  static F maxf(F a, F b) noexcept { return _mm256_max_ps(a, b); }
  static F loadf(const float* p) noexcept { return _mm256_loadu_ps(p); }
  static V load_widen(const std::uint8_t* p) noexcept {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static F floats_lo(V v) noexcept {
    return _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(v)));
  }
  static F floats_hi(V v) noexcept {
    return _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(v, 1)));
  }
  static void storef(float* p, F x) noexcept { _mm256_storeu_ps(p, x); }
  static F setf(float x) noexcept { return _mm256_set1_ps(x); }
  static F zerof() noexcept { return _mm256_setzero_ps(); }
  static F addf(F a, F b) noexcept { return _mm256_add_ps(a, b); }
  static F mulf(F a, F b) noexcept { return _mm256_mul_ps(a, b); }
  static F divf(F a, F b) noexcept { return _mm256_div_ps(a, b); }
  static void store_color_quotients(std::uint8_t* p, const F* q) noexcept {
    const __m256 zero = _mm256_setzero_ps(), top = _mm256_set1_ps(255.0f);
    const __m256i ia = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(q[0], zero), top));
    const __m256i ib = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(q[1], zero), top));
    const __m128i words0 =
        _mm_packs_epi32(_mm256_castsi256_si128(ia), _mm256_extracti128_si256(ia, 1));
    const __m128i words1 =
        _mm_packs_epi32(_mm256_castsi256_si128(ib), _mm256_extracti128_si256(ib, 1));
    sse2::store_color(p, _mm_packus_epi16(words0, words1));
  }
  static void store_color_sums(std::uint8_t* p, const F* sums, F divisor) noexcept {
    const F q[2] = {divf(sums[0], divisor), divf(sums[1], divisor)};
    store_color_quotients(p, q);
  }
};

static_assert(LaneOps<Ops>, "avx2::Ops offers every lane operation of the fast paths");

}  // namespace zelt::avx2
