/*
 * Works through the model list on several threads and records how each capability fared. A worker
 * takes a model position, runs that model's capabilities one after another through the form,
 * compute and figure steps, and fills a case that no other thread sees. Only the finished case
 * goes into the shared results, under the lock. In quiet mode a step that throws ends just its own
 * capability, and the worker goes on with the next.
 */
#include "selftest/selftest_worker.h"

#include <cstdio>

#include <fmt/format.h>

#include "diagnostics/log.h"

namespace telvar::desktop {

namespace {

// What one capability gave: nothing (no form), or its answer with the figures of a solved one.
struct CapabilityRun {
  std::optional<AnswerView> answer;
  std::vector<FigureImage> figures;
};

// A figure can lack its bitmap or carry one without bytes; both count as not drawn.
bool has_pixels(const FigureImage& figure) { return figure.bitmap && !figure.bitmap->rgba.empty(); }

// False when a step threw. Quiet mode drops what was thrown; verbose mode reports it as a panic.
bool run_capability(const SelftestSteps& steps, std::string_view model, std::string_view cap_id, bool verbose,
                    CapabilityRun& run) {
  // Fills the run step by step, so a throw in the figures step leaves a solved answer behind. The
  // caller must therefore look at the returned flag before it reads the answer.
  const auto body = [&] {
    std::optional<CapSpec> form = steps.form(model, cap_id);
    if (!form) return;
    run.answer = steps.compute(model, *form);
    if (run.answer->outcome == Outcome::Solved) run.figures = steps.figures(model, run.answer->request);
  };
  if (verbose) return app_panic_guard(body);
  try {
    body();
    return true;
  } catch (...) {
    return false;
  }
}

void record_capability(const SelftestSteps& steps, std::string_view model, std::string_view cap_id, bool verbose,
                       SelftestCase& record) {
  // Counted before the run, so a capability that crashes or has no form still makes solved fall
  // short of capabilities.
  ++record.capabilities;
  const std::string key = fmt::format("{}/{}", model, cap_id);
  const std::uint64_t start = steps.clock_ns();
  CapabilityRun run;
  const bool finished = run_capability(steps, model, cap_id, verbose, run);
  // Covers all steps, also when one of them threw, so a crashed capability can be the slowest. A
  // difference of 3,500,000 ns gives 3.5 ms.
  const double ms = static_cast<double>(steps.clock_ns() - start) / 1e6;
  if (ms > record.slowest_ms) {
    record.slowest_ms = ms;
    record.slowest = key;
  }
  if (!finished) {
    record.crashed.push_back(key);
    return;
  }
  if (!run.answer) {
    record.not_answered.push_back(fmt::format("{}: not in the model's data", key));
    return;
  }
  if (run.answer->outcome == Outcome::Solved) {
    ++record.solved;
    if (run.answer->explanation) ++record.explained;
  } else {
    record.not_answered.push_back(fmt::format("{}: {} {}", key, outcome_word(run.answer->outcome), run.answer->message));
  }
  // A capability with three figures adds 1 here and 3 to the figure count below.
  if (!run.figures.empty()) ++record.capabilities_with_figures;
  for (const FigureImage& figure : run.figures) {
    ++record.figures;
    if (!has_pixels(figure)) record.figures_not_drawn.push_back(fmt::format("{}#{}", key, figure.slug));
  }
}

}  // namespace

SelftestCase selftest_run_model(const SelftestSteps& steps, std::string_view model, bool verbose) {
  SelftestCase record;
  const std::uint64_t start = steps.clock_ns();
  const IndexModel* entry = steps.index ? index_find_model(*steps.index, model) : nullptr;
  // Returns before the time is set, so the case of an unknown model shows 0 ms as well as 0
  // capabilities.
  if (entry == nullptr) return record;
  for (const IndexTopic& topic : entry->topics)
    for (const IndexCap& cap : topic.caps) record_capability(steps, model, cap.id, verbose, record);
  record.ms = static_cast<double>(steps.clock_ns() - start) / 1e6;
  return record;
}

void selftest_worker(const SelftestSteps& steps, SelftestShared& shared) {
  for (;;) {
    // The atomic step gives each position to one worker only. Each worker takes one position past
    // the end before it stops, so 5 models and 3 workers leave the counter at 8.
    const std::size_t position = shared.next_model.fetch_add(1);
    if (position >= steps.models.size()) return;
    const std::string& model = steps.models[position];
    if (shared.verbose) std::fprintf(stderr, "start %s\n", model.c_str());
    // Runs without the lock, so that models are computed in parallel; the lock is held only while
    // the finished case is appended.
    SelftestCase record = selftest_run_model(steps, model, shared.verbose);
    const std::lock_guard<std::mutex> hold(shared.lock);
    shared.results.emplace_back(position, std::move(record));
  }
}

}  // namespace telvar::desktop
