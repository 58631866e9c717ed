/*
 * Builds finished figure records out of drawn SVG bodies. A sketch comes in through fig_push and a
 * model's drawing through figkit_model_figure; both complete the caption, rewrite units once the
 * whole text is joined, and hand the result to one shared frame writer. The frame escapes the
 * title and caption but takes the body as ready markup, so texts inside a body must be escaped
 * while it is being written. The token CLIPID ties the steps together: stacking numbers it per
 * panel, and the frame then turns it into an id.
 */
#include "document.h"

// --- Document ---
// --- Records from sketches ---
// --- Caption texts ---

#include <cmath>

#include "base/num.h"
#include "base/readers_units.h"
#include "base/unicode.h"
#include "runtime/text.h"
#include "solve/answer.h"
#include "solve/figure_context.h"
#include "style.h"
#include "svg_guard.h"
#include "values.h"

namespace telvar {

using unicode::is_white_space;
using unicode::utf8_count;
using unicode::utf8_next;
using unicode::utf8_offset;

// --- Document ---

namespace {

// Matches are taken left to right and the scan resumes behind each one, so inserted text is not
// searched again. `from` must not be empty: an empty match would leave pos where it is and the
// loop would not end.
void replace_all_to(std::string& out, std::string_view text, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  for (std::size_t hit; (hit = text.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
    out.append(text, pos, hit - pos);
    out += to;
  }
  out.append(text, pos);
}

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A hyphen that opens a number: a digit (or a point and a digit) follows, and no letter, digit, point or
// closing bracket stands before it, so ranges ("0-1") and names ("y-2") keep theirs.
bool opens_number(std::string_view text, std::size_t at) {
  const std::size_t next = at + 1;
  const bool digit_after =
      next < text.size() && (is_digit(text[next]) || (text[next] == '.' && next + 1 < text.size() &&
                                                        is_digit(text[next + 1])));
  if (!digit_after) return false;
  if (at == 0) return true;
  const char before = text[at - 1];
  // A byte of 0x80 or above belongs to a multi-byte UTF-8 character, so a hyphen right after "é"
  // or "²" stays a hyphen, while the one in "x = -2" follows a space and passes.
  return !(is_name_char(before) || before == '.' || before == ')' || before == ']' ||
           static_cast<unsigned char>(before) >= 0x80);
}

}  // namespace

void fig_xml_escape_to(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
}

void fig_text_content_to(std::string& out, std::string_view text) {
  std::string written;
  written.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A hyphen's neighbours are looked up in the original text, whose indices the loop follows.
    // Working byte by byte cannot split a character, since the escaped ones are ASCII and do not
    // occur inside a multi-byte sequence.
    if (text[i] == '-' && opens_number(text, i)) written += "\u2212";
    else fig_xml_escape_to(written, text.substr(i, 1));
  }
  // Runs on the joined text because a unit such as m^2 spans several steps of the loop.
  out += unicode::readers_units(written);
}

std::string fig_xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  fig_xml_escape_to(out, text);
  return out;
}

namespace {

std::string svg_document(std::string_view id, std::string_view title, std::string_view caption, std::string_view body,
                         double height, std::string_view sheet) {
  // Rounded before formatting, so 340.5 gives 341. The same text serves the viewBox and the height
  // attribute, which keeps one drawing unit equal to one pixel.
  const std::string h = num_format_fixed(std::round(height), 0);
  std::string clip(id);
  clip += "-k";
  std::string out;
  out.reserve(body.size() + sheet.size() + title.size() + caption.size() + 400);
  out += "<svg class=\"kop\" viewBox=\"0 0 520 ";
  out += h;
  // The "-t" and "-d" ids referred to here must match those of the title and desc elements written
  // below, or the image loses its accessible name and description.
  out += "\" role=\"img\" aria-labelledby=\"";
  out += id;
  out += "-t\" aria-describedby=\"";
  out += id;
  out += "-d\" xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, sans-serif\" font-size=\"12\" "
         "width=\"520\" height=\"";
  out += h;
  out += "\"><style>";
  out += sheet;
  out += "</style><title id=\"";
  out += id;
  out += "-t\">";
  fig_xml_escape_to(out, title);
  out += "</title><desc id=\"";
  out += id;
  out += "-d\">";
  fig_xml_escape_to(out, caption);
  out += "</desc>";
  std::string placed;
  placed.reserve(body.size());
  // Only the token is replaced, so a digit behind it survives: with id "kor-a-1", "CLIPID" becomes
  // "kor-a-1-k" and a stacked panel's "CLIPID2" becomes "kor-a-1-k2".
  replace_all_to(placed, body, "CLIPID", clip);
  out += fig_hold_numbers(placed);
  out += "</svg>";
  return out;
}

}  // namespace

std::string fig_svg_document(std::string_view id, std::string_view title, std::string_view caption,
                             std::string_view body, double height) {
  return svg_document(id, title, caption, body, height, fig_style_sheet());
}

std::string fig_svg_document(std::string_view id, std::string_view title, std::string_view caption,
                             std::string_view body, double height, const FigSheetColours& colours) {
  return svg_document(id, title, caption, body, height, fig_style_sheet(colours));
}

