#include "ask/ask_result.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "ask/form_match.h"
#include "base/unicode.h"
#include "ask/written_values.h"
#include "solve/answer.h"
#include "solve/engine.h"
#include "solve/pack.h"
#include "solve/request.h"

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
  if (value.is_number()) return Json((units_to_si(value.as_double(), from, false) - to.offset) / to.factor);
  if (!value.is_array()) return std::nullopt;
  Json out = Json::array();
  for (const Json& item : value.items()) {
    std::optional<Json> one = converted(item, from, to);
    if (!one) return std::nullopt;
    out.push_back(std::move(*one));
  }
  return out;
}

// The values the capability's first documented question (its worked example) gives its inputs, by symbol.
std::vector<NamedInput> example_values(const Model& model, const Capability& capability) {
  std::vector<NamedInput> out;
  for (const Json& form : model.forms) {
    const std::string* key = form.find_string("key");
    const Json* inputs = form.find("inputs");
    if (key == nullptr || *key != capability.key || inputs == nullptr || !inputs->is_object()) continue;
    for (const InputSpec& input : capability.inputs)
      if (const Json* value = inputs->find(input.symbol)) out.push_back({input.symbol, engine_input_value_from_json(*value)});
    break;
  }
  return out;
}

// The solves of a question that leaves out inputs: the example's values, then moved by factors that share
// no simple ratio (a result that stays put under all of them does not use the input), each also shifted
// off zero by a step (a zero scaled stays zero). At least k_least_solved must solve.
constexpr std::array<double, 5> k_move_factors = {1.0, 1.37, 0.61, 0.83, 1.9};
constexpr double k_move_shift = 0.013;
constexpr std::size_t k_least_solved = 3;

// A meaning that gives its value in degrees ("slope (degrees)", "latitude in decimal degrees"), not one
// that only holds the word ("degrees of freedom").
bool meaning_in_degrees(std::string_view meaning) {
  for (std::size_t at = meaning.find("degrees"); at != std::string_view::npos; at = meaning.find("degrees", at + 1))
    if (!meaning.substr(at + 7).starts_with(" of")) return true;
  return false;
}

// The example's value moved by `step`: a number scaled (and shifted off zero), an integer counted on, a
// choice turned to another of its choices, a number with a unit scaled before its unit.
std::optional<InputValue> moved(const InputSpec& input, const InputValue& value, std::size_t step) {
  const auto& factor = k_move_factors;
  if (input.type == "choice") {
    if (input.choices.size() < 2 || !value.is_text()) return std::nullopt;
    const auto at = std::find(input.choices.begin(), input.choices.end(), value.as_text());
    if (at == input.choices.end()) return std::nullopt;
    return InputValue::text(input.choices[(static_cast<std::size_t>(at - input.choices.begin()) + step) % input.choices.size()]);
  }
  if (value.is_int()) return InputValue::integer(value.as_int() + static_cast<std::int64_t>(step));
  if (value.is_float()) return InputValue::real(value.as_float() * factor[step] + k_move_shift * static_cast<double>(step));
  if (!value.is_text()) return std::nullopt;
  const std::string& text = value.as_text();
  char* stop = nullptr;
  const double number = std::strtod(text.c_str(), &stop);
  if (stop == text.c_str()) return std::nullopt;
  return InputValue::text(fmt::format("{}{}", number * factor[step], std::string_view(stop)));  // `stop` holds its blank
}

const AnswerValue* answer_value(const Answer& answer, std::string_view name) {
  for (const AnswerValue& v : answer.values)
    if (v.name == name) return &v;
  return nullptr;
}

