// zeltfx: applies one export of the library to PNG images, prints the
// export reference, or renders the effects gallery.
//
//   zeltfx list | help EXPORT | EXPORT --help | --version
//   zeltfx EXPORT ARG... [-o OUT.png | -o PARAM=OUT.png]... [--no-output] [--max-mib N]
//   zeltfx reference --json | --markdown [GALLERY] | --header | --update SRC | --check
//   zeltfx gallery DIR
//   zeltfx digest
//
// Bitmap parameters take a PNG file (or "-" for a bitmap without pixels; the
// same file named twice is one bitmap), address parameters a comma-separated
// list of integers placed in host memory (its length is checked against what
// the export reads), every other parameter a 32-bit integer. The changed
// bitmaps are written to the -o files, and the export's result is printed.
// `digest` prints one line per gallery scene and per export over a fixed
// series of random calls, for comparing two builds byte for byte.
//
// Exit codes: 0 done, 1 bad input (nothing was called or written), 2 wrong
// usage, 3 the export refused the call (nothing written).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "digest.h"
#include "length_expr.h"
#include "reference.h"
#include "gallery.h"
#include "invoke.h"
#include "png_io.h"
#include "test_host.h"

namespace zeltfx {

namespace {

// Counted in MiB; run_export shifts it left by 20, so 256 becomes 268435456 bytes. The option
// --max-mib replaces it for one run.
constexpr std::uint64_t kDefaultMaxMib = 256;
constexpr int kExitBadInput = 1, kExitUsage = 2, kExitRefused = 3;

// Ends in main's std::exception handler, which prints the message and exits with 1. Other standard
// exceptions take the same way out.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Gives an empty result, not an exception, so that each caller can name the argument in its own
// message. The whole string has to be the number: "12x" and "" both fail.
std::optional<std::int32_t> parse_int(const std::string& s) {
  if (s.empty()) return std::nullopt;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would make a
  // good number look bad.
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8, not 10.
  const long long v = std::strtoll(s.c_str(), &end, 0);
  if (errno != 0 || end == s.c_str() || *end != '\0') return std::nullopt;
  // Accepts -2147483648 to 4294967295, so a colour or a mask can be typed unsigned: 4294967295
  // comes back as -1.
  if (v < INT32_MIN || v > UINT32_MAX) return std::nullopt;
  // Values up to 2^32 - 1 are accepted as their 32-bit pattern.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// An empty string is an empty list, but an empty item inside a list is an error, as in "1,,2". One
// bad item rejects the whole list.
std::vector<std::int32_t> parse_list(const std::string& name, const std::string& s) {
  std::vector<std::int32_t> out;
  if (s.empty()) return out;
  std::size_t at = 0;
  // The test is <= so that a trailing comma is caught. For "1," the second round starts at 2, the
  // string's size, and parses an empty item, which fails. For "1,2" the last item sets at to 4 and
  // the loop ends.
  while (at <= s.size()) {
    const std::size_t comma = std::min(s.find(',', at), s.size());
    const auto v = parse_int(s.substr(at, comma - at));
    if (!v) throw Failure(name + ": not a list of integers: \"" + s + "\"");
    out.push_back(*v);
    at = comma + 1;
  }
  return out;
}

// Kept apart from Failure so that main can answer with exit code 2 and point to --help.
struct Usage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr const char* kUsage =
    "usage: zeltfx list                      exports and their parameters\n"
    "       zeltfx help EXPORT               what an export does, parameter by parameter\n"
    "       zeltfx EXPORT ARG... [-o OUT.png | -o PARAM=OUT.png]... [--no-output] [--max-mib N]\n"
    "       zeltfx reference --json | --markdown [GALLERY] | --header | --update SRC | --check\n"
    "       zeltfx gallery DIR\n"
    "       zeltfx digest\n"
    "       zeltfx --version\n"
    "Bitmap arguments are PNG files (\"-\": a bitmap without pixels; one file named twice is\n"
    "one bitmap), array arguments comma-separated integers, others 32-bit integers.\n"
    "-o OUT.png saves the first changed bitmap, -o PARAM=OUT.png the named one.\n"
    "Exit codes: 0 done, 1 bad input, 2 wrong usage, 3 the export refused the call;\n"
    "on 1, 2 and 3 nothing is written.\n";

// The caller picks stream and code together: help that was asked for goes to standard output with
// 0, an empty command line gets the same text on standard error with 2.
int usage(std::ostream& os, int code) {
  os << kUsage;
  return code;
}

int print_version() {
  std::cout << "zeltfx " << ZELT_VERSION << "\n";
  return 0;
}

int list_exports() {
  std::cout << "# ordinal  export  result  parameters\n"
               "# result: truth (1 done, 0 refused), value, zero / one (constant), text\n"
               "# name@ a bitmap: a PNG file, or - for a bitmap without pixels\n"
               "# name& a 32-bit address: a comma-separated list of integers\n"
               "# name  a 32-bit integer\n"
               "# zeltfx help EXPORT explains each parameter\n";
  for (const auto& e : zelt::kExports) {
    // Exports that are not ready are still listed, with a mark, and help works for them too;
    // run_export is what turns them down, when it finds no address.
    std::cout << e.ordinal << "\t" << e.name << (e.ready ? "" : " (not built)") << "\t"
              << result_name(e.result) << "\t";
    for (const auto& p : param_names(e)) std::cout << " " << p;
    std::cout << "\n";
  }
  return 0;
}

// A misspelt name counts as bad input, exit code 1, not as wrong usage.
const zelt::ExportInfo& known_export(const std::string& name) {
  const zelt::ExportInfo* e = find_export(name);
  if (e == nullptr) throw Failure("unknown export \"" + name + "\" (see zeltfx list)");
  return *e;
}

int print_help(const std::string& name) {
  const zelt::ExportInfo& e = known_export(name);
  std::cout << export_help(e, *find_doc(e.name));
  return 0;
}

// args[0] is the word "reference" itself and args[1] the mode. The docs are compared with the
// export table before the mode is looked at, so no mode prints or rewrites anything from a
// reference that disagrees. That is why --check has only a count left to print.
int print_reference(const std::vector<std::string>& args) {
  const std::string problems = check_reference();
  if (!problems.empty()) throw Failure("the reference disagrees with the export table: " + problems);
  const std::string what = args.size() > 1 ? args[1] : "";
  if (what == "--json" && args.size() == 2) {
    std::cout << reference_json();
  } else if (what == "--markdown" && args.size() <= 3) {
    std::cout << reference_markdown(first_picture, args.size() == 3 ? args[2] : "../build/gallery");
  } else if (what == "--header" && args.size() == 2) {
    std::cout << header_block();
  } else if (what == "--update" && args.size() == 3) {
    // Rewrites docs/reference.md and the generated part of include/zeltcore.h
    // under the source folder.
    const std::string root = args[2];
    const std::string header_path = root + "/include/zeltcore.h";
    std::ifstream in(header_path);
    std::stringstream old_header;
    old_header << in.rdbuf();
    const std::string h = old_header.str();
    const std::size_t begin = h.find(kHeaderBegin);
    const std::size_t end = h.find(kHeaderEnd);
    // Both markers have to be found, in order, before the header is opened for writing, since
    // opening it empties it. Reading through rdbuf() leaves the state of in alone, so !in still
    // tells whether the file could be opened.
    if (!in || begin == std::string::npos || end == std::string::npos || end < begin)
      throw Failure(header_path + " has no generated part to replace");
    // The replaced part runs from the begin marker through the whole line that holds the end
    // marker. header_block() therefore has to bring both markers and the last newline itself, or
    // the next update would find nothing to replace.
    const std::size_t after = h.find('\n', end);
    const std::string updated = h.substr(0, begin) + header_block() +
                                (after == std::string::npos ? "" : h.substr(after + 1));
    std::ofstream(header_path) << updated;
    std::ofstream(root + "/docs/reference.md")
        << reference_markdown(first_picture, "../build/gallery");
    std::cout << "updated " << header_path << " and " << root << "/docs/reference.md\n";
  } else if (what == "--check" && args.size() == 2) {
    std::cout << "reference: " << zelt::export_docs().size() << " exports agree with the table\n";
  } else {
    throw Usage("reference needs --json, --markdown [GALLERY], --header, --update SOURCE_DIR or "
                "--check");
  }
  return 0;
}

// Looks at the last four characters in any case, so "A.PNG" passes. The cast to unsigned char is
// needed because std::tolower is undefined for negative char values.
bool ends_with_png(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".png";
}

// Runs one export in stages: sort the command line, match -o files to bitmaps, read the images,
// parse and measure the lists, size the host memory, call, report, save. Input checks come before
// the call, and saving comes after the refusal test. The vectors values, names, out_file, images,
// lists, ints, args and before share one index, the parameter's position, which is also its index
// in doc.params.
int run_export(const std::vector<std::string>& argv) {
  const zelt::ExportInfo& e = known_export(argv[0]);
  const zelt::ExportDoc& doc = *find_doc(e.name);
  void* address = export_address(e);
  if (address == nullptr) throw Failure(std::string(e.name) + " is not built yet");

  std::vector<std::string> values;
  std::vector<std::pair<std::string, std::string>> outputs;  // parameter ("" first changed), file
  bool no_output = false;
  std::uint64_t max_mib = kDefaultMaxMib;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    if (argv[i] == "-o" || argv[i] == "--max-mib") {
      if (i + 1 >= argv.size()) throw Usage(argv[i] + " needs a value");
      if (argv[i] == "-o") {
        const std::string o = argv[++i];
        const std::size_t eq = o.find('=');
        // An equals sign separates a parameter only if text precedes it and no slash does.
        // "dst=out/a.png" names the parameter dst, while "out/a=b.png" is just a file; "./a=b.png"
        // is the way to write such a name in the current folder.
        if (eq != std::string::npos && eq > 0 && o.find('/') > eq)
          outputs.emplace_back(o.substr(0, eq), o.substr(eq + 1));
        else
          outputs.emplace_back("", o);
      } else {
        const auto v = parse_int(argv[++i]);
        // parse_int turns numbers above 2147483647 negative, so they are refused here as well.
        // What remains fits in 64 bits after the shift by 20.
        if (!v || *v <= 0) throw Failure("--max-mib needs a positive integer");
        max_mib = static_cast<std::uint64_t>(*v);
      }
    } else if (argv[i] == "--no-output") {
      no_output = true;
    } else {
      // Anything unrecognised is a value, even with a leading dash, because "-" and "-5" are
      // proper arguments. A mistyped option thus shows up in the count or in the integer check.
      values.push_back(argv[i]);
    }
  }
  const auto names = param_names(e);
  if (values.size() != names.size()) {
    std::string expected;
    for (const auto& p : doc.params) expected += " " + std::string(p.name);
    throw Failure(std::string(e.name) + " takes " + std::to_string(names.size()) +
                  " arguments:" + expected + " (got " + std::to_string(values.size()) +
                  "; zeltfx help " + std::string(e.name) + ")");
  }

  // Which bitmaps are saved where; checked before anything is read or called.
  std::vector<std::string> out_file(names.size());
  for (const auto& [param, file] : outputs) {
    if (!ends_with_png(file))
      throw Failure("-o " + file + ": zeltfx writes PNG files only; name the file .png");
    std::optional<std::size_t> at;
    // Finds the bitmap this file is for. Without a name it is the first changed bitmap that has no
    // file yet, so "-o a.png -o b.png" fills the first and the second. Bitmaps given as "-" are
    // passed over, having no pixels to save.
    for (std::size_t k = 0; k < doc.params.size() && !at; ++k) {
      const auto& p = doc.params[k];
      if (p.kind != zelt::ParamKind::Bitmap || !p.changed || values[k] == "-") continue;
      if (param.empty() ? out_file[k].empty() : p.name == param) at = k;
    }
    if (!at) {
      if (!param.empty())
        throw Failure("-o " + param + "=" + file + ": " + std::string(e.name) +
                      " changes no bitmap named " + param);
      throw Failure(std::string(e.name) + " changes no image" +
                    (outputs.size() > 1 ? " for another -o" : "") + "; drop -o " + file);
    }
    // Only a named -o can get here with the place taken, since the unnamed form skips bitmaps that
    // have a file.
    if (!out_file[*at].empty()) throw Failure("two -o for " + std::string(doc.params[*at].name));
    for (const auto& f : out_file)
      if (f == file) throw Failure("-o " + file + " is named twice");
    out_file[*at] = file;
  }
  std::string changed;
  for (std::size_t k = 0; k < doc.params.size(); ++k) {
    const auto& p = doc.params[k];
    if (p.kind == zelt::ParamKind::Bitmap && p.changed && values[k] != "-" && out_file[k].empty()) {
      changed += changed.empty() ? "" : ", ";
      changed += std::string(p.name);
    }
  }
  // One -o is enough to go on, even if other changed bitmaps stay unsaved; the error is for a run
  // whose whole effect would be lost unannounced.
  if (outputs.empty() && !changed.empty() && !no_output)
    throw Failure(std::string(e.name) + " changes " + changed +
                  ": give -o OUT.png to save it, or --no-output to print the result only");

  // Read every image first, so the host memory can be sized exactly.
  const std::uint64_t max_bytes = max_mib << 20;
  std::vector<std::optional<Image>> images(names.size());
  // Starts with 1 MiB of headroom, and the limit test below allows the same 1 MiB on top, so the
  // headroom does not count against --max-mib. Each image adds its bytes plus 256, each list four
  // bytes per integer plus 64.
  std::uint64_t needed = std::uint64_t{1} << 20;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].back() != '@' || values[i] == "-") continue;
    bool again = false;
    // A file named by an earlier bitmap parameter is neither read nor counted twice; its slot in
    // images stays empty and image_of finds the earlier one.
    for (std::size_t j = 0; j < i; ++j) again = again || (names[j].back() == '@' && values[j] == values[i]);
    if (again) continue;
    Image img;
    std::string error;
    if (!read_png(values[i], max_bytes, img, error)) throw Failure(error);
    needed += img.bgra.size() + 256;
    if (needed > max_bytes + (std::uint64_t{1} << 20))
      throw Failure("the images together exceed the memory limit of " + std::to_string(max_mib) +
                    " MiB");
    images[i] = std::move(img);
  }
  // The first parameter that names the same file holds its image.
  auto image_of = [&](std::size_t i) -> const Image* {
    for (std::size_t j = 0; j <= i; ++j)
      if (names[j].back() == '@' && values[j] == values[i] && images[j]) return &*images[j];
    return nullptr;
  };
  std::vector<std::vector<std::int32_t>> lists(names.size());
  std::vector<std::optional<std::int32_t>> ints(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].back() == '&') {
      lists[i] = parse_list(std::string(doc.params[i].name), values[i]);
      needed += lists[i].size() * 4 + 64;
    } else if (names[i].back() != '@') {
      ints[i] = parse_int(values[i]);
      if (!ints[i])
        throw Failure(std::string(doc.params[i].name) + ": not a 32-bit integer: \"" + values[i] +
                      "\"");
    }
  }

  // Array lengths against what the export reads.
  LengthContext ctx;
  auto index_of = [&](std::string_view n) -> std::optional<std::size_t> {
    for (std::size_t k = 0; k < doc.params.size(); ++k)
      if (doc.params[k].name == n) return k;
    return std::nullopt;
  };
  ctx.value = [&](std::string_view n) -> std::optional<std::int64_t> {
    const auto k = index_of(n);
    if (!k || !ints[*k]) return std::nullopt;
    return *ints[*k];
  };
  // A bitmap without pixels measures 0 × 0, so a length computed from its size comes out as 0
  // instead of failing.
  ctx.size = [&](std::string_view n, bool height) -> std::optional<std::int64_t> {
    const auto k = index_of(n);
    if (!k || names[*k].back() != '@') return std::nullopt;
    const Image* img = image_of(*k);
    if (img == nullptr) return 0;
    return height ? img->height : img->width;
  };
  // The index counts integers, not bytes: a field at byte offset 8 is index 2. An index outside
  // the list gives no value, so a short record cannot be read past its end.
  ctx.element = [&](std::string_view n, std::int64_t index) -> std::optional<std::int64_t> {
    const auto k = index_of(n);
    if (!k || index < 0 || static_cast<std::size_t>(index) >= lists[*k].size()) return std::nullopt;
    return lists[*k][static_cast<std::size_t>(index)];
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto& p = doc.params[i];
    if (p.length.empty()) continue;
    std::string error;
    const auto n = eval_length(p.length, ctx, error);
    if (!n) throw Failure(std::string(p.name) + ": cannot tell how many integers " +
                          std::string(e.name) + " reads (" + std::string(p.length) + "): " + error);
    // A negative product, such as -4 columns × 3 rows, means that no integers are wanted; cast
    // directly it would become a huge size.
    const std::size_t want = *n > 0 ? static_cast<std::size_t>(*n) : 0;
    const bool record = p.kind == zelt::ParamKind::Record;
    // Arrays have to match exactly, so a 3 × 3 kernel takes neither 8 nor 10 weights. Records may
    // be longer than the part that is read.
    if (record ? lists[i].size() < want : lists[i].size() != want)
      throw Failure(std::string(p.name) + ": " + std::string(e.name) + " reads " +
                    (record ? "at least " : "") + std::to_string(want) + " integers (" +
                    std::string(p.length) + "), " + std::to_string(lists[i].size()) + " given");
  }

  // Made only now because needed is complete only after the last list has been parsed.
  zelt_test::HostArena host(static_cast<std::size_t>(needed));
  std::vector<std::int32_t> args(names.size());
  // Maps a path to its loaded address, so that naming one file as source and target really passes
  // the same bitmap twice and the export works in place.
  std::map<std::string, std::int32_t> by_file;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].back() == '@') {
      if (values[i] == "-") {
        args[i] = host.pixelless_bitmap();
      } else if (auto it = by_file.find(values[i]); it != by_file.end()) {
        args[i] = it->second;
      } else {
        args[i] = by_file[values[i]] = load_bitmap(host, *image_of(i));
      }
    } else if (names[i].back() == '&') {
      args[i] = host.array(lists[i]);
    } else {
      args[i] = *ints[i];
    }
  }
  // Copies of the pixels from before the call. Comparing them afterwards shows whether anything
  // changed, which constant results cannot tell.
  std::vector<std::vector<std::uint8_t>> before(names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].back() == '@' && values[i] != "-") before[i] = host.bytes(args[i]);

  const CallResult r = call_export(e, address, args);
  bool any_change = false;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].back() == '@' && values[i] != "-") any_change = any_change || host.bytes(args[i]) != before[i];

  // A 0 means refusal only for truth results and for values whose docs say so. Elsewhere 0 may be
  // an ordinary answer, and the run goes on to report it and save.
  const bool refusable =
      e.result == zelt::ResultKind::Truth || (e.result == zelt::ResultKind::Value && doc.zero_refuses);
  if (refusable && r.value == 0) {
    std::string pixelless;
    // Collects the bitmaps given as "-", to offer them in the message as a possible reason for the
    // refusal.
    for (std::size_t k = 0; k < names.size(); ++k)
      if (names[k].back() == '@' && values[k] == "-") {
        pixelless += pixelless.empty() ? " Given without pixels: " : ", ";
        pixelless += std::string(doc.params[k].name);
      }
    std::cerr << "zeltfx: " << e.name << " refused the call (result 0; nothing written). "
              << refusal_sentence(doc) << (pixelless.empty() ? "" : pixelless + ".") << "\n";
    return kExitRefused;
  }
  switch (e.result) {
    case zelt::ResultKind::Text: std::cout << r.text << "\n"; break;
    case zelt::ResultKind::Zero:
    case zelt::ResultKind::One:
      std::cout << "result: " << r.value << " (always " << r.value
                << ": it does not tell whether the call was carried out; "
                << (any_change ? "pixels changed" : "no pixel changed") << ")\n";
      break;
    case zelt::ResultKind::Value:
      std::cout << "result: " << r.value;
      // Here a 0 is ambiguous, so the conditions for a refusal are printed beside it.
      if (!doc.zero_refuses && r.value == 0)
        std::cout << " (a refused call gives 0 too. " << refusal_sentence(doc) << ")";
      std::cout << "\n";
      break;
    case zelt::ResultKind::Truth:
      std::cout << "result: " << r.value << (any_change ? "" : " (carried out; no pixel changed)")
                << "\n";
      break;
  }

  // Reached only when the call was not recognised as refused, so a refusal leaves existing output
  // files as they were.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (out_file[i].empty()) continue;
    std::string error;
    if (!write_png(out_file[i], store_bitmap(host, args[i]), error)) throw Failure(error);
  }
  return 0;
}

}  // namespace

}  // namespace zeltfx

