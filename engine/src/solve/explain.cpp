#include "explain.h"

// --- Literal text of JSON values ---
// --- Values of an answer ---
// --- Placeholders ---
// --- Filling ---

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/num.h"
#include "base/unicode.h"
#include "runtime/modules/pyfmt.h"
#include "runtime/text.h"

namespace telvar {

// --- Literal text of JSON values ---

namespace {

void literal_to(std::string& out, const Json& value);

void entry_literal_to(std::string& out, const std::string& key, const Json& value) {
  py_str_repr_to(out, key);
  out += ": ";
  literal_to(out, value);
}

void literal_to(std::string& out, const Json& value) {
  switch (value.kind()) {
    case JsonKind::Null: out += "None"; return;
    case JsonKind::Bool: out += value.as_bool() ? "True" : "False"; return;
    case JsonKind::Number: {
      if (const auto i = value.as_int64()) {
        py_int_to_decimal_to(out, *i);
        return;
      }
      double x = value.as_double();
      if (std::isinf(x)) x = std::numeric_limits<double>::quiet_NaN();
      py_float_repr_to(out, x);
      return;
    }
    case JsonKind::String: py_str_repr_to(out, value.as_string()); return;
    case JsonKind::Array: {
      out += '[';
      bool first = true;
      for (const Json& item : value.items()) {
        if (!first) out += ", ";
        first = false;
        literal_to(out, item);
      }
      out += ']';
      return;
    }
    case JsonKind::Object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.pairs()) {
        if (!first) out += ", ";
        first = false;
        entry_literal_to(out, key, item);
      }
      out += '}';
      return;
    }
  }
}

}  // namespace

std::string json_literal_text(const Json& value) {
  std::string out;
  literal_to(out, value);
  return out;
}

std::string json_entry_literal_text(const std::string& key, const Json& value) {
  std::string out;
  entry_literal_to(out, key, value);
  return out;
}

// --- Values of an answer ---

namespace {

constexpr unsigned k_value_digits = 6;

bool has_any_of(std::string_view text, std::string_view chars) { return text.find_first_of(chars) != text.npos; }

}  // namespace

std::optional<std::string> explain_complex_text(const Json& value) {
  if (!value.is_object() || value.size() != 2) return std::nullopt;
  const Json* re = value.find("re");
  const Json* im = value.find("im");
  if (re == nullptr || im == nullptr || !re->is_number() || !im->is_number()) return std::nullopt;
  const double a = re->as_double(), b = im->as_double();
  std::string out = num_format_sig(a, k_value_digits);
  out += std::signbit(b) && !std::isnan(b) ? " - " : " + ";
  out += num_format_sig(std::abs(b), k_value_digits);
  out += 'i';
  return out;
}

namespace {

// Whether the rounded value stays strictly between the whole numbers around x, as a value that is not
// whole must; a whole x always does.
bool keeps_side(double x, double rounded) {
  const double below = std::floor(x);
  return below == x || (below < rounded && rounded < below + 1);
}

}  // namespace

std::string explain_raised_exponent(std::string_view text) {
  const std::size_t e = text.find('e');
  if (e == std::string_view::npos || e == 0 || text[e - 1] < '0' || text[e - 1] > '9' || e + 2 > text.size())
    return std::string(text);
  const std::string_view mantissa = text.substr(0, e);
  std::string_view power = text.substr(e + 1);
  const bool negative = power.front() == '-';
  if (power.front() == '-' || power.front() == '+') power.remove_prefix(1);
  while (power.size() > 1 && power.front() == '0') power.remove_prefix(1);
  const std::string raised = unicode::raise_powers("10^" + std::string(negative ? "-" : "") + std::string(power));
  if (mantissa == "1") return raised;
  if (mantissa == "-1") return "-" + raised;
  return std::string(mantissa) + " × " + raised;
}

namespace {

std::string plain_number_text(double x, unsigned digits) {
  constexpr double k_plain_below = 1e9;
  constexpr double k_plain_from = 1e-4;  // where %g itself turns to an exponent
  // A whole number is where a value changes side (60 seconds, 180 degrees, a zone edge): a value with
  // room for fraction digits that would round onto or across one gets the digits that keep it on its
  // side (59.999964″ is never "60″", -179.99999997 never "-180"), up to 11: the 12th digit of the
  // model's values is the rounding of its arithmetic (510.000000001 m is 510 m).
  constexpr unsigned k_side_digits = 11;
  std::string text = num_format_sig(x, digits);
  std::optional<double> rounded = coerce_parse_float(text);
  if (rounded && std::isfinite(x) && std::fabs(x) < std::pow(10.0, static_cast<double>(digits) - 1) &&
      !keeps_side(x, *rounded)) {
    for (unsigned more = digits + 1; more <= k_side_digits; ++more) {
      std::string longer = num_format_sig(x, more);
      const std::optional<double> closer = coerce_parse_float(longer);
      if (!closer || !keeps_side(x, *closer)) continue;
      text = std::move(longer);
      rounded = closer;
      break;
    }
  }
  if (!rounded || std::fabs(*rounded) < k_plain_from) return text;
  // Asked for as many digits as it has whole ones, %g writes a number of a billion or more out in full
  // (1660726113 at 10): grouped as every other whole number, never a bare run of ten digits.
  if (!(std::fabs(*rounded) < k_plain_below))
    return std::isfinite(*rounded) && text.find('e') == std::string::npos ? pyfmt_group_commas(text) : text;
  // More whole digits than significant ones: the whole number itself, a half rounded to even as the
  // digits above round it, so that 597,000.5 reads 597,000 at four digits as at six (not 597,001).
  if (text.find('e') != std::string::npos) text = num_format_fixed(x, 0);
  return pyfmt_group_commas(text);
}

}  // namespace

