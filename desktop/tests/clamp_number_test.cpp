/*
 * Checks that flushing a numeric token appends it to the output, with magnitudes above 100000 cut
 * to the signed bound.
 */
#include "figure_clamp/clamp_number.h"

#include <gtest/gtest.h>

namespace telvar::desktop {
namespace {

TEST(ClampNumber, Tokens) {
  struct Case {
    const char* token;
    const char* appended;
  };
  // "1e5" equals the bound, so its spelling survives; "1e400" overflows a double and gives "0",
  // not the bound.
  const Case cases[] = {
      {"123456", "100000"}, {"-2e6", "-100000"}, {"100000", "100000"}, {"1e5", "1e5"},
      {"1e400", "0"},       {"-1e400", "0"},     {"007", "007"},       {".", "."},
      {"-", "-"},           {"1e", "1e"},        {"1.2.3", "1.2.3"},   {"+5e5", "100000"},
      {"1e-400", "1e-400"}, {"-.5", "-.5"},      {"99999.99", "99999.99"},
  };
  for (const Case& c : cases) {
    std::string token = c.token;
    // The prefix catches a call that overwrites instead of appending.
    std::string out = "x=";
    compute_clamp_number(token, out);
    EXPECT_EQ(out, std::string("x=") + c.appended) << c.token;
    EXPECT_TRUE(token.empty());
  }
  std::string empty, out = "kept";
  compute_clamp_number(empty, out);
  EXPECT_EQ(out, "kept");
}

}  // namespace
}  // namespace telvar::desktop
