/*
 * Drives a self-test from its title line to its verdict, and builds the sources and options for
 * the program's own data. The workers are started and joined first, so the later stages run on the
 * calling thread alone. Then come the table, the questions, the formulas and the summary, each
 * printed as soon as it is ready. The steps are shared by reference between the workers, so their
 * functions must bear being called from several threads at once.
 */
#include "selftest/selftest_run.h"

#include <algorithm>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "data/model_index.h"
#include "diagnostics/identity.h"
#include "diagnostics/log.h"
#include "platform/platform_clock.h"
#include "platform/platform_env.h"
#include "platform/platform_thread.h"

namespace telvar::desktop {

namespace {

// Deep formula and figure code runs on these threads, as on the window's workers.
constexpr std::size_t k_selftest_stack_bytes = std::size_t{64} << 20;

// The workers run every model; the results come back sorted by model position, whichever finished first.
std::vector<std::pair<std::size_t, SelftestCase>> run_workers(const SelftestSteps& steps, unsigned threads,
                                                              bool verbose) {
  // Declared outside the inner block because the workers hold a reference to it until they are
  // joined at the end of that block.
  SelftestShared shared;
  shared.verbose = verbose;
  {
    std::vector<platform::Thread> workers;  // joined as the scope ends, also when a start fails
    for (unsigned i = 0; i < threads; ++i) {
      auto started = platform::thread_start(fmt::format("self-test {}", i + 1), k_selftest_stack_bytes,
                                            [&steps, &shared] { selftest_worker(steps, shared); });
      if (!started) app_panic("a self-test thread starts: " + started.error().message);
      workers.push_back(std::move(*started));
    }
  }
  // No lock is taken here: the workers have been joined, so this thread alone touches the results.
  std::stable_sort(shared.results.begin(), shared.results.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // A member of a local object is not moved by a plain return, so without the move each case and
  // its lists would be copied.
  return std::move(shared.results);
}

void print_all(const SelftestPrint& print, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) print(line);
}

}  // namespace

int selftest_run_with(const SelftestSources& sources, const SelftestOptions& options, const SelftestPrint& print) {
  const SelftestSteps& steps = sources.steps;
  // Read before the title is printed, so the total time covers the workers, the questions and the
  // formulas.
  const std::uint64_t start = steps.clock_ns();
  print(selftest_title_line(options.display_name, steps.models.size()));

  const auto results = run_workers(steps, options.threads, options.verbose);
  SelftestTotals totals;
  print_all(print, selftest_table_lines(results, steps.models, totals));
  print_all(print, selftest_failure_lines(totals));

  SelftestQuestions questions;
  // A model without a catalog is skipped here and in the formula loop; it adds nothing to either
  // tally and does not fail the run by itself.
  for (const std::string& model : steps.models)
    if (const Catalog* catalog = sources.catalog(model))
      selftest_ask_questions(model, *catalog, sources.read_question, questions);
  print(selftest_ask_line(questions));

  SelftestFormulas formulas;
  {
    // The pass lives for this block only: its context must be current for the whole loop, and the
    // earlier context is back before the lines are printed.
    const SelftestLayoutPass pass;
    for (const std::string& model : steps.models)
      if (const Catalog* catalog = sources.catalog(model)) selftest_typeset_catalog(model, *catalog, formulas);
  }
  print_all(print, selftest_math_lines(formulas));

  // Nanoseconds to seconds: a difference of 2,500,000,000 gives 2.5.
  const double seconds = static_cast<double>(steps.clock_ns() - start) / 1e9;
  print(selftest_summary_line(steps.models.size(), totals, formulas, seconds, options.threads));
  return selftest_passed(totals, formulas) ? 0 : 1;
}

SelftestSources selftest_own_sources() {
  SelftestSources sources;
  SelftestSteps& steps = sources.steps;
  // Only a pointer is kept, so the index must outlive the sources and each run made with them.
  steps.index = &data_model_index();
  for (const IndexModel& model : *steps.index) steps.models.push_back(model.id);
  steps.form = [](std::string_view model, std::string_view cap_id) -> std::optional<CapSpec> {
    // The program can compute only the model of data_model_entry. For another model the missing
    // form makes the worker record the capability as not in the model's data.
    if (model != data_model_entry().id) return std::nullopt;
    return data_capability_spec(cap_id);
  };
  // The model name can be ignored here and in the figures step, because the worker gets this far
  // only with a form, and the form step has turned other models away.
  steps.compute = [](std::string_view, const CapSpec& form) { return compute_answer(data_model_entry(), form); };
  // The figures that the window a person uses would draw.
  steps.figures = [](std::string_view, std::string_view request) {
    return compute_figures(data_model_entry(), request, false, 1.0f);
  };
  steps.clock_ns = platform::monotonic_ns;
  sources.catalog = [](std::string_view model) { return data_catalog(model); };
  sources.read_question = [](std::string_view question) { return search_read_question(question); };
  return sources;
}

SelftestOptions selftest_own_options() {
  SelftestOptions options;
  options.display_name = app_name();
  // The standard library may report 0 processors when it cannot tell, a case that
  // selftest_thread_count handles.
  options.threads = selftest_thread_count(std::thread::hardware_concurrency());
  options.verbose = platform::env_get("TELVAR_SELFTEST_VERBOSE").has_value();
  return options;
}

}  // namespace telvar::desktop
