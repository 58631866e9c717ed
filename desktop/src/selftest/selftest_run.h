// The self-test run: worker threads compute every capability of every model, then the example questions
// are read and the formulas typeset on the calling thread, and the report ends with PASS or FAIL.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "selftest/selftest_checks.h"
#include "selftest/selftest_worker.h"

namespace telvar::desktop {

// Everything the run reads: the workers' steps, each model's catalog (nullptr for a model without one)
// and the question reader.
struct SelftestSources {
  SelftestSteps steps;
  std::function<const Catalog*(std::string_view model)> catalog;
  SelftestReader read_question;
};

struct SelftestOptions {
  std::string display_name;  // heads the report
  unsigned threads = 1;
  bool verbose = false;
};

// Receives each report line, without its line end.
using SelftestPrint = std::function<void(const std::string& line)>;

// Runs the self-test and prints its report; gives 0 for PASS and 1 for FAIL. A worker thread that cannot
// be started is a defect of the run: it panics, naming "a self-test thread starts".
int selftest_run_with(const SelftestSources& sources, const SelftestOptions& options, const SelftestPrint& print);

// The program's own model list, index, catalog, compute bridge and question reader.
SelftestSources selftest_own_sources();

// The options of this process: the program's name, the threads for its processors, and verbose mode when
// TELVAR_SELFTEST_VERBOSE is set (to any value, the empty one included).
SelftestOptions selftest_own_options();

}  // namespace telvar::desktop