std::string explain_number_text(double x, unsigned digits) {
  return explain_raised_exponent(plain_number_text(x, digits));
}

std::string explain_given_number_text(double x, unsigned digits) {
  std::string text = plain_number_text(x, digits);
  if (!std::isfinite(x)) return explain_raised_exponent(text);
  for (unsigned more = digits; more < 17; ++more) {
    std::string plain = text;
    std::erase(plain, ',');
    if (coerce_parse_float(plain) == x) break;
    text = plain_number_text(x, more + 1);
  }
  return explain_raised_exponent(text);
}

std::optional<std::string> explain_format_value(const Json& value) {
  switch (value.kind()) {
    case JsonKind::Null: return std::nullopt;
    case JsonKind::Bool: return std::string(value.as_bool() ? "yes" : "no");
    case JsonKind::Number: {
      const std::string& text = value.number_text();
      // An integer keeps every digit it was written with, grouped as any other whole number a person reads.
      if (!has_any_of(text, ".eE")) return text == "-0" ? std::string("0") : pyfmt_group_commas(text);
      return explain_number_text(value.as_double(), k_value_digits);
    }
    case JsonKind::String: return value.as_string();
    case JsonKind::Array: {
      std::string out = "[";
      bool first = true;
      for (const Json& item : value.items()) {
        auto text = explain_format_value(item);
        if (!text) return std::nullopt;
        if (!first) out += ", ";
        first = false;
        out += *text;
      }
      out += ']';
      return out;
    }
    case JsonKind::Object: {
      if (value.size() == 2 && value.find("re") != nullptr && value.find("im") != nullptr)
        return explain_complex_text(value);
      std::string out = "{";
      bool first = true;
      for (const auto& [key, item] : value.pairs()) {
        auto text = explain_format_value(item);
        if (!text) return std::nullopt;
        if (!first) out += ", ";
        first = false;
        out += key;
        out += ": ";
        out += *text;
      }
      out += '}';
      return out;
    }
  }
  return std::nullopt;
}

// --- Placeholders ---

namespace {

bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

}  // namespace

std::optional<Placeholder> explain_parse_placeholder(std::string_view after_brace) {
  const std::size_t colon = after_brace.find(':');
  if (colon == after_brace.npos) return std::nullopt;
  const std::string_view kind = after_brace.substr(0, colon);
  if (kind != "in" && kind != "out" && kind != "val" && kind != "unit") return std::nullopt;
  const std::size_t close = after_brace.find('}', colon + 1);
  if (close == after_brace.npos) return std::nullopt;
  const std::string_view name = after_brace.substr(colon + 1, close - colon - 1);
  if (name.empty() || !is_name_start(name[0])) return std::nullopt;
  for (char c : name)
    if (!is_name_char(c)) return std::nullopt;
  return Placeholder{kind, name, close + 1};
}

// --- Filling ---

