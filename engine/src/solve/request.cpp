/*
 * Turns the JSON values of a request into typed inputs and takes them apart for solving. The kind
 * stored in an InputValue decides how a quantity is read: numbers get the default unit, text is
 * scanned for a number and a unit, other JSON gives nothing. Names are matched to relation symbols
 * by exact spelling first and by looser comparisons after that. The functions keep no state
 * between calls.
 */
#include "request.h"

// --- InputValue ---
// --- Number and unit ---
// --- Input names ---
// --- Answer inputs ---

#include <cmath>
#include <limits>
#include <utility>

#include "base/num.h"
#include "pack.h"
#include "base/unicode.h"

namespace telvar {

// --- InputValue ---

InputValue InputValue::json(Json j) {
  // Numbers and strings have variant alternatives of their own; one stored as Json would give the
  // same input two representations that compare unequal.
  if (j.is_number() || j.is_string()) throw Defect("InputValue::json given a bare number or string");
  return InputValue{Value(std::in_place_index<0>, std::move(j))};
}

InputValue engine_input_value_from_json(const Json& value) {
  switch (value.kind()) {
    case JsonKind::Number: {
      if (const std::optional<std::int64_t> i = value.as_int64()) return InputValue::integer(*i);
      const double x = value.as_double();
      // An infinite reading is stored as NaN. Because NaN differs from itself, such an InputValue
      // is unequal even to its own copy.
      return InputValue::real(std::isfinite(x) ? x : std::numeric_limits<double>::quiet_NaN());
    }
    case JsonKind::String: return InputValue::text(value.as_string());
    default: return InputValue::json(value);
  }
}

InputValue engine_input_value_from_json(Json&& value) {
  if (value.is_number() || value.is_string()) return engine_input_value_from_json(std::as_const(value));
  return InputValue::json(std::move(value));
}

// --- Number and unit ---

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_digits(std::string_view s, std::size_t pos) {
  while (pos < s.size() && is_ascii_digit(s[pos])) ++pos;
  return pos;
}

}  // namespace

std::optional<SplitQuantity> engine_split_quantity(const InputValue& value, std::string_view default_unit) {
  switch (value.kind()) {
    case InputValueKind::Int: return SplitQuantity{static_cast<double>(value.as_int()), std::string(default_unit)};
    case InputValueKind::Float: return SplitQuantity{value.as_float(), std::string(default_unit)};
    case InputValueKind::Json: return std::nullopt;
    case InputValueKind::Text: break;
  }
  const std::string_view s = value.as_text();
  std::size_t pos = unicode::skip_white_spaces(s, 0);
  if (pos == s.size()) return std::nullopt;

  bool negative = false;
  if (s[pos] == '+' || s[pos] == '-') {
    negative = s[pos] == '-';
    ++pos;
  }
  // The slice starts after the sign, which is applied at the end: "-2.5e3 m" is read as 2.5e3,
  // then negated to -2500 with unit "m".
  const std::size_t digits_begin = pos;
  if (pos < s.size() && is_ascii_digit(s[pos])) {
    pos = skip_digits(s, pos);
    if (pos < s.size() && s[pos] == '.') pos = skip_digits(s, pos + 1);
  } else if (pos + 1 < s.size() && s[pos] == '.' && is_ascii_digit(s[pos + 1])) {
    pos = skip_digits(s, pos + 1);
  } else {
    return std::nullopt;
  }
  // pos moves past the e only when digits follow, because a unit may begin with that letter: "5eV"
  // gives 5 and "eV", while "5e3V" gives 5000 and "V".
  if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
    std::size_t exp = pos + 1;
    if (exp < s.size() && (s[exp] == '+' || s[exp] == '-')) ++exp;
    if (exp < s.size() && is_ascii_digit(s[exp])) pos = skip_digits(s, exp);
  }
  const std::optional<double> x = num_read_decimal(s.substr(digits_begin, pos - digits_begin));
  if (!x) return std::nullopt;

  const std::string_view unit = unicode::trim_white_space(s.substr(pos));
  return SplitQuantity{negative ? -*x : *x, std::string(unit.empty() ? default_unit : unit)};
}

// --- Input names ---

