/*
 * Builds a solve request from a form's fields, passes it to the engine as JSON text and turns the
 * reply into display texts. compute_answer runs the whole path, while compute_answer_given enters
 * it with a reply already in hand; both rebuild the request from the form, because its typed
 * inputs fill the explanation. compute_answer_read does the reading: outcome and message first,
 * then, for a solved answer alone, the values, headline, conditions, notes and explanation.
 * Problems travel as an outcome and a message inside the view, not as a separate error.
 * compute_value_in_unit works afterwards, on a single value of a finished view.
 */
#include "compute/answer_view.h"

// --- Request ---
// --- Engine call ---
// --- Reading the answer ---

#include <chrono>
#include <cctype>
#include <cmath>
#include <span>

#include "ask/written_values.h"
#include "base/num.h"
#include "base/unicode.h"
#include "data/catalog.h"
#include "data/capability_spec.h"
#include "data/reader_math.h"
#include "solve/engine.h"
#include "solve/explain.h"

namespace telvar::desktop {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// --- Request ---

Json compute_typed_value(std::string_view text, std::string_view type) {
  // "false" has five letters, so longer texts can't match and skip the lower-casing. Any
  // capitalisation counts: "TRUE" gives true. A boolean input holding something else falls through
  // to the number and text rules.
  if (type == "boolean" && text.size() <= 5) {
    const std::string lower = unicode::lower(text);
    if (lower == "true" || lower == "false") return Json(lower == "true");
  }
  const bool negative = !text.empty() && text.front() == '-';
  // One leading sign is split off here. A second one stays in the body, so "--5" matches neither
  // number form and is kept as text.
  const std::string_view body = !text.empty() && (text.front() == '+' || text.front() == '-') ? text.substr(1) : text;
  if (!body.empty() && body.find_first_not_of("0123456789") == std::string_view::npos) {
    // Leading zeros are dropped before the digits are handed on: "-007" becomes "-7" and "+12"
    // becomes "12". A body of zeros alone has no other digit to start from and becomes a single
    // "0".
    const std::size_t first = body.find_first_not_of('0');
    std::string digits = negative ? "-" : "";
    digits += first == std::string_view::npos ? std::string_view("0") : body.substr(first);
    return Json::integer_text(digits);  // exact, whatever its length
  }
  // The character test keeps out words that a decimal reader might accept, such as "inf" or "nan",
  // and the finite test below it leaves an overflowing exponent as text. The sign is put back at
  // the end: "-1.5e3" is read as 1500 and returned as -1500.
  if (!body.empty() && (is_digit(body.front()) || body.front() == '.') &&
      body.find_first_not_of("0123456789+-.eE") == std::string_view::npos) {
    const std::optional<double> value = num_read_decimal(body);
    if (value && std::isfinite(*value)) return Json(negative ? -*value : *value);
  }
  return Json(text);
}

BuiltRequest compute_request_build(const CapSpec& spec) {
  Json inputs = Json::object();
  Json explain_inputs = Json::object();
  for (const InputField& field : spec.inputs) {
    const std::string_view value = unicode::trim_white_space(field.value);
    // The target is the unknown being solved for, so anything still typed in its box stays out of
    // both the request and the explanation.
    if (value.empty() || (spec.target && field.symbol == *spec.target)) continue;
    const std::string_view unit = unicode::trim_white_space(field.unit);
    const bool with_unit = !data_input_unitless(field) && !unit.empty();
    std::string sent(value);
    if (with_unit) {
      sent += ' ';
      sent += unit;
    }
    inputs.set(field.symbol, Json(std::move(sent)));
    // The same field goes out in two forms. " 5 " with the unit "km" is sent to the engine as the
    // string "5 km", while the explanation gets the number 5 and the unit "km" apart.
    explain_inputs.set(field.symbol, Json::object({{"value", compute_typed_value(value, field.type)},
                                                   {"unit", Json(with_unit ? unit : std::string_view())}}));
  }
  Json request = Json::object({{"key", Json(spec.key)},
                               {"inputs", std::move(inputs)},
                               {"target", spec.target ? Json(*spec.target) : Json()}});
  return {json_write(request), std::move(explain_inputs)};
}

// --- Engine call ---

std::string compute_engine_answer_text(const Model& model, std::string_view request_text) {
  Result<Json> request = json_parse(request_text);
  if (!request) {
    // The failure is written in the shape of an engine answer, so compute_answer_read handles it
    // like any other unsolved outcome.
    return json_write(Json::object({{"outcome", Json(outcome_word(Outcome::UnrecognizedFormat))},
                                    {"message", Json("not a JSON request: " + request.error().message)}}));
  }
  return engine_solve_json(model, *request);
}

// --- Reading the answer ---

namespace {

struct AnswerValue {
  std::string name;
  Json value;
  std::string unit;
};

// Reads both shapes of a solved answer: a "values" list of [name, value, unit] arrays, or a single
// "value" with its own "target" and "unit". An empty list falls through to the single form, and a
// missing or null "value" gives no values. Parts of an item that are absent or of the wrong type
// leave their member at its default, and the item still takes its place in the list.
std::vector<AnswerValue> answer_values(const Json& answer, const CapSpec& spec) {
  std::vector<AnswerValue> values;
  const Json* list = answer.find("values");
  if (list && list->is_array() && list->size() > 0) {
    values.reserve(list->size());
    for (const Json& item : list->items()) {
      AnswerValue value;
      if (item.is_array()) {
        const std::vector<Json>& parts = item.items();
        if (parts.size() > 0 && parts[0].is_string()) value.name = parts[0].as_string();
        if (parts.size() > 1) value.value = parts[1];
        if (parts.size() > 2 && parts[2].is_string()) value.unit = parts[2].as_string();
      }
      values.push_back(std::move(value));
    }
    return values;
  }
  const Json* single = answer.find("value");
  if (!single || single->is_null()) return values;
  AnswerValue value;
  // The name the answer gives comes first, then the form's target, and the plain word "value" when
  // neither exists.
  if (const std::string* target = answer.find_string("target"))
    value.name = *target;
  else
    value.name = spec.target ? *spec.target : std::string("value");
  value.value = *single;
  if (const std::string* unit = answer.find_string("unit")) value.unit = *unit;
  values.push_back(std::move(value));
  return values;
}

// The page's one text for a value: booleans "yes"/"no" and numbers as the explanation and the figures
// write them (grouped whole digits, never an exponent that hides them).
std::string value_text(const Json& value) {
  if (value.is_null()) return "none";
  if (std::optional<std::string> text = explain_format_value(value)) return std::move(*text);
  return json_write(value);
}

// Keeps a number's own text rather than its grouped display form, since compute_value_in_unit
// parses this text again as JSON.
std::string value_raw(const Json& value) {
  if (value.is_number()) return value.number_text();
  if (value.is_string()) return value.as_string();
  return json_write(value);
}

// Inputs are searched before outputs, so a symbol declared as both takes the input's meaning.
// Without catalog data only the inputs can answer.
std::string declared_meaning(const std::string& name, const CapSpec& spec, const CapData* cap) {
  for (const InputField& field : spec.inputs)
    if (field.symbol == name) return field.meaning;
  if (cap) {
    for (const Output& output : cap->outputs)
      if (output.symbol == name) return output.meaning;
  }
  return {};
}

// A meaning that only repeats its symbol ("x" for x) is left out: the symbol is written once.
std::string value_meaning(const std::string& name, const CapSpec& spec, const CapData* cap) {
  std::string meaning = declared_meaning(name, spec, cap);
  if (unicode::lower(unicode::trim_white_space(meaning)) == unicode::lower(name)) meaning.clear();
  return meaning;
}

std::optional<std::string> filled_explanation(const Explain& explain, const std::vector<AnswerValue>& values,
                                              const Json& explain_inputs, std::span<const std::string> names) {
  Json outputs = Json::object();
  for (const AnswerValue& value : values)
    // The unit as the card writes it (m², not the engine's m^2), since the explanation is read beside it.
    outputs.set(value.name,
                Json::object({{"value", value.value}, {"unit", Json(unicode::raise_powers(value.unit))}}));
  const Json view = Json::object({{"inputs", explain_inputs}, {"outputs", std::move(outputs)}});
  // The standard text is preferred; the short one is tried when the standard is absent, empty or
  // can't be filled. reader_math runs on the template before filling, so the inserted values don't
  // pass through it.
  for (const std::optional<std::string>* text : {&explain.standard, &explain.short_}) {
    if (!*text || (*text)->empty()) continue;
    if (std::optional<std::string> filled = explain_fill(reader_math(**text, names), view)) return filled;
  }
  return std::nullopt;
}

}  // namespace

std::string compute_person_message(std::string_view message, std::string_view example, std::string_view key,
                                   std::string_view title) {
  std::string out(message);
  // The call the engine quotes for a script: the page shows its inputs instead.
  if (!example.empty()) {
    const std::string quoted = " Example: " + std::string(example) + ".";
    // Cut before the key is replaced below: an example that contains the key would no longer match
    // its quoted form afterwards.
    if (out.ends_with(quoted)) out.erase(out.size() - quoted.size());
  }
  // An empty key would be found at every position, so the search must not start with one.
  if (key.empty() || title.empty()) return out;
  const auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at)) {
    // Only whole words are replaced, and an underscore counts as part of a word. With the key
    // "ke", the text "ke needs m" changes, but "make" and "ke_2" do not.
    const bool whole = (at == 0 || !word_char(out[at - 1])) &&
                       (at + key.size() == out.size() || !word_char(out[at + key.size()]));
    if (!whole) {
      at += key.size();
      continue;
    }
    out.replace(at, key.size(), title);
    // Continues after the inserted title. A title that contains the key would otherwise be found
    // and replaced again without end.
    at += title.size();
  }
  return out;
}

