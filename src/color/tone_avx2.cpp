// AVX2 fast paths of the fixed tone maps, eight pixels per step, giving
// the bytes of the rules in color.h. Each pixel is a 32-bit lane; its
// bytes are taken apart with shifts and masks and put back together with
// alpha untouched. The matrices run in single or double precision exactly
// as their rules do: the same operations in the same order, each rounded
// to the same format (no fused multiply-add).
#include <immintrin.h>

#include <cstring>

#include "color/color.h"
#include "color/color_avx2.h"

namespace zelt {

namespace {

using namespace color_avx2;

inline V grey_pixel(V x, V g) noexcept { return join(x, g, g, g); }

}  // namespace

void color_invert_avx2(std::uint8_t* p, std::size_t n) noexcept {
  const V color = _mm256_set1_epi32(0x00FFFFFF);
  each_eight(p, n, [color](V x) { return _mm256_xor_si256(x, color); });
}

// (b << 1) per byte, OR the top three bits of the same byte: a 16-bit
// shift by 5 brings bits 5..7 of each byte to its bits 0..2, and the mask
// drops what crossed over from the byte above.
void color_6bit_avx2(std::uint8_t* p, std::size_t n) noexcept {
  const V low3 = _mm256_set1_epi8(7);
  const V color = _mm256_set1_epi32(0x00FFFFFF);
  each_eight(p, n, [=](V x) {
    const V v = _mm256_or_si256(_mm256_add_epi8(x, x), _mm256_and_si256(_mm256_srli_epi16(x, 5), low3));
    return _mm256_or_si256(_mm256_and_si256(v, color), alpha_of(x));
  });
}

// (b0 + b1 + b2) / 3 as (sum · 0xAAAB) >> 17, exact for sums up to 765;
// the sum sits in the low 16 bits of its lane.
void color_greyscale_avx2(std::uint8_t* p, std::size_t n) noexcept {
  const V third = _mm256_set1_epi32(0xAAAB);
  each_eight(p, n, [third](V x) {
    const V sum = _mm256_add_epi32(_mm256_add_epi32(byte_lane(x, 0), byte_lane(x, 1)), byte_lane(x, 2));
    const V g = _mm256_srli_epi16(_mm256_mulhi_epu16(sum, third), 1);
    return grey_pixel(x, g);
  });
}

// g = (77·b0 + 150·b1 + 29·b2) >> 8 from one byte-pair multiply. 150 does
// not fit a signed byte weight, so vpmaddubsw weighs b1 with 150 − 256 =
// −106 and the missing 256·b1 is the pixel's own byte 1 in place (its
// word masked to 0xFF00): per pixel the low word becomes 77·b0 − 106·b1
// (−27030..19635, no saturation) + 256·b1, the high word 29·b2 (alpha
// weighs 0), and vpmaddwd adds the two words. The low word may leave the
// signed 16-bit range, but every step is exact modulo 2^16, and the sum
// s ≤ 65280 is below 2^16, so the lane's low 16 bits are s and g is its
// byte 1. The alpha word goes back beside it and one byte shuffle copies
// g into bytes 0, 1 and 2. Sixteen pixels a step, both loads before the
// stores: a bitmap larger than the cache then streams as fast as the
// inversion's.
void color_monochrome_avx2(std::uint8_t* p, std::size_t n) noexcept {
  const V weights = _mm256_set1_epi32(77 | static_cast<std::uint8_t>(-106) << 8 | 29 << 16);
  const V byte1 = _mm256_set1_epi32(0xFF00);
  const V ones = _mm256_set1_epi16(1);
  const V spread = _mm256_setr_epi8(1, 1, 1, 3, 5, 5, 5, 7, 9, 9, 9, 11, 13, 13, 13, 15, 1, 1, 1, 3,
                                    5, 5, 5, 7, 9, 9, 9, 11, 13, 13, 13, 15);
  const auto grey = [=](V x) {
    const V low = _mm256_add_epi16(_mm256_maddubs_epi16(x, weights), _mm256_and_si256(x, byte1));
    const V s = _mm256_madd_epi16(low, ones);
    return _mm256_shuffle_epi8(_mm256_blend_epi16(s, x, 0xAA), spread);
  };
  for (; n >= 16; n -= 16, p += 64) {
    const V a = load(p), b = load(p + 32);
    store(p, grey(a));
    store(p + 32, grey(b));
  }
  each_eight(p, n, grey);
}

namespace {

// Bytes (a, b) of a 16-bit word in every word.
V byte_pair(std::int32_t a, std::int32_t b) noexcept {
  return _mm256_set1_epi16(static_cast<short>(static_cast<std::uint8_t>(a) |
                                              static_cast<std::uint8_t>(b) << 8));
}

// Runs of sixteen pixels side by side, as in the matrices below: two on
// x86-64, one on 32-bit x86 with its eight vector registers.
#if defined(__i386__)
constexpr int kBustRuns = 1;
#else
constexpr int kBustRuns = 2;
#endif

// Byte weights (bust_byte_weights), sixteen pixels per run as two planes
// of 16-bit words: `b12` holds bytes (b1, b2) of each pixel, `b0a` bytes
// (b0, alpha), each 128-bit half of a plane the words of four pixels of
// the first eight and then of the same four of the next eight. Products of
// a plane's byte pairs and a pair of weights (vpmaddubsw) and one 16-bit
// addition give a row's sum for sixteen pixels:
//   row 1: b12 · (w1, w2) + b0a · (w0, 0),
//   row 2: b12 · (w4, w5) + q0 · (w3, 0),
//   row 3: b12 · (0, w8) + (q0, q1) · (w6, w7),
// where q0 and q1 are the new bytes 0 and 1. A row's min(s, 255) has its
// byte in the low byte (255 from 255 up, the low 8 bits of s below) and
// anything in the high byte, which weight 0 drops: row 2 reads q0 from row
// 1's word as it is. (q0, q1) are the new pixels' low words, and row 3's
// byte in place of b0 makes their high words (q2, alpha), so vpunpcklwd /
// vpunpckhwd of the two give back the pixels in memory order. The last n
// mod 16 pixels run through the eight-pixel form of the same rows
// (each_eight), whose pairs are added in 32-bit lanes.
void bust_byte_rows(std::uint8_t* p, std::size_t n, const std::int32_t* m) noexcept {
  const V w12[3] = {byte_pair(m[1], m[2]), byte_pair(m[4], m[5]), byte_pair(0, m[8])};
  const V w0 = byte_pair(m[0], 0), w3 = byte_pair(m[3], 0), w67 = byte_pair(m[6], m[7]);
  const V limit = _mm256_set1_epi16(255);
  const V low_byte = _mm256_set1_epi16(0x00FF), high_byte = _mm256_set1_epi16(static_cast<short>(0xFF00));
  // Per half: the (b0, alpha) words of its four pixels, then their (b1, b2).
  const V words = _mm256_setr_epi8(0, 3, 4, 7, 8, 11, 12, 15, 1, 2, 5, 6, 9, 10, 13, 14, 0, 3, 4, 7, 8, 11,
                                   12, 15, 1, 2, 5, 6, 9, 10, 13, 14);
  const auto row = [&](V pairs, V w, V other, V other_w) {
    return _mm256_min_epi16(
        _mm256_add_epi16(_mm256_maddubs_epi16(pairs, w), _mm256_maddubs_epi16(other, other_w)), limit);
  };
  constexpr std::size_t kStep = 16 * kBustRuns;
  for (; n >= kStep; n -= kStep, p += 4 * kStep) {
    V b12[kBustRuns], b0a[kBustRuns], q0[kBustRuns], q01[kBustRuns];
    for (int k = 0; k < kBustRuns; ++k) {
      const V a = _mm256_shuffle_epi8(load(p + 64 * k), words), b = _mm256_shuffle_epi8(load(p + 64 * k + 32), words);
      b0a[k] = _mm256_unpacklo_epi64(a, b);
      b12[k] = _mm256_unpackhi_epi64(a, b);
    }
    for (int k = 0; k < kBustRuns; ++k) q0[k] = row(b12[k], w12[0], b0a[k], w0);
    for (int k = 0; k < kBustRuns; ++k)
      q01[k] = _mm256_blendv_epi8(q0[k], _mm256_slli_epi16(row(b12[k], w12[1], q0[k], w3), 8), high_byte);
    for (int k = 0; k < kBustRuns; ++k) {
      const V q2a = _mm256_blendv_epi8(b0a[k], row(b12[k], w12[2], q01[k], w67), low_byte);
      store(p + 64 * k, _mm256_unpacklo_epi16(q01[k], q2a));
      store(p + 64 * k + 32, _mm256_unpackhi_epi16(q01[k], q2a));
    }
  }
  V wb[3];
  for (int r = 0; r < 3; ++r)
    wb[r] = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint8_t>(m[3 * r]) |
                                               static_cast<std::uint32_t>(static_cast<std::uint8_t>(m[3 * r + 1])) << 8 |
                                               static_cast<std::uint32_t>(static_cast<std::uint8_t>(m[3 * r + 2])) << 16));
  const V ones = _mm256_set1_epi16(1), k255 = _mm256_set1_epi32(255);
  const auto row8 = [&](V x, int r) {
    return _mm256_min_epi32(_mm256_madd_epi16(_mm256_maddubs_epi16(x, wb[r]), ones), k255);
  };
  const V at0 = _mm256_set1_epi32(0xFF), at1 = _mm256_set1_epi32(0xFF00), at2 = _mm256_set1_epi32(0xFF0000);
  each_eight(p, n, [&](V x) {
    x = _mm256_blendv_epi8(x, row8(x, 0), at0);
    x = _mm256_blendv_epi8(x, _mm256_slli_epi32(row8(x, 1), 8), at1);
    return _mm256_blendv_epi8(x, _mm256_slli_epi32(row8(x, 2), 16), at2);
  });
}

}  // namespace

