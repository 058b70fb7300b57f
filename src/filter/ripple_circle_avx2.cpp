// The radial ripple's row walk with AVX2, eight pixels per step: the same
// single-precision steps lane by lane as the scalar walk (cvtdq2ps, subps,
// mulps, addps and sqrtps round as their scalar forms do), and a lane
// outside the disc (or outside the table) scaled by 1, which keeps its
// bytes.
//
// The factors of eight neighbouring pixels lie close together in the
// table: along a row d never increases towards the centre's column and
// never decreases away from it, so the smallest index of a step is that of
// its lane nearest the centre's column, and the eight indices span little
// more than eight entries. They are picked from a window of sixteen entries
// at that smallest index with two in-register permutes. A step whose
// indices do not fit one window takes them from the table one by one.
#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstddef>

#include "filter/filter.h"
#include "frame/simd_avx2.h"

namespace zelt {

std::int32_t ripple_circle_row_avx2(std::uint8_t* p, std::int32_t x, std::int32_t x1, float cx,
                                    float dy2, std::int32_t radius, const float* by_distance,
                                    std::int64_t d_min, std::int64_t n) noexcept {
  const std::int32_t x_start = x;
  const __m256 vcx = _mm256_set1_ps(cx), vdy2 = _mm256_set1_ps(dy2);
  const __m256 limit = _mm256_set1_ps(2147483648.0f), top = _mm256_set1_ps(255.0f);
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i vradius = _mm256_set1_epi32(radius);
  // The table index d − d_min of every d the walk can meet fits 32 bits
  // (d_min and the box are both bounded by the bitmap's size).
  const __m256i vd_min = _mm256_set1_epi32(static_cast<std::int32_t>(d_min));
  const __m256i vn = _mm256_set1_epi32(static_cast<std::int32_t>(n));
  const __m256i beyond_window = _mm256_set1_epi32(~15);
  // The lane nearest the centre's column: cx − x clamped to 0..7 (cx holds
  // an integer column, exactly).
  const auto centre = static_cast<std::int64_t>(cx);
  const auto scale = [&](__m256i px, int k, __m256 m) {
    const __m256 c = _mm256_cvtepi32_ps(avx2::byte_lane(px, k));
    const __m256 v = _mm256_mul_ps(c, m);
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), top));
  };
  for (; x + 7 <= x1; x += 8, p += 32) {
    const __m256 dx =
        _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), steps)), vcx);
    const __m256 root = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), vdy2));
    if (_mm256_movemask_ps(_mm256_cmp_ps(root, limit, _CMP_GE_OQ)) != 0) break;
    const __m256i d = _mm256_cvttps_epi32(root);
    const __m256i outside = _mm256_cmpgt_epi32(d, vradius);
    if (_mm256_movemask_ps(_mm256_castsi256_ps(outside)) == 0xFF) continue;  // nothing to scale
    const __m256i j = _mm256_sub_epi32(d, vd_min);
    const std::int64_t nearest = centre - x < 0 ? 0 : centre - x > 7 ? 7 : centre - x;
    const std::int32_t base = _mm256_cvtsi256_si32(
        _mm256_permutevar8x32_epi32(j, _mm256_set1_epi32(static_cast<std::int32_t>(nearest))));
    const __m256i w = _mm256_sub_epi32(j, _mm256_set1_epi32(base));
    __m256 m;
    if (base >= 0 && base < n && _mm256_testz_si256(w, beyond_window)) {
      // Every index in base .. base + 15; entries from n on are 1.
      const __m256 lo = _mm256_loadu_ps(by_distance + base);
      const __m256 hi = _mm256_loadu_ps(by_distance + base + 8);
      m = _mm256_blendv_ps(_mm256_permutevar8x32_ps(lo, w), _mm256_permutevar8x32_ps(hi, w),
                           _mm256_castsi256_ps(_mm256_slli_epi32(w, 28)));
    } else {
      const __m256i use = _mm256_andnot_si256(
          _mm256_or_si256(
              outside,
              _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), j),
                              _mm256_cmpgt_epi32(j, _mm256_sub_epi32(vn, _mm256_set1_epi32(1))))),
          _mm256_set1_epi32(-1));
      m = _mm256_mask_i32gather_ps(one, by_distance, j, _mm256_castsi256_ps(use), 4);
    }
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                        avx2::join(px, scale(px, 0, m), scale(px, 1, m), scale(px, 2, m)));
  }
  return x - x_start;
}

}  // namespace zelt

