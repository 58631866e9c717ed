/*
 * Turns a documented question and its stated inputs into a pattern that other questions can be
 * matched against. Each number or list in the question is compared with each input, the placements
 * that are open to doubt are dropped, and the form's check questions, where it has them, must
 * confirm the rest. An input whose place is known becomes a slot read from the typed question; any
 * other is fixed at its documented value. Whether the key names a formula decides how values are
 * read and compared: as numbers under "si" for a formula, as plain JSON values otherwise.
 */
#include "ask/form_pattern.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ask/form_match.h"
#include "ask/words.h"
#include "ask/written_values.h"
#include "base/num.h"
#include "base/unicode.h"
#include "solve/pack.h"

namespace telvar {

namespace {

// --- Reading the documented question ---

struct Candidate {
  std::string name;
  std::size_t token;
  // Index within the list, set for list-item readings alone; it lets several inputs share one list
  // token.
  std::optional<std::size_t> item;
  AskValueReading reading;
};

// Slot positions count from the trimmed start, so a typed question has to be trimmed in the same
// way before it is matched.
std::vector<AskToken> trimmed_tokens(std::string_view text) {
  const std::vector<AskToken> all = ask_tokenize(text);
  const auto [start, end] = ask_trim_question(all);
  return ask_tokens_clone(std::span<const AskToken>(all).subspan(start, end - start));
}

// Reads the number from its JSON text; a value that is no number, or is not finite, gives nothing.
std::optional<double> finite_number(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  const std::optional<double> x = coerce_parse_float(v.number_text());
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

// The number under "si" of a formula question's input value.
std::optional<double> si_number(const Json& v) {
  // An input such as {"si": 1000} gives 1000; a bare number gives nothing.
  if (!v.is_object()) return std::nullopt;
  const Json* si = v.find("si");
  if (!si || !si->is_number()) return std::nullopt;
  return coerce_parse_float(si->number_text());
}

// Judges the writing, not the value: "5" is an integer, "5.0" and "5e3" are not, because parsing
// stops before the end of the text. The unsigned attempt admits values above the int64 range. The
// result decides whether a slot later refuses fractions. The value must be a JSON number.
bool integer_text(const Json& v) {
  const std::string& t = v.number_text();
  std::int64_t s = 0;
  std::uint64_t u = 0;
  const char* end = t.data() + t.size();
  const auto rs = std::from_chars(t.data(), end, s);
  if (rs.ec == std::errc() && rs.ptr == end) return true;
  const auto ru = std::from_chars(t.data(), end, u);
  return ru.ec == std::errc() && ru.ptr == end;
}

// The pointer leads into the model and is valid no longer than it; null when the relation has no
// such symbol or the model no such kind.
const Kind* symbol_kind(const Model& model, const Relation& relation, std::string_view name) {
  for (const RelationSymbol& s : relation.symbols) {
    if (s.name != name) continue;
    const auto it = model.kinds.find(s.kind);
    return it == model.kinds.end() ? nullptr : &it->second;
  }
  return nullptr;
}

// A number with its unit, in SI for the kind; nothing when the unit does not fit the kind.
std::optional<std::pair<double, std::string>> formula_si(const std::vector<AskToken>& tokens, std::size_t i,
                                                         const Kind& kind) {
  const std::optional<AskUnitReading> unit = ask_read_unit_after(tokens, i);
  const double v = tokens[i].value;
  if (unit && ask_dims_equal(unit->unit.dimension, kind.dim))
    return std::pair{units_to_si(v, unit->unit, kind.difference), unit->unit_text};
  // A kind without dimension takes the number as it stands, even when a unit of another dimension
  // follows it.
  if (ask_dims_dimensionless(kind.dim)) return std::pair{v, std::string()};
  return std::nullopt;
}

// Adds each reading under which token i yields the documented value of this input. Nothing is
// decided here: one token may suit several inputs and one input several tokens, which unambiguous
// sorts out afterwards.
void add_candidates(const Model& model, const Relation* relation, const std::vector<AskToken>& tokens,
                    std::size_t i, const std::string& name, const Json& value, std::vector<Candidate>& out) {
  const AskToken& t = tokens[i];
  auto add = [&](AskValueReading r, std::optional<std::size_t> item = std::nullopt) {
    out.push_back({name, i, item, std::move(r)});
  };
  if (relation) {
    if (t.kind != AskTokenKind::Number) return;
    const Kind* kind = symbol_kind(model, *relation, name);
    const std::optional<double> s = si_number(value);
    if (!kind || !s) return;
    const auto x = formula_si(tokens, i, *kind);
    if (!x) return;
    // A question may state the size of a value that is documented as negative: "5 m" against an
    // "si" of -5 is kept with the negate flag, and the slot then puts the minus in front of what
    // is typed.
    if (ask_numbers_close(x->first, *s)) add({AskReadingKind::NumberUnitText, false, false, false, 0, x->second});
    else if (ask_numbers_close(-x->first, *s)) add({AskReadingKind::NumberUnitText, false, true, false, 0, x->second});
    return;
  }
  if (t.kind == AskTokenKind::Number && value.is_number()) {
    const double v = coerce_parse_float(value.number_text()).value_or(NAN);
    // The order matters, as the first fit wins: "5 km" documented as 5 is a plain number and stays
    // unconverted, "5 %" documented as 0.05 is a percentage, and "5 km" documented as 5000 is
    // scaled by its unit.
    if (ask_numbers_close(t.value, v)) {
      add({AskReadingKind::Number, integer_text(value), false, false, 0, {}});
    } else if (i + 1 < tokens.size() && tokens[i + 1].text == "%" && ask_numbers_close(t.value / 100, v)) {
      add({AskReadingKind::Percent, false, false, false, 0, {}});
    } else if (const auto u = ask_read_unit_after(tokens, i);
               u && ask_numbers_close(t.value * u->unit.factor + u->unit.offset, v)) {
      add({AskReadingKind::NumberUnitScaled, false, false, false, 0, u->unit_text});
    }
  } else if (t.kind == AskTokenKind::Number && value.is_string()) {
    const std::vector<AskToken> written = ask_tokenize(value.as_string());
    if (written.empty() || written[0].kind != AskTokenKind::Number || !ask_numbers_close(written[0].value, t.value))
      return;
    const std::string_view s = unicode::trim_white_space(value.as_string());
    if (!s.starts_with(written[0].text)) return;  // the number was written with a folded character
    const std::string_view rest = unicode::trim_white_space(s.substr(written[0].text.size()));
    const std::optional<AskUnitReading> u = ask_read_unit_after(tokens, i);
    // What follows the number in the documented text must be the very unit the question writes:
    // "12 km" fits a question with 12 km, but a documented "12" with no unit gets no candidate
    // here.
    if (!rest.empty() && u && u->unit_text == rest)
      add({AskReadingKind::NumberUnitText, false, false, false, 0, std::string(rest)});
  } else if (t.kind == AskTokenKind::Group) {
    const std::optional<Json> list = ask_parse_number_list(t.text);
    if (!list) return;
    if (value.is_array()) {
      if (ask_json_values_close(*list, value)) add({AskReadingKind::List, false, false, false, 0, {}});
    } else if (value.is_string()) {
      const std::string_view s = unicode::trim_white_space(value.as_string());
      // The documented text may be "1, 2" or "[1, 2]"; the flag remembers which, so that a typed
      // list is handed on in the same style.
      const bool bracketed = s.starts_with('[');
      const std::optional<Json> documented =
          ask_parse_number_list(bracketed ? std::string(s) : "[" + std::string(s) + "]");
      if (documented && ask_json_values_close(*list, *documented))
        add({AskReadingKind::ListText, false, false, bracketed, 0, {}});
    } else if (value.is_number()) {
      const double v = coerce_parse_float(value.number_text()).value_or(NAN);
      // A value that occurs twice in the list gives two candidates for the same input, and
      // unambiguous then drops both.
      for (std::size_t k = 0; k < list->size(); ++k) {
        const Json& item = list->items()[k];
        if (item.is_number() && ask_numbers_close(item.as_double(), v))
          add({AskReadingKind::ListItem, integer_text(value), false, false, k, {}}, k);
      }
    }
  }
}

bool is_value_token(const std::vector<AskToken>& tokens, std::size_t i) {
  const AskTokenKind k = tokens[i].kind;
  if (k != AskTokenKind::Number && k != AskTokenKind::Group) return false;
  return i == 0 || tokens[i - 1].text != "^";  // the 2 of "m^2" is no value
}

// Keeps a candidate only if no other one claims its token or its input, so an input ends with at
// most one placement. If two inputs are both 5 and the question has a single 5, neither is placed.
std::vector<AskPlacement> unambiguous(const std::vector<Candidate>& candidates, const std::vector<AskToken>& tokens) {
  std::vector<AskPlacement> out;
  for (std::size_t a = 0; a < candidates.size(); ++a) {
    const Candidate& c = candidates[a];
    bool alone = true;
    for (std::size_t b = 0; b < candidates.size() && alone; ++b) {
      if (a == b) continue;
      const Candidate& o = candidates[b];
      // Two inputs may share a token when they read different items of one list, as with the two
      // coordinates in [10, 20].
      const bool items_differ = c.item && o.item && *c.item != *o.item;
      if ((o.token == c.token && !items_differ) || o.name == c.name) alone = false;
    }
    const AskToken& t = tokens[c.token];
    // The same writing elsewhere in the question casts doubt even if no input claims it there.
    // With 5000 documented, "5 km in 5 s" has one candidate, yet it is dropped because 5 occurs
    // twice. Exponents are not counted.
    for (std::size_t j = 0; j < tokens.size() && alone; ++j) {
      if (j == c.token || (j > 0 && tokens[j - 1].text == "^")) continue;
      if (tokens[j].kind == t.kind && tokens[j].lower == t.lower) alone = false;
    }
    if (alone) out.push_back({c.name, c.token, c.reading});
  }
  return out;
}

// The value a single slot reads from the check question, as the documented inputs write it.
std::optional<Json> check_value(const Model& model, const Relation* relation, const AskPlacement& placement,
                                const std::vector<AskToken>& check_tokens, const std::string& key) {
  // The check question serves as its own pattern, so its shape fits by construction and only the
  // reading of the slot can fail. The value thus comes from the same code that reads typed
  // questions.
  AskFormPattern one;
  one.tokens = check_tokens;
  one.exact_text.assign(check_tokens.size(), false);
  one.outcome = Outcome::Solved;
  one.key = key;
  one.slots.push_back({placement.name, std::nullopt, placement.token, placement.reading});
  std::optional<std::vector<NamedInput>> read = ask_match_form(one, check_tokens);
  if (!read) return std::nullopt;
  const InputValue& value = read->front().value;
  if (!relation) return ask_input_value_to_json(value);
  const Kind* kind = symbol_kind(model, *relation, placement.name);
  if (!value.is_text() || !kind) return std::nullopt;
  // A formula slot yields text such as "12 km"; it is converted here so that it can be compared
  // with the "si" number the check states.
  const std::vector<AskToken> written = ask_tokenize(value.as_text());
  if (written.empty() || written[0].kind != AskTokenKind::Number) return std::nullopt;
  double x = written[0].value;
  if (const std::optional<AskUnitReading> u = ask_read_unit_after(written, 0))
    x = units_to_si(x, u->unit, kind->difference);
  return Json::object({{"si", Json(x)}});
}

bool check_confirms(const Model& model, const Relation* relation, const std::vector<AskPlacement>& at,
                    const std::unordered_set<std::string>& changed, const std::vector<AskToken>& check_tokens,
                    const Json& check_inputs, const std::string& key) {
  for (const AskPlacement& p : at) {
    // If the token changed but an input placed on it did not, that input was not read from there.
    if (!changed.contains(p.name)) return false;
    const std::optional<Json> read = check_value(model, relation, p, check_tokens, key);
    const Json* stated = check_inputs.find(p.name);
    if (!read || !stated || !ask_form_values_same(*read, *stated, relation != nullptr)) return false;
  }
  return true;
}

// Accepts a list with or without its brackets: "[1, 2]" parses at once, "1, 2" on the second
// attempt.
std::optional<Json> as_number_list(const std::string& text) {
  if (std::optional<Json> list = ask_parse_number_list(text)) return list;
  return ask_parse_number_list("[" + text + "]");
}

// The tolerance is relative: 1000 and 1000.0005 are close, as 0.0005 is below 0.001. Near zero it
// shrinks with the values, so 0 and 1e-9 are not.
bool close_1e6(double a, double b) {
  return std::isfinite(a) && std::isfinite(b) && std::fabs(a - b) <= 1e-6 * std::max({std::fabs(a), std::fabs(b), 1e-300});
}

}  // namespace

// --- Pattern ---

std::optional<AskFormPattern> ask_index_add_form(const Model& model, const Json& form) {
  const std::string* q = form.find_string("q");
  if (!q) return std::nullopt;
  AskFormPattern pattern;
  pattern.tokens = trimmed_tokens(*q);
  const std::size_t n = pattern.tokens.size();
  pattern.exact_text.assign(n, false);
  if (const std::string* outcome = form.find_string("outcome")) pattern.outcome = outcome_from_word(*outcome);
  // A form with another outcome needs no inputs. Its pattern has no slots, so a question must
  // match it at every token.
  if (pattern.outcome != Outcome::Solved) return pattern;

  const std::string* key = form.find_string("key");
  const Json* inputs = form.find("inputs");
  if (!key || key->empty() || !inputs || !inputs->is_object()) return std::nullopt;
  pattern.key = *key;
  // Non-null marks a formula, and every later reading and comparison of values depends on it.
  const Relation* relation = pack_relation(model, *key);

  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < n; ++i) {
    if (!is_value_token(pattern.tokens, i)) continue;
    for (const auto& [name, value] : inputs->pairs())
      add_candidates(model, relation, pattern.tokens, i, name, value, candidates);
  }
  std::vector<AskPlacement> placements = unambiguous(candidates, pattern.tokens);