AnswerView compute_answer_read(std::string_view answer_text, const CapSpec& spec, const Catalog* catalog,
                               const Json& explain_inputs) {
  Result<Json> parsed = json_parse(answer_text);
  const Json answer = parsed ? std::move(*parsed) : Json();
  AnswerView view;
  const std::string* outcome = answer.find_string("outcome");
  // A missing outcome and an unknown word both end as InternalError, so the view always holds a
  // valid outcome.
  view.outcome = outcome ? outcome_from_word(*outcome).value_or(Outcome::InternalError) : Outcome::InternalError;
  view.solved = view.outcome == Outcome::Solved;
  const CapData* cap = catalog ? catalog_cap(*catalog, spec.key) : nullptr;
  if (const std::string* message = answer.find_string("message"))
    view.message = compute_person_message(*message, answer.string_or("example"), spec.key,
                                          cap ? std::string_view(cap->name) : std::string_view());
  // The message is already set at this point, so an unsolved view carries its outcome and message
  // and leaves the rest at their defaults.
  if (!view.solved) return view;

  const Explain* explain = catalog ? catalog_explain(*catalog, spec.key) : nullptr;
  const std::vector<AnswerValue> values = answer_values(answer, spec);

  const std::string* name = answer.find_string("name");
  const std::string* equation = answer.find_string("equation");
  // The method and the conditions come from the data, written for a program: the card writes their
  // mathematics as a reader reads it.
  std::vector<std::string> names = data_page_names(spec, nullptr);
  // The answer's own value names must join the list before the first reader_math call below, which
  // uses it for the equation, the conditions and the explanation.
  for (const AnswerValue& value : values) names.push_back(value.name);
  if (name) view.headline = *name;
  // An equation identical to the name is skipped, so the headline doesn't say the same thing
  // twice.
  if (equation && !equation->empty() && (!name || *equation != *name))
    view.headline += ": " + reader_math(*equation, names);
  if (const Json* assumptions = answer.find("assumptions"); assumptions && assumptions->is_array()) {
    for (const Json& item : assumptions->items())
      if (item.is_string()) view.assumptions.push_back(reader_math(item.as_string(), names));
  }
  if (const Json* notes = answer.find("notes"); notes && notes->is_array())
    for (const Json& item : notes->items())
      if (item.is_string()) view.notes.push_back(item.as_string());
  if (explain) view.explanation = filled_explanation(*explain, values, explain_inputs, names);

  view.values.reserve(values.size());
  for (const AnswerValue& value : values) {
    view.values.push_back(ValueView{value.name, value_meaning(value.name, spec, cap), value_text(value.value),
                                    value_raw(value.value), value.unit == "1" ? std::string() : value.unit});
  }
  return view;
}

