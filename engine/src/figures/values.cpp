/*
 * Turns a solver answer into named values with unit, label and flags, then reads numbers out of
 * those values and writes the short texts that figures show. fig_answer_values builds the list;
 * many of the other functions take that list and look an entry up by name, where the first match
 * wins. A lookup or reading that fails gives an empty optional, so the caller can leave the text
 * out. fig_value_line joins the parts: it picks a readable name through fig_reader_name, then
 * tries the value as a number, a complex pair, a list and a short text, in that order. Nothing is
 * kept between calls.
 */
#include "values.h"

// --- Values ---
// --- Reading numbers ---
// --- Texts of values ---
// --- Labels ---

#include <algorithm>
#include <cmath>

#include "base/num.h"
#include "base/reader_math.h"
#include "base/unicode.h"
#include "document.h"
#include "plot_kit.h"
#include "solve/explain.h"
#include "solve/pack.h"

namespace telvar {

using unicode::char_lower;
using unicode::char_upper;
using unicode::is_lower;
using unicode::is_upper;
using unicode::is_white_space;
using unicode::skip_white_spaces;
using unicode::utf8_count;
using unicode::utf8_encode;
using unicode::utf8_next;

namespace {

// The result points into the caller's span, so it must not outlive that storage; null means no
// value has the name.
const FigValue* find_value(std::span<const FigValue> values, std::string_view name) {
  for (const FigValue& v : values)
    if (v.name == name) return &v;
  return nullptr;
}

bool has_unit(std::string_view unit) { return !unit.empty() && unit != "1"; }

}  // namespace

// --- Values ---

namespace {

// The words of a meaning's head: lower case, before the first " of ", " with ", bracket and the like.
std::vector<std::string> head_words(std::string_view meaning) {
  std::string head = unicode::lower(meaning);
  // Each stop is searched in what the earlier ones left, so the head ends at the earliest stop
  // whatever their order here. "number of nodes in a zone" is cut at " of " and leaves "number".
  // The words are written with a space on both sides so that they do not match inside longer
  // words.
  for (const std::string_view stop : {" of ", " with ", " within ", " in ", " to ", " from ", " for ", " at ", " on ",
                                      " between ", "(", ",", ";", " = "})
    if (const std::size_t at = head.find(stop); at != std::string::npos) head.resize(at);
  std::vector<std::string> words;
  for (std::size_t at = 0; at < head.size();) {
    // For the last word find gives npos, which min turns into the end of the text. An empty
    // stretch between two spaces has end equal to at and adds no word.
    const std::size_t end = std::min(head.find(' ', at), head.size());
    if (end > at) words.push_back(head.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

bool names_identifiers(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  static constexpr std::string_view things[] = {"node",     "nodes",       "vertex", "vertices", "facility",
                                                "facilities", "identifier", "identifiers", "id", "ids"};
  const std::string_view last = words.back();
  if (std::find(std::begin(things), std::end(things), last) != std::end(things)) return true;
  // "zone number", "node numbers": a number that labels; "number" alone or first counts.
  return (last == "number" || last == "numbers") && words.size() >= 2;
}

}  // namespace

bool fig_meaning_names_identifiers(std::string_view meaning) { return names_identifiers(head_words(meaning)); }

bool fig_meaning_names_nodes(std::string_view meaning) {
  const std::vector<std::string> words = head_words(meaning);
  if (names_identifiers(words)) return true;
  static constexpr std::string_view ends[] = {"source", "sources", "target", "targets"};
  // The test for an empty list must come first, because back() needs at least one word.
  return !words.empty() && std::find(std::begin(ends), std::end(ends), words.back()) != std::end(ends);
}

std::string fig_meaning_read(const Capability& cap, std::string_view meaning) {
  std::vector<std::string> names;
  for (const InputSpec& spec : cap.inputs) names.push_back(spec.symbol);
  for (const OutputSpec& spec : cap.outputs) names.push_back(spec.symbol);
  // Input and output symbols are both passed along, so that a meaning which mentions another
  // quantity of the same capability keeps that name as written.
  return reader_math(meaning, names);
}

std::vector<FigValue> fig_answer_values(const Model& model, std::string_view key, const Answer& answer) {
  std::vector<FigValue> out;
  // A key that belongs to a capability can have many outputs, each matched to its declaration.
  // Otherwise the answer is taken as one number solved from a relation, handled below.
  if (const Capability* cap = pack_capability(model, key)) {
    for (const AnswerValue& av : answer.values) {
      FigValue v{av.name, av.value, av.unit, {}};
      // The first output declared with this symbol supplies label and flags. A value with no
      // declaration is still kept, with an empty label and both flags false.
      for (const OutputSpec& spec : cap->outputs)
        if (spec.symbol == av.name) {
          v.label = fig_meaning_read(*cap, spec.meaning);
          v.identifier = fig_meaning_names_identifiers(spec.meaning);
          v.edges = spec.type == "edges";
          break;
        }
      out.push_back(std::move(v));
    }
    return out;
  }
  // An answer without a number gives an empty list, not an entry without a value.
  if (!answer.value) return out;
  FigValue v;
  v.name = answer.solved_for.value_or("");
  // An infinity or NaN is replaced by a default Json, so no non-finite number gets into the list
  // this way.
  v.value = std::isfinite(*answer.value) ? Json(*answer.value) : Json();
  v.unit = answer.unit.value_or("");
  if (const Relation* rel = pack_relation(model, key))
    for (const RelationSymbol& sym : rel->symbols)
      if (sym.name == v.name) {
        v.label = sym.desc;
        break;
      }
  out.push_back(std::move(v));
  return out;
}

// --- Reading numbers ---

std::optional<std::vector<double>> fig_values_as_numbers(std::span<const Json> items) {
  std::vector<double> out;
  out.reserve(items.size());
  for (const Json& item : items) {
    const std::optional<double> x = fig_json_finite(item);
    // One unreadable item rejects the whole list; dropping it instead would shift the positions of
    // the items after it.
    if (!x) return std::nullopt;
    out.push_back(*x);
  }
  return out;
}

std::optional<double> fig_value_number(std::span<const FigValue> values, const FigValueRef& ref) {
  const FigValue* v = find_value(values, ref.name);
  if (!v) return std::nullopt;
  if (!ref.index) return fig_json_finite(v->value);
  // The index counts from 0 and is checked against the size before use. An index into something
  // that is not an array gives nothing.
  if (!v->value.is_array() || *ref.index >= v->value.size()) return std::nullopt;
  return fig_json_finite(v->value.items()[*ref.index]);
}

std::optional<std::pair<double, std::string>> fig_parse_number_unit(std::string_view raw) {
  std::string text(unicode::trim_white_space(raw));
  // The typographic minus sign takes three bytes in UTF-8, hence the 3. The "-" put in its place
  // does not contain the searched text, so the loop ends.
  for (std::size_t pos; (pos = text.find("\u2212")) != std::string::npos;) text.replace(pos, 3, "-");
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digit = false;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) digit |= text[i++] != '.';
  // A sign or dots without a digit, such as "-" or ".", is not a number.
  if (!digit) return std::nullopt;
  // The exponent is taken only when a digit follows it, since the letter may open a unit. In
  // "2e3m/s" the number part is "2e3" and the unit "m/s"; in "3eV" no digit follows the e, so the
  // number part is "3" and the unit "eV".
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t digits_from = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j > digits_from) i = j;
  }
  const std::optional<double> x = coerce_parse_float(std::string_view(text).substr(0, i));
  if (!x || !std::isfinite(*x)) return std::nullopt;
  std::string unit(unicode::trim_white_space(std::string_view(text).substr(i)));
  // A rest that opens with an operator or bracket marks an expression: "2/3" and "3*x" give
  // nothing. Only the first character is tested, so "m/s" is still a unit.
  if (!unit.empty() && std::string_view("(*+-/^").find(unit.front()) != std::string_view::npos) return std::nullopt;
  return std::pair{*x, std::move(unit)};
}

std::optional<std::pair<double, double>> fig_complex_parts(const Json& value) {
  if (value.is_number()) {
    const std::optional<double> x = fig_json_finite(value);
    if (!x) return std::nullopt;
    return std::pair{*x, 0.0};
  }
  if (!value.is_object()) return std::nullopt;
  const Json* re = value.find("re");
  const Json* im = value.find("im");
  // Both parts must be there; a missing one is not read as zero.
  if (!re || !im) return std::nullopt;
  const std::optional<double> r = fig_json_finite(*re), m = fig_json_finite(*im);
  if (!r || !m) return std::nullopt;
  return std::pair{*r, *m};
}

// --- Texts of values ---

std::string fig_complex_text(double re, double im) {
  if (im == 0) return num_format_sig(re, 4);
  // The sign is written by the joining text and the imaginary part by its magnitude, which avoids
  // a doubled sign such as "+ -2i".
  return num_format_sig(re, 4) + (im < 0 ? " - " : " + ") + num_format_sig(std::fabs(im), 4) + "i";
}

std::optional<std::string> fig_value_short_text(const Json& value) {
  if (value.is_bool()) return std::string(value.as_bool() ? "yes" : "no");
  if (value.is_string()) {
    // The limit counts characters, not bytes, so accented or Greek text gets the same room as
    // plain text.
    const std::size_t n = utf8_count(value.as_string());
    if (n >= 1 && n <= 48) return value.as_string();
  }
  return std::nullopt;
}

std::optional<std::string> fig_named_value_short_text(std::span<const FigValue> values,
                                                      const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  const FigValue* v = find_value(values, *name);
  if (!v) return std::nullopt;
  return fig_value_short_text(v->value);
}

std::string fig_measure_text(double x, unsigned digits) { return explain_number_text(x, digits); }

std::string fig_answer_number_text(double x) { return explain_number_text(x, 6); }

unsigned fig_digits_telling_apart(std::span<const double> values, unsigned fewest, unsigned most) {
  // Tries one digit count after another and stops at the first that works. When none below `most`
  // does, `most` is returned without being tested.
  unsigned digits = fewest;
  for (; digits < most; ++digits) {
    std::vector<std::pair<std::string, double>> texts;
    for (const double v : values) texts.emplace_back(fig_measure_text(v, digits), v);
    // Sorting by text and then by value brings equal texts together, so comparing neighbours is
    // enough. Equal texts with equal values are true duplicates and ask for no further digits.
    std::sort(texts.begin(), texts.end());
    bool apart = true;
    for (std::size_t i = 1; i < texts.size() && apart; ++i)
      apart = texts[i].first != texts[i - 1].first || texts[i].second == texts[i - 1].second;
    if (apart) break;
  }
  return digits;
}

unsigned fig_apart_digits(std::span<const double> values) {
  std::vector<double> compared;
  // Dropping non-finite values also keeps NaN out of the sort in fig_digits_telling_apart, which
  // needs values that can be ordered.
  for (const double v : values)
    if (std::isfinite(v) && std::fabs(v) >= 1e-12) compared.push_back(v);
  return fig_digits_telling_apart(compared, 6, 15);
}

std::string fig_shade_range_text(double low, double high, std::string_view unit) {
  const std::string suffix = has_unit(unit) ? " " + std::string(unit) : std::string();
  // Written as a negation so that a NaN bound takes this branch too, as do equal or reversed
  // bounds.
  if (!(high > low)) return "every cell " + fig_answer_number_text(high) + suffix;
  return "faint " + fig_answer_number_text(low) + suffix + " to strong " + fig_answer_number_text(high) + suffix;
}

std::optional<std::string> fig_value_line(const FigValue& v, bool whole_meaning, std::optional<double> room_px) {
  const std::string suffix = has_unit(v.unit) ? " " + v.unit : "";
  // A person reads the line: a program identifier gives way to its meaning, short enough that the value
  // after it stays in the note: 30 characters, or whole where the line keeps within the characters the
  // row above a plot holds (its font is monospaced: a character's width measures them all).
  const auto note_chars = static_cast<std::size_t>(k_top_note_room / fig_text_width("0", k_mark_font));
  // An array, a complex object or an overlong string has no text here, and its length is then
  // taken as the full note, which leaves the name the minimum of 30.
  const std::optional<std::string> value_text =
      fig_json_finite(v.value) ? explain_format_value(v.value) : v.value.is_array() ? std::nullopt : fig_value_short_text(v.value);
  // The 3 is for " = " between name and value. With a note of 80 characters, a value of 7 and a
  // suffix of 3, this is 13 and the name may take 67.
  const std::size_t value_length = value_text ? utf8_count(*value_text) + utf8_count(suffix) + 3 : note_chars;
  // The comparison guards the subtraction, which is unsigned and would wrap round to a huge room
  // for a long value.
  const std::size_t room = std::max<std::size_t>(30, value_length < note_chars ? note_chars - value_length : 0);
  // The span holds this one value, so fig_reader_name cannot see another with the same head. The
  // caller has to ask for whole_meaning when two lines would read alike.
  std::string name = fig_reader_name(std::span(&v, 1), {v.name, std::nullopt}, room);
  // A name that differs from v.name shows that the meaning has replaced an identifier, so the
  // label is not empty here. A plain symbol stays as it is.
  if (whole_meaning && name != v.name) name = fig_cut_text(fig_capitalize(v.label), room);
  // The answer's own text of the number (an integer with every digit), so that the figure repeats it exactly.
  if (fig_json_finite(v.value))
    if (const std::optional<std::string> text = explain_format_value(v.value)) return name + " = " + *text + suffix;
  // Finite numbers have normally returned above; one for which explain_format_value gave no text
  // is written here with an imaginary part of 0.
  if (const auto parts = fig_complex_parts(v.value))
    return name + " = " + fig_complex_text(parts->first, parts->second);
  // Empty lists, lists of more than 400 items and lists with an item that is not a finite number
  // end up with no line at all.
  if (v.value.is_array() && v.value.size() >= 1 && v.value.size() <= 400) {
    if (const auto numbers = fig_values_as_numbers(v.value.items())) {
      // Up to four items, as the answer writes each, and fewer where four run past the row above a plot:
      // there a cut would fall inside an item and lose its power of ten ("7.52603 ×…").
      const auto line = [&](std::size_t items) {
        std::string out = name + " = [";
        for (std::size_t i = 0; i < items; ++i) {
          if (i > 0) out += ", ";
          out += fig_answer_number_text((*numbers)[i]);
        }
        if (numbers->size() > items) out += ", ...";
        return out + "]" + suffix;
      };
      // Starts from four items and drops one at a time until the line fits. One item is kept even
      // if it is too wide, so the list is never shown empty.
      std::size_t items = std::min<std::size_t>(numbers->size(), 4);
      while (items > 1 && fig_text_width(line(items), k_mark_font) > room_px.value_or(k_top_note_room)) --items;
      return line(items);
    }
  }
  if (const std::optional<std::string> t = fig_value_short_text(v.value)) return name + " = " + *t;
  return std::nullopt;
}

std::vector<std::string> fig_value_pair_texts(std::span<const std::string> labels,
                                              std::span<const std::optional<double>> numbers, std::size_t begin,
                                              std::size_t end) {
  std::vector<std::string> out;
  // A range that runs past the labels is cut short, while a label without a number keeps its row
  // and reads "no answer".
  for (std::size_t i = begin; i < end && i < labels.size(); ++i) {
    const bool present = i < numbers.size() && numbers[i];
    out.push_back(labels[i] + ": " + (present ? fig_answer_number_text(*numbers[i]) : "no answer"));
  }
  return out;
}

// --- Labels ---

std::string fig_value_label(std::span<const FigValue> values, const FigValueRef& ref) {
  const FigValue* v = find_value(values, ref.name);
  std::string out = fig_capitalize(v && !v->label.empty() ? v->label : ref.name);
  // The index counts from 0 and readers count from 1, so index 2 reads "entry 3".
  if (ref.index) out += ", entry " + std::to_string(*ref.index + 1);
  if (v && has_unit(v->unit)) out += " (" + v->unit + ")";
  return out;
}

bool fig_meaning_is_symbol(std::string_view meaning, std::string_view symbol) {
  const std::string_view trimmed = unicode::trim_white_space(meaning);
  return trimmed.empty() || unicode::lower(trimmed) == unicode::lower(symbol);
}

std::string fig_value_label_or_name(std::span<const FigValue> values, std::string_view name) {
  const FigValue* v = find_value(values, name);
  return v && !v->label.empty() ? v->label : std::string(name);
}

std::string fig_reader_name(std::span<const FigValue> values, const FigValueRef& ref, std::size_t room) {
  const FigValue* v = find_value(values, ref.name);
  // A name without an underscore counts as readable by itself. An identifier with no value found,
  // or whose meaning merely repeats it, has nothing better to show than its symbol.
  if (ref.name.find('_') == std::string::npos || !v || fig_meaning_is_symbol(v->label, ref.name))
    return fig_entry_label(ref);
  const std::string entry = ref.index ? ", entry " + std::to_string(*ref.index + 1) : "";
  // The entry text is never cut; its length is taken from the room for the name instead. With a
  // room of 30, ", entry 12" takes 10 and leaves 20. The floor of 8 keeps part of the name in a
  // tiny room, so the result can then be longer than `room`.
  const std::size_t cut = std::max<std::size_t>(room > utf8_count(entry) ? room - utf8_count(entry) : 0, 8);
  // The head alone where no other value shares it; else the whole meaning ("Slope (degrees)" beside
  // "Slope (per cent)").
  const std::string head = fig_label_before_paren(v->label);
  // Only other identifiers are compared, because values with plain names are shown by their symbol
  // and cannot be confused with this head.
  const bool shared = std::any_of(values.begin(), values.end(), [&](const FigValue& o) {
    return o.name != v->name && o.name.find('_') != std::string::npos && fig_label_before_paren(o.label) == head;
  });
  return fig_cut_text(fig_capitalize(shared ? v->label : head), cut) + entry;
}

std::string fig_subscript_number(std::size_t k) {
  static constexpr std::string_view k_lowered[] = {"₀", "₁", "₂", "₃", "₄", "₅", "₆", "₇", "₈", "₉"};
  std::string out;
  // The number is unsigned, so its text is digits alone and each one is a valid index into the
  // table.
  for (const char d : std::to_string(k)) out += k_lowered[static_cast<std::size_t>(d - '0')];
  return out;
}

std::string fig_entry_label(const FigValueRef& ref) {
  if (!ref.index) return ref.name;
  return ref.name + fig_subscript_number(*ref.index + 1);
}

std::string fig_capitalize(std::string_view text) {
  if (text.empty()) return {};
  // A formula that opens with a one-letter symbol ("e / v", "e - v + p") keeps it: a capital names
  // another quantity.
  const bool formula = text.size() >= 3 && text[0] >= 'a' && text[0] <= 'z' && text[1] == ' ' &&
                       std::string_view("/+-*=<>^").find(text[2]) != std::string_view::npos;
  if (formula) return std::string(text);
  std::size_t pos = 0;
  // Decodes a whole character rather than a byte, so a first letter outside ASCII is raised
  // correctly and the rest starts at its boundary.
  const char32_t first = utf8_next(text, pos);
  std::string out = utf8_encode(char_upper(first));
  out += text.substr(pos);
  return out;
}

std::string fig_char_lower(char32_t c, std::string_view rest) {
  std::string out = utf8_encode(char_lower(c));
  out += rest;
  return out;
}

std::string fig_label_before_paren(std::string_view text) {
  // Only a bracket that closes the text is removed: "Slope (degrees)" becomes "Slope", but "Flow
  // (net) per day" stays whole.
  if (text.empty() || text.back() != ')') return std::string(text);
  const std::size_t open = text.rfind(" (");
  if (open == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, open));
}