// Tries the fixed commands first and takes any other word as an export name. The Usage handler has
// to stand before the std::exception one, which would otherwise catch it too and return 1 instead
// of 2.
int main(int argc, char** argv) {
  using namespace zeltfx;
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.empty()) return usage(std::cerr, kExitUsage);
    const std::string& cmd = args[0];
    if (cmd == "-h" || cmd == "--help") return usage(std::cout, 0);
    if (cmd == "--version" || cmd == "version") return print_version();
    if (cmd == "list") return list_exports();
    if (cmd == "help") {
      if (args.size() == 1) return usage(std::cout, 0);
      if (args.size() != 2) throw Usage("help takes one export name");
      return print_help(args[1]);
    }
    if (cmd == "reference") return print_reference(args);
    if (cmd == "digest" && args.size() == 1) return print_digests(std::cout);
    if (cmd == "gallery") {
      if (args.size() != 2) throw Usage("gallery takes one folder");
      return render_gallery(args[1]);
    }
    // Comes after the known options, so only unknown ones get here; without it they would be
    // reported as unknown exports.
    if (!cmd.empty() && cmd[0] == '-') throw Usage("unknown option " + cmd);
    // Help wins wherever it stands after the export name, even among incomplete arguments.
    // run_export would count it as a value.
    for (std::size_t i = 1; i < args.size(); ++i)
      if (args[i] == "--help" || args[i] == "-h") return print_help(cmd);
    return run_export(args);
  } catch (const Usage& e) {
    std::cerr << "zeltfx: " << e.what() << " (zeltfx --help)\n";
    return kExitUsage;
  } catch (const std::exception& e) {
    std::cerr << "zeltfx: " << e.what() << "\n";
    return kExitBadInput;
  }
}