// Byte weights run through bust_byte_rows. Any other weights: rows in
// 32-bit lanes, products and sums wrapping as the rule's do; a row stores
// the low 8 bits of min(s, 255): 255 where s >= 255, otherwise the low 8
// bits of s.
void color_bust_avx2(std::uint8_t* p, std::size_t n, const std::int32_t* m) noexcept {
  if (bust_byte_weights(m)) return bust_byte_rows(p, n, m);
  V w[9];
  for (int i = 0; i < 9; ++i) w[i] = _mm256_set1_epi32(m[i]);
  const V k255 = _mm256_set1_epi32(255);
  const auto row = [&](V b0, V b1, V b2, int r) {
    const V s = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(w[3 * r], b0),
                                                  _mm256_mullo_epi32(w[3 * r + 1], b1)),
                                 _mm256_mullo_epi32(w[3 * r + 2], b2));
    return _mm256_and_si256(_mm256_min_epi32(s, k255), k255);
  };
  each_eight(p, n, [&](V x) { return chained_rows(x, row); });
}

// The second fixed matrix in integers. Its weights are the thousandths
// w / 1000 rounded to double, so a row is
// floor(N / 1000) with N = w0·b0 + w1·b1 + w2·b2, limited to 255, except
// where N is a whole multiple of 1000: the rounded products and sums may
// then fall just below N / 1000, and the truncation one lower. Elsewhere the
// fraction of N / 1000 is at least 0.001 away from a whole number, far
// beyond the rounding (below 1e-12); the sweep of
// every colour in the tests checks this. Pixels with any row at a multiple
// are redone by the rule's own arithmetic.
//
// Lanes: each pixel's 32-bit lane read as two 16-bit words, (b0, b2),
// (b1, alpha) or (b1, b2), or new bytes (q0 alone, or q0 and q1), so that
// vpmaddwd forms the products of a row in pairs (alpha weighs 0). N is limited
// to 255999 first (floor 255), then floor(N / 1000) is
// floor((N >> 3) / 125), and for N >> 3 < 32000 that is (x · 33555) >> 22:
// the high half of a 16-bit product, shifted by 6. A row's remainder
// N − 1000·q is 0 exactly at a multiple (a limited N leaves 999).
// Runs of eight side by side: three on x86-64; one on 32-bit x86, whose
// eight vector registers hold a single run's values.
#if defined(__i386__)
constexpr int kMatrixRuns = 1;
#else
constexpr int kMatrixRuns = 3;
#endif

