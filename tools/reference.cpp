/*
 * Produces the export reference in four forms from one documentation table: JSON, the declarations
 * block of the C header, command-line help and a markdown page. Documentation rows and export
 * table rows are paired by position, not by name, so the generators depend on the agreement that
 * check_reference tests. The small helpers shape the text: wrap and comment_text fill lines,
 * prototype lays out declarations, and ascii makes the last pass over the header. Nothing here
 * keeps state between calls; each generator builds and returns a string.
 */
#include "reference.h"

#include <cctype>
#include <sstream>

#include "invoke.h"

#ifndef ZELT_VERSION
// Used when the build defines no version; the value ends up in the JSON.
#define ZELT_VERSION "0.0.0"
#endif

namespace zeltfx {

namespace {

using zelt::ExportDoc;
using zelt::ExportInfo;
using zelt::ParamDoc;
using zelt::ParamKind;

// These words are written to the JSON and the markdown table, so changing one changes the output
// format. The return after the switch covers a value outside the enumeration.
std::string_view kind_name(ParamKind k) {
  switch (k) {
    case ParamKind::Bitmap: return "bitmap";
    case ParamKind::Int: return "int";
    case ParamKind::Array: return "array";
    case ParamKind::Record: return "record";
  }
  return "int";
}

// Returns the text with its surrounding quotes. Bytes from 0x80 up are copied unchanged, so UTF-8
// input stays UTF-8.
std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string upper(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Joins the refusal conditions into one sentence part: "a, b or c".
std::string joined(const std::vector<std::string_view>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Two items give "a or b" and three give "a; b; or c". The semicolons keep a condition that
    // contains a comma recognisable as one item.
    if (i) out += i + 1 == items.size() ? (items.size() > 2 ? "; or " : " or ") : "; ";
    out += items[i];
  }
  return out;
}

// A markdown table cell: a bar inside the text would end the cell.
std::string cell(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

// Either bound may be missing: 0 and 255 give "0 .. 255", a lone minimum 1 gives "1 and above",
// and no bounds give an empty string, which callers take as no range to show.
std::string range_text(const ParamDoc& p) {
  if (p.min && p.max) return std::to_string(*p.min) + " .. " + std::to_string(*p.max);
  if (p.min) return std::to_string(*p.min) + " and above";
  if (p.max) return "up to " + std::to_string(*p.max);
  return "";
}

// Value, Zero and One share int32_t through the default. The types must agree with the ones
// call_export uses to read the results, or the header would describe a different call.
std::string c_result_type(zelt::ResultKind k) {
  switch (k) {
    case zelt::ResultKind::Truth: return "zelt_truth";
    case zelt::ResultKind::Text: return "const char*";
    default: return "int32_t";
  }
}

std::string c_params(const ExportDoc& d) {
  // In C, empty parentheses would leave the parameters unspecified, so an export without any is
  // declared with void.
  if (d.params.empty()) return "void";
  std::string out;
  for (std::size_t i = 0; i < d.params.size(); ++i) {
    if (i) out += ", ";
    out += "int32_t ";
    out += d.params[i].name;
  }
  return out;
}

// Wraps `text` to lines of at most `width` characters, each starting with
// `lead` (the first with `first`).
std::string wrap(std::string_view text, std::string_view first, std::string_view lead,
                 std::size_t width) {
  std::string out, line(first);
  std::size_t line_chars = first.size();
  bool empty_line = true;
  std::istringstream words{std::string(text)};
  for (std::string w; words >> w;) {
    // Characters, not bytes: UTF-8 continuation bytes do not count.
    std::size_t chars = 0;
    // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80. "×" is two bytes
    // but adds 1 to the count.
    for (char c : w) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // The empty_line test lets a word longer than the width stand alone on its line, rather than
    // leaving a line with only the prefix before it.
    if (!empty_line && line_chars + 1 + chars > width) {
      out += line + "\n";
      line = std::string(lead);
      line_chars = lead.size();
      empty_line = true;
    }
    if (!empty_line) {
      line += " ";
      ++line_chars;
    }
    line += w;
    line_chars += chars;
    empty_line = false;
  }
  return out + line + "\n";
}

// Markdown tables and code are kept out of the header comments; their
// lines are shown as they are.
std::string comment_text(std::string_view details, std::string_view lead) {
  // Consecutive plain lines are gathered in para and refilled as one paragraph. An empty line, a
  // table line or a line indented by four spaces ends the paragraph, and so does the end of the
  // text.
  std::string out;
  std::istringstream in{std::string(details)};
  std::string para;
  auto flush = [&] {
    if (!para.empty()) out += wrap(para, lead, lead, 96);
    para.clear();
  };
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      flush();
      // The prefix loses its trailing spaces on blank lines, so " * " becomes " *". Blank lines
      // before any output are dropped.
      std::string blank(lead);
      while (!blank.empty() && blank.back() == ' ') blank.pop_back();
      if (!out.empty()) out += blank + "\n";
    } else if (line[0] == '|' || line.rfind("    ", 0) == 0) {
      // The pending paragraph must go out first, or the table or code line would appear ahead of
      // the text that introduces it.
      flush();
      out += std::string(lead) + line + "\n";
    } else {
      if (!para.empty()) para += " ";
      para += line;
    }
  }
  flush();
  return out;
}

std::string enum_block(const ParamDoc& p) {
  std::ostringstream os;
  os << "typedef enum " << p.enum_type << " {\n";
  for (std::size_t i = 0; i < p.choices.size(); ++i) {
    const auto& c = p.choices[i];
    const std::string text = wrap(c.doc, "  /* ", "   * ", 93);
    // The text ends in a newline. If that is its first newline, the comment is a single line and
    // is closed on it; otherwise the closing mark gets a line of its own.
    if (text.find('\n') + 1 == text.size())
      os << text.substr(0, text.size() - 1) << " */\n";
    else
      os << text << "   */\n";
    // The last constant has no comma after it, because older C standards do not allow one there.
    os << "  " << p.constant_prefix << upper(c.name) << " = " << c.value
       << (i + 1 < p.choices.size() ? "," : "") << "\n";
  }
  os << "} " << p.enum_type << ";\n";
  return os.str();
}

// The header is plain ASCII, so every compiler reads it under any code page.
std::string ascii(std::string_view s) {
  static const std::pair<std::string_view, std::string_view> kMap[] = {
      {"−", "-"}, {"×", "*"}, {"÷", "/"}, {"≥", ">="}, {"≤", "<="}, {"≡", "=="},
      {"π", "pi"}, {"…", "..."}, {"→", "->"}, {"²", "^2"}, {"·", "*"}, {"’", "'"}};
  std::string out;
  // Tries each mapped sequence at the current byte and skips the whole sequence on a match, so "≥"
  // becomes ">=" without leaving stray bytes.
  for (std::size_t i = 0; i < s.size();) {
    bool done = false;
    for (const auto& [from, to] : kMap) {
      if (s.substr(i, from.size()) == from) {
        out += to;
        i += from.size();
        done = true;
        break;
      }
    }
    if (done) continue;
    out += static_cast<unsigned char>(s[i]) < 0x80 ? s[i] : '?';
    ++i;
  }
  return out;
}

// "ZELT_API type ZELT_CALL name(" followed by the parameters, wrapped under
// the opening parenthesis.
std::string prototype(std::string_view lead, const ExportDoc& d) {
  // The indent is as long as the text up to and including the parenthesis: for "int32_t f(" it is
  // 10 spaces, so continued parameters line up under the first.
  std::string head = std::string(lead) + std::string(d.name) + "(";
  const std::string indent(head.size(), ' ');
  std::string out = head, line = head;
  const std::string params = c_params(d);
  std::istringstream in(params);
  std::vector<std::string> parts;
  // Splitting at commas works because c_params puts them only between parameters. An export
  // without parameters yields the single part "void".
  for (std::string part; std::getline(in, part, ',');) {
    if (!part.empty() && part[0] == ' ') part.erase(0, 1);
    parts.push_back(part);
  }
  out.clear();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string piece = parts[i] + (i + 1 < parts.size() ? "," : ");");
    // A line may reach 100 characters, counting the space before the piece. While the line is no
    // longer than the indent it holds no parameter yet, so the first one stays beside the
    // parenthesis however long it is.
    if (line.size() > indent.size() && line.size() + 1 + piece.size() > 100) {
      out += line + "\n";
      line = indent + piece;
    } else {
      line += (line.size() > indent.size() && line.back() != '(' ? " " : "") + piece;
    }
  }
  return out + line + "\n";
}

}  // namespace

