// The sentence reader: cutting a sentence into words and clauses, the order of the phrase readers, the
// screen record that follows the planned actions, and the whole-or-nothing plan; and the window phrases.
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "intent/intent_filler.h"
#include "intent/intent_help.h"
#include "intent/intent_inputs.h"
#include "intent/intent_open.h"
#include "intent/intent_questions.h"
#include "search/search_hit.h"
#include "intent/intent_sentence.h"
#include "intent_test_support.h"

namespace telvar::desktop {
namespace {

// The expected text is a std::string and not a pointer, because many cases add the help text,
// which is only known at run time.
struct Case {
  const char* sentence;
  std::string expected;
};

// The check is non-fatal, as the function returns a value; a bad text gives a default Json and the
// reason appears in the test's output.
Json snapshot_of(std::string_view text) {
  auto json = json_parse(text);
  EXPECT_TRUE(json) << text;
  return json ? *json : Json();
}

// The plan in one line: the actions' texts, the reply after "|" and the clauses not understood after
// "!", or "message: ...".
std::string reading_text(std::string_view sentence, const Json& snapshot) {
  // An error stands for the whole sentence: no action is shown beside it, which is how the cases
  // below can tell a refused plan from a partly read one.
  auto reading = intent_read_sentence(sentence, snapshot);
  if (!reading) return "message: " + reading.error();
  // Actions are joined with "; " and the reply follows " | ", so a reply without actions begins
  // with the bar, as in " | This is the home page already."
  const std::string text = answer_text(IntentActions{reading.value().actions, reading.value().reply});
  return reading.value().unread ? text + " ! " + *reading.value().unread : text;
}

// The help text as the reader gives it on the snapshot's screen.
std::string help_on(const Json& snapshot) { return intent_help_text(intent_screen_from_snapshot(snapshot)); }

std::string words_text(std::string_view sentence) {
  std::string text;
  // Uses the typed form of each word, so capitals survive, as in "R1"; the bar makes the cuts
  // between words visible.
  for (const IntentWord& word : intent_sentence_words(sentence)) text += (text.empty() ? "" : "|") + word.typed;
  return text;
}

// Same layout as the word helper, but a bar here separates clauses and the words inside one are
// joined again with spaces.
std::string clauses_text(std::string_view sentence) {
  std::string text;
  for (const auto& clause : intent_clauses(intent_sentence_words(sentence)))
    text += (text.empty() ? "" : "|") + intent_join_typed(clause);
  return text;
}

TEST(IntentSentence, WordsAndClauses) {
  // Besides the commas, these cases fix that a number is split from its unit or from the x of a
  // size, that a word such as "x1x" or the exponent in "1e5" stays whole, that typographic signs
  // become plain ones, and that a closing full stop is dropped while a question mark stays a word.
  const Case words[] = {
      {"set R1 to 1,000 ohm", "set|R1|to|1000|ohm"},
      // A comma glued between digits is a decimal mark where no thousands can be meant ("1,0000", "0,125",
      // one digit after it) or two digits follow after a value's name; a list or a place keeps it.
      {"1,0000", "1.0000"},
      {"k0 0,125 and 2,5", "k0|0.125|and|2.5"},
      {"K1 774,89", "K1|774.89"},
      {"at 40,74 and 1,2,3", "at|40|,|74|and|1|,|2|,|3"},
      {"1.234,5 m", "1234.5|m"},
      {"resize to 1600x1000", "resize|to|1600|x|1000"},
      {"1e5 and 120ohm, 10% 2.5kHz", "1e5|and|120|ohm|,|10|%|2.5|kHz"},
      {"R2=100 (really)?", "R2|=|100|(|really|)|?"},
      {"\u2018tis 3\u00D74 \u2014 done.", "tis|3|x|4|done"},
      {"'quoted' . x1x", "\"|quoted|\"|x1x"},
  };
  for (const Case& c : words) EXPECT_EQ(words_text(c.sentence), c.expected) << c.sentence;
  // A full stop between words does not cut, but "and", "then" and "after that" do. Several joining
  // words in a row make one cut and no empty clause, and "after all" is ordinary text, so "after"
  // alone must not be treated as a cut.
  const Case clauses[] = {
      {"open the spatial lag. compute", "open the spatial lag compute"},
      {"open the spatial lag, then compute", "open the spatial lag|compute"},
      {"go home and and , then compute", "go home|compute"},
      {"compute after that go home after all", "compute|go home after all"},
      {"what can I do?", "what can I do"},
  };
  for (const Case& c : clauses) EXPECT_EQ(clauses_text(c.sentence), c.expected) << c.sentence;
  // Names from both sides of "and" are collected in order, while the unit mA and the words x and
  // Ab are not taken for symbols.
  EXPECT_EQ(intent_symbol_words(intent_clauses(intent_sentence_words("set R1 and VCC and RC to 3 mA, x and Ab"))),
            (std::vector<std::string>{"R1", "VCC", "RC"}));
}

// Clauses are planned one after the other against a screen record that moves with them, so the
// meaning of a later clause depends on the earlier ones.
TEST(IntentSentence, PlansWholeOrNothing) {
  const Json page = snapshot_of(k_bench_page);
  const Json home = snapshot_of(k_home_page);
  // Built from the same page as the sentences, since the help text depends on the screen; the home
  // page's text need not match.
  const std::string help = help_on(page);
  // "go home and compute" is refused because the record has already left the capability, and
  // "home" is dropped with it. "double R1" gives 4 ohm because the record holds the 2 ohm set just
  // before. An unknown clause after "compute" is reported beside the action, but after "go home"
  // it refuses the whole sentence. Two replies, as for "version and help", are joined into one.
  const Case on_page[] = {
      {"   ", "message: Say what to do. " + help},
      {"please", "message: Not understood: \"please\". " + help},
      {"help and go home", "home | " + help},
      {"go home and compute", "message: no capability is open (open one first)"},
      {"set R1 to 1,000 ohm and compute", "set R1 1000 ohm; compute"},
      {"set R1 to 2 ohm, then double R1", "set R1 2 ohm; set R1 4 ohm"},
      {"go home and frobnicate", "message: Not understood: \"go home and frobnicate\". " + help},
      {"compute and frobnicate the widget", "compute ! Not understood: \"frobnicate the widget\". " + help},
      {"set the print scale to 2", "message: Not understood: \"set the print scale to 2\". " + help},
      {"set R1 to 2 and print it", "message: \"print\" is not something this app does: it computes and shows, "
                                   "offline, and changes nothing on the computer. " + help},
      {"version and help", " | This is TELVAR . " + help},
  };
  for (const Case& c : on_page) EXPECT_EQ(reading_text(c.sentence, page), c.expected) << c.sentence;
  // A question no reader takes goes to the model where no capability is open; on a capability page a
  // question the model reads with no values of its own gets what the page shows instead, and one it reads
  // with its values written (the meridian arc between two latitudes) is asked.
  const std::string shows = ": it shows collector current (IC), collector current gain (ICG), base current (IB).";
  // The sentence contains "and", yet the message quotes it whole: it is handled as one question
  // and not cut into two clauses.
  const char* const widget = "what is the widget and frobnicate it";
  EXPECT_EQ(reading_text(widget, page), fmt::format("message: The page has no answer to \"{}\"{}", widget, shows));
  EXPECT_EQ(reading_text("what is the distance when lat1 is 52 deg and lat2 is 48 deg?", page),
            "ask what is the distance when lat1 is 52 deg and lat2 is 48 deg?");
  // Off a capability page only a question some model reads is asked.
  EXPECT_EQ(reading_text("what is the distance when lat1 is 52 deg and lat2 is 48 deg?", home),
            "ask what is the distance when lat1 is 52 deg and lat2 is 48 deg?");
  // Only the start is compared, which is enough to show that the question is refused with a
  // message and not asked.
  EXPECT_TRUE(reading_text("what is the widget and frobnicate it", home).starts_with("message: \"what is the widget"));
  // The action and the answer to the question come back together, one on each side of the bar.
  EXPECT_EQ(reading_text("go home and what is the theme", page), "home | The dark theme.");
  EXPECT_EQ(reading_text("back", home), " | This is the home page already.");
}

// Phrases that act on the window itself, and the state that decides whether they are allowed.
TEST(IntentSentence, WindowPhrases) {
  const Json page = snapshot_of(k_bench_page);
  const Json home = snapshot_of(k_home_page);
  // "close it" works after "show the about box" because the record then has the box open, while
  // "done" on the untouched page finds nothing to close. "back" leads from the capability to its
  // model. A screenshot without a file name gets screenshot.png, the whole window needs no region
  // word, and an unknown part is refused with a list of those that can be shown.
  const Case on_page[] = {
      {"close the window", "quit"},
      {"take me home", "home"},
      {"start", "message: Not understood: \"start\". " + help_on(page)},
      {"hide the sidebar", "nav hide"},
      {"open the menu", "nav show"},
      {"toggle the navigation", "nav toggle"},
      {"dark and light", "theme dark; theme light"},
      {"make the background darker", "theme dark"},
      {"turn the dark mode off", "theme light"},
      {"use the other colour scheme", "theme toggle"},
      {"show the about box and close it", "about; close"},
      {"take a screenshot", "screenshot screenshot.png"},
      {"take a screenshot of the whole window", "screenshot screenshot.png"},
      {"take a screenshot of the answer as a.png", "screenshot a.png answer"},
      {"grab a picture of the search box", "screenshot screenshot.png search_box"},
      {"screenshot of the gizmo", "message: no part of the window is called \"the gizmo\"; a picture can show the "
                                  "window, the answer, the inputs, the figures, one figure or the explanation"},
      {"copy the answer", "copy answer"},
      {"back", "open circuits"},
      {"done", "message: nothing to close: no figure is enlarged and the About box is not open"},
      {"close the banner", "message: no question's banner is on screen"},
  };
  for (const Case& c : on_page) EXPECT_EQ(reading_text(c.sentence, page), c.expected) << c.sentence;
  EXPECT_EQ(reading_text("copy the answer", home), "message: there is no answer to copy (open a capability first)");
  // This page lists its regions, and the explanation is not among them.
  const Json listed = snapshot_of(R"({"view": "capability", "model": {"id": "circuits"},
      "rects": {"answer": [0, 0, 1, 1], "inputs": [0, 1, 1, 1]}})");
  // The listed regions are current here, so a part missing from them can be refused at once.
  EXPECT_EQ(reading_text("screenshot of the explanation", listed), "message: the explanation is not on screen now");
  // After "go home" the list belongs to a page that has been left, so it can no longer rule the
  // explanation out and the screenshot is planned.
  EXPECT_EQ(reading_text("go home and take a screenshot of the explanation", listed),
            "home; screenshot screenshot.png explanation");
}

}  // namespace
}  // namespace telvar::desktop

