/*
 * Turns each scene into one real call of an export and shows it on an HTML page with pictures
 * before and after. render_scene does the work: it loads the inputs into an arena, saves them,
 * makes the call, saves the bitmaps whose bytes changed and composes a command line that repeats
 * the call. render_gallery collects the results into a contents list and sections, while
 * first_picture runs the same path without writing files, to learn which picture a scene would
 * yield. Picture names and anchors are built from scene names, so those must be unique.
 */
#include "gallery.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "invoke.h"
#include "png_io.h"
#include "reference.h"
#include "scenes.h"

namespace zeltfx {

namespace {

// Works in one pass over the input, so the '&' of an entity just written is not escaped again: a<b
// becomes a&lt;b. Single quotes pass through, so attribute values holding this text need double
// quotes.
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
    // Tolerates a list of names shorter than the arguments; the kind mark at the end of a name is
    // not shown.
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
          // Long arrays are cut after 24 values: one of 30 prints 24 of them, then the total. This
          // break leaves the loop over the values, not the switch, so the closing bracket is still
          // written.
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

// The role label of each bitmap parameter, from the reference.
std::string role_of(const zelt::ParamDoc& p) {
  std::string r(p.role);
  for (char& c : r)
    if (c == '_') c = ' ';
  return r;
}

// The form of an array on the command line, such as 1,2,3. An empty array gives an empty string,
// which the caller has to quote.
std::string join_values(const std::vector<std::int32_t>& v) {
  std::string out;
  for (std::size_t k = 0; k < v.size(); ++k) {
    out += k ? "," : "";
    out += std::to_string(v[k]);
  }
  return out;
}

// `file` is relative to the gallery's folder, and `label` is plain text that is escaped only when
// the page is written.
struct Figure {
  std::string file, label;
};

// An empty `call` marks a scene that was not run because its export has no address; a scene that
// ran has at least the export's name and parentheses there.
struct Rendered {
  std::string caption, call, result, command, expect;
  bool random = false, refused = false;
  std::vector<Figure> before, after;
};

// Runs the scene; writes its pictures into `dir` unless it is empty.
Rendered render_scene(const Scene& s, const std::string& dir) {
  const zelt::ExportInfo* e = find_export(s.exported);
  if (e == nullptr) throw std::runtime_error("scene " + s.name + ": unknown export " + s.exported);
  void* address = export_address(*e);
  // Not an error: render_gallery counts such a scene as skipped, and first_picture passes over it
  // because `after` is empty.
  if (address == nullptr) return {};
  const auto names = param_names(*e);
  const zelt::ExportDoc& doc = *find_doc(e->name);
  // The code below uses an argument's index to look up its parameter, so the counts are checked
  // before anything is loaded.
  if (names.size() != s.args.size())
    throw std::runtime_error("scene " + s.name + ": wrong number of arguments");

  // The arena must hold all bitmaps and arrays at once. A 100x50 image adds 20000 bytes of pixels
  // and 320 of spare room to the base of one MiB.
  std::size_t bytes = std::size_t{1} << 20;
  for (const SceneArg& a : s.args)
    bytes += static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 4 + 256 +
             a.values.size() * 4 + 64;
  zelt_test::HostArena host(bytes);

  Rendered out;
  out.caption = s.caption;
  out.call = call_text(s, names);
  out.random = s.exported == "BitmapBlendBLT" && s.args.size() > 8 &&
               s.args[8].value == 12;  // dissolve draws from a clock-seeded generator
  std::vector<std::int32_t> args;
  // Each bitmap once: its id, its bytes before the call, the parameters naming it.
  struct Bitmap {
    // `params` holds argument positions, which label_of turns into role names; with more than one
    // position the label would join them with "and".
    std::int32_t id;
    std::vector<std::uint8_t> before;
    std::vector<std::size_t> params;
  };
  std::vector<Bitmap> bitmaps;
  for (std::size_t i = 0; i < s.args.size(); ++i) {
    const SceneArg& a = s.args[i];
    switch (a.kind) {
      case SceneArg::Kind::Image: {
        Image img;
        if (!make_sample(a.sample, a.width, a.height, img))
          throw std::runtime_error("scene " + s.name + ": unknown sample " + a.sample);
        const std::int32_t id = load_bitmap(host, img);
        args.push_back(id);
        // The bytes are copied before the call, as the export may write into the bitmap itself and
        // the original would be lost for the comparison.
        bitmaps.push_back({id, host.bytes(id), {i}});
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
  // Scenes name one sample twice where they mean the same bitmap only when
  // the same id is passed; every image argument here is its own bitmap.
  auto label_of = [&](const Bitmap& b) {
    std::string l;
    for (std::size_t k = 0; k < b.params.size(); ++k) {
      l += k ? " and " : "";
      l += role_of(doc.params[b.params[k]]);
    }
    return l;
  };
  auto write = [&](const std::string& file, std::int32_t id) {
    // With no folder nothing is written, yet the file names are still worked out, which is what
    // first_picture relies on.
    if (dir.empty()) return;
    std::string error;
    if (!write_png(dir + "/" + file, store_bitmap(host, id), error)) throw std::runtime_error(error);
  };
  std::vector<std::string> in_file(bitmaps.size());
  for (std::size_t k = 0; k < bitmaps.size(); ++k) {
    // Numbered from 1 by bitmap, not by argument: a scene "x" with arguments image, integer, image
    // saves x-in1.png and x-in2.png.
    in_file[k] = s.name + "-in" + std::to_string(k + 1) + ".png";
    write(in_file[k], bitmaps[k].id);
    out.before.push_back({in_file[k], label_of(bitmaps[k])});
  }
  // The inputs have to be on disk by now, since this call may overwrite them in memory.
  const CallResult r = call_export(*e, address, args);
  out.result = e->result == zelt::ResultKind::Text ? r.text : std::to_string(r.value);
  // Zero counts as a refusal for a truth result, and for a plain value only where the reference
  // says so. Elsewhere zero is an ordinary answer, and a text result is not marked as refused.
  out.refused = r.value == 0 && (e->result == zelt::ResultKind::Truth ||
                                 (e->result == zelt::ResultKind::Value && doc.zero_refuses));
  std::vector<std::string> result_file(bitmaps.size());
  for (std::size_t k = 0; k < bitmaps.size(); ++k) {
    // Starts as the input picture and stays so when the bytes did not change, so the repeated
    // command is then expected to give back its input.
    result_file[k] = in_file[k];
    if (host.bytes(bitmaps[k].id) == bitmaps[k].before) continue;
    result_file[k] = s.name + "-out" + std::to_string(k + 1) + ".png";
    write(result_file[k], bitmaps[k].id);
    out.after.push_back({result_file[k], label_of(bitmaps[k]) + ", result"});
  }

  // The zeltfx command that repeats the call on the saved inputs, in the
  // gallery's folder, and which of its outputs equals which picture.
  std::ostringstream cmd;
  cmd << "zeltfx " << s.exported;
  std::size_t changed_roles = 0;
  // Adds up booleans to count the bitmap parameters documented as changed. This depends on the
  // documentation, not on whether this call changed a pixel, and it decides how the outputs are
  // named below.
  for (const auto& p : doc.params) changed_roles += p.kind == zelt::ParamKind::Bitmap && p.changed;
  std::size_t next_bitmap = 0;
  std::string outputs, expect;
  for (std::size_t i = 0; i < s.args.size(); ++i) {
    const SceneArg& a = s.args[i];
    const auto& p = doc.params[i];
    switch (a.kind) {
      case SceneArg::Kind::Image: {
        // Counts image arguments in the same order as the loading loop, so k picks the matching
        // entry of in_file and result_file.
        const std::size_t k = next_bitmap++;
        cmd << " " << in_file[k];
        if (p.changed) {
          const std::string file =
              changed_roles == 1 ? "out.png" : "out-" + std::string(p.name) + ".png";
          // With one changed bitmap the option is "-o out.png". With two, each needs its
          // parameter's name, as in "-o dst=out-dst.png".
          outputs += changed_roles == 1 ? " -o " + file : " -o " + std::string(p.name) + "=" + file;
          expect += expect.empty() ? "" : " ";
          // Pairs the command's output with the picture it should equal, such as
          // out.png=x-out1.png; pairs are separated by spaces.
          expect += file + "=" + result_file[k];
        }
        break;
      }
      case SceneArg::Kind::Int: cmd << " " << a.value; break;
      case SceneArg::Kind::Array:
        // An empty array is written as a pair of quotes, so that the shell still passes an
        // argument and the later ones keep their positions.
        cmd << " " << (a.values.empty() ? std::string("\"\"") : join_values(a.values));
        break;
    }
  }
  // The -o options are gathered apart during the loop so that they follow all positional
  // arguments.
  out.command = cmd.str() + outputs;
  out.expect = expect;
  return out;
}

std::vector<Scene> all_scenes() {
  std::vector<Scene> scenes;
  // This order is the order of the page. Scenes of one export must stand next to each other,
  // because render_gallery opens a new section, with the export's name as its id, whenever the
  // name changes.
  for (auto* family : {frame_scenes, compose_scenes, color_scenes, draw_scenes, filter_scenes,
                       effects_scenes})
    for (Scene& s : family()) scenes.push_back(std::move(s));
  return scenes;
}

// The class names here are those written by render_gallery and the self-check script. The
// narrow-screen rule comes last so that it overrides the column width set earlier.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:0 auto;padding:1em;max-width:76em;background:#eee;"
    "line-height:1.4}"
    "nav ul{columns:16em;padding-left:1.5em}section{margin-top:2em}"
    ".scene{background:#fff;padding:.8em;margin:1em 0;border-radius:4px}"
    ".caption{margin:0;font-weight:bold}code,pre{font-size:.85em;overflow-wrap:anywhere}"
    ".scene>code{display:block;margin:.3em 0;white-space:pre-wrap}"
    "pre{white-space:pre-wrap;word-break:break-all;background:#f4f4f4;padding:.4em;margin:.3em 0}"
    ".row{display:flex;flex-wrap:wrap;gap:.8em;background:#5a6270;padding:.8em;"
    "border-radius:4px}"
    "figure{margin:0;max-width:100%}figcaption{color:#fff;font-size:.85em;margin-top:.2em}"
    "img{display:block;max-width:100%;height:auto;outline:1px solid #000;"
    "background:repeating-conic-gradient(#bbb 0 25%,#fff 0 50%) 0 0/16px 16px;"
    "image-rendering:pixelated}"
    ".none{color:#fff;margin:0}.broken{outline:3px solid red}"
    "@media (max-width:40em){body{padding:.4em}nav ul{columns:1}}";

// Marks what does not load and records the outcome on the page, so a
// headless browser (and a reader) can see it.
constexpr const char* kSelfCheck =
    "<script>addEventListener('load',function(){var bad=[];"
    "document.querySelectorAll('img').forEach(function(i){if(!i.complete||!i.naturalWidth){"
    "bad.push('image '+i.getAttribute('src'));i.classList.add('broken');}});"
    "document.querySelectorAll('a[href^=\"#\"]').forEach(function(a){var id="
    "decodeURIComponent(a.getAttribute('href').slice(1));if(!document.getElementById(id))"
    "bad.push('anchor '+id);});"
    "var d=document.documentElement;d.setAttribute('data-width',d.scrollWidth+' of '+innerWidth);"
    "d.setAttribute('data-check',bad.length?'failed: '+bad.join(', ')"
    ":'ok '+document.images.length+' images');});</script>\n";

}  // namespace

// The export is really called, scene by scene, until one changes a bitmap. The result is empty if
// the export has no scenes, is not built or changes no pixel in them.
std::optional<Picture> first_picture(std::string_view exported) {
  for (const Scene& s : all_scenes()) {
    if (s.exported != exported) continue;
    const Rendered r = render_scene(s, "");
    if (r.after.empty()) continue;
    // The anchor has to match the id that render_gallery gives the scene's block.
    return Picture{"scene-" + s.name, r.after.front().file};
  }
  return std::nullopt;
}

int render_gallery(const std::string& dir) {
  // With an error code the call reports failure without throwing, and a folder that already exists
  // is no failure.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::cerr << "zeltfx: cannot create the folder " << dir << ": " << ec.message() << "\n";
    return 1;
  }
  const std::vector<Scene> scenes = all_scenes();

  // Both parts grow in the same loop but are kept apart, because the contents list stands before
  // all sections on the page.
  std::ostringstream body, toc;
  int rendered = 0, skipped = 0;
  std::string family;
  for (const Scene& s : scenes) {
    const Rendered r = render_scene(s, dir);
    // Must come before the section handling, so that an export with no rendered scene leaves
    // neither an empty section nor a contents entry.
    if (r.call.empty()) {
      ++skipped;
      continue;
    }
    ++rendered;
    // A change of export closes the previous section and list item before opening the next; the
    // first export has nothing to close.
    if (s.exported != family) {
      if (!family.empty()) body << "</section>\n";
      if (!family.empty()) toc << "</li>\n";
      family = s.exported;
      const zelt::ExportDoc* d = find_doc(family);
      body << "<section id=\"" << family << "\"><h2>" << html_escape(family) << "</h2>\n<p>"
           << html_escape(d ? std::string(d->summary) : "") << " <a href=\"../docs/reference.md#"
           << family << "\">reference</a> · <a href=\"#contents\">contents</a>"
           << "</p>\n";
      // The item stays open so that the links of this export's scenes can follow on the same line.
      toc << "<li><a href=\"#" << family << "\">" << family << "</a>:";
    }
    toc << " <a href=\"#scene-" << s.name << "\">" << html_escape(s.name) << "</a>";
    // The command's block also carries data for checking it by machine: data-expect holds the
    // output pairs, data-random marks results that vary between runs, and data-refused marks a
    // call that was turned down.
    body << "<div class=scene id=\"scene-" << s.name << "\"><p class=caption>"
         << html_escape(r.caption) << "</p>\n<code>" << html_escape(r.call) << " → "
         << html_escape(r.result) << "</code>\n<pre class=cmd data-expect=\"" << html_escape(r.expect)
         << "\"" << (r.random ? " data-random" : "") << (r.refused ? " data-refused" : "") << ">"
         << html_escape(r.command)
         << "</pre>\n<div class=row>";
    for (const auto& f : r.before)
      body << "<figure><img src=\"" << f.file << "\" alt=\"" << html_escape(f.label)
           << "\"><figcaption>" << html_escape(f.label) << "</figcaption></figure>";
    for (const auto& f : r.after)
      body << "<figure><img src=\"" << f.file << "\" alt=\"" << html_escape(f.label)
           << "\"><figcaption>" << html_escape(f.label) << "</figcaption></figure>";
    if (r.after.empty()) body << "<p class=none><em>no pixel changed</em></p>";
    body << "</div></div>\n";
  }
  // Closes the last section and item, which no later change of export would do. If no scene was
  // rendered, nothing is open.
  if (!family.empty()) {
    body << "</section>\n";
    toc << "</li>\n";
  }
  // Opened only after all scenes have run, so an exception from one of them leaves an earlier
  // index.html as it was, though some pictures may already be replaced.
  std::ofstream html(dir + "/index.html");
  html << "<!doctype html>\n<html lang=en><head><meta charset=utf-8>\n"
          "<meta name=viewport content=\"width=device-width,initial-scale=1\">\n"
          "<title>zeltcore effects gallery</title>\n<style>"
       << kStyle << "</style></head><body>\n"
       << "<h1>zeltcore effects gallery</h1>\n<p>Each scene is one call of an export on sample "
          "images that zeltfx draws itself. The call and its result stand above the pictures; "
          "each picture is labelled with the bitmap's role (destination, source, …), and the "
          "result pictures follow the inputs. Transparent pixels show the checkerboard. The "
          "command below the call repeats it on the saved inputs when run in this folder "
          "(zeltfx is build/native/bin/zeltfx); <code>zeltfx help EXPORT</code> explains every "
          "parameter.</p>\n<nav id=contents><h2>Contents</h2><ul>\n"
       << toc.str() << "</ul></nav>\n"
       << body.str() << kSelfCheck << "</body></html>\n";
  // A stream that failed to open or to write keeps its error state, so one test after the output
  // covers both.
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