std::string refusal_sentence(const ExportDoc& d) {
  // Without refusal conditions the result is empty; callers test for that case themselves before
  // wrapping it, since wrap would still produce a line.
  return d.refusals.empty() ? "" : "Refused when " + joined(d.refusals) + ".";
}

// The names appear in the JSON, the help and the markdown page, whose introduction explains the
// same five words.
std::string_view result_name(zelt::ResultKind k) {
  switch (k) {
    case zelt::ResultKind::Truth: return "truth";
    case zelt::ResultKind::Value: return "value";
    case zelt::ResultKind::Zero: return "zero";
    case zelt::ResultKind::One: return "one";
    case zelt::ResultKind::Text: return "text";
  }
  return "value";
}

// Searches in table order for an exact, case-sensitive name. The pointer refers to a row of the
// documentation table itself, not to a copy.
const ExportDoc* find_doc(std::string_view name) {
  for (const auto& d : zelt::export_docs())
    if (d.name == name) return &d;
  return nullptr;
}

// Gathers all problems it finds, one per line, instead of stopping at the first; an empty string
// means that the two tables agree. The generators index both tables with the same i, so a missing
// or swapped row would attach one export's ordinal and result type to another's text.
std::string check_reference() {
  std::ostringstream err;
  const auto& docs = zelt::export_docs();
  if (docs.size() != zelt::kExports.size())
    err << docs.size() << " reference rows for " << zelt::kExports.size() << " exports\n";
  // Stops at the shorter table, so a difference in row count is reported without reading past
  // either end.
  for (std::size_t i = 0; i < docs.size() && i < zelt::kExports.size(); ++i) {
    const ExportInfo& e = zelt::kExports[i];
    const ExportDoc& d = docs[i];
    if (d.name != e.name) {
      err << "row " << i + 1 << " documents " << d.name << ", the table has " << e.name << "\n";
      // The remaining checks would compare two different exports and only add noise.
      continue;
    }
    if (d.summary.empty() || d.result_doc.empty()) err << e.name << ": no summary or result\n";
    // "×/" counts as well because ascii later writes "×" as "*", which would turn it into the end
    // of a comment in the header.
    if (d.details.find("*/") != std::string::npos || d.details.find("×/") != std::string::npos)
      err << e.name << ": the details would end a C comment\n";
    const auto names = param_names(e);
    if (names.size() != d.params.size()) {
      err << e.name << ": " << d.params.size() << " documented parameters, " << names.size()
          << " in the table\n";
      // The loop below indexes d.params by the table's names, so it may run only when both counts
      // are equal.
      continue;
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
      const ParamDoc& p = d.params[k];
      std::string n = names[k];
      // param_names yields no empty names, so back() is valid. "src@" gives the mark '@' and the
      // name "src"; an unmarked "level" gives 'l', which matches neither mark, and is compared
      // whole.
      const char mark = n.back();
      if (mark == '@' || mark == '&') n.pop_back();
      if (n != p.name) err << e.name << ": parameter " << k + 1 << " is " << n << ", not " << p.name << "\n";
      const bool bitmap = p.kind == ParamKind::Bitmap;
      const bool address = p.kind == ParamKind::Array || p.kind == ParamKind::Record;
      // Tests both directions: a bitmap must have '@' and nothing else may, and an array or record
      // must have '&' and nothing else may. An integer marked '&' is therefore reported too.
      if (bitmap != (mark == '@') || address != (mark == '&'))
        err << e.name << "." << p.name << ": kind " << kind_name(p.kind) << " disagrees with the table\n";
      if (p.doc.empty()) err << e.name << "." << p.name << ": no meaning\n";
      // The header carries the texts in C comments.
      for (std::string_view t : {p.doc, p.outside, p.unit, p.length})
        if (t.find("*/") != t.npos || t.find("×/") != t.npos)
          err << e.name << "." << p.name << ": a text would end a C comment\n";
      if (address && p.length.empty()) err << e.name << "." << p.name << ": no length\n";
      if (bitmap && p.role.empty()) err << e.name << "." << p.name << ": no role\n";
      // A missing bound does not restrict the choices on that side.
      for (const auto& c : p.choices)
        if ((p.min && c.value < *p.min) || (p.max && c.value > *p.max))
          err << e.name << "." << p.name << ": choice " << c.name << " outside the range\n";
      if (!p.choices.empty() && (p.enum_type.empty() || p.constant_prefix.empty()))
        err << e.name << "." << p.name << ": choices without a C enum\n";
    }
  }
  return err.str();
}