AnswerView compute_answer(const ModelEntry& entry, const CapSpec& spec) {
  const Model& model = entry.model_record();
  BuiltRequest request = compute_request_build(spec);
  const auto start = std::chrono::steady_clock::now();
  const std::string answer_text = compute_engine_answer_text(model, request.text);
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  AnswerView view = compute_answer_read(answer_text, spec, data_catalog(entry.id), request.explain_inputs);
  view.elapsed_ms = elapsed.count();
  view.request = std::move(request.text);
  return view;
}

AnswerView compute_answer_given(const ModelEntry& entry, const CapSpec& spec, std::string_view answer_text) {
  // The form must still hold the inputs the answer was computed from, since the explanation and
  // the stored request are built from it and not from the answer.
  BuiltRequest request = compute_request_build(spec);
  AnswerView view = compute_answer_read(answer_text, spec, data_catalog(entry.id), request.explain_inputs);
  view.request = std::move(request.text);
  return view;
}

// All checks come before the first change, so a false result leaves the view untouched. An empty
// unit counts as dimensionless, matching how compute_answer_read stores "1".
bool compute_value_in_unit(ValueView& view, std::string_view unit) {
  const std::optional<Unit> from = view.unit.empty() ? std::optional<Unit>(Unit{}) : written_engine_unit(view.unit);
  const std::optional<Unit> to = written_engine_unit(unit);
  // Units with an offset are refused because the conversion below only multiplies and divides; a
  // shifted scale also needs an addition.
  if (!from || !to || from->dimension != to->dimension || from->offset != 0.0 || to->offset != 0.0) return false;
  const Result<Json> number = json_parse(view.raw);
  if (!number || !number->is_number()) return false;
  // Goes through the common base of both units. With factors 1 for m and 1000 for km, 1500 m
  // becomes 1500 * 1 / 1000 = 1.5 km.
  const Json stated(number->as_double() * from->factor / to->factor);
  view.text = value_text(stated);
  view.raw = value_raw(stated);
  view.unit = std::string(unit);
  return true;
}

}  // namespace telvar::desktop
