// Decoding and checking shared by every fuzz target.
//
// One input is one call. The bytes choose an export of the target's family,
// then a bitmap for every bitmap parameter (a new one of 0..64 × 0..64 pixels,
// now and then 128 or 129 on a side for the grey-map transition, against a
// protected page at its end or its start, a bitmap without pixels,
// or a bitmap already used by an earlier parameter: the same bitmap twice),
// then every other argument from a mix of edge values (0, ±1, W, H, W ± 1,
// H ± 1, 255, 256, 257, INT_MIN, INT_MAX, powers of two, ...) and random
// ones, and the host arrays (kernel, tile ids, keys, layer record) with
// exactly as many elements as the call may read. Last come the host's own
// states: now and then one bitmap parameter gets a record that cannot
// describe pixels (a null link in the chain, a negative size, a size of
// 2^31 bytes or more, some of which wrap to small counts in 32 bits, null
// or misplaced pixel pointers) or an empty bitmap with null pointers, and
// the call runs under a control register the host may have set (another
// rounding mode, flush-to-zero and denormals-are-zero, raised flags,
// unmasked exceptions). Inputs that end before these bytes keep the plain
// records and the default register.
//
// Checked after every call, none of them needing reference pixels:
// - no byte next to a block changed (the guard pages catch the rest);
// - the result is a value its kind allows, and where refusal is a plain
//   condition of the arguments (a bitmap without pixels, a negative width,
//   opacity 0, ...), the result says refused exactly then;
// - a refused call changes no byte of any bitmap;
// - a bitmap the export only reads is unchanged; for exports that never
//   write alpha (or only alpha), the other bytes are unchanged;
// - pixels outside the rectangle, box or grid the export works on are
//   unchanged; an outline sets the same pixels as on a larger bitmap around
//   the given one;
// - the call returned within a time bound (ZELT_FUZZ_CALL_MS of processor
//   time, default 100 ms under the sanitizers) on bitmaps of at most 64 × 64
//   pixels;
// - when the input made a temporary allocation fail, the call was refused
//   (no byte changed) or gave the bytes and result of the same call without
//   the failure;
// - a call refused for a bitmap without pixels allocated nothing, and no
//   call allocated more than a small multiple of its largest bitmap;
// - the control register is the host's again after the call, and under a
//   register other than the default the call gave the result and bytes of
//   the same call under the default one (dissolve aside, whose draws follow
//   the clock).
#include "harness.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <xmmintrin.h>

#include <algorithm>
#include <ctime>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "frame/alloc_seam.h"
#include "frame/export_table.h"
#include "guarded_host.h"
#include "zeltcore.h"

// Every export is referenced weakly: a target builds before its family's
// exports exist and skips the ones that are still missing.
extern "C" {
#define ZELT_EXPORT(ordinal, name, kind, ready, params) __attribute__((weak)) decltype(name) name;
#include "frame/export_list.inc"
#undef ZELT_EXPORT
}

namespace zelt_fuzz {
namespace {

using zelt::ResultKind;
using zelt_test::Guard;
using zelt_test::GuardedHost;

template <class F>
struct Invoker;
template <class R, class... A>
struct Invoker<R(A...)> {
  template <std::size_t... I>
  static std::uint64_t call(R (*f)(A...), const std::int32_t* a, std::index_sequence<I...>) {
    if constexpr (std::is_pointer_v<R>) {
      return reinterpret_cast<std::uintptr_t>(f(a[I]...));
    } else {
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(f(a[I]...)));
    }
  }
  static std::uint64_t run(R (*f)(A...), const std::int32_t* a) {
    return call(f, a, std::index_sequence_for<A...>{});
  }
};

enum class Param { Int, Id, Address };

struct Export {
  std::string_view name;
  ResultKind kind;
  std::string_view params;
  std::uint64_t (*call)(const std::int32_t*);
  bool present;
};

const std::vector<Export>& exports() {
  static const std::vector<Export> table = {
#define ZELT_EXPORT(ordinal, name, kind, ready, params)                                   \
  Export{#name, ResultKind::kind, params,                                                 \
         [](const std::int32_t* a) -> std::uint64_t {                                    \
           return Invoker<std::remove_pointer_t<decltype(&name)>>::run(&name, a);         \
         },                                                                               \
         &name != nullptr},
#include "frame/export_list.inc"
#undef ZELT_EXPORT
  };
  return table;
}

std::vector<Param> parse_params(std::string_view s) {
  std::vector<Param> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    const char last = s[j - 1];
    out.push_back(last == '@' ? Param::Id : last == '&' ? Param::Address : Param::Int);
    i = j;
  }
  return out;
}

// ---- the bitmaps of one call ------------------------------------------------

struct Bitmap {
  std::int32_t id = 0;
  std::int32_t w = 0, h = 0;
  bool pixels = false;
  std::uint8_t* data = nullptr;  // memory order, bottom row first
  std::size_t bytes = 0;
  std::vector<std::uint8_t> before;

  const std::uint8_t* now(std::int32_t x, std::int32_t y) const {
    return data + (static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) +
                   static_cast<std::size_t>(x)) * 4;
  }
  const std::uint8_t* old(std::int32_t x, std::int32_t y) const {
    return before.data() + (now(x, y) - data);
  }
  bool unchanged() const {
    return bytes == 0 || std::memcmp(data, before.data(), bytes) == 0;
  }
};

struct Call {
  const Export* e = nullptr;
  std::vector<Param> params;
  std::vector<std::int32_t> args;
  std::vector<int> bitmap_of;  // per parameter: index into bitmaps, or -1
  std::vector<Bitmap> bitmaps;
  std::uint64_t result = 0;