// Writes the JSON by hand, in table order and with fixed indentation, so equal tables give
// identical text. Strings go through json_string; numbers are written directly.
std::string reference_json() {
  std::ostringstream os;
  os << "{\n  \"library\": \"zeltcore\",\n  \"version\": " << json_string(ZELT_VERSION)
     << ",\n  \"length_grammar\": "
     << json_string("C integer arithmetic over parameter names (+ - * / %, division truncating "
                    "toward zero), max(a, b), width(bitmap), height(bitmap) and record[i], the "
                    "i-th 32-bit integer of an array or record parameter; a length below 0 reads "
                    "nothing")
     << ",\n  \"exports\": [\n";
  const auto& docs = zelt::export_docs();
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const ExportDoc& d = docs[i];
    const ExportInfo& e = zelt::kExports[i];
    os << "    {\n      \"name\": " << json_string(d.name) << ",\n      \"ordinal\": " << e.ordinal
       << ",\n      \"result\": " << json_string(result_name(e.result))
       << ",\n      \"summary\": " << json_string(d.summary)
       << ",\n      \"details\": " << json_string(d.details)
       << ",\n      \"result_doc\": " << json_string(d.result_doc) << ",\n      \"refusals\": [";
    for (std::size_t k = 0; k < d.refusals.size(); ++k)
      os << (k ? ", " : "") << json_string(d.refusals[k]);
    os << "],\n      \"params\": [";
    for (std::size_t k = 0; k < d.params.size(); ++k) {
      const ParamDoc& p = d.params[k];
      os << (k ? "," : "") << "\n        {\"name\": " << json_string(p.name)
         << ", \"kind\": " << json_string(kind_name(p.kind));
      if (p.kind == ParamKind::Bitmap)
        os << ", \"role\": " << json_string(p.role)
           << ", \"changed\": " << (p.changed ? "true" : "false");
      os << ",\n         \"doc\": " << json_string(p.doc) << ", \"unit\": " << json_string(p.unit);
      // Bounds and default are optional and their keys are left out when unset, so a reader must
      // not take a missing "min" as 0.
      if (p.kind == ParamKind::Int) {
        if (p.min) os << ", \"min\": " << *p.min;
        if (p.max) os << ", \"max\": " << *p.max;
        if (p.preset) os << ", \"default\": " << *p.preset;
      }
      if (!p.outside.empty()) os << ",\n         \"outside\": " << json_string(p.outside);
      if (!p.choices.empty()) {
        os << ",\n         \"c_enum\": " << json_string(p.enum_type) << ", \"choices\": [";
        for (std::size_t c = 0; c < p.choices.size(); ++c) {
          const auto& ch = p.choices[c];
          os << (c ? "," : "") << "\n           {\"value\": " << ch.value
             << ", \"name\": " << json_string(ch.name)
             << ", \"constant\": " << json_string(std::string(p.constant_prefix) + upper(ch.name))
             << ", \"doc\": " << json_string(ch.doc) << "}";
        }
        os << "]";
      }
      if (!p.length.empty()) {
        // A plain number stays a number; an expression is a string.
        bool digits = true;
        // A length of "16" is written as 16, while "n * 2" becomes a quoted string. The test for
        // an empty length above is needed, since an empty text would count as all digits and leave
        // the key without a value.
        for (char c : p.length) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        os << ",\n         \"length\": " << (digits ? std::string(p.length) : json_string(p.length));
      }
      if (!p.default_values.empty()) {
        os << ", \"default_values\": [";
        for (std::size_t v = 0; v < p.default_values.size(); ++v)
          os << (v ? "," : "") << p.default_values[v];
        os << "]";
      }
      os << "}";
    }
    os << (d.params.empty() ? "]" : "\n      ]") << "\n    }" << (i + 1 < docs.size() ? "," : "")
       << "\n";
  }
  os << "  ]\n}\n";
  return os.str();
}