namespace {

// The entry object of a symbol in one side of the answer view, or nullptr.
const Json* side_entry(const Json& answer, std::string_view side, std::string_view name) {
  const Json* members = answer.find(side);
  if (members == nullptr || !members->is_object()) return nullptr;
  return members->find(name);
}

// Absent or null gives "", a string itself, anything else its compact JSON; "1" (dimensionless) gives "".
std::string unit_text(const Json& entry) {
  const Json* unit = entry.find("unit");
  if (unit == nullptr || unit->is_null()) return {};
  std::string text = unit->is_string() ? unit->as_string() : json_write(*unit);
  if (text == "1") text.clear();
  return text;
}

// Past this many numbers a list or matrix is no longer read in a sentence: its first few stand for it,
// with its size.
constexpr std::size_t k_listed_max = 12;
constexpr std::size_t k_listed_shown = 6;

// The numbers a text holds when it is nothing but a list or matrix of them as a person types one
// ("1, 2; 3, 4", "[[1, 2], [3, 4]]"), with the count in each row (one row for a plain list; a row with
// no number, as after a closing ";", is none); nothing for other text.
struct TypedList {
  std::vector<std::string> numbers;
  std::vector<std::size_t> row_sizes;
};
std::optional<TypedList> typed_list(std::string_view text) {
  if (text.find_first_not_of("0123456789+-.eE,; \t\n[]") != text.npos) return std::nullopt;
  TypedList list;
  std::size_t depth = 0, in_row = 0;
  std::string token;
  const auto flush = [&] {
    if (!token.empty()) {
      list.numbers.push_back(std::move(token));
      ++in_row;
    }
    token.clear();
  };
  const auto end_row = [&] {
    if (in_row > 0) list.row_sizes.push_back(in_row);
    in_row = 0;
  };
  for (const char c : text) {
    if (c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '[' || c == ']')
      flush();
    else
      token += c;
    if (c == '[') ++depth;
    if ((c == ']' && depth-- == 2) || c == ';') end_row();
  }
  flush();
  end_row();
  return list;
}

// "0, 1, 0, 1, 0, 0, … (32 × 32 values)": the first few items and the size, rows × columns only where
// every row holds as many.
std::string excerpt(std::span<const std::string> items, std::span<const std::size_t> row_sizes) {
  std::string out;
  for (std::size_t i = 0; i < k_listed_shown && i < items.size(); ++i) out += items[i] + ", ";
  out += "… (";
  const bool even = row_sizes.size() > 1 && std::all_of(row_sizes.begin(), row_sizes.end(),
                                                       [&](std::size_t n) { return n == row_sizes.front(); });
  out += even ? std::to_string(row_sizes.size()) + " × " + std::to_string(row_sizes.front())
              : std::to_string(items.size());
  return out + " values)";
}

// A long list or matrix in a sentence, typed or returned, cut to its first few items and its size.
std::optional<std::string> shortened(const Json& value) {
  if (value.is_string()) {
    const std::optional<TypedList> list = typed_list(value.as_string());
    if (!list || list->numbers.size() <= k_listed_max) return std::nullopt;
    return excerpt(list->numbers, list->row_sizes);
  }
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> items;
  std::vector<std::size_t> row_sizes;
  const bool nested = value.size() > 0 && value.items().front().is_array();
  for (const Json& item : value.items()) {
    if (nested && item.is_array()) {
      row_sizes.push_back(item.size());
      for (const Json& inner : item.items()) {
        const std::optional<std::string> text = explain_format_value(inner);
        if (!text) return std::nullopt;
        items.push_back(*text);
      }
      continue;
    }
    const std::optional<std::string> text = explain_format_value(item);
    if (!text) return std::nullopt;
    items.push_back(*text);
  }
  if (items.size() <= k_listed_max) return std::nullopt;
  return excerpt(items, row_sizes);
}

}  // namespace

std::optional<std::string> explain_fill(std::string_view template_text, const Json& answer) {
  std::string out;
  out.reserve(template_text.size());
  std::size_t pos = 0;
  while (pos < template_text.size()) {
    const std::size_t brace = template_text.find('{', pos);
    if (brace == template_text.npos) {
      out += template_text.substr(pos);
      break;
    }
    out += template_text.substr(pos, brace - pos);
    const auto ph = explain_parse_placeholder(template_text.substr(brace + 1));
    if (!ph) {
      out += '{';
      pos = brace + 1;
      continue;
    }
    pos = brace + 1 + ph->length;
    const Json* entry = nullptr;
    if (ph->kind == "in") {
      entry = side_entry(answer, "inputs", ph->name);
    } else if (ph->kind == "out") {
      entry = side_entry(answer, "outputs", ph->name);
    } else {
      entry = side_entry(answer, "outputs", ph->name);
      if (entry == nullptr) entry = side_entry(answer, "inputs", ph->name);
    }
    // A placeholder that cannot be filled spoils the whole text; the caller shows something else.
    if (entry == nullptr || !entry->is_object()) return std::nullopt;
    const std::string unit = unit_text(*entry);
    if (ph->kind == "unit") {
      if (unit.empty()) return std::nullopt;
      out += unit;
      continue;
    }
    const Json* value = entry->find("value");
    if (value == nullptr) return std::nullopt;
    // An input is repeated as given: a number with the digits it needs to stay the user's number.
    const bool given = ph->kind == "in" && value->is_number() && has_any_of(value->number_text(), ".eE");
    // A long list is cut before it is written whole: shortened formats every item it shows or counts, so
    // the whole value would format too.
    std::optional<std::string> text = shortened(*value);
    if (!text)
      text = given ? std::optional(explain_given_number_text(value->as_double(), k_value_digits))
                   : explain_format_value(*value);
    if (!text) return std::nullopt;
    out += *text;
    if (!unit.empty()) {
      out += ' ';
      out += unit;
    }
  }
  return out;
}

}  // namespace telvar
