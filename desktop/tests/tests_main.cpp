// desktop_tests' main: the engine's start-up, as every program of the engine makes it, then the tests.
#include <gtest/gtest.h>

#include "platform/platform_init.h"
#include "solve/engine_start.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // As the program does: a child that stops reading is an error to report, not the end of the tests.
  telvar::platform::ignore_sigpipe();
  telvar::engine_start();
  return RUN_ALL_TESTS();
}
