// Times every export of the built library at a cache-sized and a
// screen-sized bitmap, beside the anchors of the same run: memcpy of the
// same bytes, and the nearest operation of two peer libraries (pixman, and
// OpenCV on one thread). Every case, export or reference, is timed in the
// same warm regime (see cases.h): each timed call starts from the same
// random pixels with its bitmaps read through just before, outside the
// timing.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <regex.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "cases.h"

// Exports that this build of the library lacks resolve to null: each is
// declared weak, so the benchmark builds and runs before every export exists.
#define ZELT_PRAGMA(x) _Pragma(#x)
#define ZELT_EXPORT(ordinal, name, kind, ready, params) ZELT_PRAGMA(weak name)
#include "frame/export_list.inc"
#undef ZELT_EXPORT

namespace {

using zelt_bench::Api;
using zelt_bench::Case;
using zelt_bench::Fixture;
using zelt_bench::kDst;
using zelt_bench::kNone;
using zelt_bench::kSrc;

Api native_api() {
  Api a;
#define ZELT_EXPORT(ordinal, name, kind, ready, params) a.name = &::name;
#include "frame/export_list.inc"
#undef ZELT_EXPORT
  return a;
}

// ---- pixman ---------------------------------------------------------------

struct PixmanImage {
  pixman_image_t* p;
  explicit PixmanImage(pixman_image_t* image) : p(image) {}
  ~PixmanImage() {
    if (p != nullptr) pixman_image_unref(p);
  }
  PixmanImage(const PixmanImage&) = delete;
  PixmanImage& operator=(const PixmanImage&) = delete;
};

pixman_image_t* bits_image(std::uint8_t* pixels, const Fixture& f) {
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, f.w, f.h, reinterpret_cast<std::uint32_t*>(pixels),
                                  f.w * 4);
}

// Composites the source's w × h rectangle at (x, y) onto the same place of
// the destination; the solid mask is half opaque.
void pixman_rect(pixman_op_t op, const Fixture& f, bool solid_mask, std::int32_t w, std::int32_t h) {
  PixmanImage src(bits_image(f.src_pixels(), f));
  PixmanImage dst(bits_image(f.dst_pixels(), f));
  const pixman_color_t half = {0, 0, 0, 0x8080};
  PixmanImage mask(solid_mask ? pixman_image_create_solid_fill(&half) : nullptr);
  pixman_image_composite32(op, src.p, mask.p, dst.p, 0, 0, 0, 0, 0, 0, w, h);
}

void pixman_composite(pixman_op_t op, const Fixture& f, bool solid_mask) {
  pixman_rect(op, f, solid_mask, f.w, f.h);
}

// The same mapping as BitmapFilter34's coefficients, in pixman's rows from
// the top (y = H − 1 − m for destination and source alike), up to pixman's
// half-pixel sample positions.
pixman_transform_t pixman_map(const zelt_bench::Homography& c, const Fixture& f) {
  const double t = f.h - 1;
  // (u, v, w) in rows from the bottom, with m = t − y; the source row from
  // the top is t − v / w, so its numerator is t·w − v.
  const double w0[3] = {double(c.g), -double(c.h), c.h * t + c.k};
  const double u0[3] = {double(c.a), -double(c.b), c.b * t + c.c};
  const double v0[3] = {double(c.d), -double(c.e), c.e * t + c.f};
  pixman_f_transform ft;
  for (int i = 0; i < 3; ++i) {
    ft.m[0][i] = u0[i] / w0[2];
    ft.m[1][i] = (t * w0[i] - v0[i]) / w0[2];
    ft.m[2][i] = w0[i] / w0[2];
  }
  // Scaled (which leaves the mapping as it is) so that the largest
  // homogeneous coordinate over the bitmap nears the 16.16 fixed-point
  // limit: the small entries keep their digits and no product overflows.
  double big = 0;
  for (const double x : {0.0, double(f.w)})
    for (const double y : {0.0, double(f.h)})
      for (const auto& row : ft.m) {
        const double v = row[0] * x + row[1] * y + row[2];
        big = std::max(big, v < 0 ? -v : v);
      }
  for (auto& row : ft.m)
    for (double& v : row) v *= 30000.0 / big;
  pixman_transform_t m;
  if (!pixman_transform_from_pixman_f_transform(&m, &ft)) pixman_transform_init_identity(&m);
  return m;
}

