// Times every export of the built library at a cache-sized and a
// screen-sized bitmap, beside the anchors of the same run: memcpy of the
// same bytes, and the nearest operation of two peer libraries (pixman, and
// OpenCV on one thread). Each timed call starts from the same random pixels:
// the bitmaps a call writes are set back outside the timing.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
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
  ~PixmanImage() { pixman_image_unref(p); }
  PixmanImage(const PixmanImage&) = delete;
  PixmanImage& operator=(const PixmanImage&) = delete;
};

pixman_image_t* bits_image(std::uint8_t* pixels, const Fixture& f) {
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, f.w, f.h, reinterpret_cast<std::uint32_t*>(pixels),
                                  f.w * 4);
}

void pixman_composite(pixman_op_t op, const Fixture& f, bool solid_mask) {
  PixmanImage src(bits_image(f.src_pixels(), f));
  PixmanImage dst(bits_image(f.dst_pixels(), f));
  if (solid_mask) {
    const pixman_color_t half = {0, 0, 0, 0x8080};
    PixmanImage mask(pixman_image_create_solid_fill(&half));
    pixman_image_composite32(op, src.p, mask.p, dst.p, 0, 0, 0, 0, 0, 0, f.w, f.h);
  } else {
    pixman_image_composite32(op, src.p, nullptr, dst.p, 0, 0, 0, 0, 0, 0, f.w, f.h);
  }
}

// OVER with the half solid mask, placed as BitmapBLT's narrow and sprite
// cases place their calls: one w × h rectangle at (W / 2, 0) when the area
// is that rectangle, otherwise every w × h cell of the area_w × area_h area
// from (0, 0), one composite per cell.
void pixman_rects(const Fixture& f, std::int32_t w, std::int32_t h, std::int32_t area_w,
                  std::int32_t area_h) {
  PixmanImage src(bits_image(f.src_pixels(), f));
  PixmanImage dst(bits_image(f.dst_pixels(), f));
  const pixman_color_t half = {0, 0, 0, 0x8080};
  PixmanImage mask(pixman_image_create_solid_fill(&half));
  if (area_w == w && area_h == h) {
    pixman_image_composite32(PIXMAN_OP_OVER, src.p, mask.p, dst.p, f.w / 2, 0, 0, 0, f.w / 2, 0, w,
                             h);
    return;
  }
  for (std::int32_t y = 0; y + h <= area_h; y += h)
    for (std::int32_t x = 0; x + w <= area_w; x += w)
      pixman_image_composite32(PIXMAN_OP_OVER, src.p, mask.p, dst.p, x, y, 0, 0, x, y, w, h);
}

// ---- OpenCV ---------------------------------------------------------------

cv::Mat mat(std::uint8_t* pixels, const Fixture& f) { return cv::Mat(f.h, f.w, CV_8UC4, pixels); }

// A scratch image per size, made once outside the timing.
cv::Mat& scratch(const Fixture& f, int type, int w, int h) {
  static std::map<std::tuple<int, int, int>, cv::Mat> cache;
  cv::Mat& m = cache[{type, w, h}];
  if (m.empty()) m.create(h, w, type);
  (void)f;
  return m;
}

