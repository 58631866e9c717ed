// Support of the model figure tests: a request solved on the registered model, kept alive with the
// inputs it was made of so that figure contexts can borrow both.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "runner/registration.h"
#include "solve/engine.h"
#include "solve/figure_context.h"

namespace telvar::test {

struct SolvedRequest {
  std::string key;
  std::vector<NamedInput> inputs;
  Answer answer;

  // A fresh context over this answer with `solves` already made.
  FigureContext context(std::uint64_t solves = 0) const {
    return FigureContext{&model::model_get(), key, inputs, &answer, std::nullopt, solves, 400};
  }
};

// The inputs as texts, as a request writes them ("52.2", "6.371e+06 m").
inline SolvedRequest solve_texts(std::string key, std::initializer_list<std::pair<const char*, const char*>> texts) {
  SolvedRequest r{std::move(key), {}, {}};
  for (const auto& [name, text] : texts) r.inputs.push_back({name, InputValue::text(text)});
  r.answer = engine_solve(model::model_get(), r.key, r.inputs, std::nullopt);
  EXPECT_EQ(r.answer.outcome, Outcome::Solved) << r.key << ": " << r.answer.message;
  return r;
}

// An answer the test writes itself: SOLVED with these SI inputs and returned values.
inline Answer built_answer(std::initializer_list<std::pair<const char*, double>> si,
                           std::initializer_list<std::pair<const char*, Json>> values) {
  Answer a;
  a.outcome = Outcome::Solved;
  for (const auto& [name, v] : si) a.si.push_back({name, v});
  for (const auto& [name, v] : values) a.values.push_back({name, v, ""});
  return a;
}

}  // namespace telvar::test
