// Solve-for phrases and questions about the screen, against a capability page of a made-up amplifier
// bench and the home page.
#include <gtest/gtest.h>

#include "data/catalog.h"
#include "intent/intent_questions.h"
#include "intent_test_support.h"

namespace telvar::desktop {
namespace {

// Runs tables of clauses through the solve-for reader and the screen-question reader, each time
// with a screen built from a page, and compares the answers as text. An answer of "not mine" means
// the reader leaves the clause alone, "find R1" names the symbol to solve for, and a reply comes
// out with a leading " | ". Altered screens then show which parts of the state an answer depends
// on.
struct Case {
  const char* clause;
  const char* expected;
};

TEST(IntentSolveFor, Phrases) {
  const IntentScreen page = screen_of(k_bench_page);
  const Case cases[] = {
      {"solve for R1", "find R1"},
      {"work out the supply voltage", "find VCC"},
      {"calculate VCC", "find VCC"},
      {"solve for", "not mine"},
      {"find R1 = 5", "not mine"},
      {"calculate 3 ohms", "not mine"},
      {"get the speed", "not mine"},
      {"find the resistor", "not mine"},  // R1 and R2 both fit
      {"what is R1", "not mine"},
  };
  for (const Case& c : cases) {
    // EXPECT, unlike ASSERT, lets the remaining rows run after a mismatch, and the streamed clause
    // tells which row failed.
    EXPECT_EQ(answer_text(intent_read_solve_for(words_of(c.clause), page)), c.expected) << c.clause;
  }
  // Only find_shown differs from the page above, so the clause that gave "find R1" there must now
  // be left alone.
  IntentScreen no_find = page;
  no_find.find_shown = false;
  EXPECT_EQ(answer_text(intent_read_solve_for(words_of("solve for R1"), no_find)), "not mine");
}

TEST(IntentScreenQuestion, Replies) {
  const IntentScreen page = screen_of(k_bench_page);
  // Ambiguity is handled in two ways: "current" fits three outputs and gets a question listing
  // them, while "resistor" fits two inputs and is left alone.
  const Case cases[] = {
      {"where am I ?", " | On screen: Circuits / Amplifiers / Bench."},
      {"what is this page", " | On screen: Circuits / Amplifiers / Bench."},
      {"tell me where am i", " | On screen: Circuits / Amplifiers / Bench."},
      {"what is shown here", "not mine"},
      {"what's the theme", " | The dark theme."},
      {"what is the mode", " | The dark theme."},
      {"what is 2 plus 3", "not mine"},
      {"what is x = 4", "not mine"},
      {"what is the collector current of the second small transistor in the big old circuit", "not mine"},
      {"what is the answer", " | Collector current (IC) is 1.5 mA."},
      // Named by "collector current" and "collector current gain": the exact one wins.
      {"what is the collector current", " | Collector current (IC) is 1.5 mA."},
      {"what is the current", " | Which one: collector current (IC), collector current gain (ICG), base current (IB)?"},
      {"how much is ib", " | Base current (IB) is 15 uA."},
      {"what is R1 set to", " | R1 (resistor R1) is set to 1000 ohm."},
      {"what is the stage count", " | N (stage count) is set to 7."},
      {"what is the resistor", "not mine"},  // two inputs
      {"what is the speed", "not mine"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer_text(intent_read_screen_question(words_of(c.clause), page)), c.expected) << c.clause;
  }

  const IntentScreen home = screen_of(k_home_page);
  EXPECT_EQ(answer_text(intent_read_screen_question(words_of("where am i"), home)), " | On screen: the home page.");
  EXPECT_EQ(answer_text(intent_read_screen_question(words_of("what's the theme"), home)), " | The light theme.");
  EXPECT_EQ(answer_text(intent_read_screen_question(words_of("what is R1 set to"), home)), "not mine");
  // Only the values are emptied here. Without them the question is left alone, whereas a refused
  // answer, tested below, gets a reply.
  IntentScreen unsolved = page;
  unsolved.answer_values.clear();
  EXPECT_EQ(answer_text(intent_read_screen_question(words_of("what is the answer"), unsolved)), "not mine");
}

TEST(IntentScreenQuestion, RefusedAnswer) {
  IntentScreen page = screen_of(k_bench_page);
  // The values from the bench page stay in place, so the base current reply also shows that a
  // refusal takes precedence over the 15 uA still held.
  page.answer_state = "refused";
  page.answer_message = "the supply is too low";
  EXPECT_EQ(answer_text(intent_read_screen_question(words_of("what is the answer"), page)),
            " | There is no number: the supply is too low");
  EXPECT_EQ(answer_text(intent_read_screen_question(words_of("what is the base current"), page)),
            " | There is no base current now: the supply is too low");

  // An output of this program's own capability that the refused answer does not hold, named by symbol.
  const CapData* cap = nullptr;
  std::string id;
  for (const auto& [cap_id, data] : data_own_catalog().caps) {
    // Keeping the smallest id makes the choice independent of the order in which caps is iterated.
    if (!data.outputs.empty() && data.outputs[0].symbol.size() >= 3 && (!cap || cap_id < id)) {
      cap = &data;
      id = cap_id;
    }
  }
  // Has to stop the test here, since cap is dereferenced below.
  ASSERT_NE(cap, nullptr);
  page.capability_open = "orvalis/" + id;
  // With values and fields gone, the output's meaning has to come from the catalog entry of the
  // open capability.
  page.answer_values.clear();
  page.fields.clear();
  EXPECT_EQ(answer_text(intent_read_screen_question(words_of("what is " + cap->outputs[0].symbol), page)),
            " | There is no " + cap->outputs[0].meaning + " for these inputs: the supply is too low");
  // Same words and same refusal, but the symbol is not found under this capability.
  page.capability_open = "circuits/bench";
  EXPECT_EQ(answer_text(intent_read_screen_question(words_of("what is " + cap->outputs[0].symbol), page)), "not mine");
}

TEST(IntentScreenQuestion, Pieces) {
  // The order is symbol, meaning, value, unit. An empty meaning leaves the symbol as the subject,
  // and an empty unit adds no space before the full stop.
  EXPECT_EQ(intent_value_sentence({"IC", "", "1.5", ""}), "IC is 1.5.");
  // The first letter takes more than one byte in UTF-8, so capitalising a single byte would not
  // pass.
  EXPECT_EQ(intent_value_sentence({"d", "énergie", "2", "J"}), "Énergie (d) is 2 J.");
  // Only the first slash splits; later ones stay in the second part.
  EXPECT_EQ(intent_split_open("orvalis/a/b"), (std::pair<std::string, std::string>{"orvalis", "a/b"}));
  EXPECT_FALSE(intent_split_open("orvalis"));
}

}  // namespace
}  // namespace telvar::desktop