// ---- OpenCV ---------------------------------------------------------------

cv::Mat mat(std::uint8_t* pixels, const Fixture& f) { return cv::Mat(f.h, f.w, CV_8UC4, pixels); }

// A scratch image per size, made once outside the timing.
cv::Mat& scratch(int type, int w, int h) {
  static std::map<std::tuple<int, int, int>, cv::Mat> cache;
  cv::Mat& m = cache[{type, w, h}];
  if (m.empty()) m.create(h, w, type);
  return m;
}

Case peer(std::string name, unsigned writes, unsigned reads, std::function<void(const Fixture&)> run,
          std::function<double(const Fixture&)> pixels = nullptr) {
  Case c;
  c.name = std::move(name);
  c.writes = writes;
  c.reads = reads;
  c.pixels = pixels ? std::move(pixels) : [](const Fixture& f) { return double(f.w) * double(f.h); };
  c.run = [run = std::move(run)](const Api&, const Fixture& f) { run(f); };
  return c;
}

std::vector<Case> peer_cases() {
  std::vector<Case> c;
  const std::pair<const char*, pixman_op_t> ops[] = {
      {"OVER", PIXMAN_OP_OVER},           {"ADD", PIXMAN_OP_ADD},
      {"MULTIPLY", PIXMAN_OP_MULTIPLY},   {"SCREEN", PIXMAN_OP_SCREEN},
      {"OVERLAY", PIXMAN_OP_OVERLAY},     {"SOFT_LIGHT", PIXMAN_OP_SOFT_LIGHT},
      {"COLOR_DODGE", PIXMAN_OP_COLOR_DODGE}, {"COLOR_BURN", PIXMAN_OP_COLOR_BURN},
      {"DIFFERENCE", PIXMAN_OP_DIFFERENCE}, {"SRC", PIXMAN_OP_SRC}};
  for (const auto& [name, op] : ops) {
    const pixman_op_t o = op;
    c.push_back(peer(std::string("pixman:") + name, kDst, kSrc,
                     [o](const Fixture& f) { pixman_composite(o, f, false); }));
  }
  c.push_back(peer("pixman:OVER_solid_mask", kDst, kSrc,
                   [](const Fixture& f) { pixman_composite(PIXMAN_OP_OVER, f, true); }));
  // The narrow rectangles and the sprites of BitmapBLT, the same rectangles.
  // pixman counts rows from the lowest address: a sprite at (x, y) of the
  // export's is at (x, h − side − y) of pixman's, the same memory.
  for (int width : {1, 2, 4, 7, 8}) {
    c.push_back(peer(
        "pixman:OVER_solid_mask/narrow:" + std::to_string(width), kDst, kSrc,
        [width](const Fixture& f) { pixman_rect(PIXMAN_OP_OVER, f, true, width, f.h); },
        [width](const Fixture& f) { return double(width) * double(f.h); }));
    c.back().blocks = [width](const Fixture& f) { return zelt_bench::narrow_blocks(f, width); };
  }
  for (int side : {8, 32}) {
    const std::string s = std::to_string(side);
    c.push_back(peer(
        "pixman:OVER_solid_mask/sprite:" + s + "x" + s, kDst, kSrc,
        [side](const Fixture& f) {
          PixmanImage src(bits_image(f.src_pixels(), f));
          PixmanImage dst(bits_image(f.dst_pixels(), f));
          const pixman_color_t half = {0, 0, 0, 0x8080};
          PixmanImage mask(pixman_image_create_solid_fill(&half));
          for (const auto& [x, y] : side == 8 ? f.spots8 : f.spots32)
            pixman_image_composite32(PIXMAN_OP_OVER, src.p, mask.p, dst.p, x, f.h - side - y, 0, 0,
                                     x, f.h - side - y, side, side);
        },
        [side](const Fixture&) { return double(zelt_bench::kSprites) * side * side; }));
    c.back().blocks = [side](const Fixture& f) { return zelt_bench::sprite_blocks(f, side); };
  }
  c.push_back(peer("pixman:fill", kDst, kNone, [](const Fixture& f) {
    pixman_fill(reinterpret_cast<std::uint32_t*>(f.dst_pixels()), f.w, 32, 0, 0, f.w, f.h,
                0xFFC87828u);
  }));
  // BitmapFilter34's maps; the export reads a working copy of its bitmap,
  // pixman a second bitmap.
  for (const auto& map : zelt_bench::kMaps)
    c.push_back(peer(std::string("pixman:projective_nearest/") + map.name, kDst, kSrc,
                     [map](const Fixture& f) {
                       PixmanImage src(bits_image(f.src_pixels(), f));
                       PixmanImage dst(bits_image(f.dst_pixels(), f));
                       const pixman_transform_t t = pixman_map(map, f);
                       pixman_image_set_transform(src.p, &t);
                       pixman_image_set_filter(src.p, PIXMAN_FILTER_NEAREST, nullptr, 0);
                       pixman_image_composite32(PIXMAN_OP_SRC, src.p, nullptr, dst.p, 0, 0, 0, 0, 0,
                                                0, f.w, f.h);
                     }));

  for (int k : {3, 5, 9})
    c.push_back(peer("cv:filter2D_" + std::to_string(k) + "x" + std::to_string(k), kDst, kSrc,
                     [k](const Fixture& f) {
                       const cv::Mat kernel = cv::Mat::ones(k, k, CV_32F) / float(k * k);
                       cv::Mat dst = mat(f.dst_pixels(), f);
                       cv::filter2D(mat(f.src_pixels(), f), dst, -1, kernel, cv::Point(-1, -1), 0,
                                    cv::BORDER_REPLICATE);
                     }));
  c.push_back(peer("cv:warpPerspective_nearest", kDst, kSrc, [](const Fixture& f) {
    const cv::Matx33d m(1, 0, 0, 0, 1, 0, 0, 1.0 / 1024.0, 1);
    cv::Mat dst = mat(f.dst_pixels(), f);
    cv::warpPerspective(mat(f.src_pixels(), f), dst, m, dst.size(),
                        cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT);
  }));
  c.push_back(peer("cv:mosaic_8x8", kDst, kNone, [](const Fixture& f) {
    cv::Mat dst = mat(f.dst_pixels(), f);
    cv::Mat& small = scratch(CV_8UC4, f.w / 8, f.h / 8);
    cv::resize(dst, small, small.size(), 0, 0, cv::INTER_AREA);
    cv::resize(small, dst, dst.size(), 0, 0, cv::INTER_NEAREST);
  }));
  c.push_back(peer("cv:convertTo", kDst, kNone, [](const Fixture& f) {
    cv::Mat m = mat(f.dst_pixels(), f);
    m.convertTo(m, -1, 1.2, 10.0);
  }));
  // The ripple's 401 × 401 walk box, a region 4/π the disc's: counted over
  // the box, its own pixels.
  const auto box = [](const Fixture& f) {
    const std::int32_t r = zelt_bench::kRippleRadius;
    return cv::Rect(f.w / 2 - r, f.h / 2 - r, 2 * r + 1, 2 * r + 1) & cv::Rect(0, 0, f.w, f.h);
  };
  c.push_back(peer(
      "cv:convertTo_box401", kDst, kNone,
      [box](const Fixture& f) {
        cv::Mat m = mat(f.dst_pixels(), f);
        cv::Mat roi = m(box(f));
        roi.convertTo(roi, -1, 1.2, 10.0);
      },
      [box](const Fixture& f) { return double(box(f).area()); }));
  c.push_back(peer("cv:transform_sepia", kDst, kSrc, [](const Fixture& f) {
    const cv::Matx44f sepia(0.131f, 0.534f, 0.272f, 0, 0.168f, 0.686f, 0.349f, 0, 0.189f, 0.769f,
                            0.393f, 0, 0, 0, 0, 1);
    cv::Mat dst = mat(f.dst_pixels(), f);
    cv::transform(mat(f.src_pixels(), f), dst, sepia);
  }));
  c.push_back(peer("cv:cvtColor_gray", kDst, kSrc, [](const Fixture& f) {
    cv::Mat dst = mat(f.dst_pixels(), f);
    cv::Mat& grey = scratch(CV_8UC1, f.w, f.h);
    cv::cvtColor(mat(f.src_pixels(), f), grey, cv::COLOR_BGRA2GRAY);
    cv::cvtColor(grey, dst, cv::COLOR_GRAY2BGRA);
  }));
  for (int t : {1, 5}) {
    Case circle = peer("cv:circle/thickness:" + std::to_string(t), kNone, kDst, [t](const Fixture& f) {
      cv::Mat dst = mat(f.dst_pixels(), f);
      cv::circle(dst, cv::Point(f.w / 2, f.h / 2), 200, cv::Scalar(40, 120, 200, 255), t, cv::LINE_8);
    });
    circle.per_call = true;
    c.push_back(std::move(circle));
    Case ellipse = peer("cv:ellipse/thickness:" + std::to_string(t), kNone, kDst, [t](const Fixture& f) {
      cv::Mat dst = mat(f.dst_pixels(), f);
      cv::ellipse(dst, cv::Point(f.w / 2, f.h / 2), cv::Size(200, 120), 0, 0, 360,
                  cv::Scalar(40, 120, 200, 255), t, cv::LINE_8);
    });
    ellipse.per_call = true;
    c.push_back(std::move(ellipse));
  }
  return c;
}

