// The self-test's worker: takes whole models from a shared counter and runs every capability of each with
// its worked example, through the same form, compute and figure steps as the window, recording what was
// not answered, what crashed and which figures came back without pixels. The steps come in as functions,
// so that a test can run the worker on a small index of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compute/answer_view.h"
#include "compute/figure_draw.h"
#include "data/capability_spec.h"
#include "data/model_index.h"

namespace telvar::desktop {

// One model's run. The failure lists hold one line each; their lengths are the counts.
struct SelftestCase {
  std::vector<std::string> not_answered;       // "{key}: not in the model's data" or "{key}: {outcome} {message}"
  std::vector<std::string> crashed;            // keys
  std::vector<std::string> figures_not_drawn;  // "{key}#{slug}"
  double slowest_ms = 0;
  std::string slowest;  // the key of the slowest capability; the first of equal times stays
  std::uint64_t capabilities = 0;
  std::uint64_t solved = 0;
  std::uint64_t figures = 0;  // of solved capabilities, drawn or not
  std::uint64_t capabilities_with_figures = 0;
  std::uint64_t explained = 0;
  double ms = 0;  // the whole model's run
};

// What a worker computes with: the program's own data and compute bridge, or a test's stand-ins. Any step
// may throw; the worker counts that capability as crashed.
struct SelftestSteps {
  std::vector<std::string> models;      // the model list; a model's position is its index in the results
  const std::vector<IndexModel>* index = nullptr;  // topics and capabilities of the models
  std::function<std::optional<CapSpec>(std::string_view model, std::string_view cap_id)> form;
  std::function<AnswerView(std::string_view model, const CapSpec& form)> compute;
  std::function<std::vector<FigureImage>(std::string_view model, std::string_view request)> figures;
  std::function<std::uint64_t()> clock_ns;  // monotonic
};

// What the runner shares with its workers.
struct SelftestShared {
  std::atomic<std::size_t> next_model{0};
  bool verbose = false;  // read only while workers run
  std::mutex lock;       // guards results
  std::vector<std::pair<std::size_t, SelftestCase>> results;  // (model position, its run), as models finish
};

// The body of one worker thread: takes model positions until they run out and appends one case per model.
// In verbose mode it prints "start {model}" on standard error as it takes a model, and a capability that
// throws is reported as every panic is; otherwise it prints nothing.
void selftest_worker(const SelftestSteps& steps, SelftestShared& shared);

// Runs one model's capabilities in index order; a model the index does not hold gives an empty case.
SelftestCase selftest_run_model(const SelftestSteps& steps, std::string_view model, bool verbose);

}  // namespace telvar::desktop
