/*
 * Fits the tokens of a typed question onto a stored pattern position by position, then turns the
 * tokens under its slots into named inputs. ask_match_form checks the whole shape before it reads
 * a value, so read_slot meets a token of the documented kind. A misfit or an unreadable slot gives
 * nullopt for the whole question, not a partial list of inputs. The building of patterns calls
 * ask_match_form too, to test a slot on a second question.
 */
#include "ask/form_match.h"

#include <algorithm>
#include <cmath>

#include "ask/words.h"
#include "ask/written_values.h"
#include "base/unicode.h"
#include "solve/units.h"

namespace telvar {

namespace {

// Integers beyond this are refused rather than read with a lost digit.
constexpr double k_max_integer = 9e15;

// An integer input takes 2.0 as 2 and refuses 2.5. The limit also keeps the cast inside the range
// of int64.
std::optional<InputValue> read_number(double v, bool integer) {
  if (!std::isfinite(v)) return std::nullopt;
  if (!integer) return InputValue::real(v);
  if (v != std::floor(v) || std::fabs(v) > k_max_integer) return std::nullopt;
  return InputValue::integer(static_cast<std::int64_t>(v));
}

// Looks at the first item alone: [1, 2] and an empty list have depth 1, [[1, 2], [3, 4]] has depth
// 2.
std::size_t list_depth(const Json& list) {
  if (!list.is_array() || list.size() == 0 || !list.items().front().is_array()) return 1;
  return 1 + list_depth(list.items().front());
}

// Symbols keep their case, so "R" does not match "r", while longer plain words match in either
// case. A number outside the slots must be written alike: "2" does not match "2.0".
bool same_token(const AskToken& p, const AskToken& q, bool exact) {
  const bool ok = exact || ask_token_is_symbol(p) || ask_token_is_symbol(q)
                      ? p.text == q.text
                      : p.kind == q.kind && p.lower == q.lower;
  // Lists outside the slots may still differ in spacing: "[1, 2]" fits "[1,2]".
  if (ok) return true;
  return p.kind == AskTokenKind::Group && q.kind == AskTokenKind::Group &&
         ask_strip_whitespace(p.lower) == ask_strip_whitespace(q.lower);
}

// A position read by list-item slots: the other items of the typed list must be the documented ones.
bool list_items_fit(const AskFormPattern& pattern, std::size_t position, const AskToken& p, const AskToken& q) {
  const std::optional<Json> documented = ask_parse_number_list(p.text);
  const std::optional<Json> typed = ask_parse_number_list(q.text);
  if (!documented || !typed || documented->size() != typed->size()) return false;
  // With [10, 20] documented and a slot on item 0, [15, 20] fits and [15, 25] does not, as no slot
  // would carry the 25.
  for (std::size_t k = 0; k < typed->size(); ++k) {
    if (!typed->items()[k].is_number()) return false;
    const bool slot_item = std::any_of(pattern.slots.begin(), pattern.slots.end(), [&](const AskFormSlot& s) {
      return !s.fixed && s.token == position && s.reading.kind == AskReadingKind::ListItem && s.reading.item == k;
    });
    if (!slot_item && !ask_json_values_close(typed->items()[k], documented->items()[k])) return false;
  }
  return true;
}

std::optional<InputValue> read_slot(const AskFormSlot& slot, const AskToken& p, const AskToken& q) {
  const AskValueReading& r = slot.reading;
  const double v = q.value;
  switch (r.kind) {
    case AskReadingKind::Number:
      return read_number(v, r.integer);
    case AskReadingKind::Percent:
      return InputValue::real(v / 100);
    case AskReadingKind::NumberUnitText: {
      // Works on the typed text, not on the parsed value, so the digits stay as written. For a
      // negated reading the minus goes on first and a double minus then cancels: "5" gives "-5",
      // "+5" gives "-5" and "-5" gives "5".
      std::string text = q.text;
      if (r.negate) {
        const std::size_t first = text.find_first_not_of('+');
        text = "-" + (first == std::string::npos ? std::string() : text.substr(first));
      }
      for (std::size_t at; (at = text.find("--")) != std::string::npos;) text.erase(at, 2);
      // The unit comes from the pattern; the typed unit words were already matched against it as
      // exact text.
      if (!r.unit.empty()) text += " " + r.unit;
      return InputValue::text(std::move(text));
    }
    case AskReadingKind::NumberUnitScaled: {
      const Result<Unit> unit = units_parse(r.unit);
      if (!unit) return std::nullopt;
      return InputValue::real(v * (*unit).factor + (*unit).offset);
    }
    case AskReadingKind::ListItem: {
      const std::optional<Json> list = ask_parse_number_list(q.text);
      if (!list || r.item >= list->size() || !list->items()[r.item].is_number()) return std::nullopt;
      return read_number(list->items()[r.item].as_double(), r.integer);
    }
    case AskReadingKind::List:
    case AskReadingKind::ListText: {
      std::optional<Json> typed = ask_parse_number_list(q.text);
      const std::optional<Json> documented =
          p.kind == AskTokenKind::Group ? ask_parse_number_list(p.text) : std::nullopt;
      // The typed list may be longer or shorter than the documented one, but must be nested as
      // deeply.
      if (!typed || !documented || list_depth(*typed) != list_depth(*documented)) return std::nullopt;
      if (r.kind == AskReadingKind::List) return InputValue::json(std::move(*typed));
      std::string_view inner = unicode::trim_white_space(q.text);
      inner = inner.substr(1, inner.size() - 2);
      return InputValue::text(r.bracketed ? "[" + std::string(inner) + "]" : std::string(inner));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<NamedInput>> ask_match_form(const AskFormPattern& pattern, std::span<const AskToken> tokens) {
  const std::size_t n = tokens.size();
  if (pattern.tokens.size() != n) return std::nullopt;
  for (std::size_t i = 0; i < n; ++i) {
    const AskToken& p = pattern.tokens[i];
    const AskToken& q = tokens[i];
    bool slot = false;
    bool list_item = false;
    for (const AskFormSlot& s : pattern.slots) {
      // A fixed slot carries token 0 as a filler; without this test it would let the first token
      // vary. Several list-item slots may share one token, so the loop runs on after a hit.
      if (s.fixed || s.token != i) continue;
      slot = true;
      list_item = list_item || s.reading.kind == AskReadingKind::ListItem;
    }
    if (slot) {
      if (p.kind != q.kind) return std::nullopt;
      if (list_item && !list_items_fit(pattern, i, p, q)) return std::nullopt;
    } else if (!same_token(p, q, pattern.exact_text[i])) {
      return std::nullopt;
    }
  }
  std::vector<NamedInput> inputs;
  inputs.reserve(pattern.slots.size());
  for (const AskFormSlot& s : pattern.slots) {
    if (s.fixed) {
      // An input with no place in the question keeps its documented value, whatever the other
      // slots read.
      inputs.push_back({s.name, engine_input_value_from_json(*s.fixed)});
      continue;
    }
    std::optional<InputValue> value = read_slot(s, pattern.tokens[s.token], tokens[s.token]);
    if (!value) return std::nullopt;
    inputs.push_back({s.name, std::move(*value)});
  }
  return inputs;
}

bool ask_token_is_symbol(const AskToken& token) {
  if (token.kind != AskTokenKind::Word || ask_is_stop_word(token.lower)) return false;
  if (unicode::utf8_count(token.text) < 3) return true;
  std::size_t pos = 0;
  // The first character is passed over, so a capital that merely opens a word, as in "Area", makes
  // no symbol.
  unicode::utf8_next(token.text, pos);
  while (pos < token.text.size()) {
    const char32_t c = unicode::utf8_next(token.text, pos);
    if ((c >= U'A' && c <= U'Z') || unicode::is_upper(c)) return true;
  }
  return false;
}

// Steps by whole characters, so a multi-byte one is copied intact or dropped as a unit.
std::string ask_strip_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = unicode::utf8_next(text, pos);
    if (!unicode::is_white_space(c)) out.append(text.substr(start, pos - start));
  }
  return out;
}

Json ask_input_value_to_json(const InputValue& value) {
  switch (value.kind()) {
    case InputValueKind::Int: return Json(value.as_int());
    case InputValueKind::Float: return Json(value.as_float());  // null when not finite
    case InputValueKind::Text: return Json(value.as_text());
    case InputValueKind::Json: return value.as_json();
  }
  return Json();
}

}  // namespace telvar
