// Running a capability of the model in tests: through its procedure runner with inputs as the solve's
// coercion leaves them, and readers of the result; or through the whole solve of the embedded model.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "formula/v.h"
#include "runtime/meter.h"
#include "solve/coerced.h"
#include "solve/engine.h"
#include "solve/procedure_result.h"
#include "runner/registration.h"
#include "runner/runner.h"

namespace telvar::model::testing_support {

inline Coerced num(double x) { return Coerced::number(x); }
inline Coerced integer(std::int64_t n) { return Coerced::integer(n); }
inline Coerced text(std::string s) { return Coerced::text(std::move(s)); }
inline Coerced vec(std::vector<double> v) { return Coerced::vector(std::move(v)); }

inline ProcedureResult run(std::string_view id, std::initializer_list<std::pair<const char*, Coerced>> in) {
  CoercedInputs inputs;
  for (const auto& [name, value] : in) inputs.insert_or_assign(name, value);
  return model_run_procedure(std::string(id), inputs);
}

// "past range" and the outputs that passed the range of numbers, when the run did ("past range" alone
// when it failed before it had any).
inline std::string past_range_text(const ProcedureResult& r) {
  std::string text = "past range";
  for (const std::string& name : r.as_past_range().outputs) text += " " + name;
  return text;
}

// The names of the outputs in order, or a description of what came back instead.
inline std::string output_names(const ProcedureResult& r) {
  if (r.is_error()) return "error: " + r.as_error().message;
  if (r.is_not_handled()) return "not handled";
  if (r.is_past_range()) return past_range_text(r);
  std::string names;
  for (const auto& [name, value] : r.as_outputs().outputs) names += (names.empty() ? "" : " ") + name;
  return names;
}

// One output as a double (NaN when absent or not a number, which fails any comparison).
inline double out(const ProcedureResult& r, std::string_view name) {
  if (!r.is_outputs()) return std::numeric_limits<double>::quiet_NaN();
  for (const auto& [n, value] : r.as_outputs().outputs)
    if (n == name && value.is_number()) return value.as_double();
  return std::numeric_limits<double>::quiet_NaN();
}

// A list output as doubles, or empty when the run gave none.
inline std::vector<double> list_out(const ProcedureResult& r, std::string_view name) {
  std::vector<double> v;
  if (!r.is_outputs()) return v;
  for (const auto& [n, value] : r.as_outputs().outputs)
    if (n == name)
      for (const Json& item : value.items()) v.push_back(item.as_double());
  return v;
}

// One output as its text (empty when absent or not a text).
inline std::string out_text(const ProcedureResult& r, std::string_view name) {
  if (!r.is_outputs()) return {};
  for (const auto& [n, value] : r.as_outputs().outputs)
    if (n == name && value.is_string()) return value.as_string();
  return {};
}

// The refusal message, or a description of what came back instead.
inline std::string error_of(const ProcedureResult& r) {
  return r.is_error() ? r.as_error().message : "<" + output_names(r) + ">";
}

// The outputs' residual; NaN unless the run gave outputs.
inline double residual(const ProcedureResult& r) {
  return r.is_outputs() ? r.as_outputs().residual : std::numeric_limits<double>::quiet_NaN();
}

// |got − want| within rel × |want| (or within rel when want is 0).
inline ::testing::AssertionResult near_rel(double got, double want, double rel) {
  const double tol = want == 0 ? rel : rel * std::abs(want);
  if (std::abs(got - want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is not within " << rel << " (relative) of " << want;
}

// Each item of `got` within `rel` (relative) of the item of `want`, and as many items.
inline void expect_list(const std::vector<double>& got, const std::vector<double>& want, double rel,
                        const std::string& source) {
  ASSERT_EQ(got.size(), want.size()) << source;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(near_rel(got[i], want[i], rel)) << source << " item " << i;
}

// A runtime List of Floats.
inline V float_list(std::initializer_list<double> v) {
  std::vector<PyValue> items;
  for (const double d : v) items.push_back(py_float(d));
  return V(py_list_new(std::move(items)));
}

// `compute` (a runtime call that takes `work` units of the work meter) succeeds under a limit of `work`
// units and fails with the work limit under each smaller limit of `allowed`.
template <class F>
void expect_work_limit(F compute, std::uint64_t work, std::initializer_list<std::uint64_t> allowed) {
  for (const std::uint64_t a : allowed) {
    py_work_set_limit(py_work_count() + a);
    const PyResult r = run_guarded(compute);
    py_work_set_limit(UINT64_MAX);
    py_work_take_limit_hit();
    if (a == work) {
      EXPECT_TRUE(r) << a;
    } else {
      ASSERT_FALSE(r) << a;
      EXPECT_EQ(r.error().message, "work limit") << a;
    }
  }
}

// The answer of the embedded model to {"key": key, "inputs": inputs}, read back as JSON.
inline Result<Json> solve_json(const std::string& key, const Json& inputs) {
  Json request = Json::object();
  request.set("key", Json(key));
  request.set("inputs", inputs);
  return json_parse(engine_solve_json(model_get(), request));
}

// The answer to {"key": key, "inputs": inputs} from the embedded model: its outcome, then its message
// when it has one.
inline std::string solve_answer(const std::string& key, const Json& inputs) {
  const Result<Json> answer = solve_json(key, inputs);
  if (!answer) return "unreadable answer";
  const Json* message = answer->find("message");
  return answer->find("outcome")->as_string() +
         (message && message->is_string() && !message->as_string().empty() ? " " + message->as_string() : "");
}

// solve_answer followed by each value of the answer as name=value, the value as JSON text.
inline std::string solve_values(const std::string& key, const Json& inputs) {
  const Result<Json> answer = solve_json(key, inputs);
  if (!answer) return "unreadable answer";
  std::string out = solve_answer(key, inputs);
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

// solve_answer of inputs written as a JSON text.
inline std::string solve_answer(const std::string& key, const char* inputs) {
  return solve_answer(key, parsed(inputs));
}

// Every documented SOLVED form of the capabilities `keys`, and each of its checks, solves; and each of the
// keys has such a form.
inline void expect_documented_forms_solve(const std::set<std::string>& keys) {
  std::set<std::string> seen;
  for (const Json& form : model_get().forms) {
    const Json* key = form.find("key");
    if (!key || !keys.count(key->as_string())) continue;
    seen.insert(key->as_string());
    EXPECT_EQ(solve_answer(key->as_string(), *form.find("inputs")), "SOLVED") << form.find("q")->as_string();
    for (const Json& check : form.find("checks")->items())
      EXPECT_EQ(solve_answer(key->as_string(), *check.find("inputs")), "SOLVED") << check.find("q")->as_string();
  }
  EXPECT_EQ(seen, keys);
}

}  // namespace telvar::model::testing_support
