/*
 * Calls exports on repeatable inputs and prints short digests of the results. Gallery scenes go
 * first, each with one digest of its inputs and one of what the call returned and left in the
 * bitmaps; then each export gets a series of generated calls folded into one digest. The generated
 * part hangs on the order of draws from a single generator per export: adding, dropping or
 * reordering one draw changes the later arguments of that export, and so its digest. Bitmaps live
 * in an arena made fresh for each call.
 */
#include "digest.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "gallery.h"
#include "golden_digest.h"
#include "invoke.h"
#include "scenes.h"

namespace zeltfx {

namespace {

using zelt_test::Digest;

// A small generator with a fixed seed (xorshift64*), the same on every build.
class Random {
 public:
  // An all-zero state would stay zero forever, so the low bit is forced on. Seeds 4 and 5
  // therefore give the same series.
  explicit Random(std::uint64_t seed) : s_(seed | 1) {}
  std::uint64_t next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 2685821657736338717ull;
  }
  // A value in lo..hi.
  std::int32_t range(std::int32_t lo, std::int32_t hi) {
    // The span is computed in 64 bits, so even INT_MIN..INT_MAX does not overflow. It needs hi >=
    // lo, since a span of 0 would divide by zero. For range(-1, 14) the span is 16, and remainders
    // 0 to 15 map to -1 to 14.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo + 1);
    return static_cast<std::int32_t>(lo + static_cast<std::int64_t>((next() >> 16) % span));
  }
  // Uses up one draw whatever the answer; n must not be 0.
  bool one_in(std::uint32_t n) { return (next() >> 20) % n == 0; }

