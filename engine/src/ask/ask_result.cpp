#include "ask/ask_result.h"

#include <fmt/format.h>

#include "ask/form_match.h"
#include "ask/written_values.h"
#include "solve/answer.h"
#include "solve/engine.h"
#include "solve/pack.h"

namespace telvar {

Json ask_status_result(Outcome outcome, std::string_view message) {
  Json out = Json::object();
  out.set("outcome", Json(outcome_word(outcome)));
  out.set("capability", Json());
  out.set("inputs", Json::object());
  out.set("target", Json());
  out.set("message", Json(message));
  return out;
}

AskTitle ask_capability_title(const Model& model, std::string_view key) {
  if (const Relation* r = pack_relation(model, key)) return {r->name, "formula"};
  if (const Capability* c = pack_capability(model, key)) return {c->name, "procedure"};
  return {};
}

Json ask_alternatives_json(const Model& model, std::span<const std::string> keys) {
  Json out = Json::array();
  out.items().reserve(keys.size());
  for (const std::string& key : keys) {
    Json alt = Json::object();
    alt.set("capability", Json(key));
    alt.set("name", Json(ask_capability_title(model, key).name));
    out.push_back(std::move(alt));
  }
  return out;
}

Json ask_json_string_array(std::span<const std::string> texts) {
  Json out = Json::array();
  for (const std::string& t : texts) out.push_back(Json(t));
  return out;
}

namespace {

// The entries every reading's result opens with: capability, name, kind, inputs, target, the solve request
// and the source tag, then the alternatives when there are any.
Json reading_entries(const AskReading& reading, const AskTitle& title, std::string_view tag, Json alternatives) {
  Json inputs = Json::object();
  for (const NamedInput& in : reading.inputs) inputs.set(in.name, ask_input_value_to_json(in.value));
  const Json target = reading.target ? Json(*reading.target) : Json();
  Json request = Json::object();
  request.set("key", Json(reading.key));
  request.set("inputs", inputs);
  request.set("target", title.kind == "formula" ? target : Json());

  Json out = Json::object();
  out.set("capability", Json(reading.key));
  out.set("name", Json(title.name));
  out.set("kind", Json(title.kind));
  out.set("inputs", std::move(inputs));
  out.set("target", target);
  out.set("request", std::move(request));
  out.set("reading", Json(tag));
  if (alternatives.size() != 0) out.set("alternatives", std::move(alternatives));
  return out;
}

// What keeps an incomplete reading from being solved, for its message.
std::string incomplete_message(const AskReading& reading, const AskTitle& title) {
  std::vector<std::string> notes;
  if (!reading.needs.empty()) notes.push_back("it needs: " + fmt::format("{}", fmt::join(reading.needs, ", ")));
  if (reading.unread != 0 && reading.unread_values.empty())
    notes.push_back(fmt::format("{} stated value(s) could not be placed", reading.unread));
  else if (reading.unread != 0)
    notes.push_back(fmt::format("{} stated value(s) could not be placed: {}", reading.unread,
                                fmt::join(reading.unread_values, ", ")));
  notes.insert(notes.end(), reading.doubts.begin(), reading.doubts.end());
  return fmt::format("This looks like {}, but the question could not be read completely ({}). "
                     "Check the inputs and solve it from the form.",
                     title.name, fmt::join(notes, "; "));
}

// A number, or each number of a list, from `from` into `to`; nothing when an item is no number.
std::optional<Json> converted(const Json& value, const Unit& from, const Unit& to) {
  if (value.is_number()) return Json(units_to_si(value.as_double(), from, false) / to.factor);
  if (!value.is_array()) return std::nullopt;
  Json out = Json::array();
  for (const Json& item : value.items()) {
    std::optional<Json> one = converted(item, from, to);
    if (!one) return std::nullopt;
    out.push_back(std::move(*one));
  }
  return out;
}

}  // namespace

void ask_result_in_asked_unit(const Model& model, Json& result, const AskAskedUnit& unit) {
  const std::string* outcome = result.find_string("outcome");
  const Json* answer = result.find("answer");
  const std::string* key = result.find_string("capability");
  if (outcome == nullptr || *outcome != outcome_word(Outcome::Solved) || answer == nullptr || key == nullptr) return;
  // The output shown first: the one asked for, else the capability's main result.
  std::string name;
  if (const std::string* target = result.find_string("target")) name = *target;
  else if (const Capability* cap = pack_capability(model, *key)) name = cap->primary;
  else if (const std::string* solved = answer->find_string("solved_for")) name = *solved;
  const Json* value = nullptr;
  std::string from_text;
  if (const Json* values = answer->find("values"); values != nullptr && values->is_array())
    for (const Json& row : values->items())
      if (row.is_array() && row.size() == 3 && row.items()[0].is_string() && row.items()[0].as_string() == name) {
        value = &row.items()[1];
        if (row.items()[2].is_string()) from_text = row.items()[2].as_string();
      }
  if (value == nullptr) {
    value = answer->find("value");
    if (const std::string* u = answer->find_string("unit")) from_text = *u;
  }
  if (value == nullptr || value->is_null()) return;
  // "how many seconds" of a result named "seconds" (of arc) asks for that result, in no unit of time.
  if (from_text.empty() && ask_normalize_word(unit.word) == ask_normalize_word(name)) return;
  const std::optional<Unit> from = from_text.empty() ? std::optional<Unit>(Unit{}) : written_engine_unit(from_text);
  std::optional<Json> stated;
  if (from && from->dimension == unit.unit.dimension && from->offset == 0.0) stated = converted(*value, *from, unit.unit);
  Json asked = Json::object();
  asked.set("output", Json(name));
  asked.set("value", stated ? std::move(*stated) : Json());
  asked.set("unit", Json(unit.text));
  const bool given = !asked.find("value")->is_null();
  result.set("asked", std::move(asked));
  if (!given)
    if (const std::string* message = result.find_string("message"))
      result.set("message", Json(fmt::format("{} {} cannot be given in {}: it is not measured in units of that kind.",
                                             *message, name, unit.text)));
}

Json ask_decided_result(const Model& model, const AskReading& reading, std::string_view tag, Json alternatives,
                        Outcome outcome, std::string_view message) {
  Json out = reading_entries(reading, ask_capability_title(model, reading.key), tag, std::move(alternatives));
  out.set("outcome", Json(outcome_word(outcome)));
  if (!reading.complete()) out.set("needs", ask_json_string_array(reading.needs));
  // Which written values went nowhere, so that no one reads an answer from values the question did not give.
  if (!reading.complete() && !reading.unread_values.empty())
    out.set("unplaced", ask_json_string_array(reading.unread_values));
  out.set("message", Json(message));
  return out;
}

Answer ask_reading_solve(const Model& model, const AskReading& reading) {
  const bool formula = ask_capability_title(model, reading.key).kind == "formula";
  return engine_solve(model, reading.key, reading.inputs, formula ? reading.target : std::optional<std::string>());
}

Json ask_solved_result(const Model& model, const AskReading& reading, std::string_view tag, Json alternatives,
                       const Answer& answer) {
  const AskTitle title = ask_capability_title(model, reading.key);
  Json out = reading_entries(reading, title, tag, std::move(alternatives));
  out.set("outcome", Json(outcome_word(answer.outcome)));
  out.set("message", Json(answer.outcome == Outcome::Solved ? title.name + "." : answer.message));
  out.set("answer", engine_answer_json(answer));
  return out;
}

Json ask_answer_build(const Model& model, const AskReading& reading, std::string_view tag, Json alternatives) {
  if (!reading.complete())
    return ask_decided_result(model, reading, tag, std::move(alternatives), Outcome::NeedsInput,
                              incomplete_message(reading, ask_capability_title(model, reading.key)));
  return ask_solved_result(model, reading, tag, std::move(alternatives), ask_reading_solve(model, reading));
}

}  // namespace telvar