  // A check is the same question with one token changed, together with the inputs it should give.
  // If a form has a list of checks, a placement that none of them confirms is dropped; without
  // such a list the unambiguous placements stand as they are.
  if (const Json* checks = form.find("checks"); checks && checks->is_array()) {
    std::unordered_set<std::string> confirmed, refuted;
    for (const Json& check : checks->items()) {
      const std::string* check_q = check.find_string("q");
      const Json* check_inputs = check.find("inputs");
      if (!check_q || !check_inputs || !check_inputs->is_object()) continue;
      const std::vector<AskToken> u = trimmed_tokens(*check_q);
      if (u.size() != n) continue;
      const std::vector<std::size_t> diff = ask_tokens_text_diff(pattern.tokens, u, 0, n);
      // With two or more changed tokens, a changed input could not be traced to one of them, so
      // such a check neither confirms nor refutes.
      if (diff.size() != 1) continue;
      const std::vector<AskPlacement> at = ask_placements_at(placements, diff[0]);
      if (at.empty()) continue;
      const std::unordered_set<std::string> changed =
          ask_form_inputs_changed(*inputs, *check_inputs, relation != nullptr);
      // Equal counts, with each placed input among the changed ones, mean that the token moved
      // exactly the inputs placed on it. If 5 becomes 7 and a second, unplaced input changes as
      // well, the check refutes the placement.
      const bool confirms = at.size() == changed.size() &&
                            check_confirms(model, relation, at, changed, u, *check_inputs, pattern.key);
      for (const AskPlacement& p : at) (confirms ? confirmed : refuted).insert(p.name);
    }
    ask_placements_retain(placements, confirmed, refuted);
  }

