// The lane operations every instruction set's Ops offers (sse2::Ops in
// simd_sse2.h, avx2::Ops in simd_avx2.h), so that a rule or a strip written
// once over Ops compiles for each. Both headers check their Ops against
// this list at compile time; an operation added to one Ops belongs here and
// in the other.
#pragma once

#include <emmintrin.h>

#include <concepts>
#include <cstdint>

namespace zelt {

// Checks at compile time that a type O can stand in as the instruction-set layer of a lane
// template. O names an integer vector V and a float vector F; data goes from bytes through loads
// and widening into 16-bit, 32-bit or float lanes, and back through the narrowing and store calls.
// V is one type for all integer lane widths, so neither this check nor the compiler notices a
// 32-bit operation applied to 16-bit lanes. Only the form of the calls is tested, and none is
// executed: signedness, saturation and valid input ranges are the duty of each Ops.
template <class O>
concept LaneOps = requires(typename O::V v, typename O::F f, std::uint8_t* p,
                           const std::uint8_t* cp, const float* fp, float* fo, std::int32_t i,
                           const typename O::F* fs, __m128i c) {
  { O::kPixels } -> std::convertible_to<int>;
  { O::kSumVectors } -> std::convertible_to<int>;
  // Bytes, 16-bit lanes and 32-bit lanes.
  { O::load(cp) } -> std::same_as<typename O::V>;
  // The stores stand as bare expressions, so they need only compile with these arguments; their
  // result type is left open, unlike that of the braced entries.
  O::store(p, v);
  // Takes the same arguments as store but has a stricter precondition: in sse2::Ops an address
  // that is not a multiple of 16 faults.
  O::stream(p, v);
  // Reads the destination before writing it, so p must already hold valid pixels. In sse2::Ops,
  // bytes 1, 2, 3, 255 stored over 10, 20, 30, 128 leave 1, 2, 3, 128.
  O::store_color(p, v);
  { O::load_repeat16(cp) } -> std::same_as<typename O::V>;
  { O::widen_lo(v) } -> std::same_as<typename O::V>;
  { O::widen_hi(v) } -> std::same_as<typename O::V>;
  { O::narrow(v, v) } -> std::same_as<typename O::V>;
  { O::set(i) } -> std::same_as<typename O::V>;
  { O::zero() } -> std::same_as<typename O::V>;
  { O::alpha_lanes() } -> std::same_as<typename O::V>;
  { O::add(v, v) } -> std::same_as<typename O::V>;
  { O::sub(v, v) } -> std::same_as<typename O::V>;
  { O::mul(v, v) } -> std::same_as<typename O::V>;
  { O::mulhi(v, v) } -> std::same_as<typename O::V>;
  { O::subs(v, v) } -> std::same_as<typename O::V>;
  { O::adds(v, v) } -> std::same_as<typename O::V>;
  { O::min_s(v, v) } -> std::same_as<typename O::V>;
  { O::max_s(v, v) } -> std::same_as<typename O::V>;
  { O::div255(v) } -> std::same_as<typename O::V>;
  { O::div255_shift(v) } -> std::same_as<typename O::V>;
  { O::srl16(v, c) } -> std::same_as<typename O::V>;
  { O::alpha32(v) } -> std::same_as<typename O::V>;
  { O::dup16(v) } -> std::same_as<typename O::V>;
  { O::spread_lo(v) } -> std::same_as<typename O::V>;
  { O::spread_hi(v) } -> std::same_as<typename O::V>;
  { O::eq32(v, v) } -> std::same_as<typename O::V>;
  { O::set32(i) } -> std::same_as<typename O::V>;
  { O::alpha(v) } -> std::same_as<typename O::V>;
  { O::eq(v, v) } -> std::same_as<typename O::V>;
  { O::lt_s(v, v) } -> std::same_as<typename O::V>;
  { O::pick(v, v, v) } -> std::same_as<typename O::V>;
  { O::or_(v, v) } -> std::same_as<typename O::V>;
  { O::and_(v, v) } -> std::same_as<typename O::V>;
  { O::andnot(v, v) } -> std::same_as<typename O::V>;
  { O::any(v) } -> std::same_as<bool>;
  { O::mul_wide_lo(v, v) } -> std::same_as<typename O::V>;
  { O::mul_wide_hi(v, v) } -> std::same_as<typename O::V>;
  { O::widen32_lo(v) } -> std::same_as<typename O::V>;
  { O::widen32_hi(v) } -> std::same_as<typename O::V>;
  { O::add32(v, v) } -> std::same_as<typename O::V>;
  { O::sub32(v, v) } -> std::same_as<typename O::V>;
  { O::gt32(v, v) } -> std::same_as<typename O::V>;
  { O::template shl32<1>(v) } -> std::same_as<typename O::V>;
  { O::mullo32(v, v) } -> std::same_as<typename O::V>;
  { O::max_s32(v, v) } -> std::same_as<typename O::V>;
  { O::narrow32(v, v) } -> std::same_as<typename O::V>;
  { O::div255_32(v) } -> std::same_as<typename O::V>;
  { O::div65025_32(v) } -> std::same_as<typename O::V>;
  { O::div_exact32(v, v) } -> std::same_as<typename O::V>;
  // Single-precision lanes.
  { O::widenf_lo(v) } -> std::same_as<typename O::F>;
  { O::widenf_hi(v) } -> std::same_as<typename O::F>;
  { O::float32(v) } -> std::same_as<typename O::F>;
  { O::narrowf(f, f) } -> std::same_as<typename O::V>;
  { O::trunc32(f) } -> std::same_as<typename O::V>;
  { O::truncf(f) } -> std::same_as<typename O::F>;
  { O::subf(f, f) } -> std::same_as<typename O::F>;
  { O::minf(f, f) } -> std::same_as<typename O::F>;
  { O::maxf(f, f) } -> std::same_as<typename O::F>;
  { O::loadf(fp) } -> std::same_as<typename O::F>;
  { O::load_widen(cp) } -> std::same_as<typename O::V>;
  { O::floats_lo(v) } -> std::same_as<typename O::F>;
  { O::floats_hi(v) } -> std::same_as<typename O::F>;
  // Writes one whole F, which is four floats in sse2::Ops, so the buffer needs room for a full
  // vector even at the end of a row.
  O::storef(fo, f);
  { O::setf(1.0f) } -> std::same_as<typename O::F>;
  { O::zerof() } -> std::same_as<typename O::F>;
  { O::addf(f, f) } -> std::same_as<typename O::F>;
  { O::mulf(f, f) } -> std::same_as<typename O::F>;
  { O::divf(f, f) } -> std::same_as<typename O::F>;
  // fs must point to kSumVectors vectors; the pointer carries no length, so this check cannot
  // enforce it. In sse2::Ops 300.7 is stored as 255, -3 as 0 and 99.9 as 99, so a caller that
  // wants rounding adds it beforehand.
  O::store_color_quotients(p, fs);
  // The single vector f divides every sum vector lane by lane. In sse2::Ops a sum of 1000 over 9
  // gives 111.1 and stores 111; with a zero divisor, a positive sum ends as 255 and a zero sum,
  // being NaN, as 0.
  O::store_color_sums(p, fs, f);
};

}  // namespace zelt