  const Bitmap* bm(int param) const {
    const int b = bitmap_of[static_cast<std::size_t>(param)];
    return b < 0 ? nullptr : &bitmaps[static_cast<std::size_t>(b)];
  }
  std::int64_t arg(int param) const { return args[static_cast<std::size_t>(param)]; }
};

[[noreturn]] void fail(const Call& c, const char* what) {
  std::fprintf(stderr, "zelt-fuzz: %.*s: %s\n  args:", static_cast<int>(c.e->name.size()),
               c.e->name.data(), what);
  for (std::size_t i = 0; i < c.args.size(); ++i) {
    const int b = c.bitmap_of[i];
    if (b >= 0) {
      const Bitmap& m = c.bitmaps[static_cast<std::size_t>(b)];
      if (m.pixels)
        std::fprintf(stderr, " [bitmap %d: %dx%d]", b, m.w, m.h);
      else
        std::fprintf(stderr, " [bitmap %d: no pixels]", b);
    } else {
      std::fprintf(stderr, " %d", c.args[i]);
    }
  }
  std::fprintf(stderr, "\n  result: %llu\n", static_cast<unsigned long long>(c.result));
  std::abort();
}

// ---- decoding ---------------------------------------------------------------

std::int32_t size_value(FuzzedDataProvider& fdp) {
  static constexpr std::int32_t kSizes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64};
  if (fdp.ConsumeBool()) return kSizes[fdp.ConsumeIntegralInRange<std::size_t>(0, std::size(kSizes) - 1)];
  return fdp.ConsumeIntegralInRange<std::int32_t>(0, 64);
}

// An argument: an edge value near the given sizes, or any 32-bit value.
std::int32_t edge_value(FuzzedDataProvider& fdp, std::int32_t w, std::int32_t h) {
  const auto k = fdp.ConsumeIntegralInRange<int>(0, 31);
  switch (k) {
    case 0: return 0;
    case 1: return 1;
    case 2: return -1;
    case 3: return w;
    case 4: return h;
    case 5: return w - 1;
    case 6: return w + 1;
    case 7: return h - 1;
    case 8: return h + 1;
    case 9: return 255;
    case 10: return 256;
    case 11: return 257;
    case 12: return INT_MIN;
    case 13: return INT_MAX;
    case 14: return INT_MIN + 1;
    case 15: return INT_MAX - 1;
    case 16: return static_cast<std::int32_t>(1u << fdp.ConsumeIntegralInRange<int>(0, 30));
    case 17: return -static_cast<std::int32_t>(1u << fdp.ConsumeIntegralInRange<int>(0, 30));
    case 18: return -w;
    case 19: return -h;
    case 20: return 2;
    case 21: return 3;
    case 22: return 100;
    case 23: return 128;
    case 24: case 25: case 26: return fdp.ConsumeIntegralInRange<std::int32_t>(-70, 70);
    case 27: return fdp.ConsumeIntegralInRange<std::int32_t>(-1000, 1000);
    default: return fdp.ConsumeIntegral<std::int32_t>();
  }
}