// Puts the enums first, then the declarations with their comments, then the pointer types, all
// between the begin and end markers. Declarations and pointer types sit inside extern "C", so C++
// callers link to unmangled names.
std::string header_block() {
  std::ostringstream os;
  os << kHeaderBegin << "\n\n";
  // Mode constants, one enum per mode family.
  os << "/* Named choices of the mode-like parameters. The exports take them as int32_t. */\n";
  for (const auto& d : zelt::export_docs())
    for (const auto& p : d.params)
      if (!p.choices.empty()) os << "/* " << d.name << " `" << p.name << "`. */\n" << enum_block(p) << "\n";

  os << "#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n";
  const auto& docs = zelt::export_docs();
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const ExportDoc& d = docs[i];
    const ExportInfo& e = zelt::kExports[i];
    // Opens the comment that stays open across the parameters, result, refusals and details until
    // the closing line before the prototype. Each piece in between has to start its lines with "
    // *".
    os << wrap(std::string(d.name) + " (ordinal " + std::to_string(e.ordinal) + "): " +
                   std::string(d.summary),
               "/* ", " * ", 96);
    for (const auto& p : d.params) {
      std::string head = std::string(p.name);
      if (p.kind == ParamKind::Bitmap) head += p.changed ? " (bitmap id, changed)" : " (bitmap id, read)";
      if (p.kind == ParamKind::Array || p.kind == ParamKind::Record)
        head += " (32-bit address of " + std::string(p.length) + " int32)";
      std::string text = head + ": " + std::string(p.doc);
      if (!p.unit.empty()) text += " Unit: " + std::string(p.unit) + ".";
      const std::string range = range_text(p);
      if (!range.empty()) text += " Range " + range + ".";
      if (!p.outside.empty()) text += " " + std::string(p.outside);
      if (!p.choices.empty()) text += " See " + std::string(p.enum_type) + ".";
      // Continued lines are indented two spaces deeper than the parameter's name, so the names
      // stand out in the list.
      os << wrap(text, " *   ", " *     ", 96);
    }
    os << wrap("Result: " + std::string(d.result_doc), " * ", " * ", 96);
    if (!d.refusals.empty())
      os << wrap(refusal_sentence(d), " * ", " * ", 96);
    // The " *" line separates the details from the result, as comment_text drops leading blank
    // lines.
    if (!d.details.empty()) os << " *\n" << comment_text(d.details, " * ");
    os << " */\n";
    os << prototype("ZELT_API " + c_result_type(e.result) + " ZELT_CALL ", d) << "\n";
  }
  os << "/* Function-pointer types for hosts that look the exports up by name\n"
        " * (GetProcAddress): zelt_<export>_fn. */\n";
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const ExportDoc& d = docs[i];
    const std::string lead = "typedef " + c_result_type(zelt::kExports[i].result) +
                             "(ZELT_CALL* zelt_" + std::string(d.name) + "_fn)";
    // prototype puts the name directly before the parenthesis, but in a pointer type the name is
    // already inside the lead. With an empty name the output reads "typedef int32_t(ZELT_CALL*
    // zelt_f_fn)(" followed by the parameters.
    ExportDoc unnamed = d;
    unnamed.name = "";
    os << prototype(lead, unnamed);
  }
  os << "\n#ifdef __cplusplus\n}\n#endif\n\n" << kHeaderEnd << "\n";
  // Runs over the finished text, so summaries, units and choices are covered without converting
  // each one.
  return ascii(os.str());
}

