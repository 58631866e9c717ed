// Networks in tests: edge lists written as in the documented questions, and readers of a network
// capability's outputs through the procedure runner and of its answer through the whole solve.
#pragma once

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "geodesy_solve_support.h"

namespace telvar::model::networks_support {

using namespace testing_support;

// "0-1 2; 1-2 3": edges with their lengths, in the text form of the documented questions.
inline Coerced edges(const std::string& text) {
  Coerced::Edges out;
  std::istringstream items(text);
  std::string item;
  while (std::getline(items, item, ';')) {
    std::istringstream parts(item);
    std::string pair;
    double length = 0;
    parts >> pair >> length;
    const auto dash = pair.find('-');
    out.push_back({pair.substr(0, dash), pair.substr(dash + 1), length});
  }
  return Coerced::edges(std::move(out));
}

struct Chord {
  int u, v;
  double length;
};

// A ring of `nodes` nodes, the edge i to i + 1 (mod nodes) of length ring(i), followed by chord(k) for
// k = 0 .. chords - 1, a chord that joins a node to itself left out.
template <class Ring, class Chords>
Coerced ring_with_chords(int nodes, Ring ring, int chords, Chords chord) {
  Coerced::Edges out;
  for (int i = 0; i < nodes; ++i) out.push_back({std::to_string(i), std::to_string((i + 1) % nodes), ring(i)});
  for (int k = 0; k < chords; ++k) {
    const Chord c = chord(k);
    if (c.u != c.v) out.push_back({std::to_string(c.u), std::to_string(c.v), c.length});
  }
  return Coerced::edges(std::move(out));
}

// One output as its JSON text, or what came back instead.
inline std::string json_out(const ProcedureResult& r, std::string_view name) {
  if (!r.is_outputs()) return "<" + output_names(r) + ">";
  for (const auto& [n, value] : r.as_outputs().outputs)
    if (n == name) return json_write(value);
  return "<no " + std::string(name) + ">";
}

// All outputs as "name=json" in order, then the residual when it is not 0.
inline std::string all_out(const ProcedureResult& r) {
  if (!r.is_outputs()) return "<" + output_names(r) + ">";
  std::string text;
  for (const auto& [n, value] : r.as_outputs().outputs) text += (text.empty() ? "" : " ") + n + "=" + json_write(value);
  if (r.as_outputs().residual != 0.0) text += " residual=" + std::to_string(r.as_outputs().residual);
  return text;
}

// The answer to {"key": ..., "inputs": ...} given as JSON text: outcome and message, and the values as JSON
// when it has them.
inline std::string verdict(const char* request) {
  const Result<Json> parsed = json_parse(request);
  if (!parsed) return "unreadable request";
  const Json& key = *parsed->find("key");
  const Json& inputs = *parsed->find("inputs");
  std::string text = solve_answer(key.as_string(), inputs);
  if (text != "SOLVED") return text;
  // Solved: run once more for the values.
  const Result<Json> answer = solve_json(key.as_string(), inputs);
  return answer ? text + " " + json_write(*answer->find("values")) : "unreadable answer";
}

// Solves every documented form of the capabilities `keys` that carries inputs, and each of its checks,
// expecting SOLVED; gives the number of such forms per capability.
inline std::map<std::string, int> solve_documented_forms(const std::set<std::string>& keys) {
  std::map<std::string, int> solved_forms;
  for (const Json& form : model_get().forms) {
    const Json* key = form.find("key");
    if (!key || !keys.count(key->as_string())) continue;
    ++solved_forms[key->as_string()];
    EXPECT_EQ(solve_answer(key->as_string(), *form.find("inputs")), "SOLVED") << form.find("q")->as_string();
    for (const Json& check : form.find("checks")->items())
      EXPECT_EQ(solve_answer(key->as_string(), *check.find("inputs")), "SOLVED") << check.find("q")->as_string();
  }
  return solved_forms;
}

}  // namespace telvar::model::networks_support