std::uint32_t next_random(std::uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

void fill_pixels(FuzzedDataProvider& fdp, Bitmap& b) {
  if (b.bytes == 0) return;
  std::uint32_t seed = fdp.ConsumeIntegral<std::uint32_t>() | 1u;
  const auto mode = fdp.ConsumeIntegralInRange<int>(0, 5);
  std::uint8_t* p = b.data;
  switch (mode) {
    case 0: {  // bytes from the input, repeated
      const auto n = fdp.ConsumeIntegralInRange<std::size_t>(1, 64);
      const std::vector<std::uint8_t> src = fdp.ConsumeBytes<std::uint8_t>(n);
      if (src.empty()) break;
      for (std::size_t i = 0; i < b.bytes; ++i) p[i] = src[i % src.size()];
      break;
    }
    case 1:  // random bytes, any alpha
      for (std::size_t i = 0; i < b.bytes; ++i) p[i] = static_cast<std::uint8_t>(next_random(seed) >> 24);
      break;
    case 2: {  // one pixel value everywhere
      std::uint8_t px[4];
      for (auto& v : px) v = fdp.ConsumeIntegral<std::uint8_t>();
      for (std::size_t i = 0; i < b.bytes; ++i) p[i] = px[i % 4];
      break;
    }
    case 3:  // random colours, alpha 0, 255 or random
      for (std::size_t i = 0; i < b.bytes; i += 4) {
        const std::uint32_t r = next_random(seed);
        p[i] = static_cast<std::uint8_t>(r);
        p[i + 1] = static_cast<std::uint8_t>(r >> 8);
        p[i + 2] = static_cast<std::uint8_t>(r >> 16);
        const std::uint32_t a = (r >> 24) & 3u;
        p[i + 3] = a == 0 ? 0 : a == 1 ? 255 : static_cast<std::uint8_t>(next_random(seed));
      }
      break;
    case 4:  // extremes only
      for (std::size_t i = 0; i < b.bytes; ++i) p[i] = (next_random(seed) & 1u) ? 255 : 0;
      break;
    default:  // all zero
      break;
  }
}

std::int32_t make_bitmap(GuardedHost& host, Call& c, FuzzedDataProvider& fdp, int param) {
  const auto choice = fdp.ConsumeIntegralInRange<int>(0, 11);
  if (choice <= 2 && !c.bitmaps.empty()) {  // the same bitmap again
    const auto k = fdp.ConsumeIntegralInRange<std::size_t>(0, c.bitmaps.size() - 1);
    c.bitmap_of[static_cast<std::size_t>(param)] = static_cast<int>(k);
    return c.bitmaps[k].id;
  }
  Bitmap b;
  if (choice == 3) {
    b.id = host.pixelless_bitmap();
  } else {
    if (choice <= 6 && !c.bitmaps.empty() && c.bitmaps.back().pixels) {  // the previous size, ±1
      const Bitmap& p = c.bitmaps.back();
      b.w = std::clamp(p.w + fdp.ConsumeIntegralInRange<std::int32_t>(-1, 1) * (choice == 6), 0, 64);
      b.h = std::clamp(p.h + fdp.ConsumeIntegralInRange<std::int32_t>(-1, 1) * (choice == 6), 0, 64);
    } else if (c.e->name == "BitmapTransitionIN" && fdp.ConsumeIntegralInRange<int>(0, 31) == 0) {
      // Large enough for the transition's table of every grey and alpha pair.
      b.w = 128 + fdp.ConsumeIntegralInRange<std::int32_t>(0, 1);
      b.h = 128 + fdp.ConsumeIntegralInRange<std::int32_t>(0, 1);
    } else {
      b.w = size_value(fdp);
      b.h = size_value(fdp);
    }
    b.id = host.bitmap(b.w, b.h, fdp.ConsumeBool() ? Guard::End : Guard::Start);
    b.pixels = true;
    b.data = host.pixels(b.id);
    b.bytes = host.byte_count(b.id);
    fill_pixels(fdp, b);
  }
  c.bitmap_of[static_cast<std::size_t>(param)] = static_cast<int>(c.bitmaps.size());
  c.bitmaps.push_back(std::move(b));
  return c.bitmaps.back().id;
}

std::int32_t weight_value(FuzzedDataProvider& fdp) {
  switch (fdp.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return 0;
    case 1: return 1;
    case 2: return -1;
    case 3: return edge_value(fdp, 0, 0);
    default: return fdp.ConsumeIntegralInRange<std::int32_t>(-20, 20);
  }
}

// The effective kernel side: an even side loses one, a negative odd one two.
std::int64_t kernel_side(std::int64_t n) { return n + n % 2 - 1; }

// The kernel of BitmapFilter: exactly KW × KH weights (none when either side
// is 0 or less). Sides whose product would be large are replaced by small
// ones: the filter's work grows with the kernel by definition.
void filter_arrays(GuardedHost& host, Call& c, FuzzedDataProvider& fdp) {
  constexpr std::int64_t kMaxCells = 81;
  auto cells = [&] {
    const std::int64_t kw = kernel_side(c.arg(1)), kh = kernel_side(c.arg(2));
    return kw > 0 && kh > 0 ? kw * kh : 0;
  };
  if (cells() > kMaxCells) {
    c.args[1] = fdp.ConsumeIntegralInRange<std::int32_t>(-3, 10);
    c.args[2] = fdp.ConsumeIntegralInRange<std::int32_t>(
        -3, static_cast<std::int32_t>(kMaxCells / std::max<std::int64_t>(1, kernel_side(c.args[1]))));
  }
  std::vector<std::int32_t> kernel(static_cast<std::size_t>(cells()));
  for (auto& w : kernel) w = weight_value(fdp);
  c.args[3] = host.array(kernel, fdp.ConsumeBool() ? Guard::End : Guard::Start);
}

// The arrays of BitmapTilemap: columns × rows × layers tile ids and keys for
// the destination's grid of 32 × 32 cells, and a layer record of 12 bytes
// whose word at offset 8 is the layer count.
void tilemap_arrays(GuardedHost& host, Call& c, FuzzedDataProvider& fdp) {
  const Bitmap* dst = c.bm(5);
  const std::int64_t cells = dst != nullptr && dst->pixels ? std::int64_t{dst->w / 32} * (dst->h / 32) : 0;
  std::int32_t layers = edge_value(fdp, 0, 0);
  if (cells * std::max<std::int64_t>(layers, 0) > 256) layers = fdp.ConsumeIntegralInRange<std::int32_t>(-1, 8);
  const auto n = static_cast<std::size_t>(cells * std::max<std::int64_t>(layers, 0));
  std::vector<std::int32_t> ids(n), keys(n);
  for (auto& t : ids) {
    switch (fdp.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: t = 383; break;
      case 1: t = edge_value(fdp, 0, 0); break;
      case 2: t = static_cast<std::int32_t>(384u + static_cast<std::uint32_t>(edge_value(fdp, 0, 0))); break;
      default: t = 384 + fdp.ConsumeIntegralInRange<std::int32_t>(0, 17); break;
    }
  }
  for (auto& k : keys) k = fdp.ConsumeIntegralInRange<int>(0, 3) != 0 ? c.args[8] : weight_value(fdp);
  c.args[0] = host.array(ids, fdp.ConsumeBool() ? Guard::End : Guard::Start);
  c.args[1] = host.array(keys, fdp.ConsumeBool() ? Guard::End : Guard::Start);
  c.args[2] = host.array({edge_value(fdp, 0, 0), edge_value(fdp, 0, 0), layers}, Guard::End);
}

// ---- allocation failure ----------------------------------------------------

// The input may make the n-th temporary allocation of the call fail.
struct AllocPlan {
  int fail_at = -1;  // index of the allocation to fail, -1 for none
  int seen = 0;
  bool failed = false;
  std::size_t largest = 0;  // bytes of the largest allocation asked for
};
AllocPlan g_alloc;

bool fail_planned_alloc(std::size_t bytes) noexcept {
  const bool fail = g_alloc.seen++ == g_alloc.fail_at;
  g_alloc.failed = g_alloc.failed || fail;
  g_alloc.largest = std::max(g_alloc.largest, bytes);
  return fail;
}

// ---- checks -----------------------------------------------------------------

enum class Bytes { All, Color, Alpha };

struct Rule {
  std::string_view name;
  std::uint32_t resolved;  // bit i: parameter i is a bitmap the export resolves itself
  std::uint32_t written;   // bit i: the bitmap of parameter i may change
  Bytes bytes;             // the bytes of a written pixel that may change
  void (*check)(const Call&);
};

// Every pixel of b outside columns [x0, x1) × rows [y0, y1) is unchanged.
bool only_inside(const Bitmap& b, std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) {
  if (!b.pixels) return true;
  for (std::int32_t y = 0; y < b.h; ++y)
    for (std::int32_t x = 0; x < b.w; ++x)
      if ((x < x0 || x >= x1 || y < y0 || y >= y1) && std::memcmp(b.now(x, y), b.old(x, y), 4) != 0)
        return false;
  return true;
}

bool pixels_of(const Call& c, int param) {
  const Bitmap* b = c.bm(param);
  return b != nullptr && b->pixels;
}

void expect_result(const Call& c, bool carried_out) {
  if (c.result != (carried_out ? 1u : 0u)) fail(c, carried_out ? "refused a call it must carry out" : "carried out a call it must refuse");
}

// The destination half of the copy clipping: the origin moves into 0..size,
// the extent only ever shrinks.
bool copy_region_only(const Bitmap& b, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  const std::int64_t x0 = std::clamp<std::int64_t>(x, 0, b.w), y0 = std::clamp<std::int64_t>(y, 0, b.h);
  return only_inside(b, x0, x0 + w, y0, y0 + h);
}

void check_blt(const Call& c) {  // BitmapBLT, BitmapSimpleBLT
  const bool simple = c.e->name == "BitmapSimpleBLT";
  expect_result(c, pixels_of(c, 0) && pixels_of(c, 1) && c.arg(6) >= 0 && c.arg(7) >= 0 &&
                       (simple || c.arg(8) != 0));
  if (c.result && !copy_region_only(*c.bm(0), c.arg(2), c.arg(3), c.arg(6), c.arg(7)))
    fail(c, "changed a destination pixel outside the rectangle");
}

void check_mode_blt(const Call& c) {  // BitmapTransferBLT, BitmapBlendBLT
  const bool blend = c.e->name == "BitmapBlendBLT";
  const bool opacity_refuses = c.arg(9) == 0 && !(blend && c.arg(8) == 12);
  expect_result(c, pixels_of(c, 0) && pixels_of(c, 1) && c.arg(6) >= 0 && c.arg(7) >= 0 && !opacity_refuses);
  if (c.result && !copy_region_only(*c.bm(0), c.arg(2), c.arg(3), c.arg(6), c.arg(7)))
    fail(c, "changed a destination pixel outside the rectangle");
}

void check_clear(const Call& c) {
  expect_result(c, pixels_of(c, 0) && c.arg(3) >= 0 && c.arg(4) >= 0);
  if (c.result && !copy_region_only(*c.bm(0), c.arg(1), c.arg(2), c.arg(3), c.arg(4)))
    fail(c, "changed a pixel outside the rectangle");
}

void check_fill(const Call& c) {
  const Bitmap* b = c.bm(0);
  std::int64_t x = c.arg(1), y = c.arg(2), w = c.arg(3), h = c.arg(4);
  bool ok = b->pixels && x <= b->w && y <= b->h;
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  ok = ok && w >= 0 && h >= 0;
  expect_result(c, ok);
  if (c.result && !only_inside(*b, x, x + w, y, y + h)) fail(c, "changed a pixel outside the rectangle");
}

void check_get_pixel(const Call& c) {
  const Bitmap* b = c.bm(0);
  const std::int64_t x = c.arg(1), y = c.arg(2), k = c.arg(3);
  if (c.result > 255) fail(c, "a byte value above 255");
  if (!b->pixels || x < 0 || y < 0 || x >= b->w || y >= b->h) {
    if (c.result != 0) fail(c, "a value for a pixel outside the bitmap");
  } else if (k >= 0 && k <= 3 && c.result != b->now(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y))[k]) {
    fail(c, "not the byte of the pixel");
  }
}

