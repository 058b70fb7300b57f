// Times the exports of the real zeltcore.dll, as a 32-bit host loads it, on
// the cases and sizes of the native benchmark, beside memcpy of the same
// bytes in the same process, in the same warm regime (see cases.h). Prints
// Google-Benchmark-style JSON (median of the repetitions, per call) for
// bench/summary.py, and its progress on stderr every 20 s.
//
//   zelt_dll_timing [--repetitions=N] [--min_time=SECONDS] [--filter=REGEX]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "cases.h"

namespace {

using zelt_bench::Api;
using zelt_bench::Case;
using zelt_bench::Fixture;

Api dll_api(HMODULE dll) {
  Api a;
#define ZELT_EXPORT(ordinal, name, kind, ready, params) \
  a.name = reinterpret_cast<decltype(a.name)>(reinterpret_cast<void*>(GetProcAddress(dll, #name)));
#include "frame/export_list.inc"
#undef ZELT_EXPORT
  return a;
}

double now_seconds() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / double(frequency.QuadPart);
}

// Mean seconds per call over one repetition: calls until min_time of timed
// work has passed (at least 3), each from freshly prepared bitmaps.
double one_repetition(const Case& c, const Api& api, const Fixture& f,
                      const std::vector<zelt_bench::Block>& blocks, double min_time) {
  double total = 0;
  int calls = 0;
  while (calls < 3 || total < min_time) {
    zelt_bench::prepare(f, c.writes, c.reads, blocks);
    const double t0 = now_seconds();
    c.run(api, f);
    total += now_seconds() - t0;
    ++calls;
  }
  return total / calls;
}

std::string json_escape(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = 5;
  double min_time = 0.1;
  std::string filter;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--repetitions=", 0) == 0) repetitions = std::max(1, std::atoi(arg.c_str() + 14));
    else if (arg.rfind("--min_time=", 0) == 0) min_time = std::atof(arg.c_str() + 11);
    else if (arg.rfind("--filter=", 0) == 0) filter = arg.substr(9);
    else {
      std::fprintf(stderr, "usage: %s [--repetitions=N] [--min_time=S] [--filter=REGEX]\n", argv[0]);
      return 2;
    }
  }
  HMODULE dll = LoadLibraryA("zeltcore.dll");
  if (dll == nullptr) {
    std::fprintf(stderr, "zeltcore.dll not found\n");
    return 1;
  }
  const Api api = dll_api(dll);
  zelt_test::HostArena host(zelt_bench::kArenaBytes);
  std::vector<Fixture> fixtures;
  for (const auto s : zelt_bench::kSizes) fixtures.push_back(zelt_bench::make_fixture(host, s.w, s.h));
  const std::vector<Case> cases = zelt_bench::export_cases();

  // The chosen cases of both sizes; repetitions go round them in turn, so
  // that each case's repetitions spread over the whole run, as its
  // references' do.
  struct Item {
    const Fixture* f;
    const Case* c;
    std::string name;
    std::vector<zelt_bench::Block> blocks;
    std::vector<double> reps;
  };
  std::vector<Item> items;
  const std::regex chosen(filter);
  for (std::size_t i = 0; i < fixtures.size(); ++i) {
    const Fixture& f = fixtures[i];
    const std::string size = zelt_bench::size_name({f.w, f.h});
    for (const auto& c : cases) {
      if (!c.export_name.empty() && api.find(c.export_name) == nullptr) continue;
      if (!zelt_bench::runs_at(c, i)) continue;
      const std::string name = c.name + "/" + size;
      if (!filter.empty() && !std::regex_search(name, chosen)) continue;
      items.push_back({&f, &c, name, c.blocks ? c.blocks(f) : std::vector<zelt_bench::Block>{}, {}});
    }
  }
  const double start = now_seconds();
  double told = start;
  std::size_t done = 0;
  for (int r = 0; r < repetitions; ++r)
    for (auto& item : items) {
      item.reps.push_back(one_repetition(*item.c, api, *item.f, item.blocks, min_time));
      ++done;
      if (now_seconds() - told >= 20) {
        told = now_seconds();
        std::fprintf(stderr, "zelt_dll_timing: %zu of %zu case repetitions done, %.0f s\n", done,
                     items.size() * std::size_t(repetitions), told - start);
      }
    }

  std::printf("{\n  \"context\": {\"library\": \"zeltcore.dll\", \"build\": \"i686 under wine\"},\n");
  std::printf("  \"benchmarks\": [");
  bool first = true;
  for (auto& item : items) {
    std::vector<double>& reps = item.reps;
    std::sort(reps.begin(), reps.end());
    const std::size_t n = reps.size();
    const double median = n % 2 ? reps[n / 2] : (reps[n / 2 - 1] + reps[n / 2]) / 2;
    std::printf("%s\n    {\"name\": \"%s_median\", \"run_name\": \"%s\", \"aggregate_name\": \"median\", "
                "\"real_time\": %.6f, \"time_unit\": \"us\", \"pixels\": %.0f, \"per_call\": %d}",
                first ? "" : ",", json_escape(item.name).c_str(), json_escape(item.name).c_str(),
                median * 1e6, item.c->pixels(*item.f), item.c->per_call ? 1 : 0);
    first = false;
  }
  std::printf("\n  ]\n}\n");
  FreeLibrary(dll);
  return 0;
}
