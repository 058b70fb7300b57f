// Add on sixteen pixels per vector (AVX-512 F and BW), giving the bytes of
// the blend rule's add (blend.cpp); every other mode keeps its AVX2 row.
// The arithmetic is the AVX2 kernel's (AddKernel, compose_avx2.h) on twice
// the lanes, with mask registers for its selects, and the ends of a row go
// through masked loads and stores, which touch no byte outside the row.
//
// Per pixel, with u = opacity × S3 / 255 (u = S3 at opacity 255):
//   full coverage (opacity 255, S3 = 255)  Dk = min(d + s, 255), D3 kept;
//   otherwise, D3 = 0                      (S0, S1, S2, u);
//   otherwise                              Dk = min(d + s·u/255, 255),
//                                          D3 = min(D3 + u·u/255, 255).
// One quotient x·u/255 serves every byte, x the colour byte or, in the
// alpha byte, u itself (at opacity 255, S3 = u). For bytes x and y,
// x·y/255 truncated is the top byte of (257·x)·(256·y + 1) taken as 32 bits
// (the test of the AVX2 quotients checks every x, y): the 16-bit lanes hold
// 257·x for the even bytes of each pixel (0, 2) in one vector and for the
// odd ones (1, 3) in another, each multiplied by 256·u + 1 keeping the high
// half, whose high byte is the quotient. Full coverage adds s itself
// (s·255/255 = s) and nothing to alpha (below), and u = 0 adds 0, so only
// the transparent destination needs a select.

#include "compose/compose.h"
#include "compose/compose_simd.h"
#include "frame/simd_avx512.h"

namespace zelt {

namespace {

using Z = __m512i;

constexpr std::int32_t kPixels = 16;
constexpr std::ptrdiff_t kBytes = 4 * kPixels;

// A byte shuffle within each 16-byte lane taking, for every pixel, its
// bytes a, b, c, d into its bytes 0, 1, 2, 3.
inline Z pixel_bytes(int a, int b, int c, int d) noexcept {
  const auto at = [&](int p) {
    return static_cast<int>(static_cast<unsigned>(4 * p + a) | static_cast<unsigned>(4 * p + b) << 8 |
                            static_cast<unsigned>(4 * p + c) << 16 |
                            static_cast<unsigned>(4 * p + d) << 24);
  };
  return _mm512_set4_epi32(at(3), at(2), at(1), at(0));
}

// The byte masks of the selects, taken from the top bits of a pattern's
// bytes when the kernel is built: 32-bit x86 forms a 64-bit constant mask
// in memory, from two 32-bit halves, at every use inside the loop, where a
// mask made by an instruction stays in its mask register.
inline __mmask64 bytes_of_pixel(std::uint32_t top_bits) noexcept {
  return _mm512_movepi8_mask(_mm512_set1_epi32(static_cast<std::int32_t>(top_bits)));
}

template <bool kFullOpacity>
struct AddKernel512 {
  Z even_twice = pixel_bytes(0, 0, 2, 2);  // 257·x for bytes 0 and 2
  Z odd_twice = pixel_bytes(1, 1, 3, 3);   // 257·x for bytes 1 and 3
  Z alpha_twice = pixel_bytes(3, 3, 3, 3);
  Z ones = _mm512_set1_epi16(1);
  Z alpha = _mm512_set1_epi32(static_cast<std::int32_t>(0xFF000000u));
  Z op256_1;
  __mmask64 even_bytes = bytes_of_pixel(0x00800080u);  // bytes 0 and 2
  __mmask64 odd_bytes = bytes_of_pixel(0x80008000u);   // bytes 1 and 3
  __mmask64 alpha_bytes = bytes_of_pixel(0x80000000u);
  explicit AddKernel512(std::int32_t opacity) noexcept
      : op256_1(_mm512_set1_epi16(static_cast<short>(opacity * 256 + 1))) {}

