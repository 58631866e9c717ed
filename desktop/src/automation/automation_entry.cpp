#include "automation/automation_entry.h"

#include <cstdio>

#include "selftest/selftest_run.h"

namespace telvar::desktop {

int selftest_run() {
  // Line by line, so that a slow run shows how far it got.
  const auto print = [](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  };
  return selftest_run_with(selftest_own_sources(), selftest_own_options(), print);
}

}  // namespace telvar::desktop