void check_info(const Call& c) {
  if (c.result == 0) fail(c, "no text");
}

// The outermost ring's pixels lie radius − 1 from the centre along the axes.
void check_circle(const Call& c) {
  const std::int64_t r = c.arg(3) - 1;
  const Bitmap* b = c.bm(0);
  if (r < 0 ? !b->unchanged() : !only_inside(*b, c.arg(1) - r, c.arg(1) + r + 1, c.arg(2) - r, c.arg(2) + r + 1))
    fail(c, "changed a pixel outside the circle's box");
}

// A length of 0 or less cannot index the table, and a very long one may not
// be allocated: either may be refused. Any other call on pixels is carried
// out (unless the fuzzer made its allocation fail).
void check_ripple_circle(const Call& c) {
  const Bitmap* b = c.bm(0);
  if (!b->pixels || (c.arg(4) > 0 && c.arg(4) <= 65536 && !g_alloc.failed)) expect_result(c, b->pixels);
  const std::int64_t r = c.arg(6);
  if (r < 0 ? !b->unchanged() : !only_inside(*b, c.arg(1) - r, c.arg(1) + r + 1, c.arg(2) - r, c.arg(2) + r + 1))
    fail(c, "changed a pixel outside the disc's box");
}

void check_pixelize(const Call& c) {
  const Bitmap* b = c.bm(0);
  expect_result(c, b->pixels);
  if ((c.arg(1) <= 0 || c.arg(2) <= 0) && !b->unchanged()) fail(c, "an empty grid changed pixels");
}

