// AVX2 fast paths of the fixed tone maps, eight pixels per step, giving
// the bytes of the rules in color.h. Each pixel is a 32-bit lane; its
// bytes are taken apart with shifts and masks and put back together with
// alpha untouched. The matrices run in single or double precision exactly
// as their rules do: the same operations in the same order, each rounded
// to the same format (no fused multiply-add).
#include <immintrin.h>

#include "color/color.h"
#include "color/color_avx2.h"

namespace zelt {

namespace {

using namespace color_avx2;

inline V grey_pixel(V x, V g) noexcept { return join(x, g, g, g); }

}  // namespace

void color_invert_avx2(std::uint8_t* p, std::size_t n) noexcept {
  const V colour = _mm256_set1_epi32(0x00FFFFFF);
  each_eight(p, n, [colour](V x) { return _mm256_xor_si256(x, colour); });
}

// (b << 1) per byte, OR the top three bits of the same byte: a 16-bit
// shift by 5 brings bits 5..7 of each byte to its bits 0..2, and the mask
// drops what crossed over from the byte above.
void color_6bit_avx2(std::uint8_t* p, std::size_t n) noexcept {
  const V low3 = _mm256_set1_epi8(7);
  const V colour = _mm256_set1_epi32(0x00FFFFFF);
  each_eight(p, n, [=](V x) {
    const V v = _mm256_or_si256(_mm256_add_epi8(x, x), _mm256_and_si256(_mm256_srli_epi16(x, 5), low3));
    return _mm256_or_si256(_mm256_and_si256(v, colour), alpha_of(x));
  });
}

// (b0 + b1 + b2) / 3 as (sum · 0xAAAB) >> 17, exact for sums up to 765;
// the sum sits in the low 16 bits of its lane.
void color_grayscale_avx2(std::uint8_t* p, std::size_t n) noexcept {
  const V third = _mm256_set1_epi32(0xAAAB);
  each_eight(p, n, [third](V x) {
    const V sum = _mm256_add_epi32(_mm256_add_epi32(byte_lane(x, 0), byte_lane(x, 1)), byte_lane(x, 2));
    const V g = _mm256_srli_epi16(_mm256_mulhi_epu16(sum, third), 1);
    return grey_pixel(x, g);
  });
}

// (77·b0 + 150·b1 + 29·b2) >> 8; the weighted sum is at most 65280 and
// stays in the low 16 bits of its lane.
void color_monochrome_avx2(std::uint8_t* p, std::size_t n) noexcept {
  each_eight(p, n, [](V x) {
    const V s = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_mullo_epi16(byte_lane(x, 0), _mm256_set1_epi32(77)),
                         _mm256_mullo_epi16(byte_lane(x, 1), _mm256_set1_epi32(150))),
        _mm256_mullo_epi16(byte_lane(x, 2), _mm256_set1_epi32(29)));
    return grey_pixel(x, _mm256_srli_epi32(s, 8));
  });
}

// Rows in 32-bit lanes, products and sums wrapping as the rule's do; a row
// stores 255 where s >= 255, otherwise the low 8 bits of s.
void color_bust_avx2(std::uint8_t* p, std::size_t n, const std::int32_t* m) noexcept {
  V w[9];
  for (int i = 0; i < 9; ++i) w[i] = _mm256_set1_epi32(m[i]);
  const V k254 = _mm256_set1_epi32(254), k255 = _mm256_set1_epi32(255);
  const auto row = [&](V b0, V b1, V b2, int r) {
    const V s = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(w[3 * r], b0),
                                                  _mm256_mullo_epi32(w[3 * r + 1], b1)),
                                 _mm256_mullo_epi32(w[3 * r + 2], b2));
    return _mm256_and_si256(_mm256_or_si256(s, _mm256_cmpgt_epi32(s, k254)), k255);
  };
  // Weights of magnitude up to 42 fit signed bytes and keep every product
  // and sum within the signed 16-bit range (3 · 255 · 42 = 32130), where
  // the byte-pair products of vpmaddubsw give the same sums: per pixel
  // (w0·b0 + w1·b1) and (w2·b2 + 0·alpha), added into one 32-bit lane.
  bool small = true;
  for (int i = 0; i < 9; ++i) small = small && m[i] >= -42 && m[i] <= 42;
  if (small) {
    V wb[3];
    for (int r = 0; r < 3; ++r) {
      const std::uint32_t packed = static_cast<std::uint8_t>(m[3 * r]) |
                                   static_cast<std::uint32_t>(static_cast<std::uint8_t>(m[3 * r + 1])) << 8 |
                                   static_cast<std::uint32_t>(static_cast<std::uint8_t>(m[3 * r + 2])) << 16;
      wb[r] = _mm256_set1_epi32(static_cast<int>(packed));
    }
    const V ones = _mm256_set1_epi16(1);
    const auto row8 = [&](V x, int r) {
      const V s = _mm256_madd_epi16(_mm256_maddubs_epi16(x, wb[r]), ones);
      return _mm256_and_si256(_mm256_or_si256(s, _mm256_cmpgt_epi32(s, k254)), k255);
    };
    const auto put = [](V x, V b, int k) {
      return _mm256_or_si256(_mm256_andnot_si256(_mm256_set1_epi32(0xFF << (8 * k)), x),
                             _mm256_slli_epi32(b, 8 * k));
    };
    each_eight(p, n, [&](V x) {
      x = put(x, row8(x, 0), 0);
      x = put(x, row8(x, 1), 1);
      return put(x, row8(x, 2), 2);
    });
    return;
  }
  each_eight(p, n, [&](V x) { return chained_rows(x, row); });
}

