// The table of clause readers: each reader, by its name in the table, takes the clauses of its own and
// leaves those a reader after it is there for; every reader of the table has rows of both.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "intent/intent_figures.h"
#include "intent/intent_sentence.h"
#include "intent_test_support.h"

namespace telvar::desktop {
namespace {

struct ReaderCase {
  const char* reader;
  // "bench": the made-up bench page, "home": the start page, "searched": the start page listing the
  // pages a search for "geodesic" found, else a page of this model
  const char* page;
  const char* clause;
  bool takes;        // the reader plans, replies or refuses; else the clause is not its
};

// Each page's screen as the window shows it right after opening it, made once.
IntentScreen& page_screen(std::string_view page) {
  static std::map<std::string, IntentScreen, std::less<>> screens;
  auto found = screens.find(page);
  if (found != screens.end()) return found->second;
  IntentScreen screen;
  if (page == "bench") {
    screen = screen_of(k_bench_page);
  } else if (page == "home") {
    screen = screen_of(k_home_page);
  } else if (page == "searched") {
    screen = screen_of(k_home_page);
    intent_apply_action(screen, act::Search{"geodesic"});
  } else {
    intent_screen_open(screen, "orvalis", page);
    intent_screen_figure_titles(screen);
    intent_screen_answer_values(screen);
  }
  return screens.emplace(std::string(page), std::move(screen)).first->second;
}

const ReaderCase k_cases[] = {
    {"help", "bench", "help", true},
    {"help", "bench", "help me set R1", false},
    {"quit", "bench", "quit the app", true},
    {"quit", "bench", "quit using the Hann window", false},
    {"home", "bench", "go back home", true},
    {"home", "bench", "start", false},
    {"navigation", "bench", "hide the sidebar", true},
    {"navigation", "bench", "is the sidebar open", false},  // a question is no request to act
    {"window talk", "bench", "which page is this", true},
    {"window talk", "bench", "set R1 to 5", false},
    {"theme", "bench", "dark mode", true},
    {"theme", "orv_solar_position", "set the day of year to 200", false},
    {"about", "bench", "about", true},
    {"about", "bench", "what is this about", false},
    {"version", "bench", "what version is this", true},
    {"version", "bench", "set the version to 2", false},
    {"screenshot", "bench", "take a screenshot of the answer", true},
    {"screenshot", "bench", "show the figures", false},
    {"cannot do", "bench", "copy the table into excel", true},
    {"cannot do", "bench", "copy the answer", false},
    {"copy", "bench", "copy the answer", true},
    {"copy", "bench", "set R1 to 5", false},
    {"close", "bench", "close the banner", true},
    {"close", "bench", "close R1", false},
    {"page facts", "orv_geodesic_destination", "how many inputs does it take", true},
    {"page facts", "orv_geodesic_destination", "set the distance to 5 km", false},
    {"compute or reset", "bench", "reset", true},
    {"compute or reset", "bench", "reset R1 to 5", false},
    {"tab", "bench", "show the explanation tab", true},
    {"tab", "bench", "set R1 to 5", false},
    {"screen question", "bench", "what is IC", true},
    {"screen question", "bench", "set IC to 5", false},
    {"choose", "searched", "open the second one", true},
    {"choose", "bench", "set R1 to 5", false},
    {"zoom", "orv_web_map_tile", "zoom in", true},
    {"zoom", "bench", "zoom in", false},  // no zoom input
    {"change", "bench", "double R1", true},
    {"change", "bench", "set R1 to 5", false},
    {"set", "bench", "set R1 to 5", true},
    {"set", "bench", "double R1", false},
    {"values", "bench", "R1 5 ohm and R2 10 ohm", true},
    {"values", "bench", "show the figures", false},
    {"bare choice", "bench", "hann", true},
    {"bare choice", "bench", "R1", false},
    {"quantity by kind", "orv_geodesic_destination", "fly 350 km", true},
    {"quantity by kind", "orv_geodesic_destination", "fly far", false},
    {"figure navigation", "orv_geodesic_destination", "enlarge figure 1", true},
    {"figure navigation", "bench", "set R1 to 5", false},
    {"scroll", "bench", "scroll the answer to the top", true},
    {"scroll", "home", "go down the page", false},
    {"resize", "bench", "resize the window to 1600 by 1000", true},
    {"resize", "bench", "resize the window to 1600", false},
    {"wait", "bench", "wait 2 s", true},
    {"wait", "bench", "wait a moment", false},
    {"solve for", "bench", "solve for R1", true},
    {"solve for", "bench", "what is R1", false},
    {"work out", "bench", "run it again", true},
    {"work out", "bench", "set R1 to 5", false},
    {"figure question", "orv_geodesic_destination", "which figures are there", true},
    {"figure question", "orv_geodesic_destination", "set the distance to 5 km", false},
    {"where values", "orv_geodesic_midpoint", "where is the midpoint", true},
    {"where values", "orv_geodesic_midpoint", "set lat1 to 5", false},
    {"value by meaning", "orv_geohash_encode", "I want 7 characters of precision", true},
    {"value by meaning", "orv_look_angles", "the target is 11 km from here", false},  // a relation, not a height
    {"search", "home", "search for kriging", true},
    {"search", "home", "kriging", false},
    {"page use", "orv_geodesic_destination", "use GRS80", true},
    {"page use", "orv_geodesic_destination", "set lat1 to 5", false},
    {"open", "home", "open the utm zone page", true},
    {"open", "home", "hillshade", false},
    {"terse question", "bench", "the collector current", true},
    {"terse question", "bench", "set R1 to 5", false},
    {"bare name", "home", "hillshade", true},
    {"bare name", "home", "the weather", false},
    {"bare name", "orv_geodesic_destination", "hillshade", false},  // only off a capability page
};

TEST(WordsDesignReaders, EachTakesItsOwnAndLeavesTheRest) {
  for (const ReaderCase& c : k_cases) {
    IntentScreen screen = page_screen(c.page);
    const IntentAnswer answer = intent_read_with(c.reader, intent_sentence_words(c.clause), screen);
    EXPECT_EQ(!std::holds_alternative<IntentNotMine>(answer), c.takes)
        << c.reader << " on " << c.page << ": \"" << c.clause << "\" -> " << answer_text(answer);
  }
}

// The table names each reader once, and each has a row it takes and a row it leaves; a name no reader
// has takes nothing.
TEST(WordsDesignReaders, EveryReaderHasRowsOfBothKinds) {
  std::set<std::string> names, taking, leaving;
  for (const IntentReaderEntry& entry : intent_clause_readers()) {
    EXPECT_TRUE(names.insert(std::string(entry.name)).second) << entry.name;
    EXPECT_FALSE(entry.takes.empty()) << entry.name;
  }
  for (const ReaderCase& c : k_cases) {
    EXPECT_TRUE(names.contains(c.reader)) << c.reader;
    (c.takes ? taking : leaving).insert(c.reader);
  }
  for (const std::string& name : names) {
    EXPECT_TRUE(taking.contains(name)) << name << " has no clause it takes";
    EXPECT_TRUE(leaving.contains(name)) << name << " has no clause it leaves";
  }
  IntentScreen screen = page_screen("bench");
  EXPECT_TRUE(std::holds_alternative<IntentNotMine>(intent_read_with("nobody", intent_sentence_words("quit"), screen)));
}

}  // namespace
}  // namespace telvar::desktop