void check_tilemap(const Call& c) {
  const Bitmap* d = c.bm(5);
  expect_result(c, d->pixels);
  if (d->pixels && !only_inside(*d, 0, std::int64_t{d->w / 32} * 32, 0, std::int64_t{d->h / 32} * 32))
    fail(c, "changed a pixel outside the tile grid");
  if (!pixels_of(c, 3) && !d->unchanged()) fail(c, "drew tiles from a sheet without pixels");
}

void check_split(const Call& c) {
  const Bitmap *a = c.bm(0), *b = c.bm(1);
  expect_result(c, (c.arg(2) != 0 || c.arg(3) != 0) && a->pixels && b->pixels && a->w == b->w && a->h == b->h);
}

void check_ripple(const Call& c) {
  const Bitmap* d = c.bm(0);
  expect_result(c, d->pixels);
  if (d->pixels && !pixels_of(c, 1)) {
    for (std::size_t i = 0; i < d->bytes; ++i)
      if (d->data[i] != 0) fail(c, "a source without pixels must leave the destination cleared");
  }
}

void check_transition(const Call& c) {
  const Bitmap *t = c.bm(0), *g = c.bm(1);
  expect_result(c, t->pixels && g->pixels && g->w >= t->w && g->h >= t->h);
}

void check_nothing(const Call&) {}

constexpr std::uint32_t P(int i) { return 1u << i; }

const Rule kRules[] = {
    {"BitmapBLT", P(0) | P(1), P(0), Bytes::All, check_blt},
    {"BitmapSimpleBLT", P(0) | P(1), P(0), Bytes::All, check_blt},
    {"BitmapTransferBLT", P(0) | P(1), P(0), Bytes::All, check_mode_blt},
    {"BitmapBlendBLT", P(0) | P(1), P(0), Bytes::All, check_mode_blt},
    {"BitmapClearRect", P(0), P(0), Bytes::All, check_clear},
    {"BitmapGetPixel", P(0), 0, Bytes::All, check_get_pixel},
    {"INFO", 0, 0, Bytes::All, check_info},
    {"KeyboardTrigger", 0, 0, Bytes::All, check_nothing},
    {"BitmapColorBrightness", P(0), P(0), Bytes::All, check_nothing},
    {"BitmapColorContrast", P(0), P(0), Bytes::Color, check_nothing},
    {"BitmapColorSaturation", P(0), P(0), Bytes::Color, check_nothing},
    {"BitmapTint", P(0), P(0), Bytes::Color, check_nothing},
    {"BitmapColorize", P(0), P(0), Bytes::Color, check_nothing},
    {"BitmapToGrayscale", P(0), P(0), Bytes::Color, check_nothing},
    {"Monochrome", P(0), P(0), Bytes::Color, check_nothing},
    {"BitmapRGBAInvert", P(0), P(0), Bytes::Color, check_nothing},
    {"BitmapRGBASepia", P(0), P(0), Bytes::Color, check_nothing},
    {"BitmapRGBACarmim", P(0), P(0), Bytes::Color, check_nothing},
    {"BitmapRGBABust", P(0), P(0), Bytes::Color, check_nothing},
    {"BitmapColor6Bit", P(0), P(0), Bytes::Color, check_nothing},
    {"BitmapFillRect", P(0), P(0), Bytes::All, check_fill},
    {"BitmapDrawCircle", 0, P(0), Bytes::All, check_circle},
    {"BitmapDrawEllipse", 0, P(0), Bytes::All, check_nothing},
    {"BitmapFilter", P(0), P(0), Bytes::Color, check_nothing},
    {"BitmapFilter33", P(0), P(0), Bytes::Color, check_nothing},
    {"BitmapFilter34", P(0), P(0), Bytes::All, check_nothing},
    {"BitmapPixelize", P(0), P(0), Bytes::All, check_pixelize},
    {"BitmapRippleCircle", P(0), P(0), Bytes::Color, check_ripple_circle},
    {"BitmapTilemap", P(5), P(5), Bytes::All, check_tilemap},
    {"BitmapSplit", P(0) | P(1), P(0) | P(1), Bytes::All, check_split},
    {"BitmapRipple", P(0), P(0), Bytes::All, check_ripple},
    {"BitmapTransitionIN", P(0) | P(1), P(0), Bytes::Alpha, check_transition},
};

const Rule* rule_for(std::string_view name) {
  for (const Rule& r : kRules)
    if (r.name == name) return &r;
  return nullptr;
}

// A refused call can be told from the result for these kinds.
bool is_refusal(const Call& c) {
  const bool can_refuse = c.e->kind == ResultKind::Truth || c.e->name == "BitmapRippleCircle";
  return can_refuse && c.result == 0;
}

void check_result_kind(const Call& c) {
  switch (c.e->kind) {
    case ResultKind::Truth:
      if (c.result > 1) fail(c, "a truth value other than 0 or 1");
      if (c.e->name == "BitmapDrawCircle" && c.result != 1) fail(c, "the circle's result is always 1");
      break;
    case ResultKind::Zero:
      if (c.result != 0) fail(c, "a result other than the constant 0");
      break;
    case ResultKind::One:
      if (c.result != 1) fail(c, "a result other than the constant 1");
      break;
    case ResultKind::Value:
    case ResultKind::Text:
      break;
  }
}

