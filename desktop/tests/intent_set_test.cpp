// Set sentences against a capability page of a made-up amplifier bench.
#include <gtest/gtest.h>

#include "intent/intent_set.h"
#include "intent_test_support.h"

namespace telvar::desktop {
namespace {

// Both members can be plain pointers here, as no expected text is put together at run time.
struct Case {
  const char* clause;
  const char* expected;
};

// "not mine" means that the clause is left to other readers, while a message means that it was
// recognised as a Set and refused, which ends the search for a reader.
TEST(IntentSet, Sentences) {
  const IntentScreen page = screen_of(k_bench_page);
  // A lone "k" or "M" is put in front of the field's own unit: 10 k for R1 is 10 kohm, 2 k for VCC
  // is 2 kV, but 2 M for V1 would be MV and is refused. A number without a unit takes the field's,
  // so R1 to 5 is 5 ohm. Of several fitting choices the longest wins, hence "hann poisson" is
  // Hann-Poisson. An unknown name is refused only if it looks like a symbol, so Q9 gets a message
  // and "the speed" does not.
  const Case cases[] = {
      {"set R1 to 4.7 kilohms", "set R1 4.7 kohm"},
      {"R1 = 10 k", "set R1 10 kohm"},
      {"set R1 to 5", "set R1 5 ohm"},
      {"set R1 to 5 now please", "set R1 5 ohm"},
      {"set R1 to 5 quickly", "not mine"},
      {"R1 is 100 ohms", "set R1 100 ohm"},
      {"use 100 for R2", "set R2 100 ohm"},
      {"use 10 nF for C1", "set C1 10 nF"},
      {"set C1 to 10 km", "message: C1 (coupling capacitor) is in uF; 10 km is another quantity"},
      {"set VCC to 2 k", "set VCC 2 kV"},
      {"set V1 to 2 M", "message: MV is not a unit"},
      {"set K to 2 k", "message: K has no unit to put \"k\" in front of"},
      {"set R1 to 10 %", "message: R1 takes a value, not a percentage (say \"increase R1 by 10%\")"},
      {"set C1 to 10 volts", "message: C1 (coupling capacitor) is in uF; 10 V is another quantity"},
      {"set N to 5 ohm", "message: N is a pure number: it takes no unit (ohm)"},
      {"set N to 3", "set N 3"},
      {"use 100 for Q9",
       "message: the open capability has no input \"Q9\": its inputs are R1, R2, VCC, V1, C1, N, K, window, "
       "filter, label"},
      {"set R9 to 5",
       "message: the open capability has no input \"R9\": its inputs are R1, R2, VCC, V1, C1, N, K, window, "
       "filter, label"},
      {"set the speed to 5", "not mine"},
      {"set it to 3",
       "message: which input? The inputs are R1, R2, VCC, V1, C1, N, K, window, filter, label"},
      {"set to 3", "not mine"},
      {"set the window to hann", "set window Hann"},
      {"set the window to hann poisson", "set window Hann-Poisson"},
      {"use the hann window", "set window Hann"},
      {"set window to 3", "message: window is one of: Hamming, Hann, Hann-Poisson"},
      {"switch the filter on", "set filter true"},
      {"set the filter to 5", "message: filter is one of: true, false"},
      {"set the filter to yes", "set filter true"},
      {"set the label to fast", "set label fast"},
      {"set the gain to fast", "message: \"fast\" is no value for K: it takes a number"},
      {"set the gain to", "message: A value is missing: say what to set K to (\"set K to 10\")"},
      {"what is R1", "not mine"},
      {"find R1", "not mine"},
  };
  for (const Case& c : cases) EXPECT_EQ(answer_text(intent_read_set(words_of(c.clause), page)), c.expected) << c.clause;

  // After an earlier Set of the same sentence, "it" and a bare "set to" name that input.
  IntentScreen after = page;
  // Stands in for what an earlier Set clause would leave in the record.
  after.last_set_input = "R1";
  EXPECT_EQ(answer_text(intent_read_set(words_of("set it to 3"), after)), "set R1 3 ohm");
  EXPECT_EQ(answer_text(intent_read_set(words_of("set to 3"), after)), "set R1 3 ohm");
  // Without a verb the clause is not a Set, even when an input has been remembered.
  EXPECT_EQ(answer_text(intent_read_set(words_of("to 3"), after)), "not mine");

  // A hemisphere signs an input that only its meaning calls a latitude or longitude.
  const IntentScreen station = screen_of(R"({"view": "capability", "capability": {"open": "survey/station"},
    "inputs": {"fields": [
      {"symbol": "phi", "meaning": "latitude of the station", "value": "1", "unit_default": "deg", "type": "number"},
      {"symbol": "lambda", "meaning": "longitude of the station", "value": "1", "unit_default": "deg", "type": "number"}
    ]}})");
  // South and west make the value negative: 33 degrees south is -33 and 3 W is -3, where W is read
  // as west and not as a unit of power.
  EXPECT_EQ(answer_text(intent_read_set(words_of("set phi to 33 degrees south"), station)), "set phi -33 deg");
  EXPECT_EQ(answer_text(intent_read_set(words_of("set lambda to 3 W"), station)), "set lambda -3 deg");

  // No capability open: a symbol-like name is refused with the hint to open one.
  EXPECT_EQ(answer_text(intent_read_set(words_of("set R9 to 5"), screen_of(k_home_page))),
            "message: no capability is open, so there is no input \"R9\" (open one first)");
}

// A symbol is a single word, either short capitals or letters with a digit. A lone V and the seven
// capitals of ABCDEFG fall outside the accepted lengths.
TEST(IntentSet, Pieces) {
  EXPECT_TRUE(intent_looks_like_symbol(words_of("VCC")));
  EXPECT_TRUE(intent_looks_like_symbol(words_of("c2")));
  EXPECT_FALSE(intent_looks_like_symbol(words_of("speed")));
  EXPECT_FALSE(intent_looks_like_symbol(words_of("V")));
  EXPECT_FALSE(intent_looks_like_symbol(words_of("R1 R2")));
  EXPECT_FALSE(intent_looks_like_symbol(words_of("ABCDEFG")));
  // Built by hand with only the members that reading a unit needs, so the prefix rule is tested
  // without a page.
  IntentField f;
  f.symbol = "f";
  f.unit = "Hz";
  f.has_unit = true;
  f.type = "number";
  const auto read = intent_read_value_unit(f, WrittenNumber{"2", "M", 2, 2});
  // Fatal, because std::get on the next line throws if the result holds a refusal instead of a
  // value.
  ASSERT_TRUE(std::holds_alternative<IntentValueUnit>(read));
  // The prefix M joins the field's Hz to give MHz, the accepted counterpart of the refused MV
  // above.
  EXPECT_EQ(std::get<IntentValueUnit>(read).unit, "MHz");
}

}  // namespace
}  // namespace telvar::desktop
