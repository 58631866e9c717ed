// The tab, scroll, resize, wait, compute and reset phrases, read against a capability page and the
// home page.
#include <gtest/gtest.h>

#include "action/action_parse.h"
#include "intent/intent_interface.h"
#include "intent_test_support.h"

namespace telvar::desktop {
namespace {

// Feeds short clauses to the tab, compute and reset, scroll, resize and wait readers and compares
// each answer with a compact text form. A clause is split by words_of, a reader turns the words
// into an IntentAnswer, and answer_text renders that as action text, a message or "not mine".
// Where two readers share a table, the second is tried only when the first answers IntentNotMine,
// so a refusal message from the first ends the search. The scroll cases look inside the answer
// instead, at the region and the amount of each action.
struct Case {
  const char* clause;
  const char* expected;
};

TEST(IntentInterface, TabsComputeAndReset) {
  const IntentScreen page = screen_of(k_bench_page);
  const IntentScreen home = screen_of(k_home_page);
  // These phrases match as a whole: "show me the inputs" is taken, but the same words with
  // "please" or "now" after them are declined by both readers. Text after " | " is the reply that
  // goes with the action, here the page's explanation.
  const Case on_page[] = {
      {"what does this mean", "tab explanation | IC = beta IB"},
      {"show me the inputs", "tab inputs"},
      {"show the graphs", "tab figures"},
      {"show me the inputs please", "not mine"},
      {"calculate the answer", "compute"},
      {"go back to the worked example", "reset"},
      {"calculate the answer now", "not mine"},
  };
  for (const Case& c : on_page) {
    // Not const, because the answer is moved out below when the tab reader has taken the clause.
    IntentAnswer tab = intent_read_tab(words_of(c.clause), page);
    const IntentAnswer answer = std::holds_alternative<IntentNotMine>(tab)
                                    ? intent_read_compute_reset(words_of(c.clause), page.view)
                                    : std::move(tab);
    EXPECT_EQ(answer_text(answer), c.expected) << c.clause;
  }
  // One refusal is expected from both readers when the view is not a capability, on the home page
  // and on a model page alike.
  const std::string closed = "message: no capability is open (open one first)";
  EXPECT_EQ(answer_text(intent_read_tab(words_of("what does this mean"), home)), closed);
  EXPECT_EQ(answer_text(intent_read_compute_reset(words_of("calculate the answer"), home.view)), closed);
  EXPECT_EQ(answer_text(intent_read_compute_reset(words_of("start over"), "model")), closed);
  // No explanation on screen: the tab without a reply.
  IntentScreen bare = page;
  // Works on a copy, so the page used above keeps its explanation.
  bare.explanation_text.reset();
  EXPECT_EQ(answer_text(intent_read_tab(words_of("why"), bare)), "tab explanation");
  // The sizes are pinned exactly, so adding or removing a phrase in one of these tables means
  // changing its count here.
  EXPECT_EQ(intent_tab_phrases().size(), 27u);
  EXPECT_EQ(intent_compute_phrases().size(), 27u);
  EXPECT_EQ(intent_reset_phrases().size(), 23u);
}

TEST(IntentInterface, Scrolling) {
  struct ScrollCase {
    const char* clause;
    const char* view;
    const char* region;
    // Points carry a signed distance, negative for up; Top and Bottom carry 0, and the comparison
    // below covers both kind and amount.
    ActionScroll by;
  };
  using K = ActionScroll::Kind;
  // With no region named, a capability page scrolls its inputs, while the home and model views
  // scroll the region called after the view.
  const ScrollCase cases[] = {
      {"scroll down", "capability", "inputs", {K::Points, 300}},
      {"scroll down", "home", "home", {K::Points, 300}},
      {"scroll up", "model", "model", {K::Points, -300}},
      {"page up", "capability", "inputs", {K::Points, -300}},
      {"scroll the explanation to the bottom", "capability", "explanation", {K::Bottom, 0}},
      {"Scroll the ANSWER to the TOP", "capability", "answer", {K::Top, 0}},
      // The navigation row is tried before the answer row.
      {"scroll the answer to the top of the list", "capability", "navigation", {K::Top, 0}},
      {"scroll the result to the end", "capability", "answer", {K::Bottom, 0}},
      {"scroll the explanation all the way down", "capability", "explanation", {K::Bottom, 0}},
      {"scroll the inputs all the way up", "capability", "inputs", {K::Top, 0}},
  };
  for (const ScrollCase& c : cases) {
    // No current tab is passed here, so scrolling the explanation gives a single action; the case
    // after the loop passes "inputs" and gets two.
    const IntentAnswer answer = intent_read_scroll(words_of(c.clause), c.view);
    // Has to stop the test rather than just record a failure, since std::get on another
    // alternative throws. The size check below likewise guards actions[0].
    ASSERT_TRUE(std::holds_alternative<IntentActions>(answer)) << c.clause;
    const auto& actions = std::get<IntentActions>(answer).actions;
    ASSERT_EQ(actions.size(), 1u);
    const auto& scroll = std::get<act::Scroll>(actions[0]);
    EXPECT_EQ(scroll.region, c.region) << c.clause;
    EXPECT_EQ(scroll.by, c.by) << c.clause;
    // Its canonical text reads back as the same action (a fuzz find: a scroll to the top once kept
    // 300 points that "scroll answer top" does not hold).
    const std::string text = action_to_text(actions[0]);
    const auto again = action_parse_text(text);
    // The parse result is tested before it is dereferenced, so text that does not parse fails the
    // check instead of reading an empty result.
    EXPECT_TRUE(again && *again == actions[0]) << c.clause << " -> " << text;
  }
  // The explanation scrolled from another tab: the tab first, then the scroll.
  const IntentAnswer from_inputs = intent_read_scroll(words_of("scroll the explanation all the way down"), "capability", "inputs");
  ASSERT_TRUE(std::holds_alternative<IntentActions>(from_inputs));
  const auto& both = std::get<IntentActions>(from_inputs).actions;
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(action_to_text(both[0]), "tab explanation");
  EXPECT_EQ(action_to_text(both[1]), "scroll explanation bottom");
  // Naming the page and a direction is not enough without a scroll verb, although the bare "page
  // up" above is read.
  EXPECT_EQ(answer_text(intent_read_scroll(words_of("go down the page"), "home")), "not mine");
  EXPECT_EQ(answer_text(intent_read_scroll(words_of("the page down"), "home")), "not mine");
}

TEST(IntentInterface, ResizeAndWait) {
  // Waits come out in milliseconds: a bare 3 counts as seconds and gives 3000, and 0.0005 s is
  // half a millisecond yet gives 1. The limit is inclusive, so 10 min gives 600000 while 700 s is
  // refused, and a negative wait gets the same message.
  const Case cases[] = {
      {"resize the window to 1600 by 1000", "resize 1600x1000"},
      {"resize the window to 1600 by 1000 by 2", "not mine"},
      {"make the window 100 by 100", "message: 100x100: the window is between 640x480 and 7680x4320"},
      {"window size 1600.5 x 900", "resize 1600.5x900"},
      {"resize the window to 1600", "not mine"},
      {"make it 1600 by 1000", "not mine"},
      // A window named by another noun is the computation's, not the program's.
      {"profile and plan curvature of a 3x3 DEM window", "not mine"},
      {"the main window 1600 by 1000", "resize 1600x1000"},
      {"wait", "wait idle"},
      {"pause until it is done", "wait idle"},
      {"hold until done please", "wait idle"},
      {"wait 2 s", "wait 2000"},
      {"wait 250 ms", "wait 250"},
      {"wait 0.0005 s", "wait 1"},
      {"wait 3", "wait 3000"},
      {"wait half a second", "wait 500"},
      // Minutes are read by the wait reader alone; the limit holds for them too.
      {"wait 2 minutes", "wait 120000"},
      {"wait 10 min", "wait 600000"},
      {"wait 11 minutes", "message: a wait is at most 10 minutes"},
      {"wait 700 s", "message: a wait is at most 10 minutes"},
      {"wait -1 s", "message: a wait is at most 10 minutes"},
      {"wait 2 ohm", "not mine"},
      {"wait a moment", "not mine"},
  };
  for (const Case& c : cases) {
    IntentAnswer resize = intent_read_resize(words_of(c.clause));
    // A window size out of range is a message, not IntentNotMine, so it is kept and the wait
    // reader is not asked.
    const IntentAnswer answer =
        std::holds_alternative<IntentNotMine>(resize) ? intent_read_wait(words_of(c.clause)) : std::move(resize);
    EXPECT_EQ(answer_text(answer), c.expected) << c.clause;
  }
}

}  // namespace
}  // namespace telvar::desktop
