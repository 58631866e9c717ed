/*
 * Checks both states of a Result through one function: 8 halves to the value 4, while 3 returns an
 * error.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/result.h"

namespace {

telvar::Result<int> half(int n) {
  if (n % 2 != 0) return telvar::Error{"ValueError", "odd"};
  return n / 2;
}

TEST(Result, CarriesValueOrError) {
  auto ok = half(8);
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, 4);
  auto bad = half(3);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, "ValueError");
  EXPECT_EQ(bad.error().message, "odd");
}

}  // namespace