  Z operator()(Z d, Z s) const noexcept {
    Z factor, source = s;  // 256·u + 1 in every 16-bit lane; s with u for S3
    if constexpr (kFullOpacity) {
      factor = _mm512_mask_shuffle_epi8(ones, odd_bytes, s, alpha_twice);
    } else {
      // mulhi(257·S3, 256·opacity + 1) has u = opacity·S3/255 in its high
      // byte; its low byte is replaced by 1, and only its alpha byte taken.
      const Z u_raw = _mm512_mulhi_epu16(_mm512_shuffle_epi8(s, alpha_twice), op256_1);
      factor = _mm512_mask_mov_epi8(u_raw, even_bytes, ones);
      source = _mm512_mask_mov_epi8(s, alpha_bytes, u_raw);
    }
    const Z even_q = _mm512_mulhi_epu16(_mm512_shuffle_epi8(s, even_twice), factor);
    Z odd_source = _mm512_shuffle_epi8(source, odd_twice);
    if constexpr (kFullOpacity) {
      // 257·S3 + 1 in the alpha lane: for S3 ≤ 254 the quotient is still
      // S3·S3 / 255 (checked for every S3), and at S3 = 255 the lane wraps
      // to 0, so a fully covered pixel adds nothing to its alpha.
      odd_source = _mm512_add_epi32(odd_source, _mm512_set1_epi32(0x00010000));
    }
    const Z odd_q = _mm512_mulhi_epu16(odd_source, factor);
    // The quotients are the high bytes: the odd ones in place, the even
    // ones moved down a byte (the shuffle by bytes 1, 1, 3, 3 does that for
    // bytes 0 and 2).
    const Z q = _mm512_mask_shuffle_epi8(odd_q, even_bytes, even_q, odd_twice);
    __mmask16 take = _mm512_testn_epi32_mask(d, alpha);  // D3 = 0
    // A fully covered pixel (S3 = 255 at opacity 255; none below it) is
    // not taken.
    if constexpr (kFullOpacity) take = _mm512_mask_cmplt_epu32_mask(take, s, alpha);
    return _mm512_mask_mov_epi32(_mm512_adds_epu8(d, q), take, source);
  }
};

// The first n pixels (1..16) of the row at d, s: a masked load of both and
// a masked store.
template <class Kernel>
inline void masked_run(std::uint8_t* d, const std::uint8_t* s, std::int32_t n,
                       const Kernel& kernel) noexcept {
  const auto lanes = static_cast<__mmask16>((1u << n) - 1u);
  const Z sv = _mm512_maskz_loadu_epi32(lanes, s);
  _mm512_mask_storeu_epi32(d, lanes, kernel(_mm512_maskz_loadu_epi32(lanes, d), sv));
}

// One row of n pairs, left to right: the pixels up to the first 64-byte
// boundary of the destination (on rows of 64 pairs or more), whole vectors
// two at a time with a hint for the lines ahead, then the last n % 16
// pixels. Each
// vector is stored before the next one is loaded; they share no pixel, and
// each pixel's result depends only on its own pair, so the same pixels
// read and written in place give the rule's bytes too.
template <class Kernel>
inline void add_row(std::uint8_t* d, const std::uint8_t* s, std::int32_t n, const Kernel& kernel,
                    const simd::Ahead& ahead) noexcept {
  const auto misalign = reinterpret_cast<std::uintptr_t>(d) & (kBytes - 1);
  if (n >= 4 * kPixels && misalign != 0 && misalign % 4 == 0) {
    const auto lead = static_cast<std::int32_t>((static_cast<std::uintptr_t>(kBytes) - misalign) / 4);
    masked_run(d, s, lead, kernel);
    n -= lead, d += std::ptrdiff_t{lead} * 4, s += std::ptrdiff_t{lead} * 4;
  }
  for (; n >= 2 * kPixels; n -= 2 * kPixels, d += 2 * kBytes, s += 2 * kBytes) {
    prefetch_at(s, ahead.s);
    prefetch_at<true>(d, ahead.d);
    const Z a = kernel(_mm512_loadu_si512(d), _mm512_loadu_si512(s));
    _mm512_storeu_si512(d, a);
    const Z b = kernel(_mm512_loadu_si512(d + kBytes), _mm512_loadu_si512(s + kBytes));
    _mm512_storeu_si512(d + kBytes, b);
  }
  if (n >= kPixels) {
    _mm512_storeu_si512(d, kernel(_mm512_loadu_si512(d), _mm512_loadu_si512(s)));
    n -= kPixels, d += kBytes, s += kBytes;
  }
  if (n > 0) masked_run(d, s, n, kernel);
}

// A CopyRow of add: the kernel for opacity 255 or below, rows from the
// lowest in memory up (as kernel_row walks them).
void add_row_avx512(std::uint8_t* d, std::ptrdiff_t d_stride, const std::uint8_t* s,
                    std::ptrdiff_t s_stride, std::int32_t w, std::int32_t h,
                    std::int32_t opacity) noexcept {
  simd::lowest_row_first(d, d_stride, s, s_stride, h);
  const simd::Ahead ahead = simd::rect_ahead(d_stride, s_stride, w, h);
  const auto walk = [&](const auto& kernel) {
    for (std::int32_t j = 0; j < h; ++j, d -= d_stride, s -= s_stride) add_row(d, s, w, kernel, ahead);
  };
  if (opacity == 255) {
    walk(AddKernel512<true>(opacity));
  } else {
    walk(AddKernel512<false>(opacity));
  }
}

}  // namespace

CopyRow blend_row_avx512(std::int32_t mode) noexcept {
  return mode == kBlendAdd ? add_row_avx512 : blend_row_avx2(mode);
}

}  // namespace zelt