void check_call(const Call& c, const Rule& rule) {
  check_result_kind(c);
  // A bitmap parameter that the export resolves itself and that has no
  // pixels refuses the call: the failure value of its kind, nothing changed.
  bool must_refuse = false;
  for (std::size_t i = 0; i < c.params.size(); ++i)
    if ((rule.resolved & (1u << i)) && !pixels_of(c, static_cast<int>(i))) must_refuse = true;
  if (must_refuse && c.result != 0 && c.e->kind != ResultKind::Zero)
    fail(c, "a bitmap without pixels did not refuse the call");
  if (must_refuse || is_refusal(c)) {
    for (const Bitmap& b : c.bitmaps)
      if (!b.unchanged()) fail(c, "a refused call changed a pixel");
  }
  // Bitmaps only read stay as they were; written ones change only the bytes
  // the export may write.
  for (std::size_t k = 0; k < c.bitmaps.size(); ++k) {
    const Bitmap& b = c.bitmaps[k];
    bool written = false;
    for (std::size_t i = 0; i < c.params.size(); ++i)
      if (c.bitmap_of[i] == static_cast<int>(k) && (rule.written & (1u << i))) written = true;
    if (!written) {
      if (!b.unchanged()) fail(c, "changed a bitmap it only reads");
      continue;
    }
    if (rule.bytes == Bytes::All) continue;
    for (std::size_t i = 0; i < b.bytes; ++i) {
      const bool alpha = i % 4 == 3;
      if (alpha == (rule.bytes == Bytes::Color) && b.data[i] != b.before[i])
        fail(c, rule.bytes == Bytes::Color ? "changed an alpha byte" : "changed a colour byte");
    }
  }
  rule.check(c);
}

// ---- the time bound ---------------------------------------------------------

// Processor time of this thread: the bound holds on a loaded machine too.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double call_limit_ms() {
  static const double limit = [] {
    const char* s = std::getenv("ZELT_FUZZ_CALL_MS");
    return s != nullptr ? std::atof(s) : 100.0;
  }();
  return limit;
}

struct Slowest {
  std::string_view name;
  double ms = 0;
  std::uint64_t calls = 0;
};

std::vector<Slowest>& slowest() {
  static auto* s = new std::vector<Slowest>;  // still alive when the exit report runs
  return *s;
}

void report_slowest() {
  for (const Slowest& s : slowest())
    std::fprintf(stderr, "zelt-fuzz: %.*s: %llu calls, slowest %.3f ms\n",
                 static_cast<int>(s.name.size()), s.name.data(),
                 static_cast<unsigned long long>(s.calls), s.ms);
}

void note_time(std::string_view name, double ms) {
  static const bool stats = [] {
    if (std::getenv("ZELT_FUZZ_STATS") == nullptr) return false;
    std::atexit(report_slowest);
    return true;
  }();
  if (!stats) return;
  for (Slowest& s : slowest())
    if (s.name == name) {
      s.ms = std::max(s.ms, ms);
      ++s.calls;
      return;
    }
  slowest().push_back({name, ms, 1});
}

