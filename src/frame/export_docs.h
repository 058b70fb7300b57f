// The reference of every export, row by row beside the export table: what
// the export does, what its result means and when it refuses, and for each
// parameter its meaning, unit, meaningful range, a starting value for
// previews, what values outside the range do, the named choices of
// mode-like parameters and, for arrays and records, how many 32-bit
// integers the export reads. zeltfx prints it (`help`, `reference --json`,
// `--markdown`, `--header`); the prototypes, constants and function-pointer
// types of include/zeltcore.h and docs/reference.md are generated from it:
// after a change here, `build/native/bin/zeltfx reference --update .`.
//
// Length expressions are integer arithmetic in C notation over the other
// parameters' names (+ - * / %, division truncating toward zero),
// max(a, b), width(bitmap) and height(bitmap) of a bitmap parameter, and
// record[i], the i-th 32-bit integer of an array or record parameter. A
// length below 0 reads nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

// The kind decides which fields of ParamDoc carry meaning: role and changed go with Bitmap, length
// and default_values with Array and Record, and unit, range and preset with Int. The helpers and
// rows below fill only the fields that match, so the others keep their empty defaults.
enum class ParamKind { Bitmap, Int, Array, Record };

// One named value of a mode-like parameter. In the rows below the choices run upwards from 0 and
// cover min..max without a gap (0 to 12 for the blend mode, 0 to 3 for the transfer mode and the
// byte index, 0 to 1 for the ripple direction), so a further mode needs a choice here and a higher
// max in its number() call.
struct ChoiceDoc {
  std::int32_t value;
  std::string_view name;  // lower case with underscores; the C constant adds a prefix
  std::string_view doc;
};

// The text fields are views and own nothing. Each one in this table is made from a string literal,
// which lives until the program ends; a view of a string built at run time would dangle once that
// string is gone. Text that has to be assembled belongs in ExportDoc::details, which owns its
// characters.
struct ParamDoc {
  std::string_view name;  // as in the header's prototype
  ParamKind kind = ParamKind::Int;
  std::string_view role;  // bitmaps: destination, source, target, sheet, grey_map, first, second, bitmap
  bool changed = false;   // bitmaps: the call may change its pixels
  std::string_view doc;
  std::string_view unit;
  // Either side may be missing alone: a rectangle's width has min 0 and no max, because its upper
  // limit depends on the bitmaps, while a column such as dest_x has neither. An absent bound is
  // therefore different from a bound of 0.
  std::optional<std::int32_t> min, max;  // the meaningful range, where there is one
  // Absent for bitmaps, arrays and records; number() demands one, so each Int parameter of the
  // table has it.
  std::optional<std::int32_t> preset;    // a good starting value for a preview
  std::string_view outside;              // what values outside min..max do
  // Mode-like parameters: the C enum's type and constant prefix, and the choices.
  std::string_view enum_type, constant_prefix;
  // Empty for a plain number. When it is filled, enum_type and constant_prefix have to be set as
  // well, since a choice's name is only the part after the prefix.
  std::vector<ChoiceDoc> choices;
  // Arrays and records: how many 32-bit integers the export reads, and a
  // good starting content.
  std::string_view length;
  // For the kernel these are nine weights, which is what its length expression gives at the preset
  // size of 3 by 3. If a preset that the expression uses changes, this list has to keep up with
  // it.
  std::vector<std::int32_t> default_values;
};

// The rows fill this struct by position: name, summary, details, result_doc, refusals, params. Two
// neighbouring members of the same type could be exchanged without a compile error, so the member
// order must not change unless every row changes too. zero_refuses stands last so that the rows
// can leave it out and get false.
struct ExportDoc {
  std::string_view name;
  std::string_view summary;     // one sentence
  // Owned text, unlike its neighbours, because copy_details() joins the clipping paragraph and an
  // export's own rule at run time and the result must outlive that call.
  std::string details;          // markdown, may be empty
  std::string_view result_doc;  // what the result means
  // Each entry is a clause without a capital or a full stop, to be read after words like "refused
  // when". An empty list means that the export has no refusing condition, as for the circle, which
  // returns 1 even when the bitmap has no pixels.
  std::vector<std::string_view> refusals;  // each condition that refuses the call
  // The order is that of the call's arguments, since the prototypes are generated from it. Rows
  // that append parameters after construction must therefore append them in call order.
  std::vector<ParamDoc> params;
  // A 32-bit value result of 0 means the call was refused.
  bool zero_refuses = false;
};

namespace docs {

// Makes a bitmap parameter. Unit, range, preset and outside stay empty, since a bitmap is not a
// number with a meaningful interval. The role is given apart from the name because the length
// expressions address a parameter by its name, while the role says what the call uses it for.
inline ParamDoc bitmap(std::string_view name, std::string_view role, bool changed,
                       std::string_view doc) {
  ParamDoc p;
  p.name = name;
  p.kind = ParamKind::Bitmap;
  p.role = role;
  p.changed = changed;
  p.doc = doc;
  return p;
}

// Makes an integer parameter; kind is not set because its default is already Int. Pass
// std::nullopt for a bound that does not exist: number("width", ..., 0, std::nullopt, 64, ...)
// describes 0 and up with a preview value of 64. A mode-like parameter starts here too and gets
// its enum type, prefix and choices afterwards.
inline ParamDoc number(std::string_view name, std::string_view doc, std::string_view unit,
                       std::optional<std::int32_t> min, std::optional<std::int32_t> max,
                       std::int32_t preset, std::string_view outside) {
  ParamDoc p;
  p.name = name;
  p.doc = doc;
  p.unit = unit;
  p.min = min;
  p.max = max;
  p.preset = preset;
  p.outside = outside;
  return p;
}

// An argument that only holds its place in the call. It still needs a row, because leaving it out
// would move every later argument of the generated prototype. It has no range, and the preset 0 is
// as good as any other value.
inline ParamDoc unused(std::string_view name) {
  return number(name, "Accepted and never read.", "", std::nullopt, std::nullopt, 0,
                "Any value has no effect.");
}

// A colour argument whose low 8 bits are stored in one byte.
inline ParamDoc colour(std::string_view name, std::string_view byte, std::int32_t preset) {
  // The example follows from keeping the low 8 bits: 300 − 256 = 44, and −1 has all its low bits
  // set, which is 255. The text holds only where the argument is stored as it is; targets()
  // replaces it, because there arithmetic comes before the cut to 8 bits.
  ParamDoc p = number(name, "", "", 0, 255, preset,
                      "Only the low 8 bits are stored: 300 stores 44, -1 stores 255.");
  // The parameter called byte is the description text, not a byte value; it goes into doc here
  // because number() was given an empty one.
  p.doc = byte;
  return p;
}

// Shared by the four rectangle copies (exports 1, 2, 23 and 28) through copy_details(), so a
// change here changes all four references. The order it gives matters: with a source 20 columns
// wide, src_x 15 and width 30, the width is first cut to 5, and only then is it compared with what
// the destination holds from dest_x on.
inline constexpr std::string_view kCopyClip =
    "The rectangle is fitted to both bitmaps in this order: a source origin beyond the "
    "source's far edge moves to that edge, a negative one to 0; the width and height are cut "
    "to what the source holds from there; the destination origin is treated the same way "
    "against the destination; a negative width or height refuses the call; then the width and "
    "height are cut to what the destination holds. A negative origin therefore moves the "
    "rectangle to 0 without shortening it (destination x -10 with width 30 writes columns 0 to "
    "29), and an origin at or beyond the far edge leaves an empty rectangle, which is carried "
    "out. Rows are walked from the rectangle's top row down, each from left to right, and each "
    "destination pixel is written right after its source pixel is read: where source and "
    "destination are the same bitmap and the rectangles overlap, later pixels read what earlier "
    "ones wrote.";

// Defines u, d, s, D3 and S3 for the rules that follow it in exports 1, 2 and 28, so it has to
// stand before them. Example: opacity 128 over source alpha 200 gives u = 25600 / 255 = 100, and a
// destination alpha of 100 grows by 100 × 100 / 255 = 39 to 139. With alpha 254 at opacity 255, u
// is 254, so only the product 65025 reaches full coverage.
inline constexpr std::string_view kCoverage =
    "Each source pixel weighs in by its coverage u = opacity × source alpha / 255, truncated; "
    "opacity 255 over source alpha 255 (a product of exactly 65025) is full coverage. Below, d "
    "and s are a colour byte of the destination and of the source pixel, D3 and S3 their "
    "alpha bytes, every division truncates where it stands, and growth means alpha becomes D3 "
    "+ u × u / 255, at most 255.";

// The clipping paragraph, then the export's own rule.
inline std::string copy_details(std::string_view rule) {
  // The copy makes the result independent of the argument, which callers may pass as a view of a
  // temporary string.
  std::string out(kCopyClip);
  // The blank line starts a new markdown paragraph. It is added only when a rule follows, so an
  // empty rule gives the clipping paragraph without trailing line feeds.
  if (!rule.empty()) {
    out += "\n\n";
    out += rule;
  }
  return out;
}

// The eight leading parameters of the rectangle copies, in call order: the two bitmaps, the
// destination origin, the source origin, then the size. Each call returns a new vector, so an
// export can append its own opacity or mode without touching the other rows. The source is marked
// unchanged as a parameter, although its pixels do change when the caller passes the destination
// in its place.
inline std::vector<ParamDoc> copy_rect_params() {
  return {
      bitmap("destination", "destination", true, "The bitmap that is changed."),
      bitmap("source", "source", false,
             "The bitmap that is read; may be the destination itself."),
      number("dest_x", "Column of the rectangle's left edge in the destination; 0 is the "
             "leftmost column.", "pixels", std::nullopt, std::nullopt, 0,
             "A negative value moves the rectangle to column 0 without shortening it; a value at "
             "or beyond the destination's width leaves nothing to draw."),
      number("dest_y", "Row of the rectangle's top edge in the destination; 0 is the top row.",
             "pixels", std::nullopt, std::nullopt, 0,
             "A negative value moves the rectangle to row 0 without shortening it; a value at or "
             "beyond the destination's height leaves nothing to draw."),
      number("src_x", "Column of the rectangle's left edge in the source.", "pixels",
             std::nullopt, std::nullopt, 0,
             "A negative value reads from column 0 on; a value at or beyond the source's width "
             "leaves nothing to draw."),
      number("src_y", "Row of the rectangle's top edge in the source; 0 is the top row.",
             "pixels", std::nullopt, std::nullopt, 0,
             "A negative value reads from row 0 on; a value at or beyond the source's height "
             "leaves nothing to draw."),
      number("width", "Width of the rectangle.", "pixels", 0, std::nullopt, 64,
             "Negative refuses the call; a width past either bitmap's edge is cut there."),
      number("height", "Height of the rectangle.", "pixels", 0, std::nullopt, 64,
             "Negative refuses the call; a height past either bitmap's edge is cut there."),
  };
}

// The range starts at 1 because 0 does not continue the scale: 0 refuses the call, while −5 is
// raised to 1 and draws faintly. The blend export overwrites the outside text, since its dissolve
// mode takes 0 and other odd values as given.
inline ParamDoc opacity(std::string_view doc) {
  return number("opacity", doc, "", 1, 255, 255,
                "0 refuses the call; other values below 1 act as 1, values above 255 as 255.");
}

// For the usual case of one bitmap changed in place, so changed is fixed to true. An export that
// only reads its bitmap has to call bitmap() with false instead, as BitmapGetPixel's row does.
inline ParamDoc whole_bitmap(std::string_view doc = "The bitmap that is changed in place.") {
  return bitmap("bitmap", "bitmap", true, doc);
}

// The result text of the exports that go over the whole bitmap and return 0 in every case. Since
// success and refusal look alike, a row that uses it must leave zero_refuses at false; otherwise
// each successful call would be taken for a refused one.
inline constexpr std::string_view kWholeResult =
    "Always 0, also when the bitmap has no pixels and nothing changed: the result does not tell "
    "the two apart.";
// The refusal that goes with kWholeResult. It says in the clause itself that the result is still
// 0, because a reader of the refusals alone would expect a different value. Exports that do report
// refusal through their result use the shorter "the bitmap has no pixels".
inline constexpr std::string_view kNoPixels = "the bitmap has no pixels (nothing changes, the "
                                              "result is the same 0)";

// Fixes only the name, so that the colour exports agree on it. The scales differ and must be given
// each time: percent for brightness, colourise and tint, thousandths for saturation, and a plain
// number from −255 to 255 for contrast.
inline ParamDoc level(std::string_view doc, std::string_view unit, std::int32_t min,
                      std::int32_t max, std::int32_t preset, std::string_view outside) {
  return number("level", doc, unit, min, max, preset, outside);
}

// Target colour bytes of the tint and the colourise, blue first.
inline std::vector<ParamDoc> targets() {
  // The presets form the target (blue 0, green 64, red 255), an orange. The three are named locals
  // so that the loop below can change their outside text before they are copied into the result.
  ParamDoc b = colour("blue", "Target for byte 0 (blue).", 0);
  ParamDoc g = colour("green", "Target for byte 1 (green).", 64);
  ParamDoc r = colour("red", "Target for byte 2 (red).", 255);
  for (ParamDoc* p : {&b, &g, &r})
    p->outside = "The arithmetic runs on the value as given and the low 8 bits of the result "
                 "are stored: at level 100 a target of 300 stores 44, -1 stores 255.";
  // Blue first is the argument order of the tint and the colourise, the reverse of draw_colour().
  // Using one list for the other's exports would exchange red and blue in the generated
  // prototypes.
  return {b, g, r};
}

// One weight of the 3 × 3 filter. The range is what is useful, not a limit. A product byte ×
// weight stays within 32 bits for byte 255 up to a weight of 8421504, since 255 × 8421504 =
// 2147483520 lies just below 2^31.
inline ParamDoc weight(std::string_view name, std::string_view doc, std::int32_t preset) {
  return number(name, doc, "", -255, 255, preset,
                "Any 32-bit value is used as given; products of a byte and a weight beyond the "
                "32-bit range give unspecified bytes (no fault).");
}

// The four colour arguments of the fill and of the two outlines drawn through it, in call order
// red, green, blue, alpha. The byte positions in the pixel run the other way for the colours: the
// first argument lands in byte 2 and the third in byte 0. Each of these exports appends the list
// last.
inline std::vector<ParamDoc> draw_colour() {
  return {colour("red", "Stored in byte 2 (red) by the fill; only its low 8 bits count.", 255),
          colour("green", "Stored in byte 1 (green).", 200),
          colour("blue", "Stored in byte 0 (blue).", 0),
          colour("alpha", "Stored in byte 3 (alpha); 0 draws transparent pixels that carry the "
                 "colour bytes.", 255)};
}

}  // namespace docs

