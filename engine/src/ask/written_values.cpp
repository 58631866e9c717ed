/*
 * Reads a unit after a number token, turns a number with its unit into text, parses a list of
 * numbers, and tests values for closeness. Units go first to the engine's parser, then to the
 * written-word tables; the resulting reading carries the text that ask_quantity_text later
 * rewrites. Lists go through JSON, then the bracket reader, and both results pass the same check
 * of depth and size. No state outlives a call, and unreadable input gives an empty optional.
 */
#include "ask/written_values.h"

#include <algorithm>
#include <cmath>

#include "base/num.h"
#include "base/unicode.h"

namespace telvar {

namespace {

constexpr std::size_t k_max_unit_tokens = 7;
constexpr std::size_t k_max_list_items = 2000;

// True while the text ends in a sign that needs something after it, such as "m/" or "s^-", so the
// caller adds the next token before trying the parser.
bool unit_may_continue(std::string_view joined) {
  return !joined.empty() && std::string_view("(*-/^").find(joined.back()) != std::string_view::npos;
}

bool is_list_space(char32_t c) { return (c >= 9 && c <= 13) || c == U' ' || unicode::is_white_space(c); }

bool is_number_char(char32_t c) {
  return (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'.' || c == U'e' || c == U'E';
}

// An optional sign, then a plain decimal literal; only finite values.
std::optional<double> read_list_number(std::string_view run) {
  bool negative = false;
  if (!run.empty() && (run.front() == '+' || run.front() == '-')) {
    negative = run.front() == '-';
    run.remove_prefix(1);
  }
  const std::optional<double> x = num_read_decimal(run);
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return negative ? -*x : *x;
}

}  // namespace

// Grows the text token by token and keeps the last form the parser accepts. With tokens m, /, s,
// ^, 2 it tries "m", "m/s" and "m/s^2", skipping "m/" and "m/s^", and token_count ends at 5. A
// refused form does not end the loop, since a later token may complete it, as the closing
// parenthesis does in "J/(kg*K)".
std::optional<AskUnitReading> ask_read_unit_after(const std::vector<AskToken>& tokens, std::size_t number_index) {
  std::optional<AskUnitReading> best;
  std::string joined;
  for (std::size_t i = 1; i <= k_max_unit_tokens && number_index + i < tokens.size(); ++i) {
    const AskToken& t = tokens[number_index + i];
    if (i >= 2 && t.blank_before) break;  // only the unit's first token may stand apart from the number
    if (t.kind == AskTokenKind::Group) break;
    if (i == 1) {
      if (t.kind != AskTokenKind::Word && !(t.kind == AskTokenKind::Sign && (t.text == "%" || t.text == "\u00B0")))
        break;
    } else if (t.kind == AskTokenKind::Sign && (t.text.empty() || std::string_view("/^*()\u00B0%-").find(t.text) ==
                                                                      std::string_view::npos)) {
      break;
    }
    joined += t.text;
    if (unit_may_continue(joined)) continue;
    if (Result<Unit> unit = units_parse(joined)) best = AskUnitReading{joined, i, *unit};
  }
  // Everything below is a fallback, reached only when the parser accepted no form at all.
  if (best) return best;
  if (number_index + 1 < tokens.size() && tokens[number_index + 1].kind == AskTokenKind::Word)
    if (const std::optional<std::string> power = written_length_power(tokens[number_index + 1].text))
      if (const std::optional<Unit> unit = written_engine_unit(*power)) return AskUnitReading{*power, 1, *unit};
  // A question's capital "NM" is the nautical mile of a voyage or a flight; "nm" stays the nanometre.
  if (number_index + 1 < tokens.size() && tokens[number_index + 1].text == "NM")
    if (const std::optional<Unit> unit = written_engine_unit("nmi")) return AskUnitReading{"nmi", 1, *unit};
  // A unit written out or one the engine has no symbol for ("nautical miles", "inches").
  WrittenWords words;
  // A blank between the two words is allowed here, unlike in the loop above. Each word comes from
  // one token, so the count of words used is also the count of tokens.
  for (std::size_t i = number_index + 1; i < tokens.size() && i <= number_index + 2; ++i)
    if (tokens[i].kind == AskTokenKind::Word) words.push_back(written_word(tokens[i].text));
    else break;
  if (const std::optional<WrittenUnit> written = written_unit_at(words, 0))
    if (const std::optional<Unit> unit = written_engine_unit(written->text))
      return AskUnitReading{written->text, written->used, *unit};
  return std::nullopt;
}

std::string ask_quantity_text(const AskToken& number, const AskUnitReading& unit) {
  if (const std::optional<WrittenUnitInTermsOf> in_terms = written_unit_in_terms_of(unit.unit_text))
    return written_number_text(number.value * in_terms->factor) + " " + std::string(in_terms->unit);
  // The number keeps its typed text; only a converted value is formatted anew.
  return number.text + " " + unit.unit_text;
}

// On success `pos` stands just past the closing bracket; on failure it stays where reading
// stopped. Depth 0 to 3 admits four levels, one more than ask_parse_number_list then accepts.
std::optional<Json> ask_parse_bracket_list(const std::u32string& chars, std::size_t& pos, std::size_t depth) {
  if (depth > 3 || pos >= chars.size() || chars[pos] != U'[') return std::nullopt;
  ++pos;
  Json list = Json::array();
  auto skip = [&] {
    while (pos < chars.size() && is_list_space(chars[pos])) ++pos;
    // False at the end of the text, so an unclosed list is refused before chars[pos] is read.
    return pos < chars.size();
  };
  if (pos >= chars.size()) return std::nullopt;
  while (true) {
    if (!skip()) return std::nullopt;
    // Tested before an item is read, which is what admits both "[]" and a trailing comma.
    if (chars[pos] == U']') {
      ++pos;
      return list;
    }
    if (chars[pos] == U'[') {
      std::optional<Json> inner = ask_parse_bracket_list(chars, pos, depth + 1);
      if (!inner) return std::nullopt;
      list.push_back(std::move(*inner));
    } else {
      std::string run;
      while (pos < chars.size() && is_number_char(chars[pos])) run.push_back(static_cast<char>(chars[pos++]));
      const std::optional<double> x = read_list_number(run);
      if (!x) return std::nullopt;
      list.push_back(Json(*x));
    }
    // Checked after the push, so the 2001st item refuses the list.
    if (list.size() > k_max_list_items || !skip()) return std::nullopt;
    if (chars[pos] == U',') {
      // A closing bracket is left unconsumed for the next pass to handle.
      ++pos;
    } else if (chars[pos] != U']') {
      return std::nullopt;
    }
  }
}

// `depth` counts the arrays around the value inside the outer list. Items start at 0, so a number
// may sit in two further arrays: "[[[1]]]" passes and "[[[[1]]]]" fails.
bool ask_json_is_number_array(const Json& value, std::size_t depth) {
  if (value.is_number()) return true;
  const std::size_t d = depth + 1;
  if (!value.is_array() || d > 2 || value.size() > k_max_list_items) return false;
  return std::all_of(value.items().begin(), value.items().end(),
                     [d](const Json& item) { return ask_json_is_number_array(item, d); });
}

std::optional<Json> ask_parse_number_list(std::string_view text) {
  std::string source(unicode::trim_white_space(text));
  // Only the outermost pair is exchanged; in "(1,2),(3,4)" the inner parentheses remain and both
  // readers refuse them.
  if (source.size() > 1 && source.front() == '(' && source.back() == ')')
    source = "[" + source.substr(1, source.size() - 2) + "]";
  std::optional<Json> value;
  if (Result<Json> parsed = json_parse(source)) {
    value = std::move(*parsed);
  } else {
    Result<std::u32string> chars = unicode::utf8_decode(unicode::trim_white_space(source));
    if (!chars) return std::nullopt;
    std::size_t pos = 0;
    value = ask_parse_bracket_list(*chars, pos, 0);
    // Text after the closing bracket, as in "[1,] 2", refuses the whole input.
    if (value && pos != chars->size()) return std::nullopt;
  }
  // Valid JSON that is no array, such as a bare 5, ends here without a second try; an empty list
  // passes.
  if (!value || !value->is_array() || value->size() > k_max_list_items) return std::nullopt;
  for (const Json& item : value->items())
    if (!ask_json_is_number_array(item, 0)) return std::nullopt;
  return value;
}

// The tolerance is relative to the larger magnitude: 1000 and 1000.0000005 are close, 1000 and
// 1000.00001 are not. Zero therefore matches practically only zero, as 0 and 1e-12 differ.
bool ask_numbers_close(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  return std::fabs(a - b) <= 1e-9 * std::max({std::fabs(a), std::fabs(b), 1e-300});
}

bool ask_json_values_close(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) {
    const std::optional<double> x = coerce_parse_float(a.number_text());
    const std::optional<double> y = coerce_parse_float(b.number_text());
    return x && y && ask_numbers_close(*x, *y);
  }
  // Shape and order count: [1,2] is not close to [2,1], nor 1 to [1], while two empty arrays are.
  if (!a.is_array() || !b.is_array() || a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!ask_json_values_close(a.items()[i], b.items()[i])) return false;
  return true;
}

bool ask_dims_equal(const Dimension& a, const Dimension& b) { return a == b; }

bool ask_dims_dimensionless(const Dimension& d) { return d.dimensionless(); }

}  // namespace telvar