 private:
  std::uint64_t s_;
};

// Dissolve seeds the process's generator from the clock, so its bytes differ
// from run to run; its scenes and calls are left out.
constexpr std::int32_t kDissolveMode = 12;

// The blend mode is the ninth argument, so callers must keep values at their parameter positions,
// with bitmaps and arrays holding a place too.
bool is_dissolve(const std::string& exported, const std::vector<std::int32_t>& ints_by_position) {
  return exported == "BitmapBlendBLT" && ints_by_position.size() > 8 &&
         ints_by_position[8] == kDissolveMode;
}

std::string hex(std::uint64_t v) {
  // Sixteen digits and the terminating null. Zero padding keeps the width fixed: 255 gives
  // 00000000000000ff.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

// Folds the result and every distinct bitmap's bytes, in parameter order.
std::uint64_t digest_after(const zelt::ExportInfo& e, const CallResult& r,
                           const zelt_test::HostArena& host,
                           const std::vector<std::int32_t>& bitmaps) {
  Digest d;
  if (e.result == zelt::ResultKind::Text)
    d.add(r.text);
  else
    d.add(r.value);
  // One bitmap may be passed for several parameters. With ids 5, 7, 5 the third is found among the
  // earlier ones, and only 5 and 7 are folded in.
  for (std::size_t k = 0; k < bitmaps.size(); ++k) {
    bool seen = false;
    for (std::size_t j = 0; j < k; ++j) seen = seen || bitmaps[j] == bitmaps[k];
    if (!seen) d.add(host.bytes(bitmaps[k]));
  }
  return d.value();
}

void digest_scene(const Scene& s, std::ostream& out) {
  const zelt::ExportInfo* e = find_export(s.exported);
  if (e == nullptr) throw std::runtime_error("scene " + s.name + ": unknown export " + s.exported);
  void* address = export_address(*e);
  // An export without an address gets no line at all, so it shows up in a diff as a missing line.
  if (address == nullptr) return;
  std::vector<std::int32_t> positional(s.args.size(), 0);
  for (std::size_t i = 0; i < s.args.size(); ++i) positional[i] = s.args[i].value;
  if (is_dissolve(s.exported, positional)) {
    out << "scene " << s.name << " " << s.exported << " skipped (seeded from the clock)\n";
    return;
  }

  // One MiB of slack plus the pixels at 4 bytes each and the array values, with some room per
  // argument: a 64x64 image adds 16384 + 256 + 64 = 16704 bytes.
  std::size_t bytes = std::size_t{1} << 20;
  for (const SceneArg& a : s.args)
    bytes += static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 4 + 256 +
             a.values.size() * 4 + 64;
  zelt_test::HostArena host(bytes);
  std::vector<std::int32_t> args, bitmaps;
  Digest inputs;
  for (const SceneArg& a : s.args) {
    switch (a.kind) {
      case SceneArg::Kind::Image: {
        Image img;
        if (!make_sample(a.sample, a.width, a.height, img))
          throw std::runtime_error("scene " + s.name + ": unknown sample " + a.sample);
        // Hashing the inputs separately tells a changed sample image from a changed export: if
        // "in" differs too, the "out" values are not comparable.
        inputs.add(img.bgra);
        const std::int32_t id = load_bitmap(host, img);
        args.push_back(id);
        bitmaps.push_back(id);
        break;
      }
      case SceneArg::Kind::Int:
        inputs.add(std::int64_t{a.value});
        args.push_back(a.value);
        break;
      case SceneArg::Kind::Array:
        for (std::int32_t v : a.values) inputs.add(std::int64_t{v});
        args.push_back(host.array(a.values));
        break;
    }
  }
  // The input digest is complete by now; the bitmaps may be changed in place by the call, so their
  // bytes are read only afterwards.
  const CallResult r = call_export(*e, address, args);
  out << "scene " << s.name << " " << s.exported << " in=" << hex(inputs.value())
      << " out=" << hex(digest_after(*e, r, host, bitmaps)) << "\n";
}

// A plausible value for an integer parameter, by its name; now and then one
// of the extremes, except where an extreme would make the call read past
// the arrays given to it or run for minutes.
std::int32_t random_int(const std::string& name, Random& rng) {
  // For these names the && below stops before one_in, so no draw is made. Moving a name in or out
  // of this list shifts the rest of the export's series.
  const bool bounded = name == "kernel_width" || name == "kernel_height" || name == "radius" ||
                       name == "thickness" || name == "rx" || name == "ry";
  if (!bounded && rng.one_in(40)) {
    static constexpr std::int32_t kExtremes[] = {INT_MIN, INT_MAX, 0, -1, INT_MIN + 1, 65536};
    return kExtremes[rng.range(0, 5)];
  }
  // Runs past both ends of the modes' usual values and includes 12, which digest_random drops for
  // the blend export.
  if (name == "mode") return rng.range(-1, 14);
  if (name == "opacity") return rng.range(-10, 300);
  if (name == "level") return rng.range(-300, 300);
  if (name == "red" || name == "green" || name == "blue" || name == "alpha")
    return rng.range(-10, 270);
  if (name == "kernel_width" || name == "kernel_height") return rng.range(-1, 6);
  if (name == "divisor") return rng.range(-5, 40);
  if (name == "byte_index") return rng.range(-1, 4);
  if (name == "start_angle" || name == "end_angle") return rng.range(-400, 800);
  if (name == "radius" || name == "thickness" || name == "rx" || name == "ry")
    return rng.range(-3, 40);
  // The tests go from exact names to name shapes, so "rx" and "ry" must be matched before the
  // checks on length.
  if (name.size() == 1) return rng.range(-2000, 2000);  // the resample's coefficients
  if (name.size() == 2 && (name[0] == 'w' || name[0] == 'm')) return rng.range(-20, 40);
  if (name == "key" || name == "direction") return rng.range(-1, 2);
  if (name == "width" || name == "height") return rng.range(-3, 70);
  return rng.range(-20, 80);
}

// Array contents for an address parameter, long enough for what the export
// reads given the bounded sizes above.
std::vector<std::int32_t> random_array(const std::string& name, Random& rng) {
  // Kernel sides stop at 6, so a full kernel has at most 36 entries, well inside these 256.
  std::vector<std::int32_t> v(256);
  if (name == "layer_record") {
    v.assign(4, 0);
    v[2] = rng.range(-1, 3);
    return v;
  }
  for (auto& x : v) {
    if (name == "tile_ids")
      x = rng.range(370, 420);
    else if (name == "keys")
      x = rng.range(0, 1);
    else
      x = rng.range(-8, 16);
  }
  return v;
}

// Sizes on both sides of 8, 16, 32 and 64, plus empty. The draws below index this with 0..15, so a
// change in length must be matched there.
constexpr std::int32_t kSizes[] = {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 64, 65};

void digest_random(const zelt::ExportInfo& e, std::ostream& out) {
  void* address = export_address(e);
  if (address == nullptr) return;
  constexpr int kCalls = 64;
  const auto names = param_names(e);
  // Seeding by ordinal gives each export its own series, so adding another export leaves the
  // existing lines alone as long as ordinals stay put.
  Random rng(0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(e.ordinal) * 0x100000001B3ull);
  Digest total;
  int made = 0;
  for (int call = 0; call < kCalls; ++call) {
    zelt_test::HostArena host(std::size_t{8} << 20);
    // `ids` holds every bitmap of the call, `bitmaps` those with pixels.
    std::vector<std::int32_t> args(names.size(), 0), ids, bitmaps, positional(names.size(), 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::string n = names[i];
      const char mark = n.empty() ? ' ' : n.back();
      // The last character of a parameter name tells its kind: '@' a bitmap, '&' an array,
      // anything else an integer.
      if (mark == '@' || mark == '&') n.pop_back();
      if (mark == '@') {
        std::int32_t id;
        // Reusing an earlier id tests calls whose source and destination are the same bitmap. The
        // first bitmap has nothing to reuse, and then no draw is made for it.
        if (!ids.empty() && rng.one_in(8)) {
          id = ids[static_cast<std::size_t>(rng.range(0, static_cast<std::int32_t>(ids.size()) - 1))];
        } else if (rng.one_in(16)) {
          // Kept out of `bitmaps`, because digest_after reads the bytes of each id listed there.
          id = host.pixelless_bitmap();
          ids.push_back(id);
        } else {
          const bool big = n == "sheet" || e.name == "BitmapTilemap";
          const std::int32_t w = big ? rng.range(0, 260) : kSizes[rng.range(0, 15)];
          const std::int32_t h = big ? rng.range(0, 140) : kSizes[rng.range(0, 15)];
          id = host.bitmap(w, h);
          host.randomize(id, static_cast<std::uint32_t>(rng.next()));
          ids.push_back(id);
          bitmaps.push_back(id);
        }
        args[i] = id;
      } else if (mark == '&') {
        args[i] = host.array(random_array(n, rng));
      } else {
        args[i] = positional[i] = random_int(n, rng);
      }
    }
    // Skipped only after all arguments are drawn, so later calls get the same values as if this
    // one had run. It is not counted, so "calls" can be below 64.
    if (is_dissolve(std::string(e.name), positional)) continue;
    const CallResult r = call_export(e, address, args);
    total.add(static_cast<std::int64_t>(digest_after(e, r, host, bitmaps)));
    ++made;
  }
  out << "random " << e.name << " calls=" << made << " digest=" << hex(total.value()) << "\n";
}

}  // namespace

// The exit code reflects the stream's state after all lines; a scene naming an unknown export or
// sample throws instead.
int print_digests(std::ostream& out) {
  for (auto* family : {frame_scenes, compose_scenes, color_scenes, draw_scenes, filter_scenes,
                       effects_scenes})
    for (const Scene& s : family()) digest_scene(s, out);
  for (const auto& e : zelt::kExports) digest_random(e, out);
  return out ? 0 : 1;
}

}  // namespace zeltfx
