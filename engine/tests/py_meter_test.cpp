/*
 * Exercises a work counter kept per thread, where each tick adds one and reports whether the count
 * is still within a settable limit. The limit is an absolute count, not an allowance, so the tests
 * derive it from the current count. A guard object puts the limit and the flag back, since tests
 * on one thread share them.
 */
#include "runtime/meter.h"

#include <gtest/gtest.h>

#include <thread>

namespace telvar {
namespace {

// Restores "no limit" and a clear flag whatever the test did.
struct MeterReset {
  ~MeterReset() {
    py_work_set_limit(UINT64_MAX);
    (void)py_work_take_limit_hit();
  }
};

TEST(PyWorkMeter, CountsEveryTickWithoutALimit) {
  MeterReset reset;
  const std::uint64_t c = py_work_count();
  constexpr int k_ticks = 10'000'000;
  int ok = 0;
  for (int i = 0; i < k_ticks; ++i) ok += py_work_tick();
  EXPECT_EQ(ok, k_ticks);
  EXPECT_EQ(py_work_count(), c + k_ticks);
  EXPECT_FALSE(py_work_take_limit_hit());
}

TEST(PyWorkMeter, FailsPastTheLimitAndKeepsCounting) {
  MeterReset reset;
  const std::uint64_t c = py_work_count();
  // If c is 10 the limit is 12: the ticks to 11 and 12 pass, and the one to 13 fails but is still
  // counted.
  py_work_set_limit(c + 2);
  EXPECT_TRUE(py_work_tick());
  EXPECT_TRUE(py_work_tick());
  EXPECT_FALSE(py_work_take_limit_hit());
  EXPECT_FALSE(py_work_tick());
  EXPECT_EQ(py_work_count(), c + 3);
  EXPECT_FALSE(py_work_tick());  // every later tick fails too
  // Taking the flag also clears it, so the second take finds nothing.
  EXPECT_TRUE(py_work_take_limit_hit());
  EXPECT_FALSE(py_work_take_limit_hit());
  EXPECT_EQ(py_work_limit_error(), py_unsupported("work limit"));

  py_work_set_limit(py_work_count());  // a limit equal to the count: the next tick fails at once
  EXPECT_FALSE(py_work_tick());
  py_work_set_limit(py_work_count() - 5);
  EXPECT_FALSE(py_work_tick());
  py_work_set_limit(UINT64_MAX);
  EXPECT_TRUE(py_work_tick());
}

TEST(PyWorkMeter, IsPerThread) {
  MeterReset reset;
  py_work_set_limit(py_work_count());
  std::uint64_t other_count = 1;
  bool other_ok = false;
  std::thread([&] {
    other_ok = py_work_tick();
    other_count = py_work_count();
  }).join();
  EXPECT_TRUE(other_ok);
  EXPECT_EQ(other_count, 1u);
  EXPECT_FALSE(py_work_tick());
}

}  // namespace
}  // namespace telvar