struct ThousandthsMatrix {
  std::int16_t w[9];
};
inline constexpr ThousandthsMatrix kCarmimThousandths = {{483, 359, 279, 339, 379, 158, 362, 224, 221}};

constexpr bool same_weights(const double (&a)[9], const ThousandthsMatrix& t) {
  for (int i = 0; i < 9; ++i)
    if (a[i] != t.w[i] / 1000.0) return false;
  return true;
}
static_assert(same_weights(kCarmimWeights, kCarmimThousandths));

namespace {

// Row r takes the limit where kLimit[r] (where N can exceed 255999).
// Pixels are mapped kRuns runs of eight at a time, side by side, so that
// the long chain of one run (three rows, each waiting on the last) overlaps
// the others'. A run of eight with a row at a multiple keeps its input, and
// which of its pixels are unsure, in a small list, and is redone after the
// block by `exact`, which maps eight pixels by the rule's own arithmetic:
// the rare path stays out of the loop. Where that mapping is costly (kQueue:
// double precision), only the unsure pixels are redone, gathered eight to a
// mapping; a cheap one maps each held run whole, which costs less than the
// gathering.
template <int kRuns, bool kLimit0, bool kLimit1, bool kLimit2, bool kQueue, class Exact>
void thousandths_matrix(std::uint8_t* p, std::size_t n, const ThousandthsMatrix& t,
                        const Exact& exact) noexcept {
  // Word pairs of each weight vector, as (low word, high word) of a lane.
  const auto pair = [](std::int32_t lo, std::int32_t hi) {
    return _mm256_set1_epi32(static_cast<int>(static_cast<std::uint16_t>(lo) |
                                              static_cast<std::uint32_t>(static_cast<std::uint16_t>(hi)) << 16));
  };
  const std::int16_t* w = t.w;
  const V w0_02 = pair(w[0], w[2]), w0_1 = pair(w[1], 0);  // row 0 on (b0, b2), (b1, a)
  const V w1_12 = pair(w[4], w[5]), w1_0 = pair(w[3], 0);  // row 1 on (b1, b2), (q0, 0)
  const V w2_2 = pair(0, w[8]), w2_01 = pair(w[6], w[7]);  // row 2 on (b1, b2), (q0, q1)
  const V low_bytes = _mm256_set1_epi16(0xFF);
  const V lanes12 = _mm256_setr_epi8(1, -1, 2, -1, 5, -1, 6, -1, 9, -1, 10, -1, 13, -1, 14, -1,
                                     1, -1, 2, -1, 5, -1, 6, -1, 9, -1, 10, -1, 13, -1, 14, -1);
  const V top = _mm256_set1_epi32(255999);
  const V reciprocal = pair(33555, 0), reciprocal_high = pair(0, 33555);
  const V thousand = pair(1000, 0), thousand_high = pair(0, 1000);
  // Maps the runs x[k]; rest[k] is 0 in a lane where a row of run k is at a
  // multiple. The parts of rows 1 and 2 that do not wait on a new byte are
  // formed first, so that each row adds one product to them.
  const auto map_runs = [&](V (&x)[kRuns], V (&rest)[kRuns]) {
    V q0[kRuns], q01[kRuns], q2[kRuns], part1[kRuns], part2[kRuns];
    const auto limited = [&](V s, bool limit) { return limit ? _mm256_min_epi32(s, top) : s; };
    // The quotient in the low word, the high word 0.
    const auto divide = [&](V s, V& q, V& r) {
      q = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_srli_epi32(s, 3), reciprocal), 6);
      r = _mm256_sub_epi32(s, _mm256_madd_epi16(q, thousand));
    };
    // The quotient in the high word, the low word 0: s is below 2^19, so
    // s << 13 has s >> 3 in its high word, and the low word is multiplied
    // by 0.
    const auto divide_high = [&](V s, V& q, V& r) {
      q = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_slli_epi32(s, 13), reciprocal_high), 6);
      r = _mm256_min_epu32(r, _mm256_sub_epi32(s, _mm256_madd_epi16(q, thousand_high)));
    };
    for (int k = 0; k < kRuns; ++k) {
      const V b02 = _mm256_and_si256(x[k], low_bytes);
      const V b1a = _mm256_srli_epi16(x[k], 8);
      const V b12 = _mm256_shuffle_epi8(x[k], lanes12);
      divide(limited(_mm256_add_epi32(_mm256_madd_epi16(b02, w0_02), _mm256_madd_epi16(b1a, w0_1)),
                     kLimit0),
             q0[k], rest[k]);
      part1[k] = _mm256_madd_epi16(b12, w1_12);
      part2[k] = _mm256_madd_epi16(b12, w2_2);
    }
    // (q0, q1) as the two words of each lane: row 2 takes both products in
    // one step, and q1 << 8 is that lane shifted down by 8.
    for (int k = 0; k < kRuns; ++k) {
      V q1_high;
      divide_high(limited(_mm256_add_epi32(part1[k], _mm256_madd_epi16(q0[k], w1_0)), kLimit1), q1_high,
                  rest[k]);
      q01[k] = _mm256_or_si256(q0[k], q1_high);
    }
    for (int k = 0; k < kRuns; ++k)
      divide_high(limited(_mm256_add_epi32(part2[k], _mm256_madd_epi16(q01[k], w2_01)), kLimit2), q2[k],
                  rest[k]);
    for (int k = 0; k < kRuns; ++k)
      x[k] = _mm256_or_si256(_mm256_or_si256(alpha_of(x[k]), _mm256_srli_epi32(q01[k], 8)),
                             _mm256_or_si256(q0[k], q2[k]));
  };
  const auto any_zero = [](V v) {
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(v, _mm256_setzero_si256())) != 0;
  };
  // Bit 4i is set where a row of pixel i is at a multiple.
  const auto zero_lanes = [](V v) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(v, _mm256_setzero_si256()))) &
           0x11111111u;
  };
  const V color_bytes = _mm256_set1_epi32(0x00FFFFFF);
  // Unsure pixels waiting to be redone, and where each goes.
  alignas(32) std::uint32_t queued[8] = {};
  std::uint8_t* queued_at[8] = {};
  int queue_length = 0;
  const auto redo_queue = [&] {
    alignas(32) std::uint32_t out[8];
    store(reinterpret_cast<std::uint8_t*>(out), exact(load(reinterpret_cast<const std::uint8_t*>(queued))));
    for (int i = 0; i < queue_length; ++i) std::memcpy(queued_at[i], &out[i], 4);
    queue_length = 0;
  };
  constexpr std::size_t kBlock = 32;  // steps of kRuns × 8 pixels
  V held[kRuns * kBlock];
  std::uint8_t* at[kRuns * kBlock];
  std::uint32_t unsure_lanes[kRuns * kBlock];
  constexpr std::size_t kStep = 8 * kRuns;
  while (n >= kStep) {
    const std::size_t steps = n / kStep < kBlock ? n / kStep : kBlock;
    std::size_t count = 0;
    for (std::size_t i = 0; i < steps; ++i, p += 4 * kStep) {
      V x[kRuns], input[kRuns];
      for (int k = 0; k < kRuns; ++k) input[k] = x[k] = load(p + 32 * k);
      V rest[kRuns];
      map_runs(x, rest);
      bool unsure[kRuns], any = false;
      for (int k = 0; k < kRuns; ++k) {
        store(p + 32 * k, x[k]);
        unsure[k] = any_zero(rest[k]);
        any = any || unsure[k];
      }
      if (any) [[unlikely]] {
        for (int k = 0; k < kRuns; ++k)
          if (unsure[k]) {
            held[count] = input[k];
            if constexpr (kQueue) unsure_lanes[count] = zero_lanes(rest[k]);
            at[count++] = p + 32 * k;
          }
      }
    }
    // A black pixel (every row N = 0, exact) keeps its integer bytes.
    for (std::size_t k = 0; k < count; ++k) {
      if constexpr (!kQueue) {
        if (!_mm256_testz_si256(held[k], color_bytes)) store(at[k], exact(held[k]));
        continue;
      }
      alignas(32) std::uint32_t in[8];
      store(reinterpret_cast<std::uint8_t*>(in), held[k]);
      for (std::uint32_t left = unsure_lanes[k]; left != 0; left &= left - 1) {
        const int i = __builtin_ctz(left) / 4;
        if ((in[i] & 0x00FFFFFFu) == 0) continue;
        queued[queue_length] = in[i];
        queued_at[queue_length++] = at[k] + 4 * i;
        if (queue_length == 8) redo_queue();
      }
    }
    n -= steps * kStep;
  }
  if (queue_length > 0) redo_queue();
  each_eight(p, n, [&](V v) {
    V x[kRuns];
    for (int k = 0; k < kRuns; ++k) x[k] = v;
    V rest[kRuns];
    map_runs(x, rest);
    return any_zero(rest[0]) ? exact(v) : x[0];
  });
}

}  // namespace