namespace zelt {

namespace {

// The factors of one row for offsets k_lo + i, as 32-bit entries of a table
// by distance (floats or words: only moved, never computed on), `identity`
// where d > radius or outside the table: forwards from g (g[i]) where g is
// not null, backwards from rev_end (rev_end[−1 − i]) where it is not null.
template <class T>
void factors_of_row(T* g, T* rev_end, std::int32_t k_lo, std::int32_t count, float dy2,
                    std::int32_t radius, const T* table, T identity_entry, std::int64_t d_min,
                    std::int64_t n) noexcept {
  const float* const by_distance = reinterpret_cast<const float*>(table);
  const __m256 vdy2 = _mm256_set1_ps(dy2);
  const __m256 identity =
      _mm256_castsi256_ps(_mm256_set1_epi32(std::bit_cast<std::int32_t>(identity_entry)));
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  const __m256i vradius = _mm256_set1_epi32(radius);
  const __m256i vd_min = _mm256_set1_epi32(static_cast<std::int32_t>(d_min));
  const __m256i vn = _mm256_set1_epi32(static_cast<std::int32_t>(n));
  const __m256i beyond_window = _mm256_set1_epi32(~7);
  for (std::int32_t i = 0; i < count; i += 8) {
    const __m256 dx = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(k_lo + i), steps));
    const __m256i d =
        _mm256_cvttps_epi32(_mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), vdy2)));
    const __m256i j = _mm256_sub_epi32(d, vd_min);
    // d grows with the offset: lane 0 has the smallest index.
    const std::int32_t base = _mm256_cvtsi256_si32(j);
    const __m256i w = _mm256_sub_epi32(j, _mm256_set1_epi32(base));
    __m256 m;
    if (base >= 0 && base < n && _mm256_testz_si256(w, beyond_window)) {
      // Every index in base .. base + 7; entries from n on are the
      // identity, and an index below n has d <= radius.
      m = _mm256_permutevar8x32_ps(_mm256_loadu_ps(by_distance + base), w);
    } else {
      const __m256i skip = _mm256_or_si256(
          _mm256_cmpgt_epi32(d, vradius),
          _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), j),
                          _mm256_cmpgt_epi32(j, _mm256_sub_epi32(vn, _mm256_set1_epi32(1)))));
      m = _mm256_mask_i32gather_ps(
          identity, by_distance, j,
          _mm256_castsi256_ps(_mm256_andnot_si256(skip, _mm256_set1_epi32(-1))), 4);
    }
    if (g != nullptr) _mm256_storeu_ps(reinterpret_cast<float*>(g + i), m);
    if (rev_end != nullptr)
      _mm256_storeu_ps(reinterpret_cast<float*>(rev_end - i - 8),
                       _mm256_permutevar8x32_ps(m, reverse));
  }
}

}  // namespace

void ripple_circle_factors_avx2(float* g, float* rev_end, std::int32_t k_lo, std::int32_t count,
                                float dy2, std::int32_t radius, const float* by_distance,
                                std::int64_t d_min, std::int64_t n) noexcept {
  factors_of_row(g, rev_end, k_lo, count, dy2, radius, by_distance, 1.0f, d_min, n);
}

void ripple_circle_word_factors_avx2(std::uint32_t* g, std::uint32_t* rev_end, std::int32_t k_lo,
                                     std::int32_t count, float dy2, std::int32_t radius,
                                     const std::uint32_t* words, std::int64_t d_min,
                                     std::int64_t n) noexcept {
  factors_of_row(g, rev_end, k_lo, count, dy2, radius, words, kRippleCircleIdentityWord, d_min, n);
}

namespace {

// Eight pixels scaled by their factors: v = single(byte) × m, limited to
// 255 from above and truncated; vpackusdw turns every v <= 0 (whose
// truncation is 0 or negative) into 0. Bytes are packed as (b0 × 4, b1 × 4,
// b2 × 4, alpha × 4) per half and shuffled back into pixel order.
inline __m256i ripple_circle_scale8(__m256i px, __m256 m) noexcept {
  const __m256 top = _mm256_set1_ps(255.0f);
  const auto scaled = [&](__m256i c) {
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(c), m), top));
  };
  const __m256i c0 = scaled(_mm256_and_si256(px, _mm256_set1_epi32(0xFF)));
  const __m256i c1 = scaled(avx2::byte_lane_shuffled(px, 1));
  const __m256i c2 = scaled(avx2::byte_lane_shuffled(px, 2));
  return avx2::pack_color(px, c0, c1, c2);
}

}  // namespace