// A question that leaves out only inputs its asked result does not use ("NDVI of red 0.11 and near infrared
// 0.52" needs no blue band): solved with the worked example's values in their place, and again with those
// values moved, the asked result comes out the same each time. The answer then shows only the results that
// did not move, and says which inputs were left out; a result that did move is never shown.
std::optional<Answer> solve_without_unused(const Model& model, const AskReading& reading) {
  const Capability* capability = pack_capability(model, reading.key);
  if (capability == nullptr || !capability->native || !reading.target || reading.needs.empty() ||
      !reading.doubts.empty() || reading.unread != 0 || reading.inputs.empty())
    return std::nullopt;
  const OutputSpec* asked = nullptr;
  for (const OutputSpec& output : capability->outputs)
    if (output.symbol == *reading.target) asked = &output;
  if (asked == nullptr || !asked->type.empty()) return std::nullopt;
  const std::vector<NamedInput> example = example_values(model, *capability);
  std::vector<Answer> answers;
  // Moved values may leave an input's range: those solves are passed over, but the example and two moved
  // ones must solve.
  for (std::size_t step = 0; step < k_move_factors.size(); ++step) {
    std::vector<NamedInput> inputs = reading.inputs;
    for (const std::string& need : reading.needs) {
      const auto given = std::find_if(example.begin(), example.end(), [&](const NamedInput& in) { return in.name == need; });
      const auto spec = std::find_if(capability->inputs.begin(), capability->inputs.end(),
                                     [&](const InputSpec& in) { return in.symbol == need; });
      if (given == example.end() || spec == capability->inputs.end()) return std::nullopt;
      // Two ellipsoids of nearly one shape give results equal to the digits shown: solving both cannot
      // show that a result does not use the ellipsoid.
      if (spec->type == "choice" && unicode::lower(spec->meaning).find("ellipsoid") != std::string::npos)
        return std::nullopt;
      std::optional<InputValue> value = moved(*spec, given->value, step);
      if (!value) return std::nullopt;
      inputs.push_back({need, std::move(*value)});
    }
    Answer answer = engine_solve(model, reading.key, inputs, std::nullopt);
    if (answer.outcome == Outcome::Solved) answers.push_back(std::move(answer));
    else if (step == 0) return std::nullopt;
  }
  if (answers.size() < k_least_solved) return std::nullopt;
  // A whole number can stay put while the input under it moves (a zone, a count): only a result that
  // varies in its digits shows that it does not depend on what was left out, unless every value left out
  // was tried (a choice of a few, each solved).
  const bool all_tried = answers.size() == k_move_factors.size() && std::all_of(reading.needs.begin(), reading.needs.end(), [&](const std::string& need) {
    return std::any_of(capability->inputs.begin(), capability->inputs.end(), [&](const InputSpec& input) {
      return input.symbol == need && input.type == "choice" && input.choices.size() <= k_move_factors.size();
    });
  });
  const AnswerValue* first = answer_value(answers[0], *reading.target);
  if (first == nullptr || !first->value.is_number() ||
      (!all_tried && std::trunc(first->value.as_double()) == first->value.as_double()))
    return std::nullopt;
  const auto steady = [&](std::string_view name) {
    const AnswerValue* one = answer_value(answers[0], name);
    return one != nullptr && std::all_of(answers.begin() + 1, answers.end(), [&](const Answer& other) {
             const AnswerValue* v = answer_value(other, name);
             return v != nullptr && ask_json_equal(v->value, one->value);
           });
  };
  if (!steady(*reading.target)) return std::nullopt;
  std::vector<std::string> moving;
  for (const AnswerValue& v : answers[0].values)
    if (!steady(v.name)) moving.push_back(v.name);
  Answer out = std::move(answers[0]);
  std::erase_if(out.values, [&](const AnswerValue& v) {
    return std::find(moving.begin(), moving.end(), v.name) != moving.end();
  });
  std::erase_if(out.si, [&](const SiValue& v) {
    return std::find(reading.needs.begin(), reading.needs.end(), v.name) != reading.needs.end();
  });
  const AnswerValue* target = answer_value(out, *reading.target);
  out.value = target->value.as_double();
  out.unit = target->unit;
  out.solved_for = *reading.target;
  out.target = *reading.target;
  out.phrase = asked->meaning;
  out.message = fmt::format("{} does not use {}, which the question does not give; only the results that do not "
                            "depend on {} are shown.",
                            *reading.target, fmt::join(reading.needs, ", "),
                            reading.needs.size() == 1 ? "it" : "them");
  return out;
}

