// AVX-512 fast paths of sepia, the second fixed matrix and saturation,
// sixteen packed pixels per vector (one 32-bit lane each), giving the bytes
// of the rules in color.h. Sepia and saturation run their own single-
// precision steps, the same operations in the same order, each rounded to
// single (no fused multiply-add); the second matrix runs single-precision
// rows that give its double-precision bytes wherever no row sum lies near a
// whole number, and redoes the other pixels by its rule. The last pixels of
// a run go through a masked load and store, which touch no byte past them.

#include <cstring>

#include "color/color.h"
#include "frame/simd_avx512.h"

namespace zelt {

namespace {

using Z = __m512i;

inline Z load(const std::uint8_t* p) noexcept { return _mm512_loadu_si512(p); }
inline void store(std::uint8_t* p, Z v) noexcept { _mm512_storeu_si512(p, v); }

// Byte k (1 or 2) of each pixel in the low byte of its lane, the rest 0.
inline Z byte_lane(Z x, int k) noexcept {
  const auto at = [k](int i) { return static_cast<int>(0xFFFFFF00u | static_cast<unsigned>(4 * i + k)); };
  return _mm512_shuffle_epi8(x, _mm512_set4_epi32(at(3), at(2), at(1), at(0)));
}

inline __m512 byte_float(Z x, int k) noexcept {
  return _mm512_cvtepi32_ps(k == 0 ? _mm512_and_si512(x, _mm512_set1_epi32(0xFF)) : byte_lane(x, k));
}

// Bytes 0, 1, 2 from three lanes of signed 32-bit values, each clamped to
// 0..255 by the saturating packs (signed 32 to signed 16 bits, then to
// unsigned 8 bits), and alpha from x; the shuffle puts each lane's four
// bytes back together.
inline Z pack_clamped(Z x, Z c0, Z c1, Z c2) noexcept {
  const Z order = _mm512_set4_epi32(0x0F0B0703, 0x0E0A0602, 0x0D090501, 0x0C080400);
  const Z words01 = _mm512_packs_epi32(c0, c1);
  const Z words2a = _mm512_packs_epi32(c2, _mm512_srli_epi32(x, 24));
  return _mm512_shuffle_epi8(_mm512_packus_epi16(words01, words2a), order);
}

// map(x) over n pixels from p, sixteen at a time; the last n % 16 through a
// masked load and store.
template <class Map>
inline void each_sixteen(std::uint8_t* p, std::size_t n, const Map& map) noexcept {
  for (; n >= 16; n -= 16, p += 64) store(p, map(load(p)));
  if (n == 0) return;
  const auto lanes = static_cast<__mmask16>((1u << n) - 1);
  _mm512_mask_storeu_epi32(p, lanes, map(_mm512_maskz_loadu_epi32(lanes, p)));
}

// The three chained rows of a fixed matrix in single precision: row r is
// (c0·w[3r] + c1·w[3r+1]) + c2·w[3r+2], truncated; rows 1 and 2 are
// limited to 255 before the next row reads them (row 2 where kLimit1), row
// 3 by the packing.
// check(i, s) sees each row's sum of run i as it is formed.
struct Rows {
  Z q0, q1, q2;
};

template <int kRuns, bool kLimit1, class Check>
inline void matrix_rows(const Z* x, const __m512 (&w)[9], Rows* out, int k, const Check& check) noexcept {
  const Z k255 = _mm512_set1_epi32(255);
  const auto sum = [&](__m512 c0, __m512 c1, __m512 c2, int r, int i) {
    const __m512 s = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(c0, w[3 * r]), _mm512_mul_ps(c1, w[3 * r + 1])),
                                   _mm512_mul_ps(c2, w[3 * r + 2]));
    check(i, s);
    return _mm512_cvttps_epi32(s);
  };
  __m512 c1[kRuns], c2[kRuns], n0[kRuns];
  for (int i = 0; i < k; ++i) {
    c1[i] = byte_float(x[i], 1);
    c2[i] = byte_float(x[i], 2);
    out[i].q0 = _mm512_min_epi32(sum(byte_float(x[i], 0), c1[i], c2[i], 0, i), k255);
  }
  for (int i = 0; i < k; ++i) {
    n0[i] = _mm512_cvtepi32_ps(out[i].q0);
    out[i].q1 = sum(n0[i], c1[i], c2[i], 1, i);
    if constexpr (kLimit1) out[i].q1 = _mm512_min_epi32(out[i].q1, k255);
  }
  for (int i = 0; i < k; ++i) out[i].q2 = sum(n0[i], _mm512_cvtepi32_ps(out[i].q1), c2[i], 2, i);
}