void ripple_circle_apply_avx2(std::uint8_t* p, const float* f, std::int32_t count) noexcept {
  const __m256 one = _mm256_set1_ps(1.0f);
  std::int32_t i = 0;
  for (; i + 8 <= count; i += 8, p += 32, f += 8) {
    const __m256 m = _mm256_loadu_ps(f);
    // A factor of 1 keeps every byte: eight of them leave the pixels alone.
    if (_mm256_movemask_ps(_mm256_cmp_ps(m, one, _CMP_NEQ_UQ)) == 0) continue;
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), ripple_circle_scale8(px, m));
  }
  // The last pixels through a buffer; f has room for eight.
  if (i < count)
    avx2::map_tail(p, static_cast<std::size_t>(count - i),
                   [f](__m256i px) { return ripple_circle_scale8(px, _mm256_loadu_ps(f)); });
}

namespace {

// Whether min(255, (2b · word) >> 16) gives the byte rule's result for
// factor m at every byte b of 0..255: all 256 bytes are compared, so a word
// that passes is exact for every pixel it meets.
bool word_fits(float m, std::uint32_t word) noexcept {
  const __m256 vm = _mm256_set1_ps(m), top = _mm256_set1_ps(255.0f);
  const __m256i vword = _mm256_set1_epi32(static_cast<std::int32_t>(word));
  const __m256i limit = _mm256_set1_epi32(255);
  __m256i b = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i differ = _mm256_setzero_si256();
  for (int i = 0; i < 32; ++i, b = _mm256_add_epi32(b, _mm256_set1_epi32(8))) {
    // The byte rule: v = single(b) × m; 255 from 255 on, 0 from 0 down,
    // otherwise v truncated.
    const __m256 v = _mm256_mul_ps(_mm256_cvtepi32_ps(b), vm);
    const __m256i rule =
        _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), top));
    const __m256i product = _mm256_min_epi32(
        _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_add_epi32(b, b), vword), 16), limit);
    differ = _mm256_or_si256(differ, _mm256_xor_si256(rule, product));
  }
  return _mm256_testz_si256(differ, differ) != 0;
}

}  // namespace

bool ripple_circle_words_avx2(const float* factors, std::uint32_t* words,
                              std::int64_t count) noexcept {
  for (std::int64_t i = 0; i < count; ++i) {
    const float m = factors[i];
    // A word is below 2^16, so only factors below 2 can have one; every
    // factor of 0 or less makes every byte 0, as the word 0 does.
    if (!(m < 2.0f)) return false;
    const std::uint32_t nearest =
        m > 0.0f ? static_cast<std::uint32_t>(std::ceil(static_cast<double>(m) * 32768.0)) : 0;
    bool found = false;
    for (const std::uint32_t word : {nearest, nearest + 1, nearest - 1}) {
      if (word > 0xFFFF || !word_fits(m, word)) continue;
      words[i] = word | word << 16;
      found = true;
      break;
    }
    if (!found) return false;
  }
  return true;
}

void ripple_circle_apply_words_avx2(std::uint8_t* p, const std::uint32_t* f,
                                    std::int32_t count) noexcept {
  // Per 16-bit lane: (2b · word) >> 16 with vpmulhuw, at most 509, and
  // vpackuswb turns what lies above 255 into 255. Alpha's lanes take the
  // word 2^15, which gives back b.
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alpha = _mm256_set1_epi16(static_cast<std::int16_t>(0x8000));
  const auto scale = [&](__m256i px, __m256i w) {
    const __m256i lo = _mm256_unpacklo_epi8(px, zero), hi = _mm256_unpackhi_epi8(px, zero);
    const __m256i wlo = _mm256_blend_epi16(_mm256_unpacklo_epi32(w, w), alpha, 0x88);
    const __m256i whi = _mm256_blend_epi16(_mm256_unpackhi_epi32(w, w), alpha, 0x88);
    return _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(lo, lo), wlo),
                               _mm256_mulhi_epu16(_mm256_add_epi16(hi, hi), whi));
  };
  std::int32_t i = 0;
  for (; i + 8 <= count; i += 8, p += 32, f += 8) {
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), scale(px, w));
  }
  // The last pixels through a buffer; f has room for eight.
  if (i < count)
    avx2::map_tail(p, static_cast<std::size_t>(count - i), [&](__m256i px) {
      return scale(px, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f)));
    });
}

}  // namespace zelt
