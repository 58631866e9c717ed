// Running the projection capabilities in tests: a request's inputs as the solve's coercion leaves them,
// the outputs as text (each number as CPython's format(x, ".12g") with ".0" on whole numbers, as repr
// shows the rounded floats), and whole solves through the engine with the embedded model.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "base/json.h"
#include "geodesy_solve_support.h"
#include "runner/registration.h"
#include "solve/engine.h"

namespace telvar::model::testing_support {

// One input: a number (reaching the compute as a Float) or a text (a choice).
struct In {
  In(const char* n, double x) : name(n), value(Coerced::number(x)) {}
  In(const char* n, int x) : In(n, static_cast<double>(x)) {}
  In(const char* n, const char* s) : name(n), value(Coerced::text(s)) {}
  const char* name;
  Coerced value;
};

inline ProcedureResult run_inputs(const char* id, std::initializer_list<In> list) {
  CoercedInputs inputs;
  for (const In& in : list) inputs.insert_or_assign(in.name, in.value);
  return model_run_procedure(id, inputs);
}

inline std::string number_text(double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.12g", x);
  std::string s = buf;
  if (s.find_first_of(".ein") == std::string::npos) s += ".0";
  return s;
}

// "name=value ..." of outputs whose residual is 0, with " residual=..." otherwise; the refusal's
// message; or "not handled".
inline std::string solve_text(const char* id, std::initializer_list<In> list) {
  const ProcedureResult r = run_inputs(id, list);
  if (r.is_error()) return r.as_error().message;
  if (r.is_not_handled()) return "not handled";
  if (r.is_past_range()) return past_range_text(r);
  std::string text;
  for (const auto& [name, value] : r.as_outputs().outputs) {
    if (!text.empty()) text += ' ';
    text += name + "=" + (value.is_number() ? number_text(value.as_double()) : "?");
  }
  if (r.as_outputs().residual != 0.0) text += " residual=" + std::to_string(r.as_outputs().residual);
  return text;
}

// The engine's answer to `request` (a JSON text) from the embedded model.
inline Result<Json> engine_answer(const std::string& request) {
  const Result<Json> parsed = json_parse(request);
  if (!parsed) return parsed;
  return json_parse(engine_solve_json(model_get(), *parsed));
}

// A SOLVED answer's values as "name=value ..." (numbers as number_text); else the outcome followed by
// the message when there is one.
inline std::string engine_values(const std::string& request) {
  const Result<Json> answer = engine_answer(request);
  if (!answer) return "unreadable";
  const std::string& outcome = answer->find("outcome")->as_string();
  if (outcome != "SOLVED") {
    const Json* message = answer->find("message");
    const bool has_message = message && message->is_string() && !message->as_string().empty();
    return outcome + (has_message ? " " + message->as_string() : "");
  }
  std::string text;
  for (const Json& row : answer->find("values")->items()) {
    if (!text.empty()) text += ' ';
    text += row.items()[0].as_string() + "=" + number_text(row.items()[1].as_double());
  }
  return text;
}

}  // namespace telvar::model::testing_support