void fig_fragment(std::string& out, std::string_view pattern, std::initializer_list<double> coords,
                  std::initializer_list<std::string_view> classes) {
  constexpr std::string_view coordinate = "{}", whole = "{:.0}", class_name = "{c}";
  const double* next = coords.begin();
  const std::string_view* next_class = classes.begin();
  std::size_t pos = 0;
  // Numbers and class names have cursors of their own, so the order matters only within each list:
  // "{c} {} {c}" takes two classes and one number however they interleave. Inserted text is
  // neither escaped nor searched for placeholders, and surplus arguments are ignored.
  for (std::size_t hit; (hit = pattern.find('{', pos)) != std::string_view::npos;) {
    const std::string_view rest = pattern.substr(hit);
    if (rest.starts_with(class_name)) {
      out.append(pattern, pos, hit - pos);
      if (next_class != classes.end()) out += *next_class++;
      pos = hit + class_name.size();
      continue;
    }
    // The result is both the count of decimals and the mark of which placeholder was found, from
    // which the length to skip is taken below; -1 means neither.
    const int decimals = rest.starts_with(coordinate) ? 1 : rest.starts_with(whole) ? 0 : -1;
    if (decimals < 0) {  // a brace of the text itself
      out.append(pattern, pos, hit + 1 - pos);
      pos = hit + 1;
      continue;
    }
    out.append(pattern, pos, hit - pos);
    num_format_fixed_to(out, next != coords.end() ? *next++ : 0.0, decimals);
    pos = hit + (decimals == 1 ? coordinate : whole).size();
  }
  out.append(pattern, pos);
}

std::string fig_hyphen_key(std::string_view key) {
  std::string out(key);
  for (char& c : out)
    if (c == '_') c = '-';
  return out;
}

// --- Records from sketches ---

bool fig_body_finite(std::string_view body) {
  // Only text between =" and the next quote is examined, so a drawn word such as "information"
  // does no harm. An attribute value holding the letters "inf", a class name for instance, would
  // drop the whole figure.
  for (std::size_t at = body.find("=\""); at != std::string_view::npos; at = body.find("=\"", at)) {
    const std::size_t end = body.find('"', at + 2);
    if (end == std::string_view::npos) break;
    const std::string_view value = body.substr(at + 2, end - at - 2);
    if (value.find("NaN") != std::string_view::npos || value.find("inf") != std::string_view::npos) return false;
    at = end + 1;
  }
  return true;
}

void fig_push(std::string_view inputs_sentence, std::string_view key, std::vector<Figure>& figures,
              std::string_view kind, std::optional<FigSketch> sketch) {
  // The absent sketch is ruled out first because the last test reads its body. The limit counts
  // whatever the vector already holds, so figures from another source in it would use up places.
  if (!sketch || figures.size() >= k_engine_figures_max || !fig_body_finite(sketch->body)) return;
  // Taken from the vector's size, so a sketch that was left out leaves no gap: the next accepted
  // one gets its number.
  const std::string n = std::to_string(figures.size() + 1);
  std::string caption = std::move(sketch->caption);
  caption += inputs_sentence;
  caption = unicode::readers_units(caption);
  sketch->title = unicode::readers_units(sketch->title);
  const std::string id = "kor-" + std::string(key) + "-" + n;
  Figure figure;
  figure.slug = std::string(key) + "-live-" + n;
  figure.kind = kind;
  // The document must be written before the lines below move the body and then the title out of
  // the sketch.
  figure.svg = fig_svg_document(id, sketch->title, caption, sketch->body, sketch->height);
  figure.parts = {id, sketch->title, caption, std::move(sketch->body), sketch->height};
  figure.title = std::move(sketch->title);
  figure.caption = std::move(caption);
  figures.push_back(std::move(figure));
}

Figure figkit_model_figure(const FigureContext& context, std::string_view kind, std::string_view title,
                           std::string_view caption, std::string_view body, double height) {
  const std::string cap = fig_hyphen_key(context.key);
  std::string text(caption);
  if (const Answer* answer = context.answer; answer && answer->value && std::isfinite(*answer->value)) {
    // The target's name wins over the solved-for name; with neither, the sentence about SI units
    // is left out.
    const std::optional<std::string>& name = answer->target ? answer->target : answer->solved_for;
    // Only a value in an SI unit: a plain number (a count, a ratio, an angle in degrees) has none to name.
    const bool unit = answer->unit && !answer->unit->empty() && *answer->unit != "1";
    if (name && unit) {
      const std::string v = fig_answer_number_text(*answer->value);
      if (text.find(v) == std::string::npos) text += " In SI units: " + *name + " = " + v + " " + *answer->unit + ".";
    }
  }
  text += fig_input_list_text(context.inputs);
  // The added sentences are in place by now, so units in the model's caption, the answer and the
  // inputs are all rewritten in one pass.
  text = unicode::readers_units(text);
  Figure figure;
  figure.slug = cap + "-" + std::string(kind);
  figure.kind = kind;
  figure.title = unicode::readers_units(title);
  // The slug must be set by now, as the id is built from it: key "heat_loss" and kind "profile"
  // give "heat-loss-profile" and id "kom-heat-loss-profile". The other prefix keeps these ids
  // apart from those of fig_push.
  figure.parts = {"kom-" + figure.slug, figure.title, text, std::string(body), height};
  figure.svg = fig_svg_document(figure.parts.id, figure.title, text, body, height);
  figure.caption = std::move(text);
  return figure;
}