// Expects d to be the row that documents e: the ordinal and result kind come from e, everything
// else from d.
std::string export_help(const ExportInfo& e, const ExportDoc& d) {
  std::ostringstream os;
  os << d.name << " (ordinal " << e.ordinal << ", result: " << result_name(e.result) << ")\n";
  os << wrap(d.summary, "  ", "  ", 88) << "\n";
  os << "usage: zeltfx " << d.name;
  for (const auto& p : d.params) os << " " << p.name;
  // The output option is shown only if at least one bitmap parameter is changed; otherwise there
  // is no picture to save.
  bool changes = false;
  for (const auto& p : d.params) changes = changes || (p.kind == ParamKind::Bitmap && p.changed);
  os << (changes ? " -o OUT.png" : "") << "\n\n";
  for (const auto& p : d.params) {
    std::string head = "  " + std::string(p.name);
    switch (p.kind) {
      case ParamKind::Bitmap: head += p.changed ? "  PNG file, changed" : "  PNG file, read"; break;
      case ParamKind::Array:
      case ParamKind::Record: head += "  comma-separated list of " + std::string(p.length) + " integers"; break;
      // Range, unit and suggested value are added only where they exist, for example "  level  int
      // 0 .. 255, try 128".
      case ParamKind::Int: {
        const std::string range = range_text(p);
        head += "  int";
        if (!range.empty()) head += " " + range;
        if (!p.unit.empty()) head += " " + std::string(p.unit);
        if (p.preset) head += ", try " + std::to_string(*p.preset);
        break;
      }
    }
    os << head << "\n" << wrap(p.doc, "      ", "      ", 88);
    if (!p.outside.empty()) os << wrap(p.outside, "      ", "      ", 88);
    for (const auto& c : p.choices)
      os << "        " << c.value << "  " << c.name << ": " << c.doc << "\n";
    if (!p.default_values.empty()) {
      std::string v;
      for (std::size_t k = 0; k < p.default_values.size(); ++k) {
        // The comma goes before every value but the first, giving a list in the comma-separated
        // form the parameter takes.
        v += k ? "," : "";
        v += std::to_string(p.default_values[k]);
      }
      os << "      for example " << v << "\n";
    }
  }
  if (!d.details.empty()) os << "\n" << comment_text(d.details, "  ");
  os << "\n" << wrap("Result: " + std::string(d.result_doc), "  ", "  ", 88);
  if (!d.refusals.empty()) os << wrap(refusal_sentence(d), "  ", "  ", 88);
  return os.str();
}

