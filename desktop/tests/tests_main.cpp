// desktop_tests' main: the engine's start-up, as every program of the engine makes it, then the tests.
#include <gtest/gtest.h>

#include "solve/engine_start.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  telvar::engine_start();
  return RUN_ALL_TESTS();
}
