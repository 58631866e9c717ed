/*
 * Turns the result of a solve, or its failure, into an Answer, writes that Answer as JSON and
 * reads single numbers back out of it. After a procedure has run, its raw outputs are first paired
 * with their units, and that list then goes with the residual into the finishing step, which
 * decides between a solved answer and an internal error. Failures take a shorter path: each
 * failure builder words a message and starts from an answer holding just that and an outcome. The
 * functions share no mutable state, so the order of calls matters solely where one takes another's
 * result.
 */
#include "answer.h"

// --- JSON form ---
// --- Builders ---
// --- Reading an answer ---

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "coerce.h"
#include "pack.h"
#include "past_range.h"

namespace telvar {

namespace {

constexpr std::string_view k_internal_error_message =
    "Internal error: this is a defect in the engine, not a property of your question. Please report it with the "
    "question.";
constexpr std::string_view k_check_message =
    "I computed a value but it did not pass the checks, so I am not showing it.";
constexpr double k_residual_limit = 1e-9;

// The double of a JSON number when it is finite.
std::optional<double> finite_number(const Json& value) {
  // The type test comes first because a procedure output may be a text, a list or null, and those
  // count as "no number" here, not as an error.
  if (!value.is_number()) return std::nullopt;
  const double x = value.as_double();
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

// The kind of the capability's first declared output (or input) of that symbol; empty when none.
template <class Spec>
std::string_view first_kind_of(const std::vector<Spec>& specs, std::string_view symbol) {
  for (const Spec& spec : specs)
    if (spec.symbol == symbol) return spec.kind;
  return {};
}

}  // namespace

// --- JSON form ---

void engine_answer_write_assumptions(Json& object, std::span<const std::string> assumptions) {
  Json list = Json::array();
  list.items().reserve(assumptions.size());
  for (const std::string& text : assumptions) list.push_back(Json(text));
  object.set("assumptions", std::move(list));
}

Json engine_answer_json(const Answer& answer) {
  Json out = Json::object();
  out.set("outcome", Json(outcome_word(answer.outcome)));
  out.set("message", Json(answer.message));
  // The key is written even without a usable value: an absent, infinite or NaN value becomes null.
  out.set("value", answer.value && std::isfinite(*answer.value) ? Json(*answer.value) : Json());
  out.set("unit", answer.unit ? Json(*answer.unit) : Json());
  if (answer.solved_for) out.set("solved_for", Json(*answer.solved_for));
  if (!answer.si.empty()) {
    Json si = Json::array();
    // Each entry is a pair such as ["m", 3.0]. An array of pairs keeps the list's order and any
    // repeated name, which an object keyed by name would not.
    for (const SiValue& entry : answer.si) si.push_back(Json::array({Json(entry.name), Json(entry.value)}));
    out.set("si", std::move(si));
  }
  if (!answer.values.empty()) {
    Json values = Json::array();
    // Each entry is a triple of name, value and unit. The value is already Json, so a list or text
    // output goes in unchanged.
    for (const AnswerValue& entry : answer.values)
      values.push_back(Json::array({Json(entry.name), entry.value, Json(entry.unit)}));
    out.set("values", std::move(values));
  }
  if (answer.target) out.set("target", Json(*answer.target));
  if (!answer.phrase.empty()) out.set("phrase", Json(answer.phrase));
  if (!answer.assumptions.empty()) engine_answer_write_assumptions(out, answer.assumptions);
  if (!answer.notes.empty()) {
    Json notes = Json::array();
    for (const std::string& text : answer.notes) notes.push_back(Json(text));
    out.set("notes", std::move(notes));
  }
  if (!answer.name.empty()) out.set("name", Json(answer.name));
  if (!answer.equation.empty()) out.set("equation", Json(answer.equation));
  if (!answer.example.empty()) out.set("example", Json(answer.example));
  return out;
}

std::string engine_answer_json_text(const Answer& answer) { return json_write(engine_answer_json(answer)); }

// --- Builders ---

Answer engine_answer_new(Outcome outcome, std::string message) {
  Answer answer;
  answer.outcome = outcome;
  answer.message = std::move(message);
  return answer;
}

Answer engine_internal_error_answer() {
  return engine_answer_new(Outcome::InternalError, std::string(k_internal_error_message));
}

Answer engine_invalid_input_answer(const InputValue& value, std::string_view kind_name, std::string_view si_unit,
                                   std::string_view name) {
  // The display form quotes a text and shortens a long one, so the message stays readable whatever
  // was sent: the text abc for F starts "cannot read F='abc'".
  return engine_answer_new(Outcome::InvalidInput,
                           fmt::format("cannot read {}={}: give a number and a unit of {} (e.g. '3 {}').", name,
                                       coerce_value_display(value), pack_display_name(kind_name), si_unit));
}

Answer engine_procedure_error_answer(const Capability& cap, std::span<const SiValue> si, std::string_view message) {
  // The closing full stop is added here, so callers pass a message without one.
  Answer answer = engine_answer_new(Outcome::InvalidInput, fmt::format("{}: {}.", cap.name, message));
  answer.solved_for = cap.primary;
  answer.si.assign(si.begin(), si.end());
  return answer;
}

namespace {

// "a", "a and b", "a, b and c".
std::string names_text(std::span<const std::string> names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // For three names, i = 1 adds ", " and i = 2, the last, adds " and ". A single name gets no
    // separator, and an empty list gives an empty text.
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

}  // namespace

Answer engine_past_range_answer(const Capability& cap, std::span<const SiValue> si, const CoercedInputs& inputs,
                                std::span<const std::string> outputs) {
  std::vector<std::string> named(outputs.begin(), outputs.end());
  // The search runs over the list as it grows, so a symbol declared twice is named once.
  if (named.empty())
    for (const OutputSpec& out : cap.outputs)
      if (std::find(named.begin(), named.end(), out.symbol) == named.end()) named.push_back(out.symbol);
  const std::vector<std::string> drivers = engine_range_drivers(inputs);
  std::vector<std::string> ordered;
  // Walking the declared inputs, not the drivers, fixes the order: drivers b and a of a capability
  // declaring a, then b, read "a and b". A driver that is not a declared input drops out, and if
  // none is left the wording falls back to "these inputs".
  for (const InputSpec& spec : cap.inputs)
    if (std::find(drivers.begin(), drivers.end(), spec.symbol) != drivers.end()) ordered.push_back(spec.symbol);
  const std::string given = ordered.empty() ? std::string("these inputs") : names_text(ordered);
  return engine_procedure_error_answer(
      cap, si,
      fmt::format("{} cannot be computed: with {} as given, the computation passes the range of numbers this "
                  "program can represent (about \u00b11.8e308)",
                  names_text(named), given));
}

std::vector<AnswerValue> engine_procedure_outputs_read(ProcedureOutputs outputs, const Capability& cap,
                                                       const Model& model) {
  std::vector<AnswerValue> values;
  values.reserve(outputs.size());
  for (auto& [name, value] : outputs) {
    // The unit must be looked up before the next statement, which moves the name away.
    std::string unit = pack_kind_unit(model, first_kind_of(cap.outputs, name));
    values.push_back(AnswerValue{std::move(name), std::move(value), std::move(unit)});
  }
  return values;
}

Answer engine_finish_answer(const Capability& cap, std::vector<AnswerValue> outputs, double residual,
                            std::vector<SiValue> si, const SolveTexts& texts, const Model& model) {
  const std::string_view primary_kind = first_kind_of(cap.outputs, cap.primary);
  std::optional<double> candidate;
  // The first entry with the primary's name settles the matter, even when it is not a finite
  // number. A list as primary output therefore leaves the candidate empty, while the outcome still
  // depends on the residual alone.
  for (const AnswerValue& entry : outputs) {
    if (entry.name != cap.primary) continue;
    candidate = finite_number(entry.value);
    break;
  }
  const bool passes = residual <= k_residual_limit;  // false for NaN

  Answer answer;
  answer.outcome = passes ? Outcome::Solved : Outcome::InternalError;
  if (!passes) answer.message = k_check_message;
  // A failed check withholds both the value and the outputs below, so the number readers find
  // nothing in such an answer. A residual of 1e-9 still passes; 2e-9 does not.
  if (passes) answer.value = candidate;
  answer.unit = pack_kind_unit(model, primary_kind);
  answer.solved_for = cap.primary;
  answer.target = cap.primary;
  if (passes) answer.values = std::move(outputs);
  // The phrase is taken from the first declared output, whichever output is the primary one.
  if (!cap.outputs.empty()) answer.phrase = cap.outputs.front().meaning;
  answer.name = cap.name;
  answer.equation = cap.method;
  answer.assumptions = cap.assumptions;
  for (const OutputSpec& spec : cap.outputs) {
    if (spec.below_zero_note.empty()) continue;
    // This reads answer.values because outputs has been moved from by now; after a failed check
    // the list is empty and no note is added. The comparison is strict: -0.2 brings the note, 0
    // does not.
    for (const AnswerValue& entry : answer.values)
      if (entry.name == spec.symbol && entry.value.is_number() && entry.value.as_double() < 0)
        answer.notes.push_back(spec.below_zero_note);
  }

  // Numeric inputs follow the SI list entry for entry; text inputs come after them, the declared ones in
  // declaration order and any others in byte order.
  answer.inputs.reserve(si.size() + texts.size());
  for (const SiValue& entry : si)
    answer.inputs.push_back(
        AnswerInput{entry.name, pack_kind_unit(model, first_kind_of(cap.inputs, entry.name)), entry.value, {}});
  // NaN fills the number field of a text input, whose content goes in the text field.
  const double nan = std::nan("");
  const std::size_t first_text = answer.inputs.size();
  // Looks at the text entries alone, from first_text on, so a numeric input of the same symbol
  // does not hide a text.
  auto listed = [&](std::string_view symbol) {
    for (std::size_t i = first_text; i < answer.inputs.size(); ++i)
      if (answer.inputs[i].symbol == symbol) return true;
    return false;
  };
  // With inputs declared b, a and texts for a, b and z, this pass adds b and a, and the next one
  // adds z, skipping the two already listed.
  for (const InputSpec& spec : cap.inputs) {
    auto it = texts.find(spec.symbol);
    if (it != texts.end() && !listed(it->first)) answer.inputs.push_back(AnswerInput{it->first, {}, nan, it->second});
  }
  for (const auto& [symbol, text] : texts)
    if (!listed(symbol)) answer.inputs.push_back(AnswerInput{symbol, {}, nan, text});
  // Moved last, since the loop over the numeric inputs above still reads it.
  answer.si = std::move(si);
  return answer;
}

// --- Reading an answer ---

std::optional<double> engine_answer_number(const Answer& answer, std::string_view name) {
  // A non-empty list decides alone: a name missing from it gives nothing, even if it equals
  // solved_for or target.
  if (!answer.values.empty()) {
    for (const AnswerValue& entry : answer.values)
      if (entry.name == name) return finite_number(entry.value);
    return std::nullopt;
  }
  if (!answer.value || !std::isfinite(*answer.value)) return std::nullopt;
  if ((answer.solved_for && *answer.solved_for == name) || (answer.target && *answer.target == name))
    return answer.value;
  return std::nullopt;
}

std::optional<double> engine_si_find(std::span<const SiValue> si, std::string_view name) {
  // The search stops at the first match, finite or not: with x = infinity followed by x = 2, the
  // result is empty.
  for (const SiValue& entry : si)
    if (entry.name == name) return std::isfinite(entry.value) ? std::optional<double>(entry.value) : std::nullopt;
  return std::nullopt;
}

}  // namespace telvar
