// Support of the model-figure tests: a request solved on the registered model and a figure context over
// it, kept in one place so the context's borrowed inputs and answer outlive it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runner/registration.h"
#include "solve/answer.h"
#include "solve/engine.h"
#include "solve/figure_context.h"

namespace telvar::model::test {

struct SolvedRequest {
  std::vector<NamedInput> inputs;
  Answer answer;
  FigureContext ctx;
  SolvedRequest(std::string key, std::vector<NamedInput> in)
      : inputs(std::move(in)),
        answer(engine_solve(model_get(), key, inputs, std::nullopt)),
        ctx{&model_get(), std::move(key), inputs, &answer, std::nullopt, 0, 400} {}
  SolvedRequest(const SolvedRequest&) = delete;
  SolvedRequest& operator=(const SolvedRequest&) = delete;
  bool solved() const { return answer.outcome == Outcome::Solved; }
};

}  // namespace telvar::model::test