// Sepia in single precision: s = (b0·w0 + b1·w1) + b2·w2, then the
// truncation limited to 255 (s is never negative, so limiting s to 255
// before truncating gives the same byte).
void color_sepia_avx2(std::uint8_t* p, std::size_t n) noexcept {
  const float (&wt)[9] = kSepiaWeights;
  __m256 w[9];
  for (int i = 0; i < 9; ++i) w[i] = _mm256_set1_ps(wt[i]);
  const __m256 limit = _mm256_set1_ps(255.0f);
  const auto row = [&](V b0, V b1, V b2, int r) {
    const __m256 s = _mm256_add_ps(
        _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(b0), w[3 * r]),
                      _mm256_mul_ps(_mm256_cvtepi32_ps(b1), w[3 * r + 1])),
        _mm256_mul_ps(_mm256_cvtepi32_ps(b2), w[3 * r + 2]));
    return _mm256_cvttps_epi32(_mm256_min_ps(s, limit));
  };
  each_eight(p, n, [&](V x) { return chained_rows(x, row); });
}

// The second matrix in double precision, four pixels per half.
void color_carmim_avx2(std::uint8_t* p, std::size_t n) noexcept {
  const double (&wt)[9] = kCarmimWeights;
  __m256d w[9];
  for (int i = 0; i < 9; ++i) w[i] = _mm256_set1_pd(wt[i]);
  const __m256d limit = _mm256_set1_pd(255.0);
  const auto row4 = [&](__m128i b0, __m128i b1, __m128i b2, int r) {
    const __m256d s = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(b0), w[3 * r]),
                      _mm256_mul_pd(_mm256_cvtepi32_pd(b1), w[3 * r + 1])),
        _mm256_mul_pd(_mm256_cvtepi32_pd(b2), w[3 * r + 2]));
    return _mm256_cvttpd_epi32(_mm256_min_pd(s, limit));
  };
  const auto row = [&](V b0, V b1, V b2, int r) {
    const __m128i lo = row4(_mm256_castsi256_si128(b0), _mm256_castsi256_si128(b1),
                            _mm256_castsi256_si128(b2), r);
    const __m128i hi = row4(_mm256_extracti128_si256(b0, 1), _mm256_extracti128_si256(b1, 1),
                            _mm256_extracti128_si256(b2, 1), r);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
  };
  const auto exact = [&](V x) { return chained_rows(x, row); };
  // A first pass in single precision with the weights rounded to single:
  // its sums lie within 1e-4 of the double sums (at most 286, with five
  // roundings of about 2^-24 each, and the weights' own rounding), so
  // wherever a single sum is farther than 2^-12 from a whole number both
  // truncate alike. Eight pixels with any row that close are redone in
  // double precision.
  __m256 wf[9];
  for (int i = 0; i < 9; ++i) wf[i] = _mm256_set1_ps(static_cast<float>(wt[i]));
  const __m256 limit_f = _mm256_set1_ps(255.0f);
  const __m256 near = _mm256_set1_ps(1.0f / 4096.0f), far = _mm256_set1_ps(1.0f - 1.0f / 4096.0f);
  each_eight(p, n, [&](V x) {
    __m256 c0 = _mm256_cvtepi32_ps(byte_lane(x, 0));
    __m256 c1 = _mm256_cvtepi32_ps(byte_lane(x, 1));
    __m256 c2 = _mm256_cvtepi32_ps(byte_lane(x, 2));
    __m256 unsure = _mm256_setzero_ps();
    const auto row_f = [&](int r) {
      const __m256 s = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(c0, wf[3 * r]),
                                                   _mm256_mul_ps(c1, wf[3 * r + 1])),
                                     _mm256_mul_ps(c2, wf[3 * r + 2]));
      const __m256 frac = _mm256_sub_ps(s, _mm256_floor_ps(s));
      unsure = _mm256_or_ps(unsure, _mm256_or_ps(_mm256_cmp_ps(frac, near, _CMP_LT_OQ),
                                                 _mm256_cmp_ps(frac, far, _CMP_GT_OQ)));
      return _mm256_round_ps(_mm256_min_ps(s, limit_f), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    };
    c0 = row_f(0);
    c1 = row_f(1);
    c2 = row_f(2);
    if (_mm256_movemask_ps(unsure) != 0) return exact(x);
    return join(x, _mm256_cvttps_epi32(c0), _mm256_cvttps_epi32(c1), _mm256_cvttps_epi32(c2));
  });
}

}  // namespace zelt
