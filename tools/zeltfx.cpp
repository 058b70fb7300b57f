// zeltfx: applies one export of the library to PNG images, or renders the
// effects gallery.
//
//   zeltfx list
//   zeltfx EXPORT ARG... [-o OUT.png] [--max-mib N]
//   zeltfx gallery DIR
//   zeltfx digest
//
// Bitmap parameters take a PNG file (or "-" for a bitmap without pixels),
// address parameters a comma-separated list of integers placed in host
// memory, every other parameter a 32-bit integer. The changed destination
// (the parameter named "destination", else the first bitmap) is written to
// OUT.png and the export's result is printed. `digest` prints one line per
// gallery scene and per export over a fixed series of random calls, for
// comparing two builds byte for byte.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "digest.h"
#include "gallery.h"
#include "invoke.h"
#include "png_io.h"
#include "test_host.h"

namespace zeltfx {

namespace {

constexpr std::uint64_t kDefaultMaxMib = 256;

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::optional<std::int32_t> parse_int(const std::string& s) {
  if (s.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 0);
  if (errno != 0 || end == s.c_str() || *end != '\0') return std::nullopt;
  if (v < INT32_MIN || v > UINT32_MAX) return std::nullopt;
  // Values up to 2^32 - 1 are accepted as their 32-bit pattern.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

std::vector<std::int32_t> parse_list(const std::string& name, const std::string& s) {
  std::vector<std::int32_t> out;
  std::size_t at = 0;
  while (at <= s.size()) {
    const std::size_t comma = std::min(s.find(',', at), s.size());
    const auto v = parse_int(s.substr(at, comma - at));
    if (!v) throw Failure(name + ": not a list of integers: \"" + s + "\"");
    out.push_back(*v);
    at = comma + 1;
  }
  return out;
}

int usage() {
  std::cerr << "usage: zeltfx list\n"
               "       zeltfx EXPORT ARG... [-o OUT.png] [--max-mib N]\n"
               "       zeltfx gallery DIR\n"
               "       zeltfx digest\n";
  return 2;
}

int list_exports() {
  for (const auto& e : zelt::kExports) {
    std::cout << e.ordinal << "\t" << e.name << (e.ready ? "" : " (not built)") << "\t";
    for (const auto& p : param_names(e)) std::cout << " " << p;
    std::cout << "\n";
  }
  return 0;
}

int run_export(const std::vector<std::string>& argv) {
  const zelt::ExportInfo* e = find_export(argv[0]);
  if (e == nullptr) throw Failure("unknown export \"" + argv[0] + "\" (see zeltfx list)");
  void* address = export_address(*e);
  if (address == nullptr) throw Failure(std::string(e->name) + " is not built yet");

  std::vector<std::string> values;
  std::string out_path;
  std::uint64_t max_mib = kDefaultMaxMib;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    if (argv[i] == "-o" || argv[i] == "--max-mib") {
      if (i + 1 >= argv.size()) throw Failure(argv[i] + " needs a value");
      if (argv[i] == "-o") {
        out_path = argv[++i];
      } else {
        const auto v = parse_int(argv[++i]);
        if (!v || *v <= 0) throw Failure("--max-mib needs a positive integer");
        max_mib = static_cast<std::uint64_t>(*v);
      }
    } else {
      values.push_back(argv[i]);
    }
  }
  const auto names = param_names(*e);
  if (values.size() != names.size()) {
    std::string expected;
    for (const auto& n : names) expected += " " + n;
    throw Failure(std::string(e->name) + " takes " + std::to_string(names.size()) +
                  " arguments:" + expected + " (got " + std::to_string(values.size()) + ")");
  }

  // Read every image first, so the host memory can be sized exactly.
  const std::uint64_t max_bytes = max_mib << 20;
  std::vector<std::optional<Image>> images(names.size());
  std::uint64_t needed = std::uint64_t{1} << 20;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].back() != '@' || values[i] == "-") continue;
    Image img;
    std::string error;
    if (!read_png(values[i], max_bytes, img, error)) throw Failure(error);
    needed += img.bgra.size() + 256;
    if (needed > max_bytes + (std::uint64_t{1} << 20))
      throw Failure("the images together exceed the memory limit of " + std::to_string(max_mib) +
                    " MiB");
    images[i] = std::move(img);
  }
  std::vector<std::vector<std::int32_t>> lists(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].back() != '&') continue;
    lists[i] = parse_list(names[i], values[i]);
    needed += lists[i].size() * 4 + 64;
  }

  zelt_test::HostArena host(static_cast<std::size_t>(needed));
  std::vector<std::int32_t> args(names.size());
  std::optional<std::size_t> output;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& n = names[i];
    if (n.back() == '@') {
      args[i] = images[i] ? load_bitmap(host, *images[i]) : host.pixelless_bitmap();
      if (images[i] && (!output || n == "destination@")) output = i;
    } else if (n.back() == '&') {
      args[i] = host.array(lists[i]);
    } else {
      const auto v = parse_int(values[i]);
      if (!v) throw Failure(n + ": not a 32-bit integer: \"" + values[i] + "\"");
      args[i] = *v;
    }
  }

  const CallResult r = call_export(*e, address, args);
  if (e->result == zelt::ResultKind::Text)
    std::cout << r.text << "\n";
  else
    std::cout << "result: " << r.value << "\n";

  if (!out_path.empty()) {
    if (!output) throw Failure(std::string(e->name) + " changes no image; drop -o");
    std::string error;
    if (!write_png(out_path, store_bitmap(host, args[*output]), error)) throw Failure(error);
  }
  return 0;
}

}  // namespace

}  // namespace zeltfx

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.empty()) return zeltfx::usage();
    if (args[0] == "list") return zeltfx::list_exports();
    if (args[0] == "digest" && args.size() == 1) return zeltfx::print_digests(std::cout);
    if (args[0] == "gallery") {
      if (args.size() != 2) return zeltfx::usage();
      return zeltfx::render_gallery(args[1]);
    }
    if (args[0] == "-h" || args[0] == "--help") {
      zeltfx::usage();
      return 0;
    }
    return zeltfx::run_export(args);
  } catch (const std::exception& e) {
    std::cerr << "zeltfx: " << e.what() << "\n";
    return 1;
  }
}
