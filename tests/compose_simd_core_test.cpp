// The fast paths of block transfer against the scalar rules: random rows of
// every width around the vector widths, every opacity class, the same
// pixels as source and destination, and overlapping rectangles of one
// bitmap, where the ordered walk must be kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <random>
#include <vector>

#include "compose/compose.h"
#include "compose/compose_simd.h"
#include "frame/frame.h"
#include "frame/simd_sse2.h"
#include "simd_test_support.h"
#include "test_host.h"

namespace {

using zelt::BitmapView;
using zelt::CopyRect;
using zelt_test::HostArena;

// One row of n pairs through a fast path.
struct BltRow {
  zelt::CopyRow rows;
  void operator()(std::uint8_t* d, const std::uint8_t* s, std::int32_t n, std::int32_t opacity) const {
    rows(d, 0, s, 0, n, 1, opacity);
  }
};

// Row widths for the row walks: every width up to 67 (short rows through
// the buffer, whole vectors, overlapping last vectors, the aligning first
// vector from 64 pairs on) and whole numbers of vectors up to 96.
const std::vector<std::int32_t> kRowWidths = [] {
  std::vector<std::int32_t> w;
  for (std::int32_t n = 1; n <= 67; ++n) w.push_back(n);
  for (std::int32_t n = 72; n <= 96; n += 8) w.push_back(n);
  return w;
}();

BltRow blt_row(zelt::Isa isa) {
  return {isa == zelt::Isa::kAvx2 ? zelt::blt_alpha_rows_avx2 : zelt::blt_alpha_rows_sse2};
}

TEST(ComposeSimdCore, BltAlphaRowMatchesThePixelRule) {
  for (const auto& path : zelt_test::runnable_fast_paths()) {
    const BltRow row = blt_row(path.isa);
    std::uint32_t seed = 1;
    for (const std::int32_t n : kRowWidths) {
      for (const std::int32_t opacity : zelt_test::kOpacities) {
        const auto s = zelt_test::random_bytes(std::size_t(n) * 4, seed++);
        auto fast = zelt_test::random_bytes(std::size_t(n) * 4, seed++);
        auto ref = fast;
        row(fast.data(), s.data(), n, opacity);
        for (std::int32_t i = 0; i < n; ++i) zelt::blt_alpha_pixel(&ref[i * 4], &s[i * 4], opacity);
        ASSERT_EQ(fast, ref) << path.name << " n=" << n << " opacity=" << opacity;
        // In place: every pixel is its own source.
        auto same_fast = s, same_ref = s;
        row(same_fast.data(), same_fast.data(), n, opacity);
        for (std::int32_t i = 0; i < n; ++i)
          zelt::blt_alpha_pixel(&same_ref[i * 4], &same_ref[i * 4], opacity);
        ASSERT_EQ(same_fast, same_ref) << path.name << " in place, n=" << n;
        // Rows starting at every pixel offset of a vector: the lead pairs
        // that align the destination.
        for (std::int32_t o = 1; o < 8; ++o) {
          auto shifted = zelt_test::random_bytes(std::size_t(n + o) * 4, seed++);
          auto shifted_ref = shifted;
          row(shifted.data() + 4 * o, s.data(), n, opacity);
          for (std::int32_t i = 0; i < n; ++i)
            zelt::blt_alpha_pixel(&shifted_ref[std::size_t(o + i) * 4], &s[std::size_t(i) * 4], opacity);
          ASSERT_EQ(shifted, shifted_ref) << path.name << " offset " << o << " n=" << n;
        }
      }
    }
  }
}

// Pieces side by side: each piece of each row from its own source rows,
// for piece widths of the vector paths (a tile's 32 pairs, whole vectors,
// anything else) and destination starts off the vector boundaries.
TEST(ComposeSimdCore, BltAlphaPiecesMatchThePixelRule) {
  constexpr std::int32_t kCount = 3, kRows = 3;
  for (const auto& path : zelt_test::runnable_fast_paths()) {
    const zelt::PieceRows pieces =
        path.isa == zelt::Isa::kAvx2 ? zelt::blt_alpha_pieces_avx2 : zelt::blt_alpha_pieces_sse2;
    std::uint32_t seed = 11;
    for (const std::int32_t piece : {1, 3, 4, 7, 8, 16, 24, 31, 32, 33, 40, 67})
      for (const std::int32_t opacity : zelt_test::kOpacities) {
        const std::int32_t offset = static_cast<std::int32_t>(seed % 8);
        // Destination rows of kCount pieces plus `offset` pairs before and
        // one after; each source row holds the pieces in reverse order and
        // a gap, so no piece reads its neighbour's pairs.
        const std::ptrdiff_t d_step = (std::ptrdiff_t{kCount} * piece + offset + 1) * 4;
        const std::ptrdiff_t s_step = (std::ptrdiff_t{kCount} * piece + 5) * 4;
        const auto s = zelt_test::random_bytes(std::size_t(s_step * kRows), seed++);
        auto fast = zelt_test::random_bytes(std::size_t(d_step * kRows), seed++);
        auto ref = fast;
        const std::uint8_t* starts[kCount];
        for (std::int32_t c = 0; c < kCount; ++c)
          starts[c] = s.data() + std::ptrdiff_t{kCount - 1 - c} * piece * 4 + 4;
        pieces(fast.data() + offset * 4, d_step, starts, s_step, kCount, piece, kRows, opacity);
        for (std::int32_t r = 0; r < kRows; ++r)
          for (std::int32_t c = 0; c < kCount; ++c)
            for (std::int32_t i = 0; i < piece; ++i)
              zelt::blt_alpha_pixel(&ref[std::size_t(r * d_step + (offset + c * piece + i) * 4)],
                                    starts[c] + r * s_step + i * 4, opacity);
        ASSERT_EQ(fast, ref) << path.name << " piece=" << piece << " opacity=" << opacity
                             << " offset=" << offset;
      }
  }
}

// A moved row: the destination as the pixel rule at opacity 255 leaves it,
// every source pair cleared, nothing before or after either row touched.
TEST(ComposeSimdCore, BltMoveRowBlendsThenClearsTheSource) {
  for (const auto& path : zelt_test::runnable_fast_paths()) {
    const auto move = path.isa == zelt::Isa::kAvx2 ? zelt::blt_move_row_avx2 : zelt::blt_move_row_sse2;
    std::uint32_t seed = 21;
    for (const std::int32_t n : kRowWidths) {
      const auto offset = static_cast<std::size_t>(seed % 8);
      const std::size_t bytes = std::size_t(n) * 4;
      auto d = zelt_test::random_bytes(bytes + 8 * 4, seed++);
      auto s = zelt_test::random_bytes(bytes + 8 * 4, seed++);
      auto d_ref = d, s_ref = s;
      for (std::size_t i = 0; i < bytes; i += 4) {
        zelt::blt_alpha_pixel(&d_ref[4 * offset + i], &s_ref[4 + i], 255);
        std::memset(&s_ref[4 + i], 0, 4);
      }
      move(d.data() + 4 * offset, s.data() + 4, n, -4096, 4096);
      ASSERT_EQ(d, d_ref) << path.name << " n=" << n << " offset " << offset;
      ASSERT_EQ(s, s_ref) << path.name << " n=" << n << " offset " << offset;
    }
  }
}

// Every source alpha against every destination alpha, at every opacity
// class: the cases where the rule branches are all met.
TEST(ComposeSimdCore, BltAlphaRowMatchesThePixelRuleForEveryAlphaPair) {
  std::vector<std::uint8_t> s(256 * 256 * 4), d(256 * 256 * 4);
  for (int sa = 0; sa < 256; ++sa)
    for (int da = 0; da < 256; ++da) {
      const std::size_t i = std::size_t(sa * 256 + da) * 4;
      s[i] = std::uint8_t(sa * 7), s[i + 1] = std::uint8_t(255 - sa), s[i + 2] = std::uint8_t(da);
      s[i + 3] = std::uint8_t(sa);
      d[i] = std::uint8_t(da * 3), d[i + 1] = std::uint8_t(sa + da), d[i + 2] = 255;
      d[i + 3] = std::uint8_t(da);
    }
  for (const auto& path : zelt_test::runnable_fast_paths())
    for (const std::int32_t opacity : zelt_test::kOpacities) {
      auto fast = d, ref = d;
      blt_row(path.isa)(fast.data(), s.data(), 256 * 256, opacity);
      for (std::size_t i = 0; i < s.size(); i += 4) zelt::blt_alpha_pixel(&ref[i], &s[i], opacity);
      ASSERT_EQ(fast, ref) << path.name << " opacity=" << opacity;
      // The same pairs as a rectangle of narrow rows, packed one after
      // another (the top row last in memory): the walks that gather the
      // pairs of several rows into one vector.
      for (const std::int32_t w : {1, 2, 3, 5}) {
        const std::int32_t h = 256 * 256 / w;
        const std::ptrdiff_t stride = std::ptrdiff_t{w} * 4, last = (h - 1) * stride;
        auto narrow = d;
        zelt::CopyRow rows = path.isa == zelt::Isa::kAvx2 ? zelt::blt_alpha_rows_avx2
                                                           : zelt::blt_alpha_rows_sse2;
        rows(narrow.data() + last, stride, s.data() + last, stride, w, h, opacity);
        const std::size_t covered = std::size_t(h) * std::size_t(stride);
        ASSERT_TRUE(std::equal(narrow.begin(), narrow.begin() + std::ptrdiff_t(covered), ref.begin()))
            << path.name << " w=" << w << " opacity=" << opacity;
        ASSERT_TRUE(std::equal(narrow.begin() + std::ptrdiff_t(covered), narrow.end(),
                               d.begin() + std::ptrdiff_t(covered)))
            << path.name << " w=" << w << " past the rectangle";
      }
    }
}

// Rectangles of few columns inside wider rows, of every height up to a few
// vectors of rows: the walks of rows narrower than two vectors touch only the
// rectangle's pixels (the columns beside it, the rows above and below stay
// as they were), on disjoint rows and on the same pixels in place.
TEST(ComposeSimdCore, BltAlphaNarrowRectanglesMatchThePixelRule) {
  constexpr std::int32_t kBitmapW = 20, kBitmapH = 14, kX = 2, kY = 1;
  const std::size_t bytes = std::size_t(kBitmapW) * kBitmapH * 4;
  const std::ptrdiff_t stride = kBitmapW * 4;
  for (const auto& path : zelt_test::runnable_fast_paths()) {
    const zelt::CopyRow rows =
        path.isa == zelt::Isa::kAvx2 ? zelt::blt_alpha_rows_avx2 : zelt::blt_alpha_rows_sse2;
    std::uint32_t seed = 31;
    for (std::int32_t w = 1; w <= 17; ++w)
      for (std::int32_t h = 1; h <= 12; ++h)
        for (const std::int32_t opacity : {1, 128, 255}) {
          const auto s = zelt_test::random_bytes(bytes, seed++);
          const auto d = zelt_test::random_bytes(bytes, seed++);
          // Row kY from the top of a bitmap whose top row is the last in
          // memory.
          const std::ptrdiff_t at = (kBitmapH - 1 - kY) * stride + kX * 4;
          for (const bool in_place : {false, true}) {
            auto fast = in_place ? s : d, ref = fast;
            rows(fast.data() + at, stride, in_place ? fast.data() + at : s.data() + at, stride, w, h,
                 opacity);
            for (std::int32_t j = 0; j < h; ++j)
              for (std::int32_t i = 0; i < w; ++i) {
                const std::ptrdiff_t p = at - j * stride + i * 4;
                zelt::blt_alpha_pixel(&ref[std::size_t(p)], (in_place ? ref.data() : s.data()) + p,
                                      opacity);
              }
            ASSERT_EQ(fast, ref) << path.name << " " << w << "x" << h << " opacity=" << opacity
                                 << (in_place ? " in place" : "");
          }
        }
  }
}

// One row of n pixels as a view.
BitmapView row_view(std::uint8_t* p, std::int32_t n) { return BitmapView{n, 1, p, p}; }

struct ModeRows {
  const char* family;
  std::int32_t mode;
  zelt::CopyRow (*pick_sse2)(std::int32_t) noexcept;
  zelt::CopyRow (*pick_avx2)(std::int32_t) noexcept;
  void (*walk)(const BitmapView&, const BitmapView&, const CopyRect&, std::int32_t,
               std::int32_t) noexcept;
  zelt::CopyRow (*pick_avx512)(std::int32_t) noexcept = nullptr;
};

std::vector<ModeRows> mode_rows() {
  std::vector<ModeRows> rows;
  for (std::int32_t mode = 0; mode <= 3; ++mode)
    rows.push_back({"transfer", mode, zelt::transfer_row_sse2, zelt::transfer_row_avx2,
                    zelt::transfer_walk});
  for (std::int32_t mode = 0; mode <= 11; ++mode)
    rows.push_back({"blend", mode, zelt::blend_row_sse2, zelt::blend_row_avx2, zelt::blend_walk,
                    zelt::blend_row_avx512});
  return rows;
}

using zelt_test::have_avx512;

// A fast row by the name of its instruction set.
struct NamedRow {
  std::string name;
  zelt::CopyRow row;
};

// The fast rows of a mode this CPU can run: the one each instruction set
// picks, and the 512-bit one where the CPU has AVX-512 and it differs from
// the AVX2 row.
std::vector<NamedRow> fast_rows(const ModeRows& m) {
  std::vector<NamedRow> rows;
  for (const auto& path : zelt_test::runnable_fast_paths()) {
    const zelt::CopyRow row = path.isa == zelt::Isa::kAvx2 ? m.pick_avx2(m.mode) : m.pick_sse2(m.mode);
    if (row != nullptr) rows.push_back({path.name, row});
  }
  if (m.pick_avx512 != nullptr && have_avx512()) {
    const zelt::CopyRow row = m.pick_avx512(m.mode);
    if (row != nullptr && row != m.pick_avx2(m.mode)) rows.push_back({"avx512", row});
  }
  return rows;
}

// Runs a fast row and the ordered walk on copies of the same pixels.
// The fast row's destination starts `offset` pixels into its buffer, so
// that every start against the vector boundaries is met.
void expect_row_matches_walk(const ModeRows& m, zelt::CopyRow row, const std::vector<std::uint8_t>& s,
                             const std::vector<std::uint8_t>& d, std::int32_t opacity,
                             const char* isa, bool in_place, std::int32_t offset = 0) {
  const auto n = static_cast<std::int32_t>(s.size() / 4);
  std::vector<std::uint8_t> fast(std::size_t(offset) * 4, 0x5A);
  fast.insert(fast.end(), d.begin(), d.end());
  auto ref = d;
  auto fast_s = s, ref_s = s;
  std::uint8_t* fd = fast.data() + std::size_t(offset) * 4;
  std::uint8_t* fs = in_place ? fd : fast_s.data();
  std::uint8_t* rs = in_place ? ref.data() : ref_s.data();
  row(fd, 0, fs, 0, n, 1, opacity);
  m.walk(row_view(ref.data(), n), row_view(rs, n), CopyRect{0, 0, 0, 0, n, 1}, m.mode, opacity);
  ASSERT_EQ(std::vector<std::uint8_t>(fast.begin() + offset * 4, fast.end()), ref)
      << m.family << " mode " << m.mode << " " << isa << " n=" << n << " opacity=" << opacity
      << " offset=" << offset << (in_place ? " in place" : "");
  ASSERT_EQ(fast_s, s) << "the source is only read";
  for (std::int32_t i = 0; i < offset * 4; ++i) ASSERT_EQ(fast[std::size_t(i)], 0x5A) << "before the row";
}

TEST(ComposeSimdCore, TransferAndBlendRowsMatchTheWalk) {
  for (const ModeRows& m : mode_rows())
    for (const auto& [name, row] : fast_rows(m)) {
      std::uint32_t seed = 7;
      for (const std::int32_t n : kRowWidths)
        for (const std::int32_t opacity : zelt_test::kOpacities) {
          const auto s = zelt_test::random_bytes(std::size_t(n) * 4, seed++);
          const auto d = zelt_test::random_bytes(std::size_t(n) * 4, seed++);
          const auto offset = static_cast<std::int32_t>(seed % 8);
          expect_row_matches_walk(m, row, s, d, opacity, name.c_str(), false, offset);
          expect_row_matches_walk(m, row, s, d, opacity, name.c_str(), true, offset);
        }
    }
}

// Every source alpha against every destination alpha, colour bytes spread
// over their range: each branch of each rule is met at every opacity class.
TEST(ComposeSimdCore, TransferAndBlendRowsMatchTheWalkForEveryAlphaPair) {
  std::vector<std::uint8_t> s(256 * 256 * 4), d(256 * 256 * 4);
  std::mt19937 rng(5);
  for (int sa = 0; sa < 256; ++sa)
    for (int da = 0; da < 256; ++da) {
      const std::size_t i = std::size_t(sa * 256 + da) * 4;
      for (int k = 0; k < 3; ++k) {
        s[i + k] = static_cast<std::uint8_t>(rng() >> 24);
        d[i + k] = static_cast<std::uint8_t>(rng() >> 24);
      }
      s[i + 3] = std::uint8_t(sa), d[i + 3] = std::uint8_t(da);
    }
  for (const ModeRows& m : mode_rows())
    for (const auto& [name, row] : fast_rows(m))
      for (const std::int32_t opacity : zelt_test::kOpacities)
        expect_row_matches_walk(m, row, s, d, opacity, name.c_str(), false);
}

// Every colour byte pair at full and at one partial coverage, for the rules
// whose colour arithmetic is widest.
TEST(ComposeSimdCore, TransferAndBlendRowsMatchTheWalkForEveryColorPair) {
  std::vector<std::uint8_t> s(256 * 256 * 4), d(256 * 256 * 4);
  for (int sv = 0; sv < 256; ++sv)
    for (int dv = 0; dv < 256; ++dv) {
      const std::size_t i = std::size_t(sv * 256 + dv) * 4;
      s[i] = s[i + 1] = s[i + 2] = std::uint8_t(sv);
      d[i] = d[i + 1] = d[i + 2] = std::uint8_t(dv);
      s[i + 3] = 255;
      d[i + 3] = std::uint8_t(dv ^ 0x5A);
    }
  for (const ModeRows& m : mode_rows())
    for (const auto& [name, row] : fast_rows(m))
      for (const std::int32_t opacity : {1, 128, 254, 255})
        expect_row_matches_walk(m, row, s, d, opacity, name.c_str(), false);
}

// Every destination byte against every source byte at every source alpha,
// 2^24 triples, for the modes whose fast rows regroup the scalar formula
// (one formula at every coverage, single-precision lanes, divisions by a
// pixel's byte) at opacity 255, where u is the source alpha and 255 is
// full coverage, and for the byte-lane kernels (the BLT pixel rule, add) at
// opacity 255 and 128 (the table of sweeps below). A sweep is a fast row
// and its reference over one row of 256 × 256 pairs, at one opacity;
// avx512 is the 512-bit row where the mode has one.
struct Sweep {
  std::string name;
  std::int32_t opacity;
  std::function<zelt::CopyRow(zelt::Isa)> fast;
  std::function<void(std::uint8_t*, const std::uint8_t*)> reference;
  zelt::CopyRow avx512 = nullptr;
};
constexpr std::int32_t kTriplePairs = 256 * 256;

std::vector<Sweep> byte_triple_sweeps() {
  std::vector<Sweep> sweeps;
  const auto rows = mode_rows();
  for (const std::int32_t mode :
       {zelt::kBlendMultiply, zelt::kBlendMultiplyOrScreen, zelt::kBlendSoftLight,
        zelt::kBlendColorDodge, zelt::kBlendColorBurn, zelt::kBlendDivide, zelt::kBlendAdd}) {
    const ModeRows& m = rows[std::size_t(4 + mode)];
    EXPECT_EQ(m.mode, mode);
    for (const std::int32_t opacity : {255, 128}) {
      if (opacity != 255 && mode != zelt::kBlendAdd) continue;
      const zelt::CopyRow wide = m.pick_avx512(m.mode);
      sweeps.push_back({"blend mode " + std::to_string(mode), opacity,
                        [m](zelt::Isa isa) {
                          return isa == zelt::Isa::kAvx2 ? m.pick_avx2(m.mode) : m.pick_sse2(m.mode);
                        },
                        [m, opacity](std::uint8_t* dp, const std::uint8_t* sp) {
                          m.walk(row_view(dp, kTriplePairs),
                                 row_view(const_cast<std::uint8_t*>(sp), kTriplePairs),
                                 CopyRect{0, 0, 0, 0, kTriplePairs, 1}, m.mode, opacity);
                        },
                        wide != m.pick_avx2(m.mode) ? wide : nullptr});
    }
  }
  for (const std::int32_t opacity : {255, 128})
    sweeps.push_back({"BLT", opacity, [](zelt::Isa isa) { return blt_row(isa).rows; },
                      [opacity](std::uint8_t* dp, const std::uint8_t* sp) {
                        for (std::size_t i = 0; i < std::size_t(kTriplePairs) * 4; i += 4)
                          zelt::blt_alpha_pixel(dp + i, sp + i, opacity);
                      }});
  return sweeps;
}

// Runs a sweep through each of the rows: every (d, s) pair of colour bytes
// at every source alpha. Each colour byte of a pixel meets every (d, s)
// pair through its own bijection, so a lane mixed up with another shows
// too; the destination alpha runs over 1..255 with the pair, so that the
// growth of alpha and its clamp are met as well.
void expect_sweep_matches(const Sweep& sweep, const std::vector<NamedRow>& rows) {
  std::vector<std::uint8_t> d(std::size_t(kTriplePairs) * 4), s(std::size_t(kTriplePairs) * 4);
  for (int sv = 0; sv < 256; ++sv)
    for (int dv = 0; dv < 256; ++dv) {
      const std::size_t i = std::size_t(sv * 256 + dv) * 4;
      d[i] = std::uint8_t(dv), d[i + 1] = std::uint8_t(255 - dv), d[i + 2] = std::uint8_t(dv ^ 0x5A);
      s[i] = std::uint8_t(sv), s[i + 1] = std::uint8_t(sv ^ 0xA5), s[i + 2] = std::uint8_t(255 - sv);
      d[i + 3] = std::uint8_t(1 + (dv + sv) % 255);
    }
  for (int a = 0; a < 256; ++a) {
    for (std::size_t i = 3; i < s.size(); i += 4) s[i] = std::uint8_t(a);
    auto ref = d;
    sweep.reference(ref.data(), s.data());
    for (const auto& [name, row] : rows) {
      auto fast = d;
      ASSERT_NE(row, nullptr) << name << " " << sweep.name;
      row(fast.data(), 0, s.data(), 0, kTriplePairs, 1, sweep.opacity);
      if (fast != ref) {
        std::size_t at = 0;
        while (fast[at] == ref[at]) ++at;
        FAIL() << name << " " << sweep.name << " opacity " << sweep.opacity << " S3=" << a
               << " byte " << at % 4 << ": d=" << int(d[at]) << " s=" << int(s[at]) << " gives "
               << int(fast[at]) << ", not " << int(ref[at]) << " (pixel " << at / 4 << ")";
      }
    }
  }
}

// The sweeps of the byte-lane and regrouped rows on each instruction set
// (their 512-bit forms below).
TEST(ComposeSimdCore, RegroupedRowsMatchTheRuleForEveryByteTriple) {
  for (const Sweep& sweep : byte_triple_sweeps()) {
    std::vector<NamedRow> rows;
    for (const auto& path : zelt_test::runnable_fast_paths()) rows.push_back({path.name, sweep.fast(path.isa)});
    expect_sweep_matches(sweep, rows);
  }
}

TEST(ComposeSimdCore, Avx512RowsMatchTheRuleForEveryByteTriple) {
  if (!have_avx512()) GTEST_SKIP() << "no AVX-512";
  std::int32_t swept = 0;
  for (const Sweep& sweep : byte_triple_sweeps())
    if (sweep.avx512 != nullptr) {
      expect_sweep_matches(sweep, {{"avx512", sweep.avx512}});
      ++swept;
    }
  EXPECT_EQ(swept, 2) << "add at opacity 255 and 128";
}

// The divisions of the single-precision rules: N / 255 through quot255 for
// every N they pass it (0..65280), and N / 65025 as fl(N·fl(1/65025)) for
// every N up to 2^24 (ByteLaneQuotientsAreExact).
TEST(ComposeSimdCore, SinglePrecisionQuotientBy255IsExact) {
  using O = zelt::sse2::Ops;
  for (std::int32_t n = 0; n <= 65280; n += 4) {
    const __m128 v = _mm_setr_ps(float(n), float(n + 1), float(n + 2), float(n + 3));
    alignas(16) std::int32_t q[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(q), _mm_cvttps_epi32(zelt::simd::quot255<O>(v)));
    for (std::int32_t k = 0; k < 4; ++k)
      if (n + k <= 65280) {
        ASSERT_EQ(q[k], (n + k) / 255) << n + k;
      }
  }
}

// Runs of pixels of one class (transparent destination, opaque source,
// transparent source, opaque destination, both, or mixed), so that whole
// vectors, parts of vectors and none take each special case, at runs of a
// vector's length and of lengths that straddle vectors.
TEST(ComposeSimdCore, RowsMatchTheWalkOnRunsOfOneClass) {
  const auto classed = [](std::int32_t run, std::uint32_t seed) {
    std::vector<std::uint8_t> s = zelt_test::random_bytes(4 * 24 * 24, seed);
    std::vector<std::uint8_t> d = zelt_test::random_bytes(4 * 24 * 24, seed + 1);
    for (std::size_t p = 0; p < s.size() / 4; ++p) {
      switch ((p / static_cast<std::size_t>(run)) % 6) {
        case 0: d[4 * p + 3] = 0; break;
        case 1: s[4 * p + 3] = 255; break;
        case 2: s[4 * p + 3] = 0; break;
        case 3: d[4 * p + 3] = 255; break;
        case 4: d[4 * p + 3] = 0, s[4 * p + 3] = 255; break;
        default: break;
      }
    }
    return std::pair{s, d};
  };
  for (const std::int32_t run : {8, 16, 5, 13}) {
    const auto [s, d] = classed(run, static_cast<std::uint32_t>(run));
    for (const std::int32_t opacity : zelt_test::kOpacities) {
      for (const ModeRows& m : mode_rows())
        for (const auto& [name, row] : fast_rows(m))
          expect_row_matches_walk(m, row, s, d, opacity, name.c_str(), false);
      for (const auto& path : zelt_test::runnable_fast_paths()) {
        auto fast = d, ref = d;
        const auto n = static_cast<std::int32_t>(s.size() / 4);
        blt_row(path.isa)(fast.data(), s.data(), n, opacity);
        for (std::size_t i = 0; i < s.size(); i += 4) zelt::blt_alpha_pixel(&ref[i], &s[i], opacity);
        ASSERT_EQ(fast, ref) << path.name << " BLT run " << run << " opacity " << opacity;
      }
    }
  }
}

// The quotients that the byte-lane rules rely on, for every operand: a
// product of two bytes over 255 as one 16 × 16-bit multiply,
// x·y / 255 = (257·x)·(256·y + 1) >> 24 (and its wrapping form for the
// growth of alpha), and a sum N over 65025 in single
// precision, exact up to 2^24 and at least 256 from 256 · 65025 on.
TEST(ComposeSimdCore, ByteLaneQuotientsAreExact) {
  for (std::uint32_t x = 0; x < 256; ++x)
    for (std::uint32_t y = 0; y < 256; ++y)
      ASSERT_EQ((257 * x) * (256 * y + 1) >> 24, x * y / 255) << x << " " << y;
  // With 257·a + 1 in place of 257·a, a·a / 255 for every a up to 254, and
  // 0 where 257·255 + 1 wraps to 0 in 16 bits.
  for (std::uint32_t a = 0; a < 256; ++a)
    ASSERT_EQ(((257 * a + 1) & 0xFFFF) * (256 * a + 1) >> 24, a == 255 ? 0 : a * a / 255) << a;
  volatile float reciprocal = 1.0f / 65025.0f;  // as the rules form it: one rounding
  for (std::uint32_t n = 0; n <= (1u << 24); ++n) {
    const auto q = static_cast<std::uint32_t>(static_cast<float>(n) * reciprocal);
    if (q != n / 65025) FAIL() << n << ": " << q;
  }
  EXPECT_GE(static_cast<std::uint32_t>(static_cast<float>(256u * 65025u) * reciprocal), 256u);
}

// A bitmap filled with random pixels, and a copy of it for the reference.
struct Twin {
  HostArena host;
  std::int32_t fast, ref;
  BitmapView fast_view, ref_view;
  Twin(std::int32_t w, std::int32_t h, std::uint32_t seed) {
    fast = host.bitmap(w, h);
    zelt_test::random_pixels(host.base(fast), std::size_t(w) * std::size_t(h) * 4, seed);
    ref = host.bitmap(w, h);
    std::memcpy(host.base(ref), host.base(fast), std::size_t(w) * std::size_t(h) * 4);
    fast_view = *zelt::resolve_bitmap(fast);
    ref_view = *zelt::resolve_bitmap(ref);
  }
};

// Rectangles of one 19 × 11 bitmap onto itself: the same place, shifted by
// a pixel in each direction (the walk reads pixels it wrote), and disjoint.
const CopyRect kSelfRects[] = {
    {2, 2, 2, 2, 15, 7},  {2, 2, 3, 2, 15, 7}, {3, 2, 2, 2, 15, 7}, {2, 2, 2, 3, 15, 7},
    {2, 3, 2, 2, 15, 7},  {2, 2, 3, 3, 15, 7}, {3, 3, 2, 2, 15, 7}, {0, 0, 10, 6, 9, 5},
    {0, 0, 0, 0, 19, 11}, {0, 0, 1, 0, 18, 11}, {1, 0, 0, 0, 18, 11}};

TEST(ComposeSimdCore, BltOnOneBitmapKeepsTheOrderedWalk) {
  for (const std::int32_t opacity : zelt_test::kOpacities) {
    std::uint32_t seed = 100;
    for (const CopyRect& r : kSelfRects) {
      Twin t(19, 11, seed++);
      zelt::blt_alpha(t.fast_view, t.fast_view, r, opacity);
      zelt::walk_copy_rect(t.ref_view, t.ref_view, r,
                           [opacity](std::uint8_t* d, const std::uint8_t* s) {
                             zelt::blt_alpha_pixel(d, s, opacity);
                           });
      ASSERT_EQ(t.host.bytes(t.fast), t.host.bytes(t.ref))
          << "opacity " << opacity << " rect " << r.sx << "," << r.sy << " -> " << r.dx << ","
          << r.dy;
    }
  }
}

TEST(ComposeSimdCore, TransferAndBlendOnOneBitmapKeepTheOrderedWalk) {
  for (const ModeRows& m : mode_rows()) {
    std::uint32_t seed = 300;
    for (const CopyRect& r : kSelfRects) {
      Twin t(19, 11, seed++);
      if (std::string(m.family) == "transfer") {
        zelt::transfer_blt(t.fast_view, t.fast_view, r, m.mode, 128);
      } else {
        zelt::blend_blt(t.fast_view, t.fast_view, r, m.mode, 128, zelt::runtime_random());
      }
      m.walk(t.ref_view, t.ref_view, r, m.mode, 128);
      ASSERT_EQ(t.host.bytes(t.fast), t.host.bytes(t.ref))
          << m.family << " mode " << m.mode << " rect " << r.sx << "," << r.sy << " -> " << r.dx
          << "," << r.dy;
    }
  }
}

// Dissolve's vector choice for every draw 0..32767 at opacities of every
// class, the extremes included: whole vectors done, the rest left to the
// caller and untouched.
TEST(ComposeSimdCore, DissolveChoiceMatchesTheRuleForEveryDraw) {
  constexpr std::int32_t kDraws = 32768, n = kDraws + 5;
  std::vector<std::int32_t> draws(n);
  for (std::int32_t i = 0; i < n; ++i) draws[std::size_t(i)] = i % kDraws;
  const auto s = zelt_test::random_bytes(std::size_t(n) * 4, 41);
  const auto d = zelt_test::random_bytes(std::size_t(n) * 4, 42);
  for (const auto& path : zelt_test::runnable_fast_paths()) {
    const zelt::DissolvePixels choose =
        path.isa == zelt::Isa::kAvx2 ? zelt::dissolve_pixels_avx2 : zelt::dissolve_pixels_sse2;
    const std::int32_t k = path.isa == zelt::Isa::kAvx2 ? 8 : 4;
    for (const std::int32_t opacity : {INT_MIN, -1, 0, 1, 128, 255, 256, 257, INT_MAX}) {
      auto fast = d;
      ASSERT_EQ(choose(fast.data(), s.data(), draws.data(), n, opacity), n - n % k) << path.name;
      for (std::int32_t i = 0; i < n; ++i) {
        const bool take = i < n - n % k && draws[std::size_t(i)] % 258 <= opacity;
        const auto& want = take ? s : d;
        ASSERT_EQ(std::memcmp(&fast[std::size_t(i) * 4], &want[std::size_t(i) * 4], 4), 0)
            << path.name << " opacity " << opacity << " draw " << draws[std::size_t(i)];
      }
    }
  }
}

// Scripted draws for dissolve through blend_blt: 0, 1, 2, ... (mod 32768).
struct CountingRandom {
  static inline std::int32_t next = 0;
  static std::uint32_t clock() noexcept { return 1; }
  static void seed(std::uint32_t) noexcept { next = 0; }
  static std::int32_t draw() noexcept { return next++ % 32768; }
};

// Dissolve on one bitmap with the draws in walk order: overlapping
// rectangles keep the ordered walk, the same pixels and disjoint ones may
// take the vector choice; every case against the rule pair by pair.
TEST(ComposeSimdCore, DissolveOnOneBitmapKeepsTheOrderedWalk) {
  const zelt::DissolveRandom random{CountingRandom::clock, CountingRandom::seed,
                                    CountingRandom::draw};
  std::uint32_t seed = 500;
  for (const std::int32_t opacity : {0, 128, 256})
    for (const CopyRect& r : kSelfRects) {
      Twin t(19, 11, seed++);
      zelt::blend_blt(t.fast_view, t.fast_view, r, zelt::kBlendDissolve, opacity, random);
      std::int32_t draw = 0;
      zelt::walk_copy_rect(t.ref_view, t.ref_view, r, [&](std::uint8_t* d, const std::uint8_t* s) {
        if (draw++ % 258 <= opacity) std::memmove(d, s, 4);
      });
      ASSERT_EQ(CountingRandom::next, draw);
      ASSERT_EQ(t.host.bytes(t.fast), t.host.bytes(t.ref))
          << "opacity " << opacity << " rect " << r.sx << "," << r.sy << " -> " << r.dx << ","
          << r.dy;
    }
}

// The runtime's generator with a fixed clock, drawn from as the exports do.
std::uint32_t fixed_clock() noexcept { return 1'234'567u; }

// Dissolve through the runtime's generator (a private run of it where the
// runtime offers one) against one rand() per pair in walk order: the same
// bytes, and the same next rand() afterwards. Rectangles of every kind on
// one bitmap (overlapping, the same pixels, disjoint), below the size where
// a private run starts, empty, rows longer than a batch of draws, and
// columns whose batches of draws span many rows.
TEST(ComposeSimdCore, DissolveWithTheRuntimesGeneratorMatchesOneRandPerPair) {
#if defined(_WIN32) || defined(__GLIBC__)
  ASSERT_NE(zelt::runtime_random().open, nullptr);
#endif
  zelt::DissolveRandom random = zelt::runtime_random();
  random.clock = fixed_clock;
  struct Case {
    std::int32_t w, h;
    CopyRect r;
  };
  std::vector<Case> cases;
  for (const CopyRect& r : kSelfRects) cases.push_back({19, 11, r});
  for (const CopyRect& r : {CopyRect{0, 0, 0, 2, 700, 2}, CopyRect{0, 0, 0, 0, 700, 4},
                            CopyRect{0, 0, 1, 0, 699, 4}, CopyRect{0, 1, 0, 0, 700, 3},
                            CopyRect{1, 1, 5, 2, 3, 2}, CopyRect{0, 0, 0, 0, 0, 4}})
    cases.push_back({700, 4, r});
  for (const CopyRect& r : {CopyRect{0, 0, 1, 0, 1, 300}, CopyRect{0, 0, 0, 1, 2, 299},
                            CopyRect{0, 1, 1, 0, 2, 299}})
    cases.push_back({3, 300, r});
  std::uint32_t seed = 700;
  for (const std::int32_t opacity : {INT_MIN, -1, 0, 1, 128, 255, 256, 257})
    for (const Case& c : cases) {
      Twin t(c.w, c.h, seed++);
      zelt::blend_blt(t.fast_view, t.fast_view, c.r, zelt::kBlendDissolve, opacity, random);
      const int next = std::rand();
      std::srand(fixed_clock());
      zelt::walk_copy_rect(t.ref_view, t.ref_view, c.r, [&](std::uint8_t* d, const std::uint8_t* s) {
        if ((std::rand() & 0x7FFF) % 258 <= opacity) std::memmove(d, s, 4);
      });
      ASSERT_EQ(std::rand(), next) << "opacity " << opacity << " rect " << c.r.w << "x" << c.r.h;
      ASSERT_EQ(t.host.bytes(t.fast), t.host.bytes(t.ref))
          << "opacity " << opacity << " rect " << c.r.sx << "," << c.r.sy << " -> " << c.r.dx
          << "," << c.r.dy << " " << c.r.w << "x" << c.r.h;
    }
}

// A private run of the runtime's generator, filled in pieces of every size
// around its chunks and the vector widths, draws what rand() draws from the
// same seed, and after close the next rand() is the one after those draws;
// seeds 0 and at or above 2^31 included.
TEST(ComposeSimdCore, PrivateRunOfTheRuntimesGeneratorDrawsWhatRandDraws) {
  const zelt::DissolveRandom random = zelt::runtime_random();
  if (random.open == nullptr) GTEST_SKIP() << "the runtime's generator has no private run";
  const std::int32_t pieces[] = {1, 2, 3, 4, 5, 7, 8, 9, 30, 31, 32, 254, 255, 256, 257, 1000, 6};
  for (const std::uint32_t seed : {0u, 1u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    random.seed(seed);
    zelt::DrawRun run;
    ASSERT_TRUE(random.open(seed, random.draw, run));
    std::vector<std::int32_t> draws;
    for (int round = 0; round < 3; ++round)
      for (const std::int32_t n : pieces) {
        std::vector<std::int32_t> piece(static_cast<std::size_t>(n));
        random.fill(run, piece.data(), n);
        draws.insert(draws.end(), piece.begin(), piece.end());
      }
    random.close(run);
    const std::int32_t next = random.draw();
    random.seed(seed);
    for (std::size_t i = 0; i < draws.size(); ++i) ASSERT_EQ(random.draw(), draws[i]) << i;
    EXPECT_EQ(random.draw(), next);
  }
}

TEST(ComposeSimdCore, CopyOnOneBitmapKeepsTheOrderedWalk) {
  std::uint32_t seed = 200;
  for (const CopyRect& r : kSelfRects) {
    Twin t(19, 11, seed++);
    zelt::blt_copy(t.fast_view, t.fast_view, r);
    zelt::walk_copy_rect(t.ref_view, t.ref_view, r, [](std::uint8_t* d, const std::uint8_t* s) {
      std::memmove(d, s, 4);
    });
    ASSERT_EQ(t.host.bytes(t.fast), t.host.bytes(t.ref)) << r.sx << "," << r.sy << " -> " << r.dx
                                                         << "," << r.dy;
  }
}

TEST(ComposeSimdCore, WholeRowsAndPartRowsCopyAndClearTheRectangleOnly) {
  HostArena host;
  for (const std::int32_t w : {1, 5, 16}) {
    const std::int32_t src = host.bitmap(w, 6), a = host.bitmap(w, 6), b = host.bitmap(w + 3, 6);
    host.randomize(src, 1), host.randomize(a, 2), host.randomize(b, 3);
    const auto sv = *zelt::resolve_bitmap(src), av = *zelt::resolve_bitmap(a),
               bv = *zelt::resolve_bitmap(b);
    const auto a0 = host.pixels(a), b0 = host.pixels(b);
    zelt::blt_copy(av, sv, CopyRect{0, 1, 0, 2, w, 3});  // whole rows of both
    zelt::blt_copy(bv, sv, CopyRect{0, 1, 2, 2, w, 3});  // part rows of b
    for (std::int32_t y = 0; y < 6; ++y) {
      for (std::int32_t x = 0; x < w; ++x) {
        const bool in = y >= 2 && y < 5;
        EXPECT_EQ(host.get(a, x, y), in ? host.get(src, x, y - 1) : a0[std::size_t(y * w + x)]);
      }
      for (std::int32_t x = 0; x < w + 3; ++x) {
        const bool in = y >= 2 && y < 5 && x >= 2 && x < w + 2;
        EXPECT_EQ(host.get(b, x, y), in ? host.get(src, x - 2, y - 1) : b0[std::size_t(y * (w + 3) + x)]);
      }
    }
    const auto before_clear = host.pixels(a);
    zelt::clear_rect(av, zelt::Rect{0, 1, w, 2});  // whole rows
    for (std::int32_t y = 0; y < 6; ++y)
      for (std::int32_t x = 0; x < w; ++x)
        EXPECT_EQ(host.get(a, x, y),
                  y == 1 || y == 2 ? zelt_test::Px{} : before_clear[std::size_t(y * w + x)]);
  }
}

}  // namespace