// The picture callback supplies a file and an anchor for an export name, or nothing. gallery_dir
// is put before both links as it is, so it must be right relative to where the page is stored.
std::string reference_markdown(const PictureOf& picture, std::string_view gallery_dir) {
  std::ostringstream os;
  os << "# zeltcore export reference\n\n"
        "<!-- Generated by `zeltfx reference --markdown` from src/frame/export_docs.h; "
        "a test keeps it up to date. -->\n\n"
        "Every export takes 32-bit arguments and uses the C calling convention (cdecl on 32-bit "
        "Windows); `include/zeltcore.h` declares them with the same documentation, named "
        "constants for the modes and function-pointer types `zelt_<export>_fn`. Array and "
        "record parameters take the 32-bit address of 32-bit integers in host memory. A refused "
        "call changes no pixel.\n\n"
        "A bitmap parameter takes a bitmap id, from which the library follows the host's "
        "records to the pixels (pointers and integers 32-bit little-endian, offsets in "
        "bytes):\n\n"
        "| record | at | offset | content |\n|---|---|---|---|\n"
        "| host object | id × 2 | 16 | address of the host bitmap |\n"
        "| host bitmap | | 8 | address of the pixel store (0: the bitmap has no pixels) |\n"
        "| pixel store | | 8 | address of a `BITMAPINFOHEADER` (width at +4, height at +8) |\n"
        "| | | 12 | first pixel of the top row |\n"
        "| | | 16 | lowest-addressed pixel (first pixel of the bottom row) |\n\n"
        "Records that cannot describe pixels are a bitmap without pixels too: a 0 at any link "
        "of the chain, a negative width or height, more than 2^31 − 1 bytes of pixels, or, for "
        "at least one pixel, null pixel pointers or a top row that is not (height − 1) × width × "
        "4 bytes above the lowest one. A 0 × h or w × 0 bitmap is an empty bitmap whatever its "
        "pointers.\n\n"
        "Pixels are four bytes: 0 blue, 1 green, 2 red, 3 alpha (0 transparent, 255 opaque); "
        "rows are packed and run toward lower addresses, so the bottom row comes first in "
        "memory, but coordinates count rows from the top, row 0 being the top row. A host "
        "without records of its own builds them with `include/zeltcore_host.h`, which also "
        "keeps every address below 4 GiB as the ids and arrays need on both builds.\n\n"
        "Result kinds: **truth** is one byte, 1 carried out (also when nothing changed) or 0 "
        "refused, read only the low 8 bits; **value** is a 32-bit value; **zero** and **one** "
        "are constants that do not tell whether anything changed; **text** is the address of a "
        "static text.\n\n"
        "Array lengths are integer expressions in C notation over the parameter names: "
        "`width(b)` and `height(b)` of a bitmap, `r[i]` the i-th integer of an array or record, "
        "`max(a, b)`; a length below 0 reads nothing.\n\n"
        "Pictures come from the effects gallery, which `bash scripts/build.sh` renders into "
        "`build/gallery/`.\n\n## Contents\n\n";
  const auto& docs = zelt::export_docs();
  // The links point at the explicit anchors written before each heading. The headings begin with
  // the ordinal, so anchors derived from them would not equal the bare name.
  for (std::size_t i = 0; i < docs.size(); ++i)
    os << "- [" << zelt::kExports[i].ordinal << " " << docs[i].name << "](#" << docs[i].name
       << ") — " << docs[i].summary << "\n";
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const ExportDoc& d = docs[i];
    const ExportInfo& e = zelt::kExports[i];
    os << "\n<a id=\"" << d.name << "\"></a>\n\n## " << e.ordinal << " " << d.name << "\n\n"
       << d.summary << "\n\n```c\n"
       << prototype(c_result_type(e.result) + " ", d) << "```\n\n";
    if (!d.params.empty()) {
      os << "| # | parameter | kind | meaning | unit | range | outside the range | try |\n"
            "|---|---|---|---|---|---|---|---|\n";
      for (std::size_t k = 0; k < d.params.size(); ++k) {
        const ParamDoc& p = d.params[k];
        std::string kind(kind_name(p.kind));
        // Replaces the plain word "bitmap" with the role and whether the pixels change, such as
        // "bitmap (source, read)".
        if (p.kind == ParamKind::Bitmap) kind = "bitmap (" + std::string(p.role) + (p.changed ? ", changed)" : ", read)");
        if (!p.length.empty()) kind += ", " + std::string(p.length) + " × int32";
        std::string doc(p.doc);
        if (!p.choices.empty()) doc += " Choices below.";
        std::string tryv = p.preset ? std::to_string(*p.preset) : "";
        // Listed values take precedence over a single preset. At most 12 are shown, to keep the
        // table narrow: 13 values give the first 12 followed by ",…".
        if (!p.default_values.empty()) {
          tryv.clear();
          for (std::size_t v = 0; v < p.default_values.size() && v < 12; ++v) {
            tryv += v ? "," : "";
            tryv += std::to_string(p.default_values[v]);
          }
          if (p.default_values.size() > 12) tryv += ",…";
        }
        // Texts that may contain a bar pass through cell, because length expressions and
        // descriptions are free text.
        os << "| " << k + 1 << " | `" << p.name << "` | " << cell(kind) << " | " << cell(doc)
           << " | " << p.unit << " | " << range_text(p) << " | " << cell(p.outside) << " | "
           << tryv << " |\n";
      }
      os << "\n";
      for (const auto& p : d.params) {
        // Parameters with choices get their own table after the main one, since a markdown cell
        // cannot hold a table.
        if (p.choices.empty()) continue;
        os << "`" << p.name << "` (`" << p.enum_type << "`):\n\n| value | constant | effect |\n"
              "|---|---|---|\n";
        for (const auto& c : p.choices)
          os << "| " << c.value << " | `" << p.constant_prefix << upper(c.name) << "` | "
             << cell(c.doc) << " |\n";
        os << "\n";
      }
    }
    // The details go out unwrapped, so their own markdown tables and code blocks keep working.
    if (!d.details.empty()) os << d.details << "\n\n";
    os << "**Result** (" << result_name(e.result) << "): " << d.result_doc << "\n\n";
    if (!d.refusals.empty()) os << "**Refused when** " << joined(d.refusals) << ".\n\n";
    // An export without a picture simply gets no image line. Otherwise the image is itself a link
    // to its scene in the gallery's index page.
    if (auto pic = picture(d.name))
      os << "[![" << d.name << " in the gallery](" << gallery_dir << "/" << pic->file << ")]("
         << gallery_dir << "/index.html#" << pic->anchor << ")\n";
  }
  return os.str();
}

}  // namespace zeltfx