std::pair<std::string, double> figkit_stack_panels(std::span<const std::string> panels) {
  std::string body;
  for (std::size_t i = 0; i < panels.size(); ++i) {
    const std::string n = std::to_string(i);
    body += "<g transform=\"translate(0,";
    body += std::to_string(340 * i);
    body += ")\">";
    // The token stays in the text with the panel's index behind it, for the frame to replace
    // later. Without the index, panels would share one clip path id.
    replace_all_to(body, panels[i], "CLIPID", "CLIPID" + n);
    body += "</g>";
  }
  // Three panels start at 0, 340 and 680 and give a height of 1020; no panels give an empty body
  // and height 0.
  return {std::move(body), 340.0 * static_cast<double>(panels.size())};
}

// --- Caption texts ---

std::optional<std::string> fig_input_value_text(const InputValue& value) {
  if (value.is_int()) return py_int_to_decimal(value.as_int());
  if (value.is_float()) return py_float_repr(value.as_float());
  if (value.is_text()) return value.as_text();
  // Reached only when the value is no integer, float or text, which as_json relies on here.
  const Json& json = value.as_json();
  if (json.is_bool()) return std::string(json.as_bool() ? "true" : "false");
  if (json.is_string()) return json.as_string();
  return std::nullopt;
}

std::string fig_input_list_text(std::span<const NamedInput> inputs) {
  if (inputs.empty()) return {};
  std::string out = " Your inputs: ";
  const std::size_t n = std::min<std::size_t>(inputs.size(), 8);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += ", ";
    out += inputs[i].name;
    out += " = ";
    const std::optional<std::string> text = fig_input_value_text(inputs[i].value);
    out += fig_cut_text(text ? *text : "(list)", 28);
  }
  out += '.';
  return out;
}

std::string fig_title_part(std::string_view text) {
  std::string cut = fig_cut_text(text, 200);
  // The size comparison tells a cut text from a short one that ends in three dots of its own,
  // which stays as it is.
  if (cut.size() != text.size() && cut.ends_with("...")) cut.replace(cut.size() - 3, 3, "\u2026");
  return cut;
}

std::string fig_cut_text(std::string_view text, std::size_t n) {
  if (utf8_count(text) <= n) return std::string(text);
  const std::size_t keep = n >= 3 ? n - 3 : 0;
  Result<std::u32string> decoded = unicode::utf8_decode(text);
  // Text that does not decode as UTF-8 has no character positions to cut at, so only the dots
  // remain.
  if (!decoded) return "...";
  const std::u32string& all = *decoded;
  std::size_t end = keep;
  // A word is kept whole or left out, and so is a bracket: "(decimal de" goes with its bracket. Either only
  // while at least half of the room stays used; a single long word is cut where it must.
  if (end > 0 && !is_white_space(all[end]) && !is_white_space(all[end - 1])) {
    std::size_t at = end;
    while (at > 0 && !is_white_space(all[at - 1]) && all[at - 1] != U'(') --at;
    // With n = 28, keep is 25: a word starting at index 13 or later is dropped whole (26 >= 25),
    // one starting at 12 or earlier is cut inside.
    if (at * 2 >= keep) end = at;
  }
  std::size_t open = std::u32string::npos;
  int depth = 0;
  // Finds the outermost bracket still open at the cut. Nested ones only change the depth, and a
  // closing bracket without a partner is ignored.
  for (std::size_t i = 0; i < end; ++i) {
    if (all[i] == U'(' && depth++ == 0) open = i;
    if (all[i] == U')' && depth > 0 && --depth == 0) open = std::u32string::npos;
  }
  // For "Water length (decimal degrees)" and n = 28 the word step moves the cut from 25 to 22; the
  // bracket at 13 is still open and 26 >= 25, so the result is "Water length...".
  if (open != std::u32string::npos && open * 2 >= keep) end = open;
  while (end > 0 && (is_white_space(all[end - 1]) || all[end - 1] == U',' || all[end - 1] == U';' ||
                     all[end - 1] == U':' || all[end - 1] == U'(')) --end;
  std::string out = unicode::utf8_encode(std::u32string_view(all).substr(0, end));
  out += "...";
  return out;
}

std::string fig_cut_text_head(std::string_view text, std::size_t n) {
  const std::size_t count = utf8_count(text);
  if (count <= n) return std::string(text);
  const std::size_t keep = n >= 2 ? n - 2 : 0;
  std::string out = "..";
  // Counted in characters and then turned into a byte offset: ten characters with n = 6 keep the
  // last four behind the two dots.
  out += text.substr(utf8_offset(text, count - keep));
  return out;
}

std::string fig_join(std::span<const std::string> items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

}  // namespace telvar