Case peer(std::string name, unsigned writes,
          std::function<void(const Fixture&)> run, bool per_call = false,
          std::function<double(const Fixture&)> pixels = nullptr) {
  if (!pixels) pixels = [](const Fixture& f) { return double(f.w) * double(f.h); };
  return Case{std::move(name), "", writes, per_call, std::move(pixels),
              [run = std::move(run)](const Api&, const Fixture& f) { run(f); }};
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
    c.push_back(peer(std::string("pixman:") + name, kDst,
                     [o](const Fixture& f) { pixman_composite(o, f, false); }));
  }
  c.push_back(peer("pixman:OVER_solid_mask", kDst,
                   [](const Fixture& f) { pixman_composite(PIXMAN_OP_OVER, f, true); }));
  c.push_back(peer("pixman:fill", kDst, [](const Fixture& f) {
    pixman_fill(reinterpret_cast<std::uint32_t*>(f.dst_pixels()), f.w, 32, 0, 0, f.w, f.h,
                0xFFC87828u);
  }));
  // The same tilt as the projective export's case: source = (x, y) / (1 + y / 1024).
  c.push_back(peer("pixman:projective_nearest", kDst, [](const Fixture& f) {
    PixmanImage src(bits_image(f.src_pixels(), f));
    PixmanImage dst(bits_image(f.dst_pixels(), f));
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[2][1] = pixman_double_to_fixed(1.0 / 1024.0);
    pixman_image_set_transform(src.p, &t);
    pixman_image_set_filter(src.p, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, src.p, nullptr, dst.p, 0, 0, 0, 0, 0, 0, f.w, f.h);
  }));

  // The general homography of BitmapFilter34/general in pixman's terms: rows
  // counted from the top (y = H − 1 − m on both sides), the matrix scaled by
  // 1 / k so that its entries fit 16.16 fixed point.
  c.push_back(peer("pixman:projective_nearest/general", kDst, [](const Fixture& f) {
    PixmanImage src(bits_image(f.src_pixels(), f));
    PixmanImage dst(bits_image(f.dst_pixels(), f));
    const auto& k = zelt_bench::kGeneralHomography;
    const double flip[3][3] = {{1, 0, 0}, {0, -1, double(f.h - 1)}, {0, 0, 1}};
    double m[3][3], fm[3][3], p[3][3];
    for (int i = 0; i < 9; ++i) m[i / 3][i % 3] = k[i] / double(k[8]);
    const auto mul = [](const double (&x)[3][3], const double (&y)[3][3], double (&out)[3][3]) {
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = x[i][0] * y[0][j] + x[i][1] * y[1][j] + x[i][2] * y[2][j];
    };
    mul(flip, m, fm);
    mul(fm, flip, p);
    pixman_transform_t t;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t.matrix[i][j] = pixman_double_to_fixed(p[i][j]);
    pixman_image_set_transform(src.p, &t);
    pixman_image_set_filter(src.p, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, src.p, nullptr, dst.p, 0, 0, 0, 0, 0, 0, f.w, f.h);
  }));
  // OVER with the solid mask on the narrow rectangles and the sprites of
  // BitmapBLT, one composite per rectangle on images made once per run.
  for (int w : zelt_bench::kNarrowWidths)
    c.push_back(peer(
        "pixman:OVER_solid_mask/narrow:" + std::to_string(w), kDst,
        [w](const Fixture& f) { pixman_rects(f, w, f.h, w, f.h); }, false,
        [w](const Fixture& f) { return double(w) * double(f.h); }));
  for (int side : zelt_bench::kSpriteSides)
    c.push_back(peer(
        "pixman:OVER_solid_mask/sprite:" + std::to_string(side), kDst,
        [side](const Fixture& f) { pixman_rects(f, side, side, f.w, f.h); }, false,
        [side](const Fixture& f) {
          return double(f.w / side * side) * double(f.h / side * side);
        }));

  for (int k : {3, 5, 9})
    c.push_back(peer("cv:filter2D_" + std::to_string(k) + "x" + std::to_string(k), kDst,
                     [k](const Fixture& f) {
                       const cv::Mat kernel = cv::Mat::ones(k, k, CV_32F) / float(k * k);
                       cv::Mat dst = mat(f.dst_pixels(), f);
                       cv::filter2D(mat(f.src_pixels(), f), dst, -1, kernel, cv::Point(-1, -1), 0,
                                    cv::BORDER_REPLICATE);
                     }));
  c.push_back(peer("cv:warpPerspective_nearest", kDst, [](const Fixture& f) {
    const cv::Matx33d m(1, 0, 0, 0, 1, 0, 0, 1.0 / 1024.0, 1);
    cv::Mat dst = mat(f.dst_pixels(), f);
    cv::warpPerspective(mat(f.src_pixels(), f), dst, m, dst.size(),
                        cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT);
  }));
  c.push_back(peer("cv:mosaic_8x8", kDst, [](const Fixture& f) {
    cv::Mat dst = mat(f.dst_pixels(), f);
    cv::Mat& small = scratch(f, CV_8UC4, f.w / 8, f.h / 8);
    cv::resize(dst, small, small.size(), 0, 0, cv::INTER_AREA);
    cv::resize(small, dst, dst.size(), 0, 0, cv::INTER_NEAREST);
  }));
  c.push_back(peer("cv:convertTo", kDst, [](const Fixture& f) {
    cv::Mat m = mat(f.dst_pixels(), f);
    m.convertTo(m, -1, 1.2, 10.0);
  }));
  // The same work on the ripple's 401 × 401 walk box.
  c.push_back(peer(
      "cv:convertTo_box401", kDst,
      [](const Fixture& f) {
        cv::Mat m = mat(f.dst_pixels(), f);
        const cv::Rect box = cv::Rect(f.w / 2 - 200, f.h / 2 - 200, 401, 401) &
                             cv::Rect(0, 0, f.w, f.h);
        cv::Mat roi = m(box);
        roi.convertTo(roi, -1, 1.2, 10.0);
      },
      false,
      [](const Fixture& f) {
        const cv::Rect box = cv::Rect(f.w / 2 - 200, f.h / 2 - 200, 401, 401) &
                             cv::Rect(0, 0, f.w, f.h);
        return double(box.area());
      }));
  c.push_back(peer("cv:transform_sepia", kDst, [](const Fixture& f) {
    const cv::Matx44f sepia(0.131f, 0.534f, 0.272f, 0, 0.168f, 0.686f, 0.349f, 0, 0.189f, 0.769f,
                            0.393f, 0, 0, 0, 0, 1);
    cv::Mat dst = mat(f.dst_pixels(), f);
    cv::transform(mat(f.src_pixels(), f), dst, sepia);
  }));
  c.push_back(peer("cv:cvtColor_gray", kDst, [](const Fixture& f) {
    cv::Mat dst = mat(f.dst_pixels(), f);
    cv::Mat& grey = scratch(f, CV_8UC1, f.w, f.h);
    cv::cvtColor(mat(f.src_pixels(), f), grey, cv::COLOR_BGRA2GRAY);
    cv::cvtColor(grey, dst, cv::COLOR_GRAY2BGRA);
  }));
  for (int t : {1, 5}) {
    c.push_back(peer("cv:circle/thickness:" + std::to_string(t), kNone,
                     [t](const Fixture& f) {
                       cv::Mat dst = mat(f.dst_pixels(), f);
                       cv::circle(dst, cv::Point(f.w / 2, f.h / 2), 200,
                                  cv::Scalar(40, 120, 200, 255), t, cv::LINE_8);
                     },
                     true));
    c.push_back(peer("cv:ellipse/thickness:" + std::to_string(t), kNone,
                     [t](const Fixture& f) {
                       cv::Mat dst = mat(f.dst_pixels(), f);
                       cv::ellipse(dst, cv::Point(f.w / 2, f.h / 2), cv::Size(200, 120), 0, 0, 360,
                                   cv::Scalar(40, 120, 200, 255), t, cv::LINE_8);
                     },
                     true));
  }
  return c;
}

void register_case(const Case& c, const Api& api, const Fixture& f, const std::string& size) {
  auto* b = benchmark::RegisterBenchmark(
      (c.name + "/" + size).c_str(), [c, &api, &f](benchmark::State& state) {
        for (auto _ : state) {
          f.restore(c.writes, c.right_half);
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

}  // namespace

int main(int argc, char** argv) {
  cv::setNumThreads(1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  static zelt_test::HostArena host(zelt_bench::kArenaBytes);
  static const Api api = native_api();
  static std::vector<Fixture> fixtures;
  fixtures.reserve(std::size(zelt_bench::kSizes));
  for (const auto s : zelt_bench::kSizes) fixtures.push_back(zelt_bench::make_fixture(host, s.w, s.h));

  static std::vector<Case> cases = zelt_bench::export_cases();
  for (auto& p : peer_cases()) cases.push_back(std::move(p));

  for (const auto& f : fixtures) {
    const std::string size = zelt_bench::size_name({f.w, f.h});
    for (const auto& c : cases) {
      if (!c.export_name.empty() && api.find(c.export_name) == nullptr) continue;
      register_case(c, api, f, size);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