// Runs of sixteen side by side, so that the chained rows' waits overlap:
// four on x86-64. On 32-bit x86, with its eight vector registers, sepia
// runs one (two spill enough to halve its speed on a bitmap larger than
// the cache) and the second matrix two (one leaves its longer chain, with
// the test, waiting).
#if defined(__i386__)
constexpr int kRuns = 1, kCarmimRuns = 2;
#else
constexpr int kRuns = 4, kCarmimRuns = 4;
#endif

template <int kRuns, class MapRuns>
inline void each_runs(std::uint8_t* p, std::size_t n, const MapRuns& map_runs) noexcept {
  for (; n >= 16 * kRuns; n -= 16 * kRuns, p += 64 * kRuns) {
    Z x[kRuns];
    for (int i = 0; i < kRuns; ++i) x[i] = load(p + 64 * i);
    map_runs(x, kRuns, p);
  }
  for (; n >= 16; n -= 16, p += 64) {
    Z x = load(p);
    map_runs(&x, 1, p);
  }
  if (n == 0) return;
  // The last pixels: a masked load, and a copy of them mapped and stored
  // back through the same mask.
  const auto lanes = static_cast<__mmask16>((1u << n) - 1);
  alignas(64) std::uint8_t tail[64];
  store(tail, _mm512_maskz_loadu_epi32(lanes, p));
  Z x = load(tail);
  map_runs(&x, 1, tail);
  _mm512_mask_storeu_epi32(p, lanes, load(tail));
}

}  // namespace

// Sepia by its own arithmetic, as the AVX2 path (tone_avx2.cpp) does it:
// the sums are never negative and below 1921 · 255, so the truncation is
// exact and limiting it gives the rule's byte.
void color_sepia_avx512(std::uint8_t* p, std::size_t n) noexcept {
  __m512 w[9];
  for (int i = 0; i < 9; ++i) w[i] = _mm512_set1_ps(kSepiaWeights[i]);
  each_runs<kRuns>(p, n, [&w](Z* x, int k, std::uint8_t* at) {
    Rows r[kRuns];
    matrix_rows<kRuns, true>(x, w, r, k, [](int, __m512) {});
    for (int i = 0; i < k; ++i) store(at + 64 * i, pack_clamped(x[i], r[i].q0, r[i].q1, r[i].q2));
  });
}

namespace {

// The second matrix by its rule's own arithmetic, double, on sixteen pixels
// as two halves of eight.
[[gnu::always_inline]] inline Z carmim_rule(Z x) noexcept {
  const __m512d limit = _mm512_set1_pd(255.0);
  const auto row = [&limit](__m256i b0, __m256i b1, __m256i b2, int r) {
    const double* w = kCarmimWeights + 3 * r;
    const __m512d s = _mm512_add_pd(
        _mm512_add_pd(_mm512_mul_pd(_mm512_cvtepi32_pd(b0), _mm512_set1_pd(w[0])),
                      _mm512_mul_pd(_mm512_cvtepi32_pd(b1), _mm512_set1_pd(w[1]))),
        _mm512_mul_pd(_mm512_cvtepi32_pd(b2), _mm512_set1_pd(w[2])));
    return _mm512_cvttpd_epi32(_mm512_min_pd(s, limit));
  };
  Z q[3];
  const Z b[3] = {_mm512_and_si512(x, _mm512_set1_epi32(0xFF)), byte_lane(x, 1), byte_lane(x, 2)};
  __m256i half[2][3];
  for (int h = 0; h < 2; ++h) {
    __m256i c[3];
    for (int k = 0; k < 3; ++k)
      c[k] = h == 0 ? _mm512_castsi512_si256(b[k]) : _mm512_extracti64x4_epi64(b[k], 1);
    c[0] = row(c[0], c[1], c[2], 0);
    c[1] = row(c[0], c[1], c[2], 1);
    c[2] = row(c[0], c[1], c[2], 2);
    for (int k = 0; k < 3; ++k) half[h][k] = c[k];
  }
  for (int k = 0; k < 3; ++k) q[k] = _mm512_inserti64x4(_mm512_castsi256_si512(half[0][k]), half[1][k], 1);
  return pack_clamped(x, q[0], q[1], q[2]);
}

}  // namespace