namespace {

// The name trimmed, fully lowercased and with every "_" made a space.
std::string normalise_name(std::string_view name) {
  // Trimming comes before the replacement, so an underscore at either end stays as a space.
  std::string out = unicode::lower(unicode::trim_white_space(name));
  for (char& c : out)
    if (c == '_') c = ' ';
  return out;
}

// The name of the only symbol that `fits`; nothing when none or several fit.
template <class Fits>
std::optional<std::string> only_symbol(std::span<const RelationSymbol> symbols, Fits fits) {
  const RelationSymbol* found = nullptr;
  for (const RelationSymbol& s : symbols) {
    if (!fits(s)) continue;
    // A second match ends the search at once, even when both symbols bear the same name.
    if (found) return std::nullopt;
    found = &s;
  }
  if (!found) return std::nullopt;
  return found->name;
}

std::size_t count_symbols(std::span<const RelationSymbol> symbols, std::string_view kind,
                          const std::string* role) {
  std::size_t n = 0;
  for (const RelationSymbol& s : symbols)
    if (s.kind == kind && (!role || s.role == *role)) ++n;
  return n;
}

}  // namespace

// The steps differ in how they fail: a name with a slash or a known label ends the search, whereas
// an ambiguous or unmatched kind lets the next step try.
std::optional<std::string> engine_resolve_input_name(std::span<const RelationSymbol> symbols, const Model& model,
                                                     std::string_view name) {
  if (symbols.empty()) return std::nullopt;
  for (const RelationSymbol& s : symbols)
    if (s.name == name) return s.name;

  if (const std::size_t slash = name.find('/'); slash != std::string_view::npos) {
    const std::string_view kind = name.substr(0, slash);
    std::string_view role = name.substr(slash + 1);
    // "force/" asks for the role "plain"; both parts are compared as written, without trimming or
    // lowercasing.
    if (role.empty()) role = "plain";
    return only_symbol(symbols, [&](const RelationSymbol& s) { return s.kind == kind && s.role == role; });
  }

  const std::string normalised = normalise_name(name);
  // Kinds are compared with underscores and labels with spaces: "Heat Capacity" is sought as
  // "heat_capacity" here and as "heat capacity" below.
  std::string as_kind = normalised;
  for (char& c : as_kind)
    if (c == ' ') c = '_';
  if (auto by_kind = only_symbol(symbols, [&](const RelationSymbol& s) { return s.kind == as_kind; }))
    return by_kind;

  if (!model.labels.empty()) {
    if (const auto label = model.labels.find(std::string_view(normalised)); label != model.labels.end()) {
      const Label& l = label->second;
      if (count_symbols(symbols, l.kind, &l.role) == 1)
        return only_symbol(symbols, [&](const RelationSymbol& s) { return s.kind == l.kind && s.role == l.role; });
      // The label's role is dropped only when no symbol has it and a single symbol is of its kind;
      // several symbols with that kind and role give nothing.
      if (count_symbols(symbols, l.kind, &l.role) == 0 && count_symbols(symbols, l.kind, nullptr) == 1)
        return only_symbol(symbols, [&](const RelationSymbol& s) { return s.kind == l.kind; });
      return std::nullopt;
    }
  }

  // An empty description is left out, since otherwise a blank name would match a symbol without
  // one.
  return only_symbol(symbols,
                     [&](const RelationSymbol& s) { return !s.desc.empty() && unicode::lower(s.desc) == normalised; });
}

// --- Answer inputs ---

std::vector<AnswerInput> engine_answer_inputs_build(std::span<const std::string> names,
                                                    std::span<const RelationSymbol> symbols, const Model& model,
                                                    const std::unordered_map<std::string, double>& si_values,
                                                    const std::unordered_map<std::string, std::string>& given_units) {
  std::vector<AnswerInput> out;
  out.reserve(names.size());
  for (const std::string& name : names) {
    AnswerInput in;
    in.symbol = name;
    for (const RelationSymbol& s : symbols) {
      if (s.name != name) continue;
      if (const auto kind = model.kinds.find(std::string_view(s.kind)); kind != model.kinds.end())
        in.si_unit = kind->second.unit;
      // The first symbol of that name settles the unit; si_unit stays empty if its kind is not in
      // the model.
      break;
    }
    const auto value = si_values.find(name);
    if (value == si_values.end()) throw Defect("answer input without an SI value: " + name);
    in.value = value->second;
    if (const auto unit = given_units.find(name); unit != given_units.end()) in.text = unit->second;
    out.push_back(std::move(in));
  }
  return out;
}

}  // namespace telvar