  for (const JsonPair& input : inputs->pairs()) {
    const std::string& name = input.first;
    const Json& value = input.second;
    const auto placed = std::find_if(placements.begin(), placements.end(),
                                     [&](const AskPlacement& p) { return p.name == name; });
    if (placed != placements.end()) {
      const AskValueReading& r = placed->reading;
      // The slot applies the documented unit whatever is typed, so the unit's words must be
      // repeated letter for letter. Compared without case, "mW" would pass for "MW" and give a
      // wrong value.
      if ((r.kind == AskReadingKind::NumberUnitText || r.kind == AskReadingKind::NumberUnitScaled) && !r.unit.empty())
        if (const std::optional<AskUnitReading> u = ask_read_unit_after(pattern.tokens, placed->token))
          for (std::size_t k = 1; k <= u->token_count && placed->token + k < n; ++k)
            pattern.exact_text[placed->token + k] = true;
      pattern.slots.push_back({name, std::nullopt, placed->token, r});
    } else if (relation) {
      // A formula input that can be neither read nor fixed leaves the pattern incomplete, so the
      // whole form is refused.
      if (!si_number(value)) return std::nullopt;
      pattern.slots.push_back({name, *value.find("si"), 0, {}});
    } else {
      // Fixing the value is sound because the tokens outside the slots must match the documented
      // question.
      pattern.slots.push_back({name, value, 0, {}});
    }
  }
  if (const std::string* target = form.find_string("target")) pattern.target = *target;
  return pattern;
}

// --- Working operations ---

std::vector<AskToken> ask_tokens_clone(std::span<const AskToken> tokens) {
  return std::vector<AskToken>(tokens.begin(), tokens.end());
}

// Compares the writing, so "5" and "5.0" count as different. Both spans must reach `end`, which is
// itself left out.
std::vector<std::size_t> ask_tokens_text_diff(std::span<const AskToken> a, std::span<const AskToken> b,
                                              std::size_t start, std::size_t end) {
  std::vector<std::size_t> out;
  for (std::size_t i = start; i < end; ++i)
    if (a[i].text != b[i].text) out.push_back(i);
  return out;
}

// Unlike the text comparison above, two numbers are the same here when their values are close: "5"
// and "5.0" do not differ.
bool ask_tokens_differ(std::span<const AskToken> a, std::span<const AskToken> b, std::size_t start, std::size_t end) {
  for (std::size_t i = start; i < end; ++i) {
    const bool numbers = a[i].kind == AskTokenKind::Number && b[i].kind == AskTokenKind::Number;
    if (numbers ? !ask_numbers_close(a[i].value, b[i].value) : a[i].text != b[i].text) return true;
  }
  return false;
}

// After unambiguous has run, more than one result means inputs that read different items of the
// same list.
std::vector<AskPlacement> ask_placements_at(const std::vector<AskPlacement>& placements, std::size_t position) {
  std::vector<AskPlacement> out;
  for (const AskPlacement& p : placements)
    if (p.token == position) out.push_back(p);
  return out;
}

// An input that one side lacks counts as changed, as does one whose value differs.
std::unordered_set<std::string> ask_form_inputs_changed(const Json& documented, const Json& check, bool formula) {
  std::unordered_set<std::string> out;
  for (const auto& [name, value] : documented.pairs()) {
    const Json* stated = check.find(name);
    if (!stated || !ask_form_values_same(value, *stated, formula)) out.insert(name);
  }
  for (const auto& [name, value] : check.pairs())
    if (!documented.find(name)) out.insert(name);
  return out;
}

// One refutation outweighs any number of confirmations.
void ask_placements_retain(std::vector<AskPlacement>& placements, const std::unordered_set<std::string>& confirmed,
                           const std::unordered_set<std::string>& refuted) {
  std::erase_if(placements, [&](const AskPlacement& p) {
    return !confirmed.contains(p.name) || refuted.contains(p.name);
  });
}

// For a formula both sides need an "si" number; if either lacks it, they are not the same.
bool ask_form_values_same(const Json& a, const Json& b, bool formula) {
  if (formula) {
    const std::optional<double> x = si_number(a);
    const std::optional<double> y = si_number(b);
    return x && y && close_1e6(*x, *y);
  }
  if (a.is_number() && b.is_number()) {
    const std::optional<double> x = finite_number(a);
    const std::optional<double> y = finite_number(b);
    return x && y && close_1e6(*x, *y);
  }
  if (a.is_string() && b.is_string()) {
    // Lists are tried before plain text, so "1,2" equals "[1, 2]". Other text is compared token by
    // token, which makes "5.0 km" equal to "5 km".
    const std::optional<Json> la = as_number_list(a.as_string());
    const std::optional<Json> lb = as_number_list(b.as_string());
    if (la && lb) return ask_form_values_same(*la, *lb, false);
    const std::vector<AskToken> ta = ask_tokenize(a.as_string());
    const std::vector<AskToken> tb = ask_tokenize(b.as_string());
    return ta.size() == tb.size() && !ask_tokens_differ(ta, tb, 0, ta.size());
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!ask_form_values_same(a.items()[i], b.items()[i], false)) return false;
    return true;
  }
  // A list written as text on one side only is parsed and then compared as an array, item by item.
  if (a.is_string() && b.is_array()) {
    const std::optional<Json> la = as_number_list(a.as_string());
    return la && ask_form_values_same(*la, b, false);
  }
  if (a.is_array() && b.is_string()) {
    const std::optional<Json> lb = as_number_list(b.as_string());
    return lb && ask_form_values_same(a, *lb, false);
  }
  // Reached by booleans, nulls, objects and unlike kinds; a number and a string are never the same
  // here.
  return ask_json_equal(a, b);
}

// Exact equality with no tolerance: numbers compare by their text, so 1 and 1.0 differ. The order
// of an object's keys does not matter, since each is looked up by name.
bool ask_json_equal(const Json& a, const Json& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case JsonKind::Null: return true;
    case JsonKind::Bool: return a.as_bool() == b.as_bool();
    case JsonKind::Number: return a.number_text() == b.number_text();
    case JsonKind::String: return a.as_string() == b.as_string();
    case JsonKind::Array:
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!ask_json_equal(a.items()[i], b.items()[i])) return false;
      return true;
    case JsonKind::Object:
      if (a.size() != b.size()) return false;
      for (const auto& [key, value] : a.pairs()) {
        const Json* other = b.find(key);
        if (!other || !ask_json_equal(value, *other)) return false;
      }
      return true;
  }
  return false;
}

}  // namespace telvar