// The second matrix in single precision. Its weights are the thousandths
// t / 1000, so a row of the rule is min(floor(N / 1000), 255) with the
// integer N = t0·b0 + t1·b1 + t2·b2, except where N is a whole multiple of
// 1000: the double products and sums may fall just below N / 1000 there,
// and the truncation one lower. The single rows below carry the weights
// t / 1000 rounded to single (within 2^-25 + 2^-54 each, 765 · 3·10^-8 <
// 2.3·10^-5 over a row) and round three products below 256 (2^-17 each)
// and two sums below 512 (2^-16 each): each sum lies within 8·10^-5 of
// N / 1000. Where N is no multiple of 1000, N / 1000 is at least 0.001
// from a whole number, so the sum is at least 0.0009 from one and
// truncates as N / 1000 does: the rule's byte, and the next row reads the
// rule's bytes. Where N is a multiple, the sum lies within 8·10^-5 of a
// whole number. So a pixel keeps the single bytes unless a row's sum lies
// within about 2^-11 of a whole number. The test: from s = 1 − 10^-4 on,
// v = s + (511 + 2^-11) lies in [512, 1024), where single steps are 2^-14,
// so the low 14 bits of v are the fraction of s + 2^-11 in units of 2^-14,
// within half a unit. At a multiple (N >= 1000) that fraction is 8 ± 1.4
// units; elsewhere it lies in [22, 16378]. A row is sure where those bits
// are 16 or more (one of bits 4..13 set). A sum of exactly 0 (every byte the
// row reads 0, where the rule is exact too) gives v = 511 + 2^-11 in
// [256, 512), whose low 14 bits are 16: sure, so black pixels keep their
// single bytes; sums in (0, 1) may test unsure and cost a redo. A vector of
// sixteen with an unsure pixel is redone by the rule's arithmetic
// (carmim_rule). The test of every colour checks the whole map.
void color_carmim_avx512(std::uint8_t* p, std::size_t n) noexcept {
  __m512 w[9];
  for (int i = 0; i < 9; ++i) w[i] = _mm512_set1_ps(static_cast<float>(kCarmimWeights[i]));
  const __m512 shift = _mm512_set1_ps(511.0f + 1.0f / 2048.0f);
  const Z fraction_above_16 = _mm512_set1_epi32(0x3FF0);
  each_runs<kCarmimRuns>(p, n, [&](Z* x, int k, std::uint8_t* at) {
    Rows r[kCarmimRuns];
    // Set where every row so far is sure, each test masked by the last.
    __mmask16 sure[kCarmimRuns];
    int row = 0;
    matrix_rows<kCarmimRuns, false>(x, w, r, k, [&](int i, __m512 s) {
      const Z v = _mm512_castps_si512(_mm512_add_ps(s, shift));
      sure[i] = row < k ? _mm512_test_epi32_mask(v, fraction_above_16)
                        : _mm512_mask_test_epi32_mask(sure[i], v, fraction_above_16);
      ++row;
    });
    for (int i = 0; i < k; ++i) {
      store(at + 64 * i, pack_clamped(x[i], r[i].q0, r[i].q1, r[i].q2));
      if (sure[i] != 0xFFFF) [[unlikely]] store(at + 64 * i, carmim_rule(x[i]));
    }
  });
}

// Saturation by its own arithmetic, as the AVX2 path (adjust_avx2.cpp):
// every v is finite and below 2^31 in magnitude, so the truncation is exact
// and the saturating packing is the rule's clamp.
void color_saturation_avx512(std::uint8_t* p, std::size_t n, float s) noexcept {
  const __m512 w0 = _mm512_set1_ps(0.299f), w1 = _mm512_set1_ps(0.587f), w2 = _mm512_set1_ps(0.114f);
  const __m512 sv = _mm512_set1_ps(s);
  each_sixteen(p, n, [=](Z x) {
    const __m512 c0 = byte_float(x, 0), c1 = byte_float(x, 1), c2 = byte_float(x, 2);
    const __m512 g = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(c0, w0), _mm512_mul_ps(c1, w1)),
                                   _mm512_mul_ps(c2, w2));
    const auto one = [&](__m512 c) {
      return _mm512_cvttps_epi32(_mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(c, g), sv), g));
    };
    return pack_clamped(x, one(c0), one(c1), one(c2));
  });
}

}  // namespace zelt
