#include "automation/automation_entry.h"

#include <cstdio>

#include "diagnostics/identity.h"
#include "selftest/selftest_run.h"

namespace telvar::desktop {

std::atomic<std::int32_t> app_exit_status{0};

namespace {

int not_built(const char* what) {
  std::fprintf(stderr, "%s: %s is not available in this build\n", app_id_text().c_str(), what);
  return 1;
}

}  // namespace

int selftest_run() {
  // Line by line, so that a slow run shows how far it got.
  const auto print = [](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  };
  return selftest_run_with(selftest_own_sources(), selftest_own_options(), print);
}

int course_run(const std::filesystem::path&, const std::filesystem::path&, const std::vector<std::string>&, bool) {
  return not_built("the course mode");
}

}  // namespace telvar::desktop
