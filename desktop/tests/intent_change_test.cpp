// Relative changes against a capability page of a made-up amplifier bench: R1 1000 ohm, VCC 12 V,
// C1 1 uF, N 7 (integer), K 10 (no unit), V1 showing a text that is no number.
#include <gtest/gtest.h>

#include "intent/intent_change.h"
#include "intent_test_support.h"

namespace telvar::desktop {
namespace {

// A clause and its flattened answer: a "set" line, a "message:" line, or "not mine" when the
// reader leaves the clause alone.
struct Case {
  const char* clause;
  const char* expected;
};

TEST(IntentChange, Sentences) {
  const IntentScreen page = screen_of(k_bench_page);
  const std::string inputs = "R1, R2, VCC, V1, C1, N, K, window, filter, label";
  // Each clause starts from the same unchanged page, so results do not build on one another. From
  // R1 at 1000, plain "larger" doubles, "much larger" gives ten times, "a little larger" adds a
  // tenth. "by" changes the value and "to" replaces it: "to 5 k" sets 5 kohm, in the input's own
  // unit. N at 7 halves to 3.5 and is set to 4.
  const Case cases[] = {
      {"double R1", "set R1 2000 ohm"},
      {"halve C1", "set C1 0.5 uF"},
      {"cut R1 in half", "set R1 500 ohm"},
      {"make R1 larger", "set R1 2000 ohm"},
      {"make R1 much larger", "set R1 10000 ohm"},
      {"make R1 a little larger", "set R1 1100 ohm"},
      {"make R1 a bit smaller", "set R1 900 ohm"},
      {"make R1 way smaller", "set R1 100 ohm"},
      {"make R1 larger and smaller at once", "not mine"},
      {"R1 please", "not mine"},
      {"increase VCC by 10 %", "set VCC 13.2 V"},
      {"decrease VCC by 10 %", "set VCC 10.8 V"},
      {"increase R1 by 1 kohm", "set R1 2000 ohm"},
      {"decrease R2 by 100 ohms", "set R2 -90 ohm"},
      {"increase R1 by 1 volt", "message: R1 is in ohm; V is another quantity"},
      {"increase K by 5", "set K 15"},
      {"increase K by 5 ohm", "message: K has no unit to compare ohm with"},
      {"increase R1 by 5 km", "message: R1 is in ohm; km is another quantity"},
      {"increase R1 by 5 KM", "message: R1 is in ohm; km is another quantity"},  // KM read as km
      {"increase R1 by 5 MM", "message: \"MM\" is not a unit for R1"},          // mm or Mm
      {"multiply R1 by 3", "set R1 3000 ohm"},
      {"divide R1 by 0", "message: dividing by zero is not a value"},
      {"divide K by 4", "set K 2.5"},
      {"add 5 to K", "set K 15"},
      {"take 2 from VCC", "set VCC 10 V"},
      {"increase R1 to 5 k", "set R1 5 kohm"},
      {"double N", "set N 14"},
      {"halve N", "set N 4"},
      {"double V1", "message: V1 is \"x1\" now: only a number can be made larger or smaller"},
      {"double Q9", "message: the open capability has no input \"Q9\": its inputs are "},
      {"double it", "message: which input? The inputs are "},
      {"take it down", "message: which input? The inputs are "},
  };
  for (const Case& c : cases) {
    std::string expected = c.expected;
    // An expected text ending in "are " is a beginning; the input list, in page order, completes
    // it.
    if (expected.ends_with("are ")) expected += inputs;
    EXPECT_EQ(answer_text(intent_read_change(words_of(c.clause), page)), expected) << c.clause;
  }

  // "it" after an earlier Set of the same sentence; with a figure enlarged and no such Set, it closes.
  IntentScreen after = page;
  // "it" now stands for R1, so tripling starts from its 1000 ohm.
  after.last_set_input = "R1";
  EXPECT_EQ(answer_text(intent_read_change(words_of("triple it"), after)), "set R1 3000 ohm");
  IntentScreen enlarged = page;
  enlarged.enlarged_figure = 1;
  EXPECT_EQ(answer_text(intent_read_change(words_of("take it down"), enlarged)), "close");
  // With both an earlier Set and an enlarged figure, the input wins: "take it down" halves R1
  // instead of closing the figure.
  after.enlarged_figure = 1;
  EXPECT_EQ(answer_text(intent_read_change(words_of("take it down"), after)), "set R1 500 ohm");
  // The home page leaves "double it" alone, where the bench page asks which input is meant.
  EXPECT_EQ(answer_text(intent_read_change(words_of("double it"), screen_of(k_home_page))), "not mine");
}

TEST(IntentChange, IntegersRoundHalvesAwayFromZero) {
  IntentScreen page = screen_of(k_bench_page);
  // Half of -7 is -3.5, which goes to -4, not -3. Values beyond the signed 64-bit range stop at
  // its ends, and a value that is not a number gives 0.
  const std::pair<const char*, const char*> cases[] = {
      {"-7", "-4"}, {"1e300", "9223372036854775807"}, {"-1e300", "-9223372036854775808"}, {"nan", "0"}};
  for (const auto& [value, expected] : cases) {
    // Index 5 has to be N: the list in the test above puts it sixth. Reordering the bench page's
    // fields would aim this at another input.
    page.fields[5].value = value;
    EXPECT_EQ(answer_text(intent_read_change(words_of("halve N"), page)), std::string("set N ") + expected) << value;
  }
}

}  // namespace
}  // namespace telvar::desktop
