#include "gallery.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "invoke.h"
#include "png_io.h"
#include "scenes.h"

namespace zeltfx {

namespace {

std::string html_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string call_text(const Scene& s, const std::vector<std::string>& names) {
  std::ostringstream os;
  os << s.exported << "(";
  for (std::size_t i = 0; i < s.args.size(); ++i) {
    if (i) os << ", ";
    std::string n = i < names.size() ? names[i] : "?";
    if (!n.empty() && (n.back() == '@' || n.back() == '&')) n.pop_back();
    os << n << "=";
    const SceneArg& a = s.args[i];
    switch (a.kind) {
      case SceneArg::Kind::Image:
        os << a.sample << " " << a.width << "x" << a.height;
        break;
      case SceneArg::Kind::Int:
        os << a.value;
        break;
      case SceneArg::Kind::Array: {
        os << "[";
        for (std::size_t k = 0; k < a.values.size(); ++k) {
          if (k) os << ",";
          if (k == 24) {
            os << "… " << a.values.size() << " values";
            break;
          }
          os << a.values[k];
        }
        os << "]";
        break;
      }
    }
  }
  os << ")";
  return os.str();
}

struct Rendered {
  std::string caption, call, result;
  std::vector<std::string> before, after;
};

Rendered render_scene(const Scene& s, const std::string& dir) {
  const zelt::ExportInfo* e = find_export(s.exported);
  if (e == nullptr) throw std::runtime_error("scene " + s.name + ": unknown export " + s.exported);
  void* address = export_address(*e);
  if (address == nullptr) return {};
  const auto names = param_names(*e);
  if (names.size() != s.args.size())
    throw std::runtime_error("scene " + s.name + ": wrong number of arguments");

  std::size_t bytes = std::size_t{1} << 20;
  for (const SceneArg& a : s.args)
    bytes += static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 4 + 256 +
             a.values.size() * 4 + 64;
  zelt_test::HostArena host(bytes);

  Rendered out;
  out.caption = s.caption;
  out.call = call_text(s, names);
  std::vector<std::int32_t> args;
  std::vector<std::pair<std::int32_t, std::vector<std::uint8_t>>> bitmaps;
  for (const SceneArg& a : s.args) {
    switch (a.kind) {
      case SceneArg::Kind::Image: {
        Image img;
        if (!make_sample(a.sample, a.width, a.height, img))
          throw std::runtime_error("scene " + s.name + ": unknown sample " + a.sample);
        const std::int32_t id = load_bitmap(host, img);
        args.push_back(id);
        bitmaps.emplace_back(id, host.bytes(id));
        break;
      }
      case SceneArg::Kind::Int:
        args.push_back(a.value);
        break;
      case SceneArg::Kind::Array:
        args.push_back(host.array(a.values));
        break;
    }
  }
  // Inputs as they were before the call (each bitmap once).
  for (std::size_t k = 0; k < bitmaps.size(); ++k) {
    bool seen = false;
    for (std::size_t j = 0; j < k; ++j) seen = seen || bitmaps[j].first == bitmaps[k].first;
    if (seen) continue;
    const std::string file = s.name + "-in" + std::to_string(k + 1) + ".png";
    std::string error;
    if (!write_png(dir + "/" + file, store_bitmap(host, bitmaps[k].first), error))
      throw std::runtime_error(error);
    out.before.push_back(file);
  }
  const CallResult r = call_export(*e, address, args);
  out.result = e->result == zelt::ResultKind::Text ? r.text : std::to_string(r.value);
  for (std::size_t k = 0; k < bitmaps.size(); ++k) {
    bool seen = false;
    for (std::size_t j = 0; j < k; ++j) seen = seen || bitmaps[j].first == bitmaps[k].first;
    if (seen || host.bytes(bitmaps[k].first) == bitmaps[k].second) continue;
    const std::string file = s.name + "-out" + std::to_string(k + 1) + ".png";
    std::string error;
    if (!write_png(dir + "/" + file, store_bitmap(host, bitmaps[k].first), error))
      throw std::runtime_error(error);
    out.after.push_back(file);
  }
  return out;
}

}  // namespace

int render_gallery(const std::string& dir) {
  mkdir(dir.c_str(), 0755);
  std::vector<Scene> scenes;
  for (auto* family : {frame_scenes, compose_scenes, color_scenes, draw_scenes, filter_scenes,
                       effects_scenes})
    for (Scene& s : family()) scenes.push_back(std::move(s));

  std::ostringstream body;
  int rendered = 0, skipped = 0;
  std::string family;
  for (const Scene& s : scenes) {
    const Rendered r = render_scene(s, dir);
    if (r.call.empty()) {
      ++skipped;
      continue;
    }
    ++rendered;
    if (s.exported != family) {
      family = s.exported;
      body << "<h2>" << html_escape(family) << "</h2>\n";
    }
    body << "<div class=scene><p class=caption>" << html_escape(r.caption) << "</p>\n<code>"
         << html_escape(r.call) << " → " << html_escape(r.result) << "</code>\n<div class=row>";
    for (const auto& f : r.before)
      body << "<figure><img src=\"" << f << "\"><figcaption>before</figcaption></figure>";
    for (const auto& f : r.after)
      body << "<figure><img src=\"" << f << "\"><figcaption>after</figcaption></figure>";
    if (r.after.empty()) body << "<p><em>no pixel changed</em></p>";
    body << "</div></div>\n";
  }
  std::ofstream html(dir + "/index.html");
  html << "<!doctype html>\n<html><head><meta charset=utf-8><title>zeltcore effects "
          "gallery</title>\n<style>body{font-family:sans-serif;margin:2em;background:#eee}"
          "figure{display:inline-block;margin:0 1em 0 0}img{background:repeating-conic-gradient("
          "#ccc 0 25%,#fff 0 50%) 0 0/16px 16px;image-rendering:pixelated;max-width:480px}"
          "code{display:block;margin:.3em 0;white-space:pre-wrap}.scene{background:#fff;"
          "padding:1em;margin:1em 0}.caption{margin:0;font-weight:bold}</style></head><body>\n"
          "<h1>zeltcore effects gallery</h1>\n<p>Each picture is one call of an export on sample "
          "images that zeltfx draws itself; the call and its result stand above it.</p>\n"
       << body.str() << "</body></html>\n";
  if (!html) {
    std::cerr << "zeltfx: cannot write " << dir << "/index.html\n";
    return 1;
  }
  std::cout << "gallery: " << rendered << " scenes rendered";
  if (skipped) std::cout << ", " << skipped << " skipped (export not built)";
  std::cout << "\n";
  return 0;
}

}  // namespace zeltfx