// An outline reaches the bitmap only through the rectangle fill's clipping,
// so what it sets on a bitmap is the window of what the same call sets on a
// larger bitmap around it (the centre moved by the margin): nothing may
// depend on how far the bitmap extends.
void check_outline_window(GuardedHost& host, const Call& c, std::int32_t m) {
  const Bitmap* b = c.bm(0);
  if (!b->pixels || b->w == 0 || b->h == 0 || c.args[1] > INT_MAX - m || c.args[2] > INT_MAX - m) return;
  const std::int32_t bw = b->w + 2 * m, bh = b->h + 2 * m;
  const std::int32_t big = host.bitmap(bw, bh, Guard::End);
  std::uint8_t* data = host.pixels(big);
  auto at = [&](std::uint8_t* base, std::int32_t w, std::int32_t h, std::int32_t x, std::int32_t y) {
    return base + (static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
  };
  for (std::int32_t y = 0; y < b->h; ++y)
    std::memcpy(at(data, bw, bh, m, y + m), b->old(0, y), static_cast<std::size_t>(b->w) * 4);
  std::vector<std::int32_t> args = c.args;
  args[0] = big;
  args[1] += m;
  args[2] += m;
  c.e->call(args.data());
  for (std::int32_t y = 0; y < b->h; ++y)
    if (std::memcmp(at(data, bw, bh, m, y + m), b->now(0, y), static_cast<std::size_t>(b->w) * 4) != 0)
      fail(c, "set other pixels than on a larger bitmap around it");
}

// ---- the host's own states --------------------------------------------------

// Records that cannot describe pixels, and empty bitmaps with null pointers
// (which are bitmaps all the same).
enum class Record { HostBitmap, Store, Header, Raw };
struct RecordCase {
  Record kind;
  std::int32_t w, h;
  std::size_t block;
  std::int64_t top;
  bool null_pointers;
};
constexpr RecordCase kRecords[] = {
    {Record::HostBitmap, 0, 0, 0, 0, false},
    {Record::Store, 0, 0, 0, 0, false},
    {Record::Header, 0, 0, 0, 0, false},
    {Record::Raw, -1, 4, 64, 0, false},
    {Record::Raw, 4, -1, 64, 0, false},
    {Record::Raw, INT_MIN, INT_MIN, 64, 0, false},
    {Record::Raw, INT_MIN, 2, 64, 0, false},
    {Record::Raw, 1 << 16, 1 << 13, 64, 0, false},       // 2^31 bytes
    {Record::Raw, 1 << 30, 1, 64, 0, false},             // 2^32 bytes: 0 in 32 bits
    {Record::Raw, 2, (1 << 30) + 2, 64, 8, false},       // 2^33 + 16 bytes: 16 in 32 bits
    {Record::Raw, INT_MAX, INT_MAX, 64, 0, false},
    {Record::Raw, 46341, 46341, 64, 0, false},
    {Record::Raw, 4, 4, 64, 48, true},                   // null pointers
    {Record::Raw, 4, 4, 64, 0, false},                   // the top row at the base
    {Record::Raw, 0, 7, 0, 0, true},                     // empty, null pointers
    {Record::Raw, 9, 0, 0, 0, true},
};

// Gives one bitmap parameter (chosen by the input) a record of kRecords.
void break_a_record(GuardedHost& host, Call& c, FuzzedDataProvider& fdp) {
  if (fdp.ConsumeIntegralInRange<int>(0, 3) == 0) return;
  std::vector<std::size_t> ids;
  for (std::size_t i = 0; i < c.params.size(); ++i)
    if (c.params[i] == Param::Id) ids.push_back(i);
  if (ids.empty()) return;
  const std::size_t param = ids[fdp.ConsumeIntegralInRange<std::size_t>(0, ids.size() - 1)];
  const RecordCase& r = kRecords[fdp.ConsumeIntegralInRange<std::size_t>(0, std::size(kRecords) - 1)];
  using Link = GuardedHost::Link;
  Bitmap b;
  switch (r.kind) {
    case Record::HostBitmap: b.id = host.broken_chain(Link::HostBitmap); break;
    case Record::Store: b.id = host.broken_chain(Link::Store); break;
    case Record::Header: b.id = host.broken_chain(Link::Header); break;
    case Record::Raw: b.id = host.raw_bitmap(r.w, r.h, r.block, r.top, r.null_pointers); break;
  }
  b.pixels = host.has_pixels(b.id);
  if (b.pixels) {
    b.w = r.w, b.h = r.h;  // empty: no byte to reach
  } else if (r.block > 0) {
    b.data = host.block(b.id);  // the block the header misdescribes: never touched
    b.bytes = r.block;
    fill_pixels(fdp, b);
  }
  b.before.assign(b.data, b.data + b.bytes);
  c.args[param] = b.id;
  c.bitmap_of[param] = static_cast<int>(c.bitmaps.size());
  c.bitmaps.push_back(std::move(b));
}

constexpr std::uint32_t kDefaultRegister = 0x1F80;

// The control register the host calls with: the default, or one of the
// states a host, a plug-in or a runtime of its may leave.
std::uint32_t host_register(FuzzedDataProvider& fdp) {
  static constexpr std::uint32_t kRegisters[] = {
      0x1FBF,  // every exception flag raised
      0x3F80,  // toward −inf
      0x5F80,  // toward +inf
      0x7F80,  // toward zero
      0x9FC0,  // flush-to-zero, denormals-are-zero
      0xFFC0,  // both, toward zero
      0x0000,  // every exception unmasked
      0x1D80,  // overflow and invalid unmasked, the rest masked
  };
  const auto k = fdp.ConsumeIntegralInRange<std::size_t>(0, 2 * std::size(kRegisters) - 1);
  return k < std::size(kRegisters) ? kDefaultRegister : kRegisters[k - std::size(kRegisters)];
}

// Calls the export under `csr` and fails unless the register is csr again.
std::uint64_t call_under(const Call& c, std::uint32_t csr) {
  const std::uint32_t own = _mm_getcsr();
  _mm_setcsr(csr);
  const std::uint64_t result = c.e->call(c.args.data());
  const std::uint32_t after = _mm_getcsr();
  _mm_setcsr(own);
  if (after != csr) {
    std::fprintf(stderr, "zelt-fuzz: control register 0x%04x before the call, 0x%04x after\n",
                 static_cast<unsigned>(csr), static_cast<unsigned>(after));
    fail(c, "did not give the control register back");
  }
  return result;
}

bool is_dissolve(const Call& c) { return c.e->name == "BitmapBlendBLT" && c.args[8] == 12; }

}  // namespace

