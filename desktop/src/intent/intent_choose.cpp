/*
 * Reads clauses about lists: a search phrase becomes a Search action with the words after it, and
 * a choice becomes a Choose or Reading action with a position counted from 1. intent_read_choose
 * decides from the words and from what is on screen whether search results or readings are meant,
 * and hands readings to read_readings. Both take the position from intent_read_ordinal, which does
 * not hold a typed number to any bound, so they compare it with their own list before an action
 * goes out.
 */
#include "intent/intent_choose.h"
#include "intent/intent_lexicon.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "action/action_readers.h"
#include "intent/intent_open.h"

namespace telvar::desktop {

namespace {

using Words = std::vector<IntentWord>;
using List = std::initializer_list<std::string_view>;

constexpr std::array<std::string_view, 17> k_search_phrases = {
    "search for", "search",   "look for",  "look up",   "lookup",
    "find me",    "search the app for", "is there", "are there", "where is",
    "where are",  "show me capabilities for", "show me capabilities about", "find capabilities for",
    "find capabilities about", "capabilities for", "capabilities about"};



std::string joined(const std::vector<std::string>& titles) {
  std::string text;
  for (const std::string& title : titles) text += (text.empty() ? "" : "; ") + title;
  return text;
}

// Falls back to the closest readings when there are no other readings. "another reading" names no
// position and is taken as the first; words with neither a position nor such a word get the titles
// to pick from.
IntentAnswer read_readings(const Words& words, const IntentScreen& screen) {
  const std::vector<std::string>& list = screen.other_readings.empty() ? screen.closest : screen.other_readings;
  const std::uint64_t n = list.size();
  if (n == 0) return IntentMessage{"no other reading is on screen (ask a question first)"};
  std::optional<std::uint64_t> k = intent_read_ordinal(words, n);
  if (!k) {
    if (!intent_has_any_word(words, {"next", "other", "another", "alternative"}))
      return IntentMessage{fmt::format("which reading: {}", joined(list))};
    k = 1;
  }
  // The position may come from a typed number, so 0, or 5 in a list of 3, can arrive here; the
  // action carries it counted from 1.
  if (*k == 0 || *k > n) return IntentMessage{fmt::format("there are {} other readings, not {}", n, *k)};
  return IntentActions{{act::Reading{*k}}, std::nullopt};
}

}  // namespace

std::span<const std::string_view> intent_search_phrases() { return k_search_phrases; }

IntentAnswer intent_read_search(const Words& words, std::string_view view) {
  const auto covered = intent_leading_phrase_words(words, k_search_phrases);
  if (!covered) return IntentNotMine{};
  // On a capability page "where are the hot spots" asks about the page: answered from it, never a search.
  if (view == "capability" && intent_is_question_opener(words[0].lower)) return IntentNotMine{};
  // "is there water here" asks about the page too; "is there a page for kriging" looks for pages.
  if (view == "capability" && intent_listed(words[0].lower, {"is", "are"}) &&
      !intent_has_any_word(words, {"capability", "capabilities", "page", "pages", "tool", "tools", "calculator",
                                   "anything", "something"}))
    return IntentNotMine{};
  Words rest;
  for (std::size_t i = *covered; i < words.size(); ++i)
    if (words[i].lower != "?") rest.push_back(words[i]);
  // These are stripped only from the front, where they lead up to the subject: "search for
  // something about kriging" searches for "kriging", while a "for" or "with" between later words
  // is kept.
  const List dropped = {"a",    "an",    "on",     "to",      "the",      "for",       "any",        "some",        "with",
                        "about", "stuff", "things", "related", "anything", "something", "capability", "capabilities"};
  while (!rest.empty() && intent_listed(rest.front().lower, dropped)) rest.erase(rest.begin());
  return IntentActions{{act::Search{intent_join_typed(rest)}}, std::nullopt};
}

IntentAnswer intent_read_choose(const Words& words, const IntentScreen& screen) {
  if (words.empty()) return IntentNotMine{};
  const bool readings = intent_has_any_word(words, {"reading", "readings", "suggestion", "alternative", "interpretation"});
  // "closest" alone after a verb of opening is part of a name: "open the closest facility".
  const bool closest = intent_has_word(words, "closest") && !intent_leading_phrase_words(words, intent_open_verbs());
  // With no list of close readings on screen and no verb of choosing, "closest" is a word of a name
  // ("closest facility").
  const bool listed = !screen.closest.empty() || !screen.other_readings.empty() ||
                      intent_has_any_word(words, {"choose", "pick", "select", "take"});
  if (readings || (closest && listed)) return read_readings(words, screen);
  const bool results = intent_has_any_word(words, {"hit", "one", "match", "entry", "result", "results", "option", "capability"});
  const bool verb = intent_has_any_word(words, {"go", "use", "try", "pick", "open", "take", "show", "click", "choose", "select"});
  // "pick", "choose" and "select" are enough alone. Verbs such as "open" or "go" need a noun of a
  // list beside them, or ordinary clauses of opening a page would be taken for a choice.
  if (!(verb && results) && !intent_has_any_word(words, {"pick", "choose", "select"})) return IntentNotMine{};
  const std::uint64_t s = screen.search_results.size();
  // Search results on screen come before readings. A choice that gives no position is left
  // unclaimed here, since its words may be a name rather than an entry.
  if (s > 0) {
    const auto k = intent_read_ordinal(words, s);
    if (!k) return IntentNotMine{};
    if (*k == 0 || *k > s) return IntentMessage{fmt::format("there are {} search results, not {}", s, *k)};
    return IntentActions{{act::Choose{*k}}, std::nullopt};
  }
  if (!screen.other_readings.empty()) return read_readings(words, screen);
  if (intent_has_any_word(words, {"result", "results"})) return IntentMessage{"there are no search results (search first)"};
  return IntentNotMine{};
}

// Scans from left to right and returns the first entry named, counted from 1. Only "last" and
// "bottom" use count: with 5 results "the last one" is 5, and with a count of 0 the word is passed
// over. A bare "4" names nothing; it needs a word such as "result" or a "#" before it.
std::optional<std::uint64_t> intent_read_ordinal(const Words& words, std::uint64_t count) {
  static const std::array<std::vector<std::string_view>, 10> ordinals = {{{"first", "1st", "top"},
                                                     {"second", "2nd"},
                                                     {"third", "3rd"},
                                                     {"fourth", "4th"},
                                                     {"fifth", "5th"},
                                                     {"sixth", "6th"},
                                                     {"seventh", "7th"},
                                                     {"eighth", "8th"},
                                                     {"ninth", "9th"},
                                                     {"tenth", "10th"}}};
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i].lower;
    for (std::size_t n = 0; n < ordinals.size(); ++n)
      if (std::find(ordinals[n].begin(), ordinals[n].end(), word) != ordinals[n].end()) return n + 1;
    if (word == "last" || word == "bottom") {
      if (count > 0) return count;
      continue;
    }
    // "result 4" and "result #4" both give 4, since leading # signs are dropped. If the next word
    // is no number, the scan goes on.
    if (i + 1 < words.size() &&
        intent_listed(word, {"#", "no", "hit", "match", "number", "result", "option", "figure", "reading", "suggestion"})) {
      std::string_view next = words[i + 1].lower;
      while (!next.empty() && next.front() == '#') next.remove_prefix(1);
      if (const auto number = action_read_whole(next)) return number;
    }
    if (word.size() >= 2 && word.front() == '#')
      if (const auto number = action_read_whole(std::string_view(word).substr(1))) return number;
  }
  return std::nullopt;
}

}  // namespace telvar::desktop