namespace telvar::desktop {
namespace {

// Opening by exact name, by a name with extra words around it and by a misspelt one, then the
// search phrases next to it.
TEST(IntentOpenSearchChoose, OpenByName) {
  const Json home = snapshot_of(k_home_page);
  // Words such as "up", "calculator", "the capabilities for" and "something about" are not part of
  // the name or the query. "the model" names nothing that can be opened, so it ends as not
  // understood and not as a failed match.
  const Case cases[] = {
      {"open orvalis", "open orvalis"},
      {"go to Orvalis", "open orvalis"},
      {"open up the spatial lag calculator", "open orvalis/orv_spatial_lag"},
      // A name with a typo opens the search's first hit when it leads clearly; a name nothing fits is told so.
      {"open spatial lagg", "open orvalis/orv_spatial_lag"},
      {"open the frobnicator", "message: no capability matches \"frobnicator\" (try search)"},
      {"show me the model", "message: Not understood: \"show me the model\". " + help_on(home)},
      {"search", "search"},
      {"look up the capabilities for moran", "search moran"},
      {"search for something about kriging", "search kriging"},
  };
  for (const Case& c : cases) EXPECT_EQ(reading_text(c.sentence, home), c.expected) << c.sentence;
}

// Scores are 32-bit floats compared strictly; a hit must hold two thirds of the query words.
TEST(IntentOpenSearchChoose, WinningAndHoldingHits) {
  // With 0.9 in front, a second score of 0.7 is far enough behind and 0.72 is not, so a small
  // change to the rule or to the float type can turn either check.
  EXPECT_TRUE(intent_score_wins(0.9f, 0.7f));
  EXPECT_FALSE(intent_score_wins(0.9f, 0.72f));
  const SearchHit hit{"orv_spatial_lag", "Spatial lag of a variable", "Spatial statistics", "Orvalis", "orvalis", 1.0f};
  // By the two-thirds rule "lag variables kriging" holds with two words of three, the plural
  // matching "variable", while "lag kriging moran" has one of three and "spatial lagg" one of two.
  // "orvalis" is in neither title nor topic, so the hit's other names count too.
  const struct {
    const char* query;
    bool held;
  } cases[] = {{"spatial lag", true}, {"spatial lagg", false}, {"lag kriging moran", false},
               {"lag variables kriging", true}, {"orv-spatial", true}, {"orvalis", true}};
  // The query goes through the lower forms and the key step first, so that case, hyphens and
  // endings are settled before words are compared.
  for (const auto& c : cases) EXPECT_EQ(intent_hit_holds(hit, intent_query_keys(intent_lower_forms(words_of(c.query)))), c.held) << c.query;
}

// Numbers are counted from one, and what "result" refers to depends on which list is on the
// screen.
TEST(IntentOpenSearchChoose, ChoosingEntries) {
  // Five entries, so that "last" is 5 and "ninth" lies beyond the end.
  const Json results = snapshot_of(R"({"view": "home", "search": {"text": "x", "results": [
      {"name": "A", "open": "orvalis/a"}, {"name": "B", "open": "orvalis/b"}, {"name": "C", "open": "orvalis/c"},
      {"name": "D", "open": "orvalis/d"}, {"name": "E", "open": "orvalis/e"}]}})");
  const Json readings = snapshot_of(R"({"view": "home", "reading": {"other_readings": [
      {"name": "Alpha"}, {"name": "Beta"}, {"name": "Gamma"}]}})");
  const Json empty = snapshot_of(k_home_page);
  // Both ends of the range are refused: 9 is past the five results and 0 comes before the first. A
  // "#" or a plus sign in front of the number does not change it.
  const Case with_results[] = {
      {"choose the second result", "choose 2"},
      {"use the last one", "choose 5"},
      {"pick result 4", "choose 4"},
      {"select #4", "choose 4"},
      {"show the ninth result", "message: there are 5 search results, not 9"},
      {"choose result 0", "message: there are 5 search results, not 0"},
      {"pick result +2", "choose 2"},
  };
  for (const Case& c : with_results) EXPECT_EQ(reading_text(c.sentence, results), c.expected) << c.sentence;
  // "another reading" takes the first one, but "the reading" gives no choice and is answered with
  // the names. With no search results on the page, "the second result" falls to the readings
  // instead of being refused.
  const Case with_readings[] = {
      {"try another reading", "reading 1"},
      {"the third reading", "reading 3"},
      {"the reading", "message: which reading: Alpha; Beta; Gamma"},
      {"choose the second result", "reading 2"},
  };
  for (const Case& c : with_readings) EXPECT_EQ(reading_text(c.sentence, readings), c.expected) << c.sentence;
  // With neither list on the screen, the message depends on the word used: "result" points to
  // searching and "closest" to asking a question.
  EXPECT_EQ(reading_text("choose a result", empty), "message: there are no search results (search first)");
  EXPECT_EQ(reading_text("choose the closest", empty), "message: no other reading is on screen (ask a question first)");
}

}  // namespace
}  // namespace telvar::desktop

