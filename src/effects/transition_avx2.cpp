// The grey-map transition's walk with one multiplier per map byte, eight
// pixels at a time.
#include <immintrin.h>

#include "effects/effects.h"

namespace zelt {

// Scales each target alpha by the multiplier its map pixel's third byte selects. Rows run from the
// top towards lower addresses, so the strides are subtracted. Each multiplier must be at most
// 2^24, which transition_multipliers ensures.
void transition_rows_avx2(std::uint8_t* t, std::ptrdiff_t t_stride, const std::uint8_t* m,
                          std::ptrdiff_t m_stride, std::int32_t w, std::int32_t h,
                          const std::uint32_t multipliers[256]) noexcept {
  const auto* table = reinterpret_cast<const int*>(multipliers);
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i color = _mm256_set1_epi32(0x00FFFFFF);
  for (std::int32_t y = 0; y < h; ++y, t -= t_stride, m -= m_stride) {
    std::uint8_t* tp = t;
    const std::uint8_t* mp = m;
    std::int32_t x = 0;
    // The rows below come next, at lower addresses: asking for the one two
    // rows down early gives the memory a head start across the row jumps.
    const bool ahead = std::int64_t{y} + 2 < h;
    for (; x + 8 <= w; x += 8, tp += 32, mp += 32) {
      // Sixteen pixels are 64 bytes, so every second step asks for the next stretch of both rows.
      if (ahead && (x & 15) == 0) {
        _mm_prefetch(reinterpret_cast<const char*>(tp - 2 * t_stride), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(mp - 2 * m_stride), _MM_HINT_T0);
      }
      const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tp));
      const __m256i g = _mm256_and_si256(
          _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mp)), 16), byte);
      // The mask keeps each index in 0..255, inside the 256 entries.
      const __m256i mult = _mm256_i32gather_epi32(table, g, 4);
      // a × M ≤ 255 × 2^24 < 2^32: the low 32 bits are the product.
      const __m256i a = _mm256_srli_epi32(px, 24);
      // The shift must be logical, as a product can pass 2^31. With M = 2^23 (one half), a = 201
      // gives 100.
      const __m256i q = _mm256_srli_epi32(_mm256_mullo_epi32(a, mult), 24);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(tp),
                          _mm256_or_si256(_mm256_and_si256(px, color), _mm256_slli_epi32(q, 24)));
    }
    // At most seven pixels remain; only their alpha byte is written.
    for (; x < w; ++x, tp += 4, mp += 4)
      tp[3] = static_cast<std::uint8_t>((tp[3] * multipliers[mp[2]]) >> 24);
  }
}

// Works out the threshold per pixel in 16-bit lanes instead of looking it up. It relies on the
// bounds narrow_transition sets: step and ramp at most 257, level in -300..600.
void transition_rows_narrow_avx2(std::uint8_t* t, std::ptrdiff_t t_stride, const std::uint8_t* m,
                                 std::ptrdiff_t m_stride, std::int32_t w, std::int32_t h,
                                 const NarrowTransition& n) noexcept {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i color = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i level = _mm256_set1_epi16(n.level);
  const __m256i ramp = _mm256_set1_epi16(n.ramp);
  const __m256i step = _mm256_set1_epi16(static_cast<short>(n.step));
  // Below 2^16 the magic multiplies directly; above, its low 16 bits do and
  // x itself stands for the 2^16 part.
  const bool wide = n.magic >= 0x10000;
  const __m256i magic = _mm256_set1_epi16(static_cast<short>(n.magic & 0xFFFF));
  // A wide magic comes only with a shift of at least 1, so taking 1 off cannot go negative.
  const __m128i shift = _mm_cvtsi32_si128(wide ? n.shift - 1 : n.shift);
  const __m256i k8081 = _mm256_set1_epi16(static_cast<short>(0x8081));
  for (std::int32_t y = 0; y < h; ++y, t -= t_stride, m -= m_stride) {
    std::uint8_t* tp = t;
    const std::uint8_t* mp = m;
    std::int32_t x = 0;
    const bool ahead = std::int64_t{y} + 2 < h;
    for (; x + 16 <= w; x += 16, tp += 64, mp += 64) {
      if (ahead) {
        _mm_prefetch(reinterpret_cast<const char*>(tp - 2 * t_stride), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(mp - 2 * m_stride), _MM_HINT_T0);
      }
      const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tp));
      const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tp + 32));
      const __m256i m0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mp));
      const __m256i m1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mp + 32));
      // 16-bit lanes, in the packing's order; unpacking restores it.
      const __m256i g = _mm256_packus_epi32(_mm256_and_si256(_mm256_srli_epi32(m0, 16), byte),
                                            _mm256_and_si256(_mm256_srli_epi32(m1, 16), byte));
      const __m256i a = _mm256_packus_epi32(_mm256_srli_epi32(p0, 24), _mm256_srli_epi32(p1, 24));
      // g × step / 255, rounded down: step ≤ 257 keeps the product within 65535, and multiplying
      // by 0x8081 then shifting by 16 + 7 is exact there. For g = 128, step = 200: 25600 gives
      // 100.
      const __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(g, step), k8081), 7);
      // q is a magnitude, so the sign picks add or subtract; results stay in -557..857 and cannot
      // wrap.
      const __m256i th = n.step_negative ? _mm256_add_epi16(level, q) : _mm256_sub_epi16(level, q);
      // A threshold clamped to 0 clears the alpha, one clamped to ramp leaves it as it was.
      const __m256i tc = _mm256_min_epi16(_mm256_max_epi16(th, zero), ramp);
      // At most 255 × 257 = 65535, so the low half is the whole product.
      const __m256i x16 = _mm256_mullo_epi16(a, tc);
      __m256i t1 = _mm256_mulhi_epu16(x16, magic);
      // x16 + t1 may need 17 bits, so their halved sum is built from the difference, never
      // negative as t1 ≤ x16. For 60000 and 20000: 20000 + 20000 = 40000.
      if (wide) t1 = _mm256_add_epi16(t1, _mm256_srli_epi16(_mm256_sub_epi16(x16, t1), 1));
      const __m256i alpha = _mm256_srl_epi16(t1, shift);
      const __m256i a0 = _mm256_slli_epi32(_mm256_unpacklo_epi16(alpha, zero), 24);
      const __m256i a1 = _mm256_slli_epi32(_mm256_unpackhi_epi16(alpha, zero), 24);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(tp),
                          _mm256_or_si256(_mm256_and_si256(p0, color), a0));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(tp + 32),
                          _mm256_or_si256(_mm256_and_si256(p1, color), a1));
    }
    // The last pixels, fifteen at most, go singly, so nothing beyond the row's width is touched.
    for (; x < w; ++x, tp += 4, mp += 4) tp[3] = narrow_transition_alpha(n, mp[2], tp[3]);
  }
}

}  // namespace zelt