// Every export's reference, in ordinal order (the export table's order).
inline const std::vector<ExportDoc>& export_docs() {
  using namespace docs;
  // Built on the first call and kept until the program ends. The language makes the initialisation
  // of a local static run once even when several threads arrive together, and the lambda lets the
  // rows be built step by step while the finished table is const. Later calls only return the
  // reference.
  static const std::vector<ExportDoc> kDocs = [] {
    // The position in this vector is the only record of an export's ordinal: the row marked 17
    // sits at index 16. A row inserted in the middle moves all later ones, so the export table has
    // to change in the same way.
    std::vector<ExportDoc> d;

    {  // 1
      // The empty string holds the place of details, which needs copy_details() and is filled in
      // after construction. copy_rect_params() supplies the first eight parameters; the opacity is
      // appended as the ninth.
      ExportDoc e{"BitmapBLT",
                  "Composites a rectangle of the source onto the destination, weighing each "
                  "source pixel by opacity and its own alpha; the destination's alpha grows.",
                  "", "1 carried out (also when the clipped rectangle is empty); 0 refused.",
                  {"the destination or the source has no pixels", "opacity is 0",
                   "width or height is negative"},
                  copy_rect_params()};
      // kCoverage is turned into a std::string first because a string_view cannot be joined to a
      // literal with +. The example traced for the first byte: u = 128, 200 × 128 / 255 = 100 and
      // 40 × 127 / 255 = 19, together 119; alpha becomes 100 + 128 × 128 / 255 = 164. One division
      // of the whole sum would give 120, so the two separate quotients matter.
      e.details = copy_details(
          std::string(kCoverage) +
          " Per pixel, in this order: at full coverage the colour bytes are copied and alpha "
          "becomes 255; a transparent destination pixel (D3 = 0) takes the source's colour "
          "bytes and alpha u; u = 0 leaves the pixel alone; otherwise each colour byte becomes "
          "s × u / 255 + d × (255 − u) / 255 (two truncated quotients added) and alpha grows. "
          "Example at opacity 128: source (200, 100, 50, 255) onto (40, 80, 120, 100) gives "
          "(119, 89, 84, 164).");
      e.params.push_back(opacity("Strength of the source; 255 is full strength. Multiplied "
                                 "into each source pixel's alpha."));
      // push_back copies e, so a change made to e after this line would not reach the table.
      d.push_back(e);
    }
    {  // 2
      // A mode outside 0..12 is not among the refusals: such a call is accepted, returns 1 and
      // draws nothing. The refusal for opacity 0 makes an exception for dissolve, which compares
      // its random number with the opacity and can still replace pixels at 0.
      ExportDoc e{"BitmapBlendBLT",
                  "Composites a rectangle of the source onto the destination with one of "
                  "thirteen blend modes.",
                  "",
                  "1 accepted (also when the clipped rectangle is empty or the mode number "
                  "selects no mode; nothing changes then); 0 refused.",
                  {"the destination or the source has no pixels",
                   "opacity is 0 and the mode is not dissolve", "width or height is negative"},
                  copy_rect_params()};
      // The table's columns are the colour rule at full coverage, what alpha becomes there, and
      // the colour rule at partial coverage. Multiply with d = 100 and s = 200 gives 20000 / 255 =
      // 78 at full coverage; at u = 128 it gives (20000 × 128 / 255 + 100 × 127) / 255 = (10039 +
      // 12700) / 255 = 89. The divisions truncate one after the other, so the order of the terms
      // belongs to the rule.
      e.details = copy_details(
          std::string(kCoverage) +
          "\n\nPer pixel, in this order: a mode outside 0..12 leaves the pixel alone. Dissolve "
          "seeds the C runtime's random generator from the clock (whole seconds) once per call "
          "and draws one number r (0..32767) per pixel of the rectangle: the whole source pixel, "
          "alpha included, replaces the destination pixel where r mod 258 ≤ opacity; source "
          "alpha plays no part. Difference leaves the pixel alone at u = 0, otherwise each colour "
          "byte becomes |d − s| and alpha grows (255 at full coverage). Modes 0 to 10 apply the "
          "full rule at full coverage. At partial coverage, normal, add, subtract and linear burn "
          "give a transparent destination pixel (D3 = 0) the source colour (normal, add) or "
          "black (subtract, linear burn) and alpha u; then u = 0 leaves the pixel alone; "
          "otherwise the partial rule applies to each colour byte and alpha grows.\n\n"
          "| mode | full coverage | alpha | partial coverage (u ≥ 1) |\n|---|---|---|---|\n"
          "| 0 normal | s | 255 | (s × u + d × (255 − u)) / 255 |\n"
          "| 1 add | d + s, at most 255 | kept | d + s × u / 255, at most 255 |\n"
          "| 2 subtract | d − s, at least 0 | kept | d − s × u / 255, at least 0 |\n"
          "| 3 multiply | d × s / 255 | 255 | (d × s × u / 255 + d × (255 − u)) / 255 |\n"
          "| 4 screen | 255 − (255 − d) × (255 − s) / 255 = S | 255 | (d × (255 − u) + S × u) / "
          "255 |\n"
          "| 5 multiply or screen | multiply where d < 128, else screen | 255 | likewise |\n"
          "| 6 soft light | K / 65025, K = d × (255 × d + 2 × s × (255 − d)) | 255 | (K × u / "
          "65025 + d × (255 − u)) / 255 |\n"
          "| 7 colour dodge | d × 255 / (255 − s) where d < 255 − s, else 255 | 255 | s = 255: "
          "kept; else (d × u × 255 / (255 − s) + d × (255 − u)) / 255, at most 255 |\n"
          "| 8 colour burn | 255 − (255 − d) × 255 / s where 255 − d < s, else 0 | 255 | s = 0: "
          "255 − d; else (d × (255 − u) + (255 − (255 − d) × 255 / s) × u) / 255, at least 0 |\n"
          "| 9 linear burn | d + s − 255, at least 0 | 255 | (d × (255 − u) + (d + s − 255) × u) "
          "/ 255, at least 0 |\n"
          "| 10 divide | s × 255 / d where s < d, else 255 | 255 | d = 0: s; else (s × u × 255 "
          "/ d + d × (255 − u)) / 255, at most 255 |\n\n"
          "No rule divides by zero. Two dissolve calls started within the same second, with no "
          "other draws in between, replace the same pixels.");
      // The chance follows from r mod 258 ≤ opacity, which opacity + 1 of the 258 remainders meet:
      // at 255 that is 256 of 258, so even the strongest value in the range leaves a few pixels
      // alone, and 257 is the first that replaces all of them.
      e.params.push_back(
          opacity("Strength of the source, multiplied into each source pixel's alpha; for "
                  "dissolve, a pixel is replaced with a chance of (opacity + 1) in 258."));
      // back() is the opacity just appended. The shared text from opacity() would be wrong for
      // this export, where dissolve neither refuses 0 nor limits the value to 1..255.
      e.params.back().outside =
          "0 refuses the call except in dissolve; other values below 1 act as 1 and values "
          "above 255 as 255. Dissolve takes the value as given: 257 and above replace every "
          "pixel, a negative value none, 0 replaces where the random number mod 258 is 0.";
      // The range 0..12 has to match the choices below. The preset 3 is multiply.
      ParamDoc mode = number("mode", "The blend mode.", "", 0, 12, 3,
                             "Any other value, negative ones included, selects no mode: the call "
                             "returns 1 and changes nothing.");
      // These two turn the choices into C names: the enum is called zelt_blend_mode, and
      // ZELT_BLEND_ goes before each choice's name.
      mode.enum_type = "zelt_blend_mode";
      mode.constant_prefix = "ZELT_BLEND_";
      // Each doc gives only the full-coverage colour rule in short form; the partial rules and
      // alpha are in the details table. The two state the same arithmetic twice, so a changed rule
      // has to be changed in both places. Example for mode 8 with d = 200 and s = 100: 255 − d is
      // 55, below s, so the result is 255 − 55 × 255 / 100 = 115.
      mode.choices = {
          {0, "normal", "the source over the destination: s at full coverage"},
          {1, "add", "d + s, at most 255; alpha kept at full coverage"},
          {2, "subtract", "d − s, at least 0; alpha kept at full coverage"},
          {3, "multiply", "d × s / 255"},
          {4, "screen", "255 − (255 − d) × (255 − s) / 255"},
          {5, "multiply_or_screen", "multiply where d < 128, screen where d ≥ 128"},
          {6, "soft_light", "d × (255 × d + 2 × s × (255 − d)) / 65025"},
          {7, "color_dodge", "d × 255 / (255 − s), or 255 where d ≥ 255 − s"},
          {8, "color_burn", "255 − (255 − d) × 255 / s, or 0 where 255 − d ≥ s"},
          {9, "linear_burn", "d + s − 255, at least 0"},
          {10, "divide", "s × 255 / d where s < d, otherwise 255"},
          {11, "difference", "|d − s| at every coverage above 0"},
          {12, "dissolve", "whole source pixels replace destination pixels at random"},
      };
      // The mode stands before the opacity.
      e.params.insert(e.params.end() - 1, mode);
      // At this point the row has ten parameters: the eight of the rectangle, then mode, then
      // opacity.
      d.push_back(e);
    }
    {  // 3
      // The rectangle is moved here, not cut as in BitmapFillRect. With x = −3 and width 10 this
      // export clears columns 0 to 9, while the fill sets columns 0 to 6. The parameter texts
      // therefore cannot be shared between the two rows, although names and presets look alike.
      ExportDoc e{"BitmapClearRect",
                  "Sets a rectangle of one bitmap to transparent black (all four bytes 0).",
                  "The rectangle is fitted like the destination of the block transfers: an "
                  "origin beyond the far edge moves to that edge, a negative origin moves to 0 "
                  "without shortening the rectangle (x −5, width 10 clears columns 0 to 9), a "
                  "negative width or height refuses, and the size is cut at the far edges.",
                  "1 carried out (also when the rectangle is empty); 0 refused.",
                  {"the bitmap has no pixels", "width or height is negative"},
                  {whole_bitmap(),
                   number("x", "Column of the rectangle's left edge; 0 is the leftmost column.",
                          "pixels", std::nullopt, std::nullopt, 0,
                          "Negative moves the rectangle to column 0 without shortening it; at or "
                          "beyond the width clears nothing."),
                   number("y", "Row of the rectangle's top edge; 0 is the top row.", "pixels",
                          std::nullopt, std::nullopt, 0,
                          "Negative moves the rectangle to row 0 without shortening it; at or "
                          "beyond the height clears nothing."),
                   number("width", "Width of the rectangle.", "pixels", 0, std::nullopt, 64,
                          "Negative refuses; past the right edge it is cut there."),
                   number("height", "Height of the rectangle.", "pixels", 0, std::nullopt, 64,
                          "Negative refuses; past the bottom edge it is cut there.")}};
      d.push_back(e);
    }
    {  // 4
      // The examples follow from (2 × b) OR (b >> 5) cut to 8 bits. For 200: 400 OR 6 is 406, and
      // 406 − 256 = 150. For 128: 256 OR 4 is 260, which leaves 4, so a bright byte can turn dark.
      // Both 127 and 255 end at 255, which shows that the map cannot be undone.
      d.push_back({"BitmapColor6Bit",
                   "Spreads the bits of each colour byte: bits 6..0 move up one place and the "
                   "top three bits fill the low three.",
                   "Each colour byte b becomes the low 8 bits of (2 × b) OR (b >> 5): 0 → 0, "
                   "1 → 2, 32 → 65, 63 → 127, 127 → 255, 128 → 4, 200 → 150, 255 → 255. The map "
                   "is neither one-to-one nor monotonic. Alpha is not changed.",
                   kWholeResult, {kNoPixels}, {whole_bitmap()}});
    }
    {  // 5
      // Without a clamp the results wrap: at level 200 the byte 255 gives a little under 510,
      // truncated to 509, and 509 − 256 = 253. At level −100 it gives a little above −255,
      // truncated to −254, whose low 8 bits are 2. Alpha takes part, so the preset 70 also makes
      // an opaque picture partly transparent.
      d.push_back(
          {"BitmapColorBrightness", "Scales all four bytes of every pixel, alpha included, by "
           "about level / 100.",
           "Each byte b becomes the low 8 bits of trunc(b × (level × 2.55) / 255), in double "
           "precision. 2.55 is not exact in binary, so level 100 maps every byte b to b − 1 (0 "
           "stays 0): an opaque pixel's alpha becomes 254. Level 50 maps 255 to 127.",
           kWholeResult, {kNoPixels},
           {whole_bitmap(),
            level("Brightness in percent: 0 makes every byte 0, 100 keeps (about) the bytes.",
                  "percent", 0, 100, 70,
                  "There is no clamp: above 100 results wrap (level 200 maps 255 to 253 and 128 "
                  "to 255); negative levels store the low 8 bits of negative values (level -100 "
                  "maps 255 to 2).")}});
    }
    {  // 6
      // Level 0 gives (255 × 259) / (259 × 255) = 1, which leaves the colours; level 255 gives
      // (510 × 259) / (4 × 255) = 129.5. At the preset 60 the factor is about 1.61, so a byte of
      // 100 becomes trunc(−28 × 1.61 + 128) = 82. The range ends at 255, short of the division by
      // zero at 259.
      d.push_back(
          {"BitmapColorContrast", "Stretches or flattens the colour bytes around 128.",
           "f = ((level + 255) × 259) / ((259 − level) × 255) in single precision, once per "
           "call; each colour byte becomes trunc((b − 128) × f + 128), clamped to 0..255. Alpha "
           "is not changed.",
           kWholeResult, {kNoPixels},
           {whole_bitmap(),
            level("Contrast: 0 leaves the colours, -255 makes every colour byte 128, 255 gives "
                  "the strongest contrast (f = 129.5).",
                  "", -255, 255, 60,
                  "Below -255 or above 259 the factor turns negative and mirrors the colours "
                  "about 128 before the clamp; level 259 divides by zero: the factor is infinite, "
                  "bytes above 128 become 255 and the others 0.")}});
    }
    {  // 7
      // The example for a negative level: the grey of (255, 128, 1) is 76.2 + 75.1 + 0.1, about
      // 151.5. Only 255 lies above it, so the huge factor drives that byte to 255 and the other
      // two to 0. The minimum is 0 because the level is read as unsigned, which turns −1 into
      // 4294967295.
      d.push_back(
          {"BitmapColorSaturation", "Moves each pixel's colour toward or away from its grey.",
           "s = level / 1000 in single precision; the grey g = b0 × 0.299 + b1 × 0.587 + b2 × "
           "0.114 (the weight 0.299 on blue, 0.114 on red, single precision); each colour byte "
           "becomes trunc((b − g) × s + g), clamped to 0..255. Alpha is not changed.",
           kWholeResult, {kNoPixels},
           {whole_bitmap(),
            level("Saturation in thousandths: 1000 leaves the colours, 0 gives grey, above 1000 "
                  "strengthens them.",
                  "thousandths", 0, 4000, 1600,
                  "The level is read as an unsigned 32-bit number: a negative level acts as a "
                  "huge one (about 4.3 million for -1), which drives colour bytes above the "
                  "pixel's grey to 255 and those below it to 0 (255, 128, 1 becomes 255, 0, 0); "
                  "a grey pixel mostly stays as it is. Above 4000 colours saturate further.")}});
    }
    {  // 8
      // Traced at the presets (level 50, targets 0, 64, 255) for the pixel (30, 60, 90): the grey
      // is 180 / 3 = 60, so blue is 50 × 60 / 100 = 30, green (3200 + 3000) / 100 = 62 and red
      // (12750 + 3000) / 100 = 157.5, stored as 157. The tint differs in one point only: it mixes
      // with each byte itself and not with the grey.
      ExportDoc e{"BitmapColorize",
                  "Mixes a target colour into each pixel's grey (the mean of its colour bytes).",
                  "g = (b0 + b1 + b2) / 3, truncated; each colour byte k becomes (level × "
                  "target_k + (100 − level) × g) / 100, truncated, in single precision, and its "
                  "low 8 bits are stored. Level 0 turns the colour to grey, 100 to the target. "
                  "The targets run blue, green, red (the reverse of the fill). Alpha is not "
                  "changed.",
                  kWholeResult, {kNoPixels},
                  {whole_bitmap(),
                   level("Share of the target in percent.", "percent", 0, 100, 50,
                         "There is no clamp: the low 8 bits of the arithmetic's result are "
                         "stored.")}};
      // Appended after the level, which gives the call order bitmap, level, blue, green, red.
      for (const ParamDoc& p : targets()) e.params.push_back(p);
      d.push_back(e);
    }
    {  // 9
      // The gap described for start 0 with end 359 begins at radius 63 because the walk's r is
      // then 62: one pixel right of the top has the offset 1, and 61 × 1 / 62 truncates to 0, so
      // its angle is 360. At radius 62, r is 61, the quotient is 1 and the angle 359 is still
      // drawn. The end angle's range therefore goes up to 360, although 360 is taken as 0.
      ExportDoc e{
          "BitmapDrawCircle",
          "Draws the outline of a circle, or an arc of one, in one colour and any thickness.",
          "Every pixel is set through BitmapFillRect, one horizontal or vertical run at a time, "
          "so the circle may lie partly or wholly outside the bitmap. Ring k (from 0) has radius "
          "radius − k; each ring is the band between two integer circle walks of radius r = "
          "ring radius − 1 and r − 1, so the outermost pixels lie radius − 1 from the centre "
          "along the axes (radius 5 spans 9 pixels). A ring of radius 1 sets the centre pixel "
          "alone, whatever the angles, and ends the rings; rings of radius 0 or less set "
          "nothing. The colour arguments run red, green, blue, alpha, as in the fill.\n\n"
          "Angles are whole degrees at the centre, measured from straight up and growing "
          "counter-clockwise as seen on the bitmap:\n\n"
          "| angle | direction |\n|---|---|\n| 0 | up (toward row 0) |\n| 90 | left |\n"
          "| 180 | down |\n| 270 | right |\n\n"
          "Both angles are taken modulo 360 into 0..359; start 0 with end 0 (any two multiples "
          "of 360) is the full circle. With end > start the runs whose angle lies in start..end "
          "are drawn; with end < start the arc passes through up (angle ≤ end or ≥ start); "
          "equal angles otherwise draw nothing (90 and 90, or 10 and 370). Each run's angle is an "
          "integer approximation, 0..360, of its direction: the nearest axis's angle plus or "
          "minus 61 × offset / r (truncated), the offset being the run's distance from that "
          "axis, so arc ends are stepped. Runs just right of straight up carry 360, which the "
          "full circle and the arcs through up draw but an arc ending below 360 does not: from "
          "radius 63 on, start 0 with end 359 leaves pixels just right of the topmost one "
          "empty.",
          "Always 1, also when the bitmap has no pixels (then nothing is drawn).",
          {},
          {bitmap("bitmap", "bitmap", true,
                  "The bitmap to draw into; it is resolved by each run's fill."),
           number("cx", "Column of the centre.", "pixels", std::nullopt, std::nullopt, 128,
                  "May lie outside the bitmap: what falls inside is drawn."),
           number("cy", "Row of the centre; rows grow downward from row 0 at the top.", "pixels",
                  std::nullopt, std::nullopt, 96,
                  "May lie outside the bitmap: what falls inside is drawn."),
           number("radius", "Size of the outermost ring: its pixels lie radius − 1 from the "
                  "centre along the axes.", "pixels", 1, std::nullopt, 60,
                  "0 or less draws nothing."),
           number("thickness", "Number of rings, each one pixel smaller than the last.", "rings",
                  1, std::nullopt, 4, "1 or less draws one ring."),
           number("start_angle", "Where the arc starts, counter-clockwise from up.", "degrees",
                  0, 359, 0, "Any integer is taken modulo 360."),
           number("end_angle", "Where the arc ends, counter-clockwise from up; start 0 and end "
                  "0 is the full circle.", "degrees", 0, 360, 0,
                  "Any integer is taken modulo 360.")}};
      // Eleven parameters result: the bitmap, six numbers for the shape and the arc, then the four
      // colour arguments.
      for (const ParamDoc& p : draw_colour()) e.params.push_back(p);
      d.push_back(e);
    }
    {  // 10
      // The radii count differently from the circle's: radius 5 spans 9 pixels there and rx = 5
      // spans 11 here, so equal numbers give different sizes. The two reserved arguments stay in
      // the list because they take up places in the call before the colours. The upper bound 4096
      // for both radii keeps their product at 2^24, far below the 2^30 from which a ring is not
      // drawn.
      ExportDoc e{
          "BitmapDrawEllipse",
          "Draws the outline of an axis-aligned ellipse in one colour and any thickness.",
          "Every pixel is set through BitmapFillRect, so the ellipse may lie partly or wholly "
          "outside the bitmap. The radii are full distances: the outline reaches from column cx "
          "− rx to cx + rx and from row cy − ry to cy + ry (rx = ry = 5 spans 11 pixels). Ring k "
          "(from 0) has the radii rx − k and ry − k. A ring follows the midpoint walk of its radii "
          "and sets, on each row cy ± y (0 ≤ y ≤ ry), one horizontal run on each side of the "
          "centre, from just outside the walk with both radii one smaller out to its own walk; "
          "on the middle row it reaches the end points (cx ± rx, cy). Each ring is closed and "
          "stays inside its box, and the rings of a thick outline leave no holes between "
          "them. A ring with ry = 0 sets the "
          "centre pixel alone, one with rx = 0 and ry ≥ 1 the two end points (cx, cy − ry) and "
          "(cx, cy + ry); a ring with a negative radius sets nothing and ends the outline. There "
          "is no arc selection. The colour arguments run red, green, blue, alpha, as in the "
          "fill.",
          "Always the 32-bit value 1, also when the bitmap has no pixels.",
          {},
          {bitmap("bitmap", "bitmap", true,
                  "The bitmap to draw into; it is resolved by each run's fill."),
           number("cx", "Column of the centre.", "pixels", std::nullopt, std::nullopt, 128,
                  "May lie outside the bitmap."),
           number("cy", "Row of the centre; row 0 is the top row.", "pixels", std::nullopt,
                  std::nullopt, 96, "May lie outside the bitmap."),
           number("rx", "Horizontal radius.", "pixels", 0, 4096, 100,
                  "A negative radius draws nothing and ends the outline (the inner rings are "
                  "smaller still). Rings whose two radii multiply to 2^30 or more are not drawn; "
                  "the smaller rings inside them are."),
           number("ry", "Vertical radius; 0 sets the centre pixel alone, whatever rx.", "pixels",
                  0, 4096, 60, "As for rx."),
           number("thickness", "Number of rings, both radii one smaller each time.", "rings", 1,
                  std::nullopt, 3, "1 or less draws one ring."),
           number("reserved1", "Accepted and passed to the inner rings; no effect.", "",
                  std::nullopt, std::nullopt, 0, "Any value has no effect."),
           number("reserved2", "Accepted and passed to the inner rings; no effect.", "",
                  std::nullopt, std::nullopt, 0, "Any value has no effect.")}};
      // The colours follow the two reserved arguments, so alpha is the twelfth and last parameter.
      for (const ParamDoc& p : draw_colour()) e.params.push_back(p);
      d.push_back(e);
    }
    {  // 11
      // The cut on the left comes before the check for a negative size: x = −20 with width 10
      // leaves −10 and refuses, while x = −10 with width 10 leaves 0 and counts as carried out. An
      // origin equal to the width is still accepted and fills nothing; one more refuses. This
      // differs from the block transfers, which move any far origin back to the edge.
      ExportDoc e{
          "BitmapFillRect",
          "Sets every pixel of a rectangle to one colour, all four bytes, without blending.",
          "Its clipping cuts rather than shifts: the part left of column 0 or above row 0 is "
          "cut off (x −3, width 10 fills columns 0 to 6), an origin beyond the far edge refuses, "
          "and the size is cut at the right and bottom edges. The colour arguments run red, "
          "green, blue (the reverse of the tint and the colourise).",
          "1 carried out (also when the rectangle is empty); 0 refused.",
          {"the bitmap has no pixels", "x is greater than the width or y greater than the height",
           "width or height is negative after the part left of column 0 or above row 0 is cut"},
          {whole_bitmap("The bitmap to draw into."),
           number("x", "Column of the rectangle's left edge.", "pixels", std::nullopt,
                  std::nullopt, 32,
                  "Negative cuts that many columns off the width; above the width refuses; "
                  "equal to the width fills nothing."),
           number("y", "Row of the rectangle's top edge; 0 is the top row.", "pixels",
                  std::nullopt, std::nullopt, 32,
                  "Negative cuts that many rows off the height; above the height refuses; equal "
                  "to the height fills nothing."),
           number("width", "Width of the rectangle.", "pixels", 0, std::nullopt, 96,
                  "Negative (after the cut) refuses; past the right edge it is cut there."),
           number("height", "Height of the rectangle.", "pixels", 0, std::nullopt, 64,
                  "Negative (after the cut) refuses; past the bottom edge it is cut there.")}};
      // The bitmap and the four rectangle numbers take the places 0 to 4, so the colours start at
      // index 5.
      for (const ParamDoc& p : draw_colour()) e.params.push_back(p);
      // Index 5 is red. The shared text says that the fill stores the byte, which reads oddly in
      // the fill's own row. The index depends on the five parameters above; another one before the
      // colours would make this line overwrite the wrong text.
      e.params[5].doc = "Stored in byte 2 (red); only its low 8 bits count.";
      d.push_back(e);
    }
    {  // 12
      // Built apart from the row because no helper makes an Array parameter. It goes between
      // kernel_height and divisor in the list below, which is its place in the call.
      ParamDoc kernel;
      kernel.name = "kernel";
      kernel.kind = ParamKind::Array;
      kernel.doc =
          "32-bit address of the weights, 32-bit signed integers row by row: the weight of "
          "kernel column k and row l stands at index k + KW × l, where KW is the effective "
          "width. Kernel columns run left to right; kernel row 0 weighs the pixels below the "
          "target pixel and the last row those above it (rows run upward).";
      // Follows the effective size: a width of 3 gives 3 − 1 + 1 = 3 and a width of 4 gives 4 − 1
      // + 0 = 3. Each factor needs its own max, because 0 by 0 would otherwise give −1 × −1 = 1
      // and read one integer. The names in the expression have to be those of the two size
      // parameters.
      kernel.length = "max(0, kernel_width - 1 + kernel_width % 2) * max(0, kernel_height - 1 + "
                      "kernel_height % 2)";
      // A small blur whose weights add up to 16, the preset of the divisor, so an even area keeps
      // its value: a byte of 100 gives 1600 / 16 = 100. The kernel looks the same upside down, so
      // it does not show that row 0 weighs the pixels below.
      kernel.default_values = {1, 2, 1, 2, 4, 2, 1, 2, 1};
      kernel.outside = "The library trusts the address: an array shorter than the length reads "
                       "whatever lies beyond it.";
      // The allocation failures are listed as refusals although the result stays 0: only the
      // unchanged bitmap shows them. The order of summation is part of the description because
      // single-precision sums depend on it, and a different order could change the truncated byte.
      d.push_back(
          {"BitmapFilter",
           "Convolves the colour bytes with a caller's kernel of any odd size; alpha is kept.",
           "Every output pixel is computed from an unchanged copy of the bitmap. The effective "
           "size is KW = kernel_width + kernel_width % 2 − 1 (an even width loses one: 4 is used "
           "as 3), likewise KH. For each pixel and colour byte the products byte × weight (32-bit "
           "integers, each converted to single precision) are summed in single precision, kernel "
           "column by kernel column from the left, each column from kernel row 0 up; the sum is "
           "divided by the divisor, clamped to 0..255 and truncated. "
           "Neighbours beyond an edge are replaced by the pixel on the edge. KW or KH of 0 or "
           "less visits no cell, so every colour byte becomes 0.",
           kWholeResult,
           {kNoPixels,
            "KW × KH exceeds 2^30 cells, more weights than a 32-bit address space holds "
            "(nothing changes)",
            "the working copy or the kernel's cell list cannot be allocated (nothing changes)"},
           {whole_bitmap("The bitmap that is filtered in place."),
            number("kernel_width", "Number of kernel columns; an even number is used as one "
                   "less.", "cells", 1, 15, 3,
                   "0 or less visits no cell (colour bytes become 0); wider kernels work and cost "
                   "width × height steps per pixel."),
            number("kernel_height", "Number of kernel rows; an even number is used as one less.",
                   "cells", 1, 15, 3, "As for kernel_width."),
            kernel,
            number("divisor", "Every weighted sum is divided by it; 0 means 1.", "", 1, 1000, 16,
                   "0 acts as 1; a negative divisor turns positive sums negative, which store "
                   "0.")}});
    }
    {  // 13
      // The weights are numbered from the bottom row upwards, so w1 to w3 belong to the pixels
      // below the target and w7 to w9 to those above. A kernel written down as it looks on the
      // screen has to be passed with its rows exchanged. The sum starts at the centre and not at
      // w1, which matters for the rounding.
      ExportDoc e{
          "BitmapFilter33",
          "Convolves the colour bytes with nine weights given as arguments; alpha is kept.",
          "Every output pixel is computed from an unchanged copy of the bitmap; neighbours "
          "beyond an edge are replaced by the pixel on the edge. The weights belong to these "
          "neighbours of the pixel (x, y), row 0 being the top row:\n\n"
          "| | x − 1 | x | x + 1 |\n|---|---|---|---|\n| row y − 1 (above) | w7 | w8 | w9 |\n"
          "| row y | w4 | w5 | w6 |\n| row y + 1 (below) | w1 | w2 | w3 |\n\n"
          "For each colour byte the sum starts at byte × w5, formed in single precision, and "
          "adds the products of the other neighbours (32-bit integers, each converted to single "
          "precision) in the order w1, w2, w3, w4, w6, w7, w8, w9; it is divided by the divisor, "
          "clamped to 0..255 and truncated.",
          kWholeResult,
          {kNoPixels, "the working copy cannot be allocated (nothing changes)"},
          {whole_bitmap("The bitmap that is filtered in place.")}};
      // The three arrays run in parallel, entry i of each describing weight w(i + 1). They are
      // gone when the block ends, but the table copies the views, and these point to literals, so
      // nothing dangles.
      const std::string_view names[] = {"w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9"};
      const std::string_view docs[] = {
          "Weight of the lower-left neighbour (x − 1, y + 1).",
          "Weight of the neighbour below (x, y + 1).",
          "Weight of the lower-right neighbour (x + 1, y + 1).",
          "Weight of the left neighbour (x − 1, y).", "Weight of the pixel itself (x, y).",
          "Weight of the right neighbour (x + 1, y).",
          "Weight of the upper-left neighbour (x − 1, y − 1).",
          "Weight of the neighbour above (x, y − 1).",
          "Weight of the upper-right neighbour (x + 1, y − 1)."};
      // A sharpening kernel whose weights add up to 5 − 4 = 1, matching the divisor preset 1. An
      // even area of 100 gives 500 − 400 = 100 and stays as it is, while a pixel brighter than its
      // four direct neighbours is raised further.
      const std::int32_t sharpen[] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
      for (int i = 0; i < 9; ++i) e.params.push_back(weight(names[i], docs[i], sharpen[i]));
      // Comes after the nine weights, as the eleventh argument of the call.
      e.params.push_back(number("divisor", "Every weighted sum is divided by it; 0 means 1.", "",
                                1, 1000, 1,
                                "0 acts as 1; a negative divisor turns positive sums negative, "
                                "which store 0."));
      d.push_back(e);
    }
    {  // 14
      // The mapping runs from destination to source, which is why c = 5 moves the picture left:
      // column x reads column x + 5. In the tilt example the bottom row (m = 0) has U = 383x / 383
      // = x. The top row (m = 191) has nw = 192 and nu = 383x − 24448, which falls in 0..255 only
      // for columns 64 to 192, and V = 36672 / 192 = 191, so the row stays in place.
      ExportDoc e{
          "BitmapFilter34",
          "Redraws the bitmap through a projective mapping of nine integer coefficients, "
          "copying the nearest source pixel, alpha included.",
          "For every destination pixel at column x and row m counted from the bottom (m = "
          "height − 1 − y), in 32-bit integers:\n\n"
          "| | column factor | row factor | constant |\n|---|---|---|---|\n"
          "| source column numerator nu | a | b | c |\n| source row numerator nv | d | e | f |\n"
          "| denominator nw | g | h | k |\n\n"
          "nu = a·x + b·m + c, nv = d·x + e·m + f, nw = g·x + h·m + k. In single precision U = "
          "nu / nw and V = nv / nw (a denominator of 0 is replaced by 0.001). Where 0 ≤ U < width "
          "and 0 ≤ V < height the pixel copies all four bytes of source column trunc(U), source "
          "row trunc(V) counted from the bottom; elsewhere it becomes transparent black. The "
          "source is an unchanged copy of the bitmap.\n\n"
          "Common mappings (all others 0):\n\n"
          "| effect | coefficients |\n|---|---|\n| identity | a = 1, e = 1, k = 1 |\n"
          "| move left by 5 | identity with c = 5 |\n| move down by 3 | identity with f = 3 |\n"
          "| enlarge the bottom-left quarter 2× | identity with k = 2 |\n"
          "| mirror left to right | a = −1, c = width − 1, e = 1, k = 1 |\n"
          "| mirror top to bottom | a = 1, e = −1, f = height − 1, k = 1 |\n"
          "| perspective tilt of a 256 × 192 bitmap, the top row narrowed | a = 383, b = −128, "
          "e = 192, h = −1, k = 383 |\n\n"
          "Enlarging n times about the bottom-left corner is the identity with k = n; shrinking "
          "n times is a = e = n, k = 1. To map a rectangle onto any quadrilateral, compute the homography "
          "from destination to source, scale it so its nine coefficients are integers of useful "
          "precision (the quotients are formed in single precision) and pass them in the "
          "order a, b, c (source column), d, e, f (source row), g, h, k (denominator), with "
          "rows counted from the bottom.",
          kWholeResult,
          {kNoPixels, "the working copy cannot be allocated (nothing changes)"},
          {whole_bitmap("The bitmap that is redrawn in place.")}};
      // A local triple that keeps each coefficient's name, text and preset on one line, so that
      // they cannot drift apart as parallel arrays might.
      struct Co {
        std::string_view name, doc;
        std::int32_t preset;
      };
      // The presets are the identity: nu = x, nv = m and nw = 1, so each pixel copies itself. k
      // has to be 1 and not 0: with all three denominator terms 0 the quotients would be formed
      // with 0.001, and nearly all pixels would fall outside the source. The entries stand in call
      // order.
      const Co co[] = {
          {"a", "Column factor of the source column's numerator.", 1},
          {"b", "Row factor of the source column's numerator (rows counted from the bottom).", 0},
          {"c", "Constant of the source column's numerator.", 0},
          {"d", "Column factor of the source row's numerator.", 0},
          {"e", "Row factor of the source row's numerator.", 1},
          {"f", "Constant of the source row's numerator.", 0},
          {"g", "Column factor of the common denominator.", 0},
          {"h", "Row factor of the common denominator.", 0},
          {"k", "Constant of the common denominator.", 1},
      };
      for (const Co& c : co)
        e.params.push_back(number(c.name, c.doc, "", -1024, 1024, c.preset,
                                  "Any 32-bit value is used; sums beyond the 32-bit range give "
                                  "unspecified pixels (no fault)."));
      d.push_back(e);
    }
    {  // 15
      // The parameter is limited to the four bytes of a pixel; the preset 2 reads red. A value
      // outside gives 0 like a refusal, so it is listed among the refusals too.
      ParamDoc index = number("byte_index", "Which byte of the pixel.", "", 0, 3, 2,
                              "Any other index gives 0, as a refused call does.");
      index.enum_type = "zelt_byte_index";
      index.constant_prefix = "ZELT_BYTE_";
      index.choices = {{0, "blue", "byte 0"},
                       {1, "green", "byte 1"},
                       {2, "red", "byte 2"},
                       {3, "alpha", "byte 3: 0 transparent, 255 opaque"}};
      // A result of 0 may be a real byte, for example the alpha of a transparent pixel.
      // zero_refuses therefore stays false for this row, although a refused call returns 0. The
      // bitmap is marked unchanged, which whole_bitmap() would not do.
      d.push_back({"BitmapGetPixel", "Reads one byte of one pixel.", "",
                   "The byte's value 0..255, zero-extended to 32 bits; 0 when refused, the same "
                   "as a byte of value 0.",
                   {"the bitmap has no pixels", "x or y lies outside the bitmap",
                    "byte_index is not 0..3"},
                   {bitmap("bitmap", "bitmap", false, "The bitmap that is read."),
                    number("x", "Column; 0 is the leftmost.", "pixels", 0, std::nullopt, 0,
                           "Outside 0..width − 1 gives 0."),
                    number("y", "Row; 0 is the top row.", "pixels", 0, std::nullopt, 0,
                           "Outside 0..height − 1 gives 0."),
                    index}});
    }
    {  // 16
      // Example of a cut block: a bitmap 20 columns wide with block_width 8 has blocks of 8, 8 and
      // 4 columns, and the last is averaged over its 4 columns alone, so the edge does not darken.
      // Four bytes 10, 20, 30 and 41 average to 101 / 4, stored as 25. A size of 0 or less is
      // accepted and is not a refusal.
      d.push_back(
          {"BitmapPixelize",
           "Turns the bitmap into a mosaic: each block of a grid anchored at the top-left pixel "
           "takes its average colour, alpha included.",
           "Blocks that reach past the right or bottom edge are cut there and averaged over the "
           "pixels they keep. Each byte's average is its sum over the block divided by the pixel "
           "count, truncated.",
           "1 accepted (also when the grid is empty); 0 refused.", {"the bitmap has no pixels"},
           {whole_bitmap(),
            number("block_width", "Width of one block.", "pixels", 1, 256, 8,
                   "0 or less gives no blocks: nothing changes, the result is 1."),
            number("block_height", "Height of one block.", "pixels", 1, 256, 8,
                   "0 or less gives no blocks: nothing changes, the result is 1.")}});
    }
    {  // 17
      // The constructor gets the bitmap alone; the nine weights are appended below. Unlike the
      // fixed matrices of exports 18 and 20, this one works in wrapping integers and has no scale,
      // so a weight of 1 is already the whole byte and fractions cannot be given.
      ExportDoc e{
          "BitmapRGBABust",
          "Applies a caller's 3 × 3 integer colour matrix, row by row in place; alpha is kept.",
          "Rows are computed in order and each sees the bytes already written:\n\n"
          "| writes | × byte 0 (blue) | × byte 1 (green) | × byte 2 (red) |\n|---|---|---|---|\n"
          "| byte 0 | m1 | m2 | m3 |\n| byte 1 (sees the new byte 0) | m4 | m5 | m6 |\n"
          "| byte 2 (sees the new bytes 0 and 1) | m7 | m8 | m9 |\n\n"
          "Each sum is formed in 32-bit integers (wrapping); 255 or more stores 255, otherwise "
          "its low 8 bits are stored (there is no lower limit: −10 stores 246). The identity is "
          "1, 0, 0, 0, 1, 0, 0, 0, 1. Because of the chaining, exchanging bytes 0 and 2 cannot be "
          "expressed.",
          kWholeResult, {kNoPixels}, {whole_bitmap()}};
      // Shows the chaining: m2 = 1 makes the new byte 0 the old byte 1, and m4 = 1 then copies
      // that new byte 0 into byte 1. The pixel (10, 20, 30) becomes (20, 20, 30) and not (20, 10,
      // 30), as a simultaneous matrix would give.
      const std::int32_t preset[] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
      const std::string_view names[] = {"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9"};
      const std::string_view docs[] = {
          "Weight of byte 0 in the new byte 0.", "Weight of byte 1 in the new byte 0.",
          "Weight of byte 2 in the new byte 0.", "Weight of the new byte 0 in the new byte 1.",
          "Weight of byte 1 in the new byte 1.", "Weight of byte 2 in the new byte 1.",
          "Weight of the new byte 0 in the new byte 2.",
          "Weight of the new byte 1 in the new byte 2.", "Weight of byte 2 in the new byte 2."};
      // The range 0 to 4 only suggests useful values. Negative weights are legal, but a negative
      // sum is not raised to 0; it keeps its low 8 bits, so a dark result can come out bright.
      for (int i = 0; i < 9; ++i)
        e.params.push_back(number(names[i], docs[i], "", 0, 4, preset[i],
                                  "Any 32-bit value is used as given: a negative sum stores its "
                                  "low 8 bits (-10 stores 246), and the sums wrap modulo "
                                  "2^32."));
      d.push_back(e);
    }
    {  // 18
      // White traced through the rows: byte 0 is 255 × 1.121, limited to 255; byte 1 is 255 ×
      // 0.876 = 223.4, stored as 223; byte 2 uses that new 223: 92.3 + 49.95 + 56.4 = 198.6,
      // stored as 198. With the old byte 1 the last row would give 205, so the rows must run in
      // this order.
      d.push_back({"BitmapRGBACarmim",
                   "Applies a fixed warm colour matrix in double precision, row by row in "
                   "place; alpha is kept.",
                   "| writes | × byte 0 | × byte 1 | × byte 2 |\n|---|---|---|---|\n"
                   "| byte 0 | 0.483 | 0.359 | 0.279 |\n| byte 1 | 0.339 | 0.379 | 0.158 |\n"
                   "| byte 2 | 0.362 | 0.224 | 0.221 |\n\n"
                   "Each row sees the bytes the rows before it wrote; each sum is limited to 255 "
                   "and truncated. White becomes (255, 223, 198).",
                   kWholeResult, {kNoPixels}, {whole_bitmap()}});
    }
    {  // 19
      d.push_back({"BitmapRGBAInvert", "Inverts the colour bytes (255 − b); alpha is kept.", "",
                   kWholeResult, {kNoPixels}, {whole_bitmap()}});
    }
    {  // 20
      // The weights of each row add up to more than 1 (1.921, 1.776 and 1.207), so white reaches
      // the limit of 255 in every row and stays white, and bright colours saturate. Without the
      // limit the low 8 bits would wrap.
      d.push_back({"BitmapRGBASepia",
                   "Applies a fixed sepia matrix in single precision, row by row in place; "
                   "alpha is kept.",
                   "| writes | × byte 0 | × byte 1 | × byte 2 |\n|---|---|---|---|\n"
                   "| byte 0 | 0.583 | 0.959 | 0.379 |\n| byte 1 | 0.539 | 0.879 | 0.358 |\n"
                   "| byte 2 | 0.362 | 0.524 | 0.321 |\n\n"
                   "Each row sees the bytes the rows before it wrote; each sum is limited to 255 "
                   "and truncated. White and black stay as they are.",
                   kWholeResult, {kNoPixels}, {whole_bitmap()}});
    }
    {  // 21
      // The range 0..1 names the two useful values, but the choice is between 0 and everything
      // else, so 2 and −1 act like 1.
      ParamDoc dir = number("direction", "Which lines are shifted.", "", 0, 1, 0,
                            "Every value other than 0 shifts columns downward.");
      dir.enum_type = "zelt_ripple_direction";
      dir.constant_prefix = "ZELT_RIPPLE_";
      dir.choices = {{0, "rows", "every row is shifted to the right"},
                     {1, "columns", "every column is shifted downward (any value but 0)"}};
      // The wave at the presets (period 12, amplitude 10): row 0 has the offset 0 + 10 = 10, row
      // 19 has trunc(9.99) + 10 = 19 and row 57 has trunc(−9.99) + 10 = 1; one wave takes about 75
      // rows. Adding |amplitude| keeps every offset at 0 or more, so a line is only ever shifted
      // right or down. Period 0 gives the offset 0, not |amplitude|.
      d.push_back(
          {"BitmapRipple",
           "Redraws the destination as a wavy copy of the source: rows shifted sideways, or "
           "columns shifted down, by a sine of their index.",
           "The destination is cleared to transparent black, then each row i (or column i) of "
           "the source is copied with BitmapBLT at opacity 255 onto the same row (column) of the "
           "destination, shifted right (down) by offset(i) = trunc(sin(i / period) × amplitude) "
           "+ |amplitude|, with i / period in single precision, its sine rounded to single "
           "precision and the product in single precision; the offset lies in 0..2 × "
           "|amplitude|, and a period of 0 gives every line the offset 0. What is shifted past "
           "the edge is cut; uncovered pixels stay transparent. Rows are copied as wide as the "
           "destination; the copies clip to what the source holds.",
           "1 carried out; 0 refused.", {"the destination has no pixels"},
           {bitmap("destination", "destination", true, "The bitmap that is cleared and redrawn."),
            bitmap("source", "source", false,
                   "The bitmap that is read; when it is the destination the result is all "
                   "transparent (the clear comes first). Without pixels the destination stays "
                   "cleared."),
            number("period", "The index is divided by it before the sine: one full wave every "
                   "2π × period rows or columns.", "rows or columns", 1, 100, 12,
                   "0 copies every line unshifted; a negative period runs the wave backward."),
            number("amplitude", "Half the swing of the offset.", "pixels", 0, 64, 10,
                   "A negative amplitude gives the mirror-image wave with the same offsets' "
                   "range."),
            dir}});
    }
    {  // 22
      // Factors at the presets (phase 0, length 16, amplitude 40): the sine is −1 at d = 0, 0 at d
      // = 4 and 1 at d = 8, so the factors are 0.6, 1 and 1.4, and a byte of 200 becomes 120, 200
      // and 255, the last limited from 280. With phase 1 the darkest ring lies at d = 15 instead
      // of 16, one pixel nearer the centre.
      d.push_back(
          {"BitmapRippleCircle",
           "Lays concentric rings of light and shadow over a disc of the bitmap; alpha is kept.",
           "A pixel whose distance from the centre, truncated to a whole number d, is at most "
           "the radius has its colour bytes multiplied by 1 + amplitude / 100 × sin(2π × ((phase "
           "+ d mod length) mod length) / length + 3π/2), each product limited to 0..255 and "
           "truncated. At d ≡ −phase (mod length) the factor is smallest (1 − amplitude / 100). "
           "Raising the phase by 1 moves every ring one pixel toward the centre. Pixels outside "
           "the disc keep their bytes.",
           "1 carried out; 0 refused.",
           {"the bitmap has no pixels", "length is 0 or less",
            "the temporary table of factors cannot be allocated (its size grows with the part of "
            "the disc inside the bitmap, not with length)"},
           {whole_bitmap(),
            number("cx", "Column of the centre; may lie outside the bitmap.", "pixels",
                   std::nullopt, std::nullopt, 128, "Only the part of the disc inside changes."),
            number("cy", "Row of the centre; row 0 is the top row.", "pixels", std::nullopt,
                   std::nullopt, 96, "Only the part of the disc inside changes."),
            number("phase", "Shift of the wave in pixels of distance.", "pixels", 0, 63, 0,
                   "Any value; it counts modulo length."),
            number("length", "Period of the wave in pixels of distance.", "pixels", 1, 64, 16,
                   "0 or less refuses the call."),
            number("amplitude", "Size of the brightness swing: 100 swings the factor between 0 "
                   "and 2.", "percent", 0, 100, 40,
                   "Above 100 the factor goes negative on the dark rings (bytes become 0); a "
                   "negative amplitude swaps light and shadow."),
            number("radius", "Radius of the disc.", "pixels", 0, std::nullopt, 90,
                   "0 changes the centre pixel alone; negative changes nothing.")}});
      // The flag has no place in the braces above, so it is set on the row just pushed; this has
      // to happen before the next push_back, or back() names another export. It is the only row of
      // the table that sets it.
      d.back().zero_refuses = true;
    }
    {  // 23
      ExportDoc e{"BitmapSimpleBLT",
                  "Copies a rectangle of the source onto the destination, all four bytes, "
                  "without weighting.",
                  "", "1 carried out (also when the clipped rectangle is empty); 0 refused.",
                  {"the destination or the source has no pixels", "width or height is negative"},
                  copy_rect_params()};
      // Uses the clipping text without kCoverage, because no opacity or alpha enters the copy: a
      // transparent source pixel overwrites the destination as well. The row therefore has no
      // opacity parameter and no refusal for it.
      e.details = copy_details("Every pixel of the rectangle takes all four bytes of its source "
                               "pixel, alpha included.");
      d.push_back(e);
    }
    {  // 24
      // The walk depends on the bitmap's shape. With both steps at 1, a bitmap of 256 × 192 has
      // 256 / 192, which is at least 1, and is cut in horizontal strips one row high; one of 192 ×
      // 256 falls below 1 and is cut in vertical strips. Both bitmaps are marked as changed, since
      // each strip is copied into the second and cleared in the first.
      d.push_back(
          {"BitmapSplit",
           "Cuts the first bitmap along a stepped line through its middle and moves the part "
           "right of (or below) the line into the second bitmap.",
           "The line advances column_step columns for every row_step rows. Where |row_step × "
           "width / height| ≥ |column_step| the cut is walked in horizontal strips |row_step| "
           "rows high, each shifted column_step columns from the last (negative row_step: from "
           "the bottom up); otherwise in vertical strips |column_step| columns wide, each "
           "shifted row_step rows (negative column_step: from the right). Each strip is copied "
           "into the second bitmap at the same place with BitmapBLT at opacity 255 and then "
           "cleared in the first with BitmapClearRect. The cut passes through the centre where "
           "the strips run along the longer side or the other step is 1.",
           "1 carried out; 0 refused.",
           {"row_step and column_step are both 0", "either bitmap has no pixels",
            "the two bitmaps differ in width or height"},
           {bitmap("first", "first", true,
                   "The bitmap that is cut; the moving part is cleared in it."),
            bitmap("second", "second", true,
                   "The bitmap that receives the moving part, blended in by BitmapBLT; same size "
                   "as the first."),
            number("row_step", "Rows per step of the line (p). With horizontal strips |p| is "
                   "the strip height and a negative p walks them from the bottom up; with "
                   "vertical strips p is the shift of the cut from one strip to the next.",
                   "pixels", -16, 16, 1, "Any value; large steps give few strips."),
            number("column_step", "Columns per step of the line (q). With vertical strips |q| "
                   "is the strip width and a negative q walks them from the right; with "
                   "horizontal strips q is the shift of the cut from one strip to the next.",
                   "pixels", -16, 16, 1, "Any value; 0 with row_step 0 refuses.")}});
    }
    {  // 25
      // The array is described apart from the row because the keys below start as a copy of it.
      ParamDoc ids;
      ids.name = "tile_ids";
      ids.kind = ParamKind::Array;
      ids.doc = "32-bit address of the tile ids, 32-bit signed integers, one per cell layer in "
                "the order of the running index (see details). Id 384 + n draws sheet tile n; "
                "ids below 384 are never drawn.";
      // Whole cells only: a destination of 100 × 70 gives 3 × 2 = 6 cells, so two layers read 12
      // integers. max(0, ...) turns a negative layer count into a length of 0. The expression
      // names destination and layer_record, so those parameters cannot be renamed without changing
      // this text.
      ids.length = "(width(destination) / 32) * (height(destination) / 32) * "
                   "max(0, layer_record[2])";
      // Forty ids: the sheet's first 32 tiles, 384 to 415, then the first eight again. That is
      // enough for one layer of, for example, 8 × 5 cells, a destination of 256 × 160. All of them
      // are 384 or more, so none is skipped for its id.
      ids.default_values = {384, 385, 386, 387, 388, 389, 390, 391, 392, 393, 394, 395, 396,
                            397, 398, 399, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409,
                            410, 411, 412, 413, 414, 415, 384, 385, 386, 387, 388, 389, 390,
                            391};
      ids.outside = "The library trusts the address: shorter arrays read whatever lies beyond.";
      // The copy takes over kind, length and outside, because both arrays are read with the same
      // running index. It has to come after ids is complete; only the name, the text and the
      // content are replaced.
      ParamDoc keys = ids;
      keys.name = "keys";
      keys.doc = "32-bit address of the keys, parallel to tile_ids: a cell layer is drawn only "
                 "where its key equals the call's key.";
      // Gives one key for each default id, all 1, which equals the preset of the call's key, so
      // the default map is drawn in full. Taking the size from ids keeps the two lists equally
      // long.
      keys.default_values.assign(ids.default_values.size(), 1);
      ParamDoc record;
      record.name = "layer_record";
      record.kind = ParamKind::Record;
      record.doc = "32-bit address of a record of which only the 32-bit signed integer at byte "
                   "offset 8 (index 2) is read: the number of layers per cell.";
      // Index 2 is the last integer needed, so three are counted although the first two are never
      // looked at. The default content {0, 0, 1} therefore means one layer.
      record.length = "3";
      record.default_values = {0, 0, 1};
      record.outside = "A layer count of 0 or less draws nothing and reads no array element.";
      // Traced for 2 columns, 2 rows and 2 layers: the cell at x = 1, y = 0 in layer 1 has the
      // index (1 × 2 + 0) × 2 + 1 = 5, as in the table. Id 393 is tile 9 and lies at (32 × 1, 32 ×
      // 1) on the sheet. The three unused arguments stay in their places, so key is the ninth
      // parameter.
      d.push_back(
          {"BitmapTilemap",
           "Draws a layered map of 32 × 32 tiles from a tile sheet into the destination, "
           "blending each drawn tile with BitmapBLT at opacity 255.",
           "The map covers the destination in columns = width / 32 by rows = height / 32 cells "
           "(a strip narrower than 32 pixels at the right or bottom is never drawn). Every cell "
           "has layers = layer_record[2] layers; the cell at column x (0 at the left), row y (0 "
           "at the top), layer l has the running index\n\n"
           "    i = (x × rows + y) × layers + l\n\n"
           "so the map is stored column by column, each column from the top, the layers of one "
           "cell side by side. Example, 2 columns × 2 rows × 2 layers:\n\n"
           "| index | 0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 |\n|---|---|---|---|---|---|---|---|---|\n"
           "| cell (x, y) | 0,0 | 0,0 | 0,1 | 0,1 | 1,0 | 1,0 | 1,1 | 1,1 |\n"
           "| layer | 0 | 1 | 0 | 1 | 0 | 1 | 0 | 1 |\n\n"
           "A cell layer is drawn when keys[i] equals key and tile_ids[i] ≥ 384. Tile n = id − "
           "384 lies on the sheet, eight tiles to a row, at pixel (32 × (n % 8), 32 × (n / 8)):\n\n"
           "| | col 0 | col 1 | … | col 7 |\n|---|---|---|---|---|\n"
           "| row 0 (y 0) | 384 | 385 | … | 391 |\n| row 1 (y 32) | 392 | 393 | … | 399 |\n"
           "| row 2 (y 64) | 400 | 401 | … | 407 |\n\n"
           "Tiles are drawn column by column from the left, each column from the top, layer 0 "
           "first, so upper layers blend over lower ones. A tile reaching past the sheet's edge "
           "is cut there by BitmapBLT's clipping (only its part on the sheet is drawn), and one "
           "wholly beyond the sheet draws nothing. Where the sheet, an array or the record lies "
           "in the destination's pixels, every cell layer still runs in exactly this order and "
           "reads what the earlier ones wrote.",
           "1 carried out, whatever the tile copies did; 0 refused.",
           {"the destination has no pixels"},
           {ids, keys, record,
            bitmap("sheet", "sheet", false,
                   "The tile sheet: tiles of 32 × 32 pixels, eight to a row. Without pixels "
                   "nothing is drawn and the result is still 1."),
            unused("unused1"),
            bitmap("destination", "destination", true,
                   "The bitmap the map is drawn into; its size sets the grid."),
            unused("unused2"), unused("unused3"),
            number("key", "A cell layer is drawn only where its key equals this value.", "",
                   std::nullopt, std::nullopt, 1, "Any 32-bit value.")}});
    }
    {  // 26
      // Traced at the presets (level 40, targets 0, 64, 255) for the pixel (100, 100, 100): blue
      // is 6000 / 100 = 60, green (2560 + 6000) / 100 = 85.6, stored as 85, and red (10200 + 6000)
      // / 100 = 162. Inside level 0..100 with targets of 0..255 the mix cannot leave the byte
      // range; beyond that it wraps.
      ExportDoc e{"BitmapTint", "Mixes a target colour into each colour byte.",
                  "Each colour byte k becomes (level × target_k + (100 − level) × b_k) / 100, "
                  "truncated, in single precision, and its low 8 bits are stored. Level 0 keeps "
                  "the colours, 100 gives the target. The targets run blue, green, red (the "
                  "reverse of the fill). Alpha is not changed.",
                  kWholeResult, {kNoPixels},
                  {whole_bitmap(),
                   level("Share of the target in percent.", "percent", 0, 100, 40,
                         "There is no clamp: the low 8 bits of the arithmetic's result are "
                         "stored.")}};
      for (const ParamDoc& p : targets()) e.params.push_back(p);
      d.push_back(e);
    }
    {  // 27
      // Unlike export 32, the three colours count equally: (10, 20, 40) gives 70 / 3, stored as
      // 23.
      d.push_back({"BitmapToGrayscale",
                   "Turns every pixel grey by the plain mean (b0 + b1 + b2) / 3, truncated; "
                   "alpha is kept.",
                   "", kWholeResult, {kNoPixels}, {whole_bitmap()}});
    }
    {  // 28
      // An unknown mode is accepted here too, so it stands in the result text and not in the
      // refusals. Opacity 0 refuses in every mode, as there is no dissolve among the four.
      ExportDoc e{"BitmapTransferBLT",
                  "Composites a rectangle of the source onto the destination with one of four "
                  "transfer modes that differ in how they treat the destination's alpha.",
                  "",
                  "1 accepted (also when the clipped rectangle is empty or the mode number "
                  "selects no mode); 0 refused.",
                  {"the destination or the source has no pixels", "opacity is 0",
                   "width or height is negative"},
                  copy_rect_params()};
      // The range has to match the four choices below; the preset 3 is behind.
      ParamDoc mode = number("mode", "The transfer mode.", "", 0, 3, 3,
                             "Any other value, negative ones included, selects no mode: the call "
                             "returns 1 and changes nothing.");
      mode.enum_type = "zelt_transfer_mode";
      mode.constant_prefix = "ZELT_TRANSFER_";
      mode.choices = {
          {0, "over", "the rule of BitmapBLT: draws over the destination, alpha grows"},
          {1, "replace", "source colour and alpha = coverage replace the destination pixel"},
          {2, "atop", "colours only non-transparent destination pixels (one division of the "
                      "whole sum); destination alpha kept"},
          {3, "behind", "the source shows through in proportion to the destination's "
                        "transparency; alpha grows; colour bytes limited to 255"},
      };
      // The mode goes in before the opacity, the same call order as in BitmapBlendBLT, here
      // reached by appending them in that order.
      e.params.push_back(mode);
      e.params.push_back(opacity("Strength of the source, multiplied into each source pixel's "
                                 "alpha."));
      // Atop forms one quotient where over adds two, so the same input differs by one: (200 × 128
      // + 40 × 127) / 255 = 30680 / 255 = 120, against 119 under mode 0. Behind at full coverage
      // with a = 100 gives (200 × 155 + 40 × 100) / 255 = 35000 / 255 = 137. m is kept apart from
      // u because behind tests the product before the division.
      e.details = copy_details(
          std::string(kCoverage) +
          " With m = opacity × S3, per pixel:\n\n"
          "| mode | rule, decided in this order |\n|---|---|\n"
          "| 0 over | exactly BitmapBLT's rule |\n"
          "| 1 replace | colour bytes = s, alpha = m / 255; the destination is never read |\n"
          "| 2 atop | D3 = 0: kept; full coverage: colour = s; u = 0: kept; otherwise colour = "
          "(s × u + d × (255 − u)) / 255; alpha always kept |\n"
          "| 3 behind | with a = D3: a = 255: kept; full coverage: colour = (s × (255 − a) + d × "
          "a) / 255, alpha 255; m = 0: kept; otherwise colour = (s × (255 − a) × u + d × a × "
          "(510 − u)) / 65025, at most 255, alpha = a + (255 − a) × u / 255 |\n\n"
          "Example, source (200, 100, 50, 255) onto (40, 80, 120, 100): mode 1 at opacity 128 "
          "gives (200, 100, 50, 128), mode 2 (120, 90, 84, 100), mode 3 at 255 (137, 92, 77, 255).");
      d.push_back(e);
    }
    {  // 29
      // At the presets span − ramp is 255, so t is simply level − g. Level 160 keeps greys up to
      // 127, scales alpha for 128 to 159 (at 144, t = 16 halves it) and clears 160 and above. The
      // level's upper bound equals the span preset 287: there the grey 255 reaches t = 32, the
      // full ramp, so every pixel is kept.
      d.push_back(
          {"BitmapTransitionIN",
           "Fades the target's alpha pixel by pixel under a grey map, for fade-in and fade-out "
           "transitions.",
           "For each pixel, with g the grey map's red byte (0..255) at the same position: t = "
           "level − g × (span − ramp) / 255 (integers, truncated). t ≤ 0 makes the pixel "
           "transparent, 0 < t ≤ ramp scales its alpha by t / ramp, t > ramp keeps it. Only "
           "alpha changes, and it is scaled, so repeated calls compound. Animate by raising the "
           "level from 0 to span over successive frames, each on a fresh copy of the picture.",
           "1 carried out; 0 refused.",
           {"the target or the grey map has no pixels",
            "the grey map is narrower or lower than the target"},
           {bitmap("target", "target", true, "The bitmap whose alpha bytes change."),
            bitmap("grey_map", "grey_map", false,
                   "The grey map: its red byte sets each pixel's moment in the transition; only "
                   "its top-left part of the target's size is read. May be the target itself."),
            number("level", "Progress of the transition: pixels whose threshold is still 0 or "
                   "less are gone.", "", 0, 287, 160,
                   "At 0 or below, with span ≥ ramp, everything becomes transparent; above span, "
                   "with span ≥ ramp, nothing changes."),
            number("span", "With the ramp, how far the threshold falls from grey 0 to grey 255: "
                   "by span − ramp.", "", 0, 1024, 287,
                   "span < ramp reverses the map's sense."),
            number("ramp", "Width of the soft edge: thresholds 1..ramp scale alpha.", "", 0, 255,
                   32, "0 or negative gives a hard edge.")}});
    }
    {  // 30
      // The two empty lists are the refusals and the parameters, in that order: the export takes
      // no argument and cannot refuse.
      d.push_back({"INFO",
                   "Gives the address of the library's information text.",
                   "Three lines separated by a line feed each, no line feed after the last: "
                   "\"Created by Zelt Ondrix.\", \"Version: 0.411.1\" and \"Visit: \" followed "
                   "by the web address. The text is static: do not change or free it.",
                   "The address of the NUL-terminated text; the same address on every call.",
                   {},
                   {}});
    }
    {  // 31
      // The preset 20 is 0x14, the Caps Lock key of the parameter text. Since any set bit counts,
      // a toggled key gives 1 long after it was released, so the result alone does not show that a
      // key is held.
      d.push_back({"KeyboardTrigger",
                   "Tells whether a key is down or toggled on.",
                   "Asks the system for the key's state as seen by the calling thread "
                   "(GetKeyState); any set bit of the 16-bit state gives 1, so a key that is up "
                   "but toggled on (Caps Lock) gives 1 too. The native build has no keyboard and "
                   "always gives 0.",
                   "1 when the key is down or toggled, else 0. Never refuses.",
                   {},
                   {number("key_code", "A Windows virtual-key code (0x14 Caps Lock, 0x20 space, "
                           "0x41 'A').", "", 1, 254, 20,
                           "Passed to the system unchanged; unknown codes give 0.")}});
    }
    {  // 32
      // The weights add up to 256, so white stays 255 and no clamp is needed. They stand on the
      // bytes in an unusual order: pure blue 255 gives 255 × 77 / 256 = 76, while pure red gives
      // only 28.
      d.push_back({"Monochrome",
                   "Turns every pixel grey by integer weights (77 × b0 + 150 × b1 + 29 × b2) / "
                   "256, truncated; alpha is kept.",
                   "The weight 77 applies to byte 0 (blue), 150 to byte 1 (green) and 29 to "
                   "byte 2 (red).",
                   kWholeResult, {kNoPixels}, {whole_bitmap()}});
    }
    return d;
  }();
  // The reference stays valid until the program ends, so callers may keep it and the views inside
  // the rows without copying.
  return kDocs;
}

}  // namespace zelt