int run_one(std::initializer_list<std::string_view> family, const std::uint8_t* data, std::size_t size) {
  static GuardedHost host;
  static const bool verbose = std::getenv("ZELT_FUZZ_VERBOSE") != nullptr;
  // ZELT_FUZZ_ONLY=name restricts a target to one of its exports.
  static const char* only = std::getenv("ZELT_FUZZ_ONLY");
  std::vector<const Export*> present;
  for (std::string_view name : family)
    for (const Export& e : exports())
      if (e.name == name && e.present && (only == nullptr || e.name == only)) present.push_back(&e);
  if (present.empty()) return 0;

  FuzzedDataProvider fdp(data, size);
  host.clear();
  Call c;
  c.e = present[fdp.ConsumeIntegralInRange<std::size_t>(0, present.size() - 1)];
  const Rule* rule = rule_for(c.e->name);
  if (rule == nullptr) return 0;
  c.params = parse_params(c.e->params);
  c.args.assign(c.params.size(), 0);
  c.bitmap_of.assign(c.params.size(), -1);

  for (std::size_t i = 0; i < c.params.size(); ++i)
    if (c.params[i] == Param::Id) c.args[i] = make_bitmap(host, c, fdp, static_cast<int>(i));
  for (std::size_t i = 0; i < c.params.size(); ++i) {
    if (c.params[i] != Param::Int) continue;
    std::int32_t w = 0, h = 0;
    if (!c.bitmaps.empty()) {
      const Bitmap& b = c.bitmaps[fdp.ConsumeIntegralInRange<std::size_t>(0, c.bitmaps.size() - 1)];
      w = b.w, h = b.h;
    }
    c.args[i] = edge_value(fdp, w, h);
  }
  if (c.e->name == "BitmapFilter") {
    filter_arrays(host, c, fdp);
  } else if (c.e->name == "BitmapTilemap") {
    tilemap_arrays(host, c, fdp);
  } else {
    for (std::size_t i = 0; i < c.params.size(); ++i)
      if (c.params[i] == Param::Address) c.args[i] = host.array(std::vector<std::int32_t>(16), Guard::End);
  }
  for (Bitmap& b : c.bitmaps) b.before.assign(b.data, b.data + b.bytes);

  const auto plan = fdp.ConsumeIntegralInRange<int>(0, 7);
  break_a_record(host, c, fdp);
  const std::uint32_t csr = host_register(fdp);
  if (verbose) {
    std::fprintf(stderr, "zelt-fuzz: call %.*s(", static_cast<int>(c.e->name.size()), c.e->name.data());
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      const Bitmap* b = c.bm(static_cast<int>(i));
      if (b != nullptr)
        std::fprintf(stderr, b->pixels ? "%s[%dx%d]" : "%s[no pixels]", i ? ", " : "", b->w, b->h);
      else
        std::fprintf(stderr, "%s%d", i ? ", " : "", c.args[i]);
    }
    std::fprintf(stderr, ") under control register 0x%04x\n", static_cast<unsigned>(csr));
  }
  g_alloc = AllocPlan{plan < 3 ? plan : -1, 0, false, 0};
  zelt::alloc_fail_hook() = fail_planned_alloc;
  const double start = thread_cpu_ms();
  c.result = call_under(c, csr);
  zelt::alloc_fail_hook() = nullptr;
  const double ms = thread_cpu_ms() - start;
  note_time(c.e->name, ms);
  if (ms > call_limit_ms()) {
    std::fprintf(stderr, "zelt-fuzz: the call took %.1f ms\n", ms);
    fail(c, "too slow for a bitmap of at most 64 x 64 pixels");
  }
  if (!host.canaries_intact()) fail(c, "wrote next to a pixel block or array");
  if (g_alloc.failed) {
    // A failed allocation either refuses the call (no byte changed) or is
    // one the export can do without: then the bytes and the result are
    // those of the same call without the failure.
    bool refused = true;
    for (const Bitmap& b : c.bitmaps) refused = refused && b.unchanged();
    if (!refused) {
      std::vector<std::vector<std::uint8_t>> after;
      for (Bitmap& b : c.bitmaps) {
        after.emplace_back(b.data, b.data + b.bytes);
        if (b.bytes > 0) std::memcpy(b.data, b.before.data(), b.bytes);
      }
      const std::uint64_t failed_result = c.result;
      c.result = c.e->call(c.args.data());
      for (std::size_t k = 0; k < c.bitmaps.size(); ++k) {
        const Bitmap& b = c.bitmaps[k];
        if (b.bytes > 0 && std::memcmp(b.data, after[k].data(), b.bytes) != 0)
          fail(c, "a failed allocation changed other bytes than the call without it");
      }
      if (c.result != failed_result) fail(c, "a failed allocation changed the result");
    }
  }
  check_call(c, *rule);
  // Temporary memory belongs to pixels: none for a refused call on a bitmap
  // without pixels, and never more than a few copies of the largest bitmap
  // (working copies in single precision take four bytes per byte).
  bool resolvable = true;
  std::size_t largest_bitmap = 0;
  for (std::size_t i = 0; i < c.params.size(); ++i)
    if ((rule->resolved & (1u << i)) && !pixels_of(c, static_cast<int>(i))) resolvable = false;
  for (const Bitmap& b : c.bitmaps)
    if (b.pixels) largest_bitmap = std::max(largest_bitmap, b.bytes);
  if (!resolvable && g_alloc.seen > 0) fail(c, "allocated memory for a bitmap without pixels");
  if (g_alloc.largest > 16 * largest_bitmap + (std::size_t{1} << 20)) {
    std::fprintf(stderr, "zelt-fuzz: an allocation of %zu bytes\n", g_alloc.largest);
    fail(c, "allocated more than its bitmaps could need");
  }
  // The host's register changes nothing: the same call under the default
  // register, from the same bytes, gives the same result and bytes.
  if (csr != kDefaultRegister && !g_alloc.failed && !is_dissolve(c)) {
    std::vector<std::vector<std::uint8_t>> after;
    for (Bitmap& b : c.bitmaps) {
      after.emplace_back(b.data, b.data + b.bytes);
      if (b.bytes > 0) std::memcpy(b.data, b.before.data(), b.bytes);
    }
    if (call_under(c, kDefaultRegister) != c.result)
      fail(c, "another result under the host's control register");
    for (std::size_t k = 0; k < c.bitmaps.size(); ++k) {
      const Bitmap& b = c.bitmaps[k];
      if (b.bytes > 0 && std::memcmp(b.data, after[k].data(), b.bytes) != 0)
        fail(c, "other bytes under the host's control register");
    }
  }
  if (c.e->name == "BitmapDrawCircle" || c.e->name == "BitmapDrawEllipse")
    check_outline_window(host, c, fdp.ConsumeIntegralInRange<std::int32_t>(1, 16));
  return 0;
}

}  // namespace zelt_fuzz
