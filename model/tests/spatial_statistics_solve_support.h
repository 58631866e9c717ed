// Solving a capability of the spatial statistics through the engine in tests, the way the program asks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/json.h"
#include "runner/registration.h"
#include "solve/engine.h"

namespace telvar::model::testing_support {

// The answer to {"key": key, "inputs": inputs}: its outcome, then its message, then each value as name=value
// with the value as JSON text.
inline std::string solve_text(const std::string& key, const Json& inputs) {
  Json request = Json::object();
  request.set("key", Json(key));
  request.set("inputs", inputs);
  const Result<Json> answer = json_parse(engine_solve_json(model_get(), request));
  if (!answer) return "unreadable answer";
  std::string out = answer->find("outcome")->as_string();
  if (const Json* message = answer->find("message"); message && message->is_string() && !message->as_string().empty())
    out += " " + message->as_string();
  if (const Json* values = answer->find("values"); values && values->is_array())
    for (const Json& entry : values->items())  // [name, value, unit]
      out += " " + entry.items()[0].as_string() + "=" + json_write(entry.items()[1]);
  return out;
}

// JSON text as a value (an empty object, and a failure, when it does not read).
inline Json parsed(const std::string& text) {
  Result<Json> j = json_parse(text);
  EXPECT_TRUE(j) << text;
  return j ? std::move(*j) : Json::object();
}

}  // namespace telvar::model::testing_support