// "the Shimbel index of node 2": the asked item of a result given for every node, as the "asked" entry;
// a node the network does not have is said, not answered with another.
void set_asked_item(Json& result, const std::string& output, std::size_t item) {
  const Json* answer = result.find("answer");
  const Json* values = answer ? answer->find("values") : nullptr;
  if (values == nullptr || !values->is_array()) return;
  for (const Json& row : values->items()) {
    if (!row.is_array() || row.size() != 3 || !row.items()[0].is_string() || row.items()[0].as_string() != output) continue;
    const Json& list = row.items()[1];
    if (!list.is_array()) return;
    Json asked = Json::object();
    asked.set("output", Json(output));
    asked.set("item", Json(static_cast<double>(item)));
    if (item < list.size()) {
      asked.set("value", list.items()[item]);
    } else {
      // A node the network does not have is no answer: the total beside it answers another question.
      asked.set("value", Json());
      const std::string nodes = list.size() == 0 ? std::string("it has no nodes")
                                                 : fmt::format("its nodes are 0 to {}", list.size() - 1);
      const std::string* message = result.find_string("message");
      result.set("message", Json(fmt::format("{}{}The network has no node {}: {}.", message ? *message : "",
                                             message && !message->empty() ? " " : "", item, nodes)));
      result.set("outcome", Json(outcome_word(Outcome::InvalidInput)));
    }
    result.set("asked", std::move(asked));
    return;
  }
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
  // "slope in degrees": a plain number that its meaning or symbol says is in degrees is an angle.
  if (from_text.empty() && written_is_angle_unit(unit.unit))
    if (const Capability* cap = pack_capability(model, *key))
      for (const OutputSpec& output : cap->outputs)
        if (output.symbol == name && (meaning_in_degrees(output.meaning) || unicode::lower(output.symbol).ends_with("_deg")))
          from_text = "deg";
  const std::optional<Unit> from = from_text.empty() ? std::optional<Unit>(Unit{}) : written_engine_unit(from_text);
  std::optional<Json> stated;
  if (from && from->dimension == unit.unit.dimension && from->offset == 0.0) stated = converted(*value, *from, unit.unit);
  Json asked = Json::object();
  asked.set("output", Json(name));
  asked.set("value", stated ? std::move(*stated) : Json());
  asked.set("unit", Json(unit.text));
  const bool given = !asked.find("value")->is_null();
  // The answer's headline value states the asked output in the unit asked, as the question wants it
  // read; its rows of values stay in the units the capability gives.
  if (given) {
    const Json in_unit = *asked.find("value");
    Json shown = *answer;
    const std::string* solved = shown.find_string("solved_for");
    if (shown.find("value") != nullptr && shown.find("value")->is_number() && solved != nullptr && *solved == name) {
      shown.set("value", in_unit);
      shown.set("unit", Json(unit.text));
    }
    result.set("answer", std::move(shown));
  }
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
  if (reading.item && reading.target && answer.outcome == Outcome::Solved) set_asked_item(out, *reading.target, *reading.item);
  return out;
}

Json ask_answer_build(const Model& model, const AskReading& reading, std::string_view tag, Json alternatives) {
  if (const std::optional<Answer> unused = solve_without_unused(model, reading)) {
    Json out = ask_solved_result(model, reading, tag, std::move(alternatives), *unused);
    out.set("message", Json(ask_capability_title(model, reading.key).name + ". " + unused->message));
    return out;
  }
  if (!reading.complete())
    return ask_decided_result(model, reading, tag, std::move(alternatives), Outcome::NeedsInput,
                              incomplete_message(reading, ask_capability_title(model, reading.key)));
  return ask_solved_result(model, reading, tag, std::move(alternatives), ask_reading_solve(model, reading));
}

}  // namespace telvar