// Progress on stderr: every 20 s, how many of the chosen cases have begun.
struct Progress {
  std::size_t total = 0, begun = 0;
  const Case* last = nullptr;
  const Fixture* last_fixture = nullptr;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), told = start;

  void at(const Case& c, const Fixture& f) {
    if (&c == last && &f == last_fixture) return;
    last = &c, last_fixture = &f, ++begun;
    const auto now = std::chrono::steady_clock::now();
    if (now - told < std::chrono::seconds(20)) return;
    told = now;
    std::fprintf(stderr, "zelt_bench: %zu of %zu cases begun, %.0f s\n", begun, total,
                 std::chrono::duration<double>(now - start).count());
  }
};
Progress progress;

void register_case(const Case& c, const Api& api, const Fixture& f, const std::string& size) {
  auto* b = benchmark::RegisterBenchmark(
      (c.name + "/" + size).c_str(),
      [&c, &api, &f, blocks = c.blocks ? c.blocks(f) : std::vector<zelt_bench::Block>{}](
          benchmark::State& state) {
        progress.at(c, f);
        for (auto _ : state) {
          zelt_bench::prepare(f, c.writes, c.reads, blocks);
          const auto t0 = std::chrono::steady_clock::now();
          c.run(api, f);
          benchmark::ClobberMemory();
          const auto t1 = std::chrono::steady_clock::now();
          state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        }
        state.counters["pixels"] = c.pixels(f);
        state.counters["per_call"] = c.per_call ? 1 : 0;
      });
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

// The cases a --benchmark_filter argument chooses, and the repetitions
// asked for, read before the library takes its flags; only for the
// progress count. The filter is matched as the library matches it: an
// extended POSIX expression, a leading '-' choosing the cases it does not
// match.
struct Chosen {
  std::string filter;
  int repetitions = 1;
  bool matches(const std::string& name) const {
    if (filter.empty()) return true;
    const bool negate = filter[0] == '-';
    regex_t re;
    if (regcomp(&re, (negate ? filter.substr(1) : filter).c_str(), REG_EXTENDED | REG_NOSUB) != 0)
      return false;
    const bool hit = regexec(&re, name.c_str(), 0, nullptr, 0) == 0;
    regfree(&re);
    return hit != negate;
  }
};

Chosen chosen_cases(int argc, char** argv) {
  Chosen c;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--benchmark_filter=", 0) == 0) c.filter = arg.substr(19);
    if (arg.rfind("--benchmark_repetitions=", 0) == 0)
      c.repetitions = std::max(1, std::atoi(arg.c_str() + 24));
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  cv::setNumThreads(1);
  const Chosen chosen = chosen_cases(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  static zelt_test::HostArena host(zelt_bench::kArenaBytes);
  static const Api api = native_api();
  static std::vector<Fixture> fixtures;
  fixtures.reserve(std::size(zelt_bench::kSizes));
  for (const auto s : zelt_bench::kSizes) fixtures.push_back(zelt_bench::make_fixture(host, s.w, s.h));

  static std::vector<Case> cases = zelt_bench::export_cases();
  for (auto& p : peer_cases()) cases.push_back(std::move(p));

  for (std::size_t i = 0; i < fixtures.size(); ++i) {
    const Fixture& f = fixtures[i];
    const std::string size = zelt_bench::size_name({f.w, f.h});
    for (const auto& c : cases) {
      if (!c.export_name.empty() && api.find(c.export_name) == nullptr) continue;
      if (!zelt_bench::runs_at(c, i)) continue;
      register_case(c, api, f, size);
      if (chosen.matches(c.name + "/" + size)) progress.total += std::size_t(chosen.repetitions);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