// Lowers the first letter only when the first word is a capital followed by lower-case letters
// alone. "Slope" becomes "slope", while "UTM" and the symbol "X" keep their capitals, since
// lowering them would change what they name.
std::string fig_label_mid_sentence(std::string_view text) {
  const std::size_t pos = skip_white_spaces(text, 0);  // to the first word
  std::size_t count = 0;
  bool shaped = true;
  for (std::size_t p = pos; p < text.size();) {
    const char32_t c = utf8_next(text, p);
    if (is_white_space(c)) break;
    if (count == 0) {
      shaped = is_upper(c);
    } else if (!is_lower(c)) {
      shaped = false;
    }
    ++count;
  }
  // A single letter is likely a symbol, so at least two characters are required; text with no word
  // at all is returned here as well.
  if (count < 2 || !shaped) return std::string(text);
  std::size_t after = 0;
  const char32_t lead = utf8_next(text, after);
  return fig_char_lower(lead, text.substr(after));
}

std::string fig_computed_title(std::string_view label) {
  // The cut applies to the label alone; the words added below come on top of the 70.
  const std::string cut = fig_cut_text(label, 70);
  std::string lower;
  // Four bytes are enough to recognise "the ", so no more of the label is lowered.
  for (std::size_t p = 0; p < cut.size() && lower.size() < 4;) lower += utf8_encode(char_lower(utf8_next(cut, p)));
  // A label that brings its own article takes the other form: "the slope" gives "The slope, as
  // computed" and not "The computed the slope".
  if (lower.rfind("the ", 0) == 0) return fig_capitalize(cut) + ", as computed";
  return "The computed " + fig_label_mid_sentence(cut);
}

}  // namespace telvar
