// desktop_tests' main: the engine's start-up, as every program of the engine makes it, then the tests,
// each process inside a temporary folder of its own (ctest runs one test a process).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "desktop_test_support.h"
#include "platform/platform_init.h"
#include "solve/engine_start.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  namespace fs = std::filesystem;
  // The working folder and TMPDIR: files that a test or the programs it starts write by a relative name
  // or into the temp folder land here, so nothing stays behind a test that passed.
  const fs::path own = telvar::desktop::testing::make_test_process_folder();
  // As the program does: a child that stops reading is an error to report, not the end of the tests.
  telvar::platform::ignore_write_signals();
  telvar::engine_start();
  const int status = RUN_ALL_TESTS();
  std::error_code ignored;
  fs::current_path(own.parent_path(), ignored);
  if (status == 0) {
    fs::remove_all(own, ignored);
  } else {
    std::fprintf(stderr, "the failed test's files are kept in %s\n", own.c_str());
  }
  return status;
}