namespace telvar::desktop {
namespace {

// Two titles share "residuals" and another has "plot", so a loose name can fit several. No figure
// is given as current or enlarged.
constexpr std::string_view k_residuals_page = R"({"view": "capability", "model": {"id": "circuits"},
    "capability": {"open": "circuits/fit", "name": "Fit"},
    "figures": {"items": [{"title": "Histogram of residuals"}, {"title": "Map of residuals"},
                          {"title": "Moran scatter plot"}, {"title": "Semivariogram"}]}})";

TEST(IntentFigures, NamingAndEnlarging) {
  const Json page = snapshot_of(k_residuals_page);
  // "enlarge it" takes figure 1 when nothing was named before, but 4 after the semivariogram was
  // enlarged in the same sentence. A picture of the map asks for the enlarged figure once the map
  // is enlarged; the semivariogram, still small, is taken by its number. "next result" and
  // "bigger" alone do not make a sentence about figures.
  const Case cases[] = {
      {"enlarge the moran scatter plot", "enlarge 3"},
      {"show the residuals plot", "message: more than one figure fits: Histogram of residuals; Map of residuals; "
                                  "Moran scatter plot; Semivariogram"},
      {"show the second figure", "enlarge 2"},
      {"show figure 7", "message: there are 4 figures, not 7"},
      {"show plot 2", "enlarge 2"},
      {"enlarge it", "enlarge 1"},
      {"enlarge the semivariogram and then enlarge it", "enlarge 4; enlarge 4"},
      {"next figure", "next figure"},
      {"the one before", "previous figure"},
      {"next result", "message: Not understood: \"next result\". " + help_on(page)},
      {"make the font bigger", "message: Not understood: \"make the font bigger\". " + help_on(page)},
      {"take a screenshot of the semivariogram", "screenshot screenshot.png figure:4"},
      {"enlarge the map and take a screenshot of the map", "enlarge 2; screenshot screenshot.png enlarged_figure"},
  };
  for (const Case& c : cases) EXPECT_EQ(reading_text(c.sentence, page), c.expected) << c.sentence;
  const Json home = snapshot_of(k_home_page);
  EXPECT_EQ(reading_text("enlarge the figure", home), "message: there is no figure on screen (open a capability first)");
  // A number is checked against the count even when there are no figures, which gives "0 figures"
  // and not the message for an unnamed figure.
  EXPECT_EQ(reading_text("show the second figure", home), "message: there are 0 figures, not 2");
  EXPECT_EQ(reading_text("next figure", home), "message: there is no figure on screen");
}

// Figures of a capability opened earlier in the same sentence are learnt by computing it.
TEST(IntentFigures, TitlesOfAPageOpenedInTheSentence) {
  // The home page has no titles to offer, so both sentences depend on the page opened in their
  // first clause.
  const Json home = snapshot_of(k_home_page);
  EXPECT_EQ(reading_text("open the spatial lag and enlarge the computed spatial lag", home),
            "open orvalis/orv_spatial_lag; enlarge 3");
  // The count of 3 refuses figure 4, and the opening planned before it is dropped too.
  EXPECT_EQ(reading_text("open the spatial lag and show figure 4", home),
            "message: there are 3 figures, not 4");
}

}  // namespace
}  // namespace telvar::desktop