// Sepia by its own arithmetic, single: s = (b0·w0 + b1·w1) + b2·w2
// rounded as the rule rounds it (no fused multiply-add), then truncated and
// limited to 255. s is never negative and below 1921 · 255, so the
// truncation is exact and limiting it gives the byte the rule gives; the
// third row's limit is the saturation of the packing (pack_clamped). This
// costs fewer operations than the integer form with its redo of the pixels
// at a multiple of 1000, which the second matrix keeps for its
// double-precision rows. The three rows wait on each other, so runs of eight
// go side by side, each row over all runs before the next: four on x86-64,
// two on 32-bit x86 with its eight vector registers.
#if defined(__i386__)
constexpr int kSepiaRuns = 2;
#else
constexpr int kSepiaRuns = 4;
#endif

void color_sepia_avx2(std::uint8_t* p, std::size_t n) noexcept {
  const float (&wt)[9] = kSepiaWeights;
  __m256 w[9];
  for (int i = 0; i < 9; ++i) w[i] = _mm256_set1_ps(wt[i]);
  const V k255 = _mm256_set1_epi32(255);
  const auto sum = [&](__m256 c0, __m256 c1, __m256 c2, int r) {
    return _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(c0, w[3 * r]), _mm256_mul_ps(c1, w[3 * r + 1])),
                      _mm256_mul_ps(c2, w[3 * r + 2])));
  };
  // Runs x[0..k) mapped in place.
  const auto map_runs = [&](V* x, int k) {
    __m256 c1[kSepiaRuns], c2[kSepiaRuns], n0[kSepiaRuns];
    V q0[kSepiaRuns], q1[kSepiaRuns];
    for (int i = 0; i < k; ++i) {
      c1[i] = _mm256_cvtepi32_ps(byte_lane_shuffled(x[i], 1));
      c2[i] = _mm256_cvtepi32_ps(byte_lane_shuffled(x[i], 2));
      q0[i] = _mm256_min_epi32(sum(_mm256_cvtepi32_ps(_mm256_and_si256(x[i], k255)), c1[i], c2[i], 0), k255);
    }
    for (int i = 0; i < k; ++i) {
      n0[i] = _mm256_cvtepi32_ps(q0[i]);
      q1[i] = _mm256_min_epi32(sum(n0[i], c1[i], c2[i], 1), k255);
    }
    for (int i = 0; i < k; ++i)
      x[i] = pack_clamped(x[i], q0[i], q1[i], sum(n0[i], _mm256_cvtepi32_ps(q1[i]), c2[i], 2));
  };
  for (; n >= 8 * kSepiaRuns; n -= 8 * kSepiaRuns, p += 32 * kSepiaRuns) {
    V x[kSepiaRuns];
    for (int i = 0; i < kSepiaRuns; ++i) x[i] = load(p + 32 * i);
    map_runs(x, kSepiaRuns);
    for (int i = 0; i < kSepiaRuns; ++i) store(p + 32 * i, x[i]);
  }
  each_eight(p, n, [&](V v) {
    map_runs(&v, 1);
    return v;
  });
}

// The second matrix's own arithmetic, double, four pixels per half.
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
  // Row sums reach 1121·255 (limited), 876·255 and 807·255.
  thousandths_matrix<kMatrixRuns, true, false, false, true>(
      p, n, kCarmimThousandths, [&](V x) { return chained_rows(x, row); });
}

}  // namespace zelt
