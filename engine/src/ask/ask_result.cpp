#include "ask/ask_result.h"

#include <fmt/format.h>

#include "ask/form_match.h"
#include "solve/answer.h"
#include "solve/engine.h"
#include "solve/pack.h"

namespace telvar {

Json ask_status_result(std::string_view outcome, std::string_view message) {
  Json out = Json::object();
  out.set("outcome", Json(outcome));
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

void ask_result_take_answer(Json& result) {
  if (!result.find("answer")) return;
  Json kept = Json::object();
  for (const JsonPair& p : result.pairs())
    if (p.first != "answer") kept.set(p.first, p.second);
  result = std::move(kept);
}

Json ask_answer_build(const Model& model, const AskReading& reading, std::string_view tag, Json alternatives) {
  const AskTitle title = ask_capability_title(model, reading.key);
  const bool formula = title.kind == "formula";

  Json inputs = Json::object();
  for (const NamedInput& in : reading.inputs) inputs.set(in.name, ask_input_value_to_json(in.value));
  const Json target = reading.target ? Json(*reading.target) : Json();
  Json request = Json::object();
  request.set("key", Json(reading.key));
  request.set("inputs", inputs);
  request.set("target", formula ? target : Json());

  Json out = Json::object();
  out.set("capability", Json(reading.key));
  out.set("name", Json(title.name));
  out.set("kind", Json(title.kind));
  out.set("inputs", std::move(inputs));
  out.set("target", target);
  out.set("request", std::move(request));
  out.set("reading", Json(tag));
  if (alternatives.size() != 0) out.set("alternatives", std::move(alternatives));

  if (!reading.needs.empty() || reading.unread != 0 || !reading.doubts.empty()) {
    std::vector<std::string> notes;
    if (!reading.needs.empty()) notes.push_back("it needs: " + fmt::format("{}", fmt::join(reading.needs, ", ")));
    if (reading.unread != 0) notes.push_back(fmt::format("{} stated value(s) could not be placed", reading.unread));
    notes.insert(notes.end(), reading.doubts.begin(), reading.doubts.end());
    out.set("outcome", Json(outcome_word(Outcome::NeedsInput)));
    out.set("needs", ask_json_string_array(reading.needs));
    out.set("message", Json(fmt::format("This looks like {}, but the question could not be read completely ({}). "
                                        "Check the inputs and solve it from the form.",
                                        title.name, fmt::join(notes, "; "))));
    return out;
  }

  const Answer answer =
      engine_solve(model, reading.key, reading.inputs, formula ? reading.target : std::optional<std::string>());
  out.set("outcome", Json(outcome_word(answer.outcome)));
  out.set("message", Json(answer.outcome == Outcome::Solved ? title.name + "." : answer.message));
  out.set("answer", engine_answer_json(answer));
  return out;
}

}  // namespace telvar
