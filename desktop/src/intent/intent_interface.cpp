#include "intent/intent_interface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "action/action_readers.h"
#include "intent/intent_inputs.h"
#include "intent/intent_lexicon.h"
#include "intent/intent_questions.h"
#include "intent/intent_set.h"
#include "ask/written_values.h"

namespace telvar::desktop {
namespace {

constexpr std::string_view k_no_capability = "no capability is open (open one first)";
constexpr double k_wait_limit_ms = 600000;

constexpr std::array k_tab_phrases = {
    IntentTabPhrase{"why", ActionTab::Explanation},
    IntentTabPhrase{"explain", ActionTab::Explanation},
    IntentTabPhrase{"explain it", ActionTab::Explanation},
    IntentTabPhrase{"explanation", ActionTab::Explanation},
    IntentTabPhrase{"explain this", ActionTab::Explanation},
    IntentTabPhrase{"what this means", ActionTab::Explanation},
    IntentTabPhrase{"what does it mean", ActionTab::Explanation},
    IntentTabPhrase{"explain the answer", ActionTab::Explanation},
    IntentTabPhrase{"what does this mean", ActionTab::Explanation},
    IntentTabPhrase{"show the explanation", ActionTab::Explanation},
    IntentTabPhrase{"show what this means", ActionTab::Explanation},
    IntentTabPhrase{"show me the explanation", ActionTab::Explanation},
    IntentTabPhrase{"what does the answer mean", ActionTab::Explanation},
    IntentTabPhrase{"inputs", ActionTab::Inputs},
    IntentTabPhrase{"the inputs", ActionTab::Inputs},
    IntentTabPhrase{"inputs tab", ActionTab::Inputs},
    IntentTabPhrase{"show inputs", ActionTab::Inputs},
    IntentTabPhrase{"show the inputs", ActionTab::Inputs},
    IntentTabPhrase{"show me the inputs", ActionTab::Inputs},
    IntentTabPhrase{"figures", ActionTab::Figures},
    IntentTabPhrase{"the figures", ActionTab::Figures},
    IntentTabPhrase{"figures tab", ActionTab::Figures},
    IntentTabPhrase{"show figures", ActionTab::Figures},
    IntentTabPhrase{"show the plots", ActionTab::Figures},
    IntentTabPhrase{"show the graphs", ActionTab::Figures},
    IntentTabPhrase{"show the figures", ActionTab::Figures},
    IntentTabPhrase{"show me the figures", ActionTab::Figures},
};

constexpr std::array<std::string_view, 27> k_compute_phrases = {
    "go",          "run",          "solve",          "run it",           "compute",
    "refresh",     "solve it",     "evaluate",       "recompute",        "calculate",
    "compute it",  "solve this",   "recalculate",    "evaluate it",      "work it out",
    "do the math", "compute now",  "compute this",   "calculate it",     "compute again",
    "calculate now", "calculate this", "calculate again", "update the answer", "compute the answer",
    "run the computation", "calculate the answer",
};

constexpr std::array<std::string_view, 23> k_reset_phrases = {
    "reset",
    "revert",
    "restore",
    "reset it",
    "start over",
    "default values",
    "undo my changes",
    "original values",
    "reset everything",
    "reset the inputs",
    "reset the values",
    "reset to default",
    "the default values",
    "restore the example",
    "restore the defaults",
    "put the example back",
    "reset to the defaults",
    "use the worked example",
    "use the original values",
    "restore the worked example",
    "back to the worked example",
    "reset to the worked example",
    "go back to the worked example",
};

struct ScrollRegion {
  std::string_view region;
  std::array<std::string_view, 4> words;  // empty entries unused
};
constexpr std::array<ScrollRegion, 6> k_scroll_regions = {{
    {"navigation", {"sidebar", "navigation", "menu", "list"}},
    {"inputs", {"form", "inputs"}},
    {"answer", {"answer", "result"}},
    {"explanation", {"meaning", "explanation"}},
    {"home", {"home", "models", "cards"}},
    {"model", {"capabilities", "topics", "model"}},
}};

// A tab named by its noun among words that only move there: "back to the inputs", "explain it to me".
struct TabNoun {
  std::string_view word;
  ActionTab tab;
};
constexpr std::array<TabNoun, 17> k_tab_nouns = {{{"explain", ActionTab::Explanation},
                                                 {"explanation", ActionTab::Explanation},
                                                 // The explanation tab is where the formula stands.
                                                 {"formula", ActionTab::Explanation},
                                                 {"formulas", ActionTab::Explanation},
                                                 {"math", ActionTab::Explanation},
                                                 {"maths", ActionTab::Explanation},
                                                 {"details", ActionTab::Explanation},
                                                 {"detail", ActionTab::Explanation},
                                                 {"meaning", ActionTab::Explanation},
                                                 {"inputs", ActionTab::Inputs},
                                                 {"input", ActionTab::Inputs},
                                                 {"form", ActionTab::Inputs},
                                                 {"figures", ActionTab::Figures},
                                                 {"plots", ActionTab::Figures},
                                                 {"graphs", ActionTab::Figures},
                                                 {"charts", ActionTab::Figures},
                                                 {"pictures", ActionTab::Figures}}};
// "where's the formula", "where can I find the figures": asking where a tab's content is asks for the tab.
// "show me the maths behind it": the words that say whose content it is.
constexpr std::array<std::string_view, 37> k_tab_moving_words = {"behind", "underlying",
    "go",  "back", "to",   "the",  "switch", "show", "me",  "open", "return", "take", "tab",  "over", "jump", "move",
    "see", "view", "it",   "us",   "page",   "again", "part", "section", "let", "bring", "up", "flip", "this",
    "where", "where's", "wheres", "is", "are", "can", "i", "find"};
// "tab" is one of them: the action language writes a tab change "tab figures".
constexpr std::array<std::string_view, 16> k_tab_verbs = {"go",   "back", "switch", "show", "open",    "return", "take",
                                                          "jump", "move", "see",    "explain", "flip", "tab",
                                                          "where", "where's", "wheres"};

// Words that bring back the worked example: a word that names its values and a verb of going back,
// among words that say nothing else ("put the original values back", "go back to the example").
// "how it was when I opened it", "what it was originally": the state the page opened in is its example.
constexpr std::array<std::string_view, 10> k_example_words = {"original", "default", "defaults", "example", "initial",
                                                              "starting", "worked",   "originally", "opened", "loaded"};
constexpr std::array<std::string_view, 14> k_back_verbs = {"back",   "restore", "revert", "reset", "return", "use",
                                                           "reload", "put",     "bring",  "load",  "go",     "undo",
                                                           "start",  "begin"};
constexpr std::array<std::string_view, 31> k_reset_other_words = {
    "to",       "the",        "all",  "my",  "its",  "it",  "again", "values", "value", "inputs",
    "input",    "numbers",    "settings", "everything", "page", "of", "from", "how", "what", "way",
    "was",      "were",       "when", "i",   "first", "as",  "like", "they",  "at",   "make", "had"};

// Idioms that name the state a page opens in: "back to square one", "start from scratch", "begin afresh".
constexpr std::array<std::string_view, 6> k_fresh_idioms = {"square one", "scratch", "afresh", "anew", "slate", "fresh start"};
// Idioms that name a place, of a page as much as of the example: they start afresh only beside a verb of
// starting or going back ("start from the top"); alone ("explanation tab, from the top") they do not.
constexpr std::array<std::string_view, 2> k_place_idioms = {"from the top", "beginning"};
// The words around such an idiom that say nothing else: "let's go back to the very beginning".
constexpr std::array<std::string_view, 18> k_fresh_words = {"start", "begin", "over",  "wipe", "from",  "let's",
                                                            "lets",  "we",    "we're", "i",    "want",  "very",
                                                            "a",     "clean", "fresh", "whole", "right", "at"};

// Verbs that throw away what the user typed, and the words that name it: "clear my edits", "wipe it",
// "forget what I typed", "undo all my changes". The window keeps no history, so only the whole of the
// edits can go: "undo the last edit" names one change and stays unread here.
constexpr std::array<std::string_view, 14> k_discard_verbs = {"clear", "wipe",  "erase", "discard", "forget",
                                                              "drop",  "scrap", "ditch", "delete",  "remove",
                                                              "cancel", "undo", "throw", "reset"};
constexpr std::array<std::string_view, 12> k_edit_words = {"changes", "edits",   "typed", "entered", "changed",
                                                           "did",     "made",    "wrote", "written", "done",
                                                           "everything", "modifications"};
constexpr std::array<std::string_view, 22> k_discard_other_words = {
    "my",   "all",  "the",  "what", "i",    "i've", "ive",  "have", "these", "those", "of",
    "away", "out",  "so",   "far",  "page", "form", "inputs", "values", "every", "that", "it"};

bool discards_edits(const std::vector<IntentWord>& words) {
  if (words.size() < 2 || !intent_listed(words[0].lower, k_discard_verbs)) return false;
  bool edits = false;
  bool whole = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i].lower;
    // "wipe it" is the page; "forget it", "remove it", "cancel it" say other things.
    if (intent_listed(word, k_edit_words) || (word == "it" && intent_listed(words[0].lower, {"wipe", "erase", "scrap"})))
      edits = true;
    else if (!intent_listed(word, k_discard_other_words)) return false;
    whole = whole || intent_listed(word, {"all", "every", "everything", "changes", "edits", "page", "form"});
  }
  // "undo it", "undo that" name one change the window cannot take back alone; "reset it" is the page.
  if (words[0].lower == "undo") return edits && whole;
  if (words[0].lower == "reset") return true;
  return edits || (whole && !intent_has_word(words, "inputs") && !intent_has_word(words, "values"));
}

bool reset_wording(const std::vector<IntentWord>& words) {
  if (discards_edits(words)) return true;
  const bool starts = std::any_of(words.begin(), words.end(), [](const IntentWord& w) {
    return intent_listed(w.lower, {"start", "begin", "over", "again", "restart"}) || intent_listed(w.lower, k_back_verbs);
  });
  for (const auto& [idioms, needs_start] : {std::pair{std::span<const std::string_view>(k_fresh_idioms), false},
                                            std::pair{std::span<const std::string_view>(k_place_idioms), true}})
    for (std::string_view idiom : idioms)
      if (const std::optional<std::size_t> at = intent_find_phrase(words, idiom)) {
        if (needs_start && !starts) return false;
        const std::size_t length = static_cast<std::size_t>(std::count(idiom.begin(), idiom.end(), ' ')) + 1;
        // An idiom says the going back itself: "start afresh", "back to square one", "from scratch".
        for (std::size_t i = 0; i < words.size(); ++i)
          if ((i < *at || i >= *at + length) && !intent_listed(words[i].lower, k_fresh_words) &&
              !intent_listed(words[i].lower, k_back_verbs) && !intent_listed(words[i].lower, k_reset_other_words))
            return false;
        return true;
      }
  bool names_example = false;
  bool goes_back = false;
  bool opening = false;  // "originally", "when I opened it": the state the page opened in, said as a past
  bool was = false;
  for (const IntentWord& word : words) {
    const bool example = intent_listed(word.lower, k_example_words);
    const bool back = intent_listed(word.lower, k_back_verbs) || word.lower == "set";
    if (!example && !back && !intent_listed(word.lower, k_reset_other_words)) return false;
    names_example = names_example || example;
    goes_back = goes_back || back;
    opening = opening || intent_listed(word.lower, {"originally", "opened", "loaded"});
    was = was || intent_listed(word.lower, {"was", "were"});
  }
  // "make it like it was originally": the page as it was when opened is its example, however it is reached;
  // asked ("what was it originally", "what were the values originally?") it is a question, no reset.
  const bool asked = intent_is_question_opener(words.front().lower) || words.back().lower == "?";
  // "put everything back the way it was", "go back to how it was": the whole page as it was is its
  // example, since the window keeps no history of the values between.
  // "put everything back", "restore all": every value put back, with no earlier state said, is the
  // example too.
  const bool every = std::any_of(words.begin(), words.end(), [](const IntentWord& w) {
    return intent_listed(w.lower, {"everything", "all"});
  });
  const bool whole = every || intent_listed(words.front().lower, {"go", "going"});
  return (names_example && (goes_back || (opening && was && !asked))) || (whole && goes_back && was && !asked) ||
         (every && !asked && intent_has_any_word(words, {"back", "restore", "revert", "reload"}));
}

// Words that name the answer as a whole.
constexpr std::string_view k_whole_answer[] = {"all",    "this",    "that",    "it",     "these",  "those",   "the",  "answer",
                                               "result", "results", "numbers", "values", "output", "outputs", "of"};

// "what does all this mean", "what do these numbers tell me": a question about the whole answer, not
// about one value of it ("what does k0 mean"), asks for the explanation.
bool asks_what_all_means(const std::vector<IntentWord>& words) {
  std::vector<IntentWord> spoken;
  for (const IntentWord& w : words)
    if (w.lower != "?") spoken.push_back(w);
  if (spoken.size() < 4 || spoken[0].lower != "what" || !intent_listed(spoken[1].lower, {"does", "do"})) return false;
  std::size_t end = spoken.size();
  if (intent_listed(spoken[end - 1].lower, {"me", "us"})) --end;
  if (!intent_listed(spoken[end - 1].lower, {"mean", "tell", "say", "show"})) return false;
  for (std::size_t i = 2; i + 1 < end; ++i)
    if (!intent_listed(spoken[i].lower, k_whole_answer)) return false;
  return end > 3;
}

// "explain this result", "please explain these numbers to me": explaining the answer as a whole, no one
// value of it.
bool asks_to_explain_all(const std::vector<IntentWord>& words) {
  std::size_t i = 0;
  if (i < words.size() && words[i].lower == "please") ++i;
  if (i >= words.size() || words[i].lower != "explain") return false;
  bool named = false;
  for (++i; i < words.size(); ++i) {
    if (intent_listed(words[i].lower, {"?", ".", "please", "me", "us", "to"})) continue;
    if (!intent_listed(words[i].lower, k_whole_answer)) return false;
    named = true;
  }
  return named;
}

std::optional<ActionTab> tab_by_noun(const std::vector<IntentWord>& words) {
  std::optional<ActionTab> tab;
  bool verb = false;
  for (const IntentWord& word : words) {
    const auto noun = std::find_if(k_tab_nouns.begin(), k_tab_nouns.end(),
                                   [&](const TabNoun& row) { return row.word == word.lower; });
    if (noun != k_tab_nouns.end()) {
      if (tab && *tab != noun->tab) return std::nullopt;
      tab = noun->tab;
      verb = verb || noun->tab == ActionTab::Explanation;
    } else if (intent_listed(word.lower, k_tab_moving_words)) {
      verb = verb || intent_listed(word.lower, k_tab_verbs);
    } else {
      return std::nullopt;
    }
  }
  // "values" alone names the inputs' values, not the tab: a verb of moving says it is the tab.
  if (!verb) return std::nullopt;
  return tab;
}

// Words after a waiting time that mean minutes; of them the unit words read only "min".
bool is_minute_word(std::string_view word) {
  return word == "min" || word == "mins" || word == "minute" || word == "minutes";
}

// The explanation tab's own label, "What this means", said among other words ("the what this means tab",
// "go to what this means") is its noun.
std::vector<IntentWord> tab_labels_as_nouns(std::vector<IntentWord> words) {
  for (std::size_t i = 0; i + 2 < words.size(); ++i)
    if (words[i].lower == "what" && words[i + 1].lower == "this" && words[i + 2].lower == "means" && words.size() > 3) {
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.begin() + static_cast<std::ptrdiff_t>(i) + 3);
      words[i] = intent_word("explanation");
    }
  return words;
}

}  // namespace

std::span<const IntentTabPhrase> intent_tab_phrases() { return k_tab_phrases; }
std::span<const std::string_view> intent_compute_phrases() { return k_compute_phrases; }
std::span<const std::string_view> intent_reset_phrases() { return k_reset_phrases; }

bool intent_is_reset_wording(const std::vector<IntentWord>& words) {
  return intent_listed(intent_join_lower(words), k_reset_phrases) || reset_wording(words);
}

IntentAnswer intent_read_tab(const std::vector<IntentWord>& said, const IntentScreen& screen) {
  const std::vector<IntentWord> words = tab_labels_as_nouns(said);
  const auto find = [](const std::string& text) {
    return std::find_if(k_tab_phrases.begin(), k_tab_phrases.end(),
                        [&](const IntentTabPhrase& row) { return row.phrase == text; });
  };
  auto found = find(intent_join_lower(words));
  // "switch to the explanation", "go to the figures tab": a tab named after a verb of moving.
  if (found == k_tab_phrases.end() && words.size() >= 2 &&
      intent_listed(words[0].lower, {"switch", "go", "change", "move", "jump", "use"})) {
    std::size_t at = 1;
    if (words[at].lower == "to" || words[at].lower == "over") ++at;
    if (at < words.size() && words[at].lower == "the") ++at;
    std::size_t end = words.size();
    if (end > at + 1 && words[end - 1].lower == "tab") --end;
    if (end == at + 1) found = find(words[at].lower);
  }
  std::optional<ActionTab> tab;
  if (found != k_tab_phrases.end()) tab = found->tab;
  else if (asks_what_all_means(words) || asks_to_explain_all(words)) tab = ActionTab::Explanation;
  else tab = tab_by_noun(words);
  if (!tab) return IntentNotMine{};
  if (screen.view != "capability") return IntentMessage{std::string(k_no_capability)};
  IntentActions answer;
  answer.actions.push_back(act::Tab{*tab});
  if (*tab == ActionTab::Explanation) answer.reply = screen.explanation_text;
  return answer;
}

// A place to go to in a part of the page, said without "scroll": "go to the top of the explanation",
// "from the top" after a tab. Every word moves, names the place or names a region, so that a name with
// "top" in it ("top of atmosphere") is no place.
bool goes_to_a_place(const std::vector<IntentWord>& words) {
  if (!intent_has_any_word(words, {"top", "bottom", "beginning", "end"})) return false;
  return std::all_of(words.begin(), words.end(), [](const IntentWord& w) {
    if (intent_listed(w.lower, {"go", "jump", "move", "back", "to", "the", "of", "from", "right", "all", "way",
                                "please", "top", "bottom", "beginning", "end", "very"}))
      return true;
    return std::any_of(k_scroll_regions.begin(), k_scroll_regions.end(), [&](const ScrollRegion& row) {
      return std::any_of(row.words.begin(), row.words.end(),
                         [&](std::string_view r) { return intent_word_key(r) == intent_word_key(w.lower); });
    });
  });
}

IntentAnswer intent_read_scroll(const std::vector<IntentWord>& words, std::string_view view, std::string_view tab) {
  const bool paging = intent_find_phrase(words, "page down") == 0u || intent_find_phrase(words, "page up") == 0u;
  if (!intent_has_word(words, "scroll") && !paging && !goes_to_a_place(words)) return IntentNotMine{};
  ActionScroll by;
  // "all the way down": as far as it goes, the end.
  const bool all_the_way = intent_find_phrase(words, "all the way").has_value();
  if (intent_has_any_word(words, {"beginning", "start", "top"}) || (all_the_way && intent_has_word(words, "up"))) {
    by = {ActionScroll::Kind::Top, 0};
  } else if (intent_has_any_word(words, {"end", "bottom"}) || (all_the_way && intent_has_word(words, "down"))) {
    by = {ActionScroll::Kind::Bottom, 0};
  } else {
    by = {ActionScroll::Kind::Points, intent_has_word(words, "up") ? -300.0f : 300.0f};
  }
  std::string region = view == "home"          ? "home"
                       : view == "model"       ? "model"
                       : tab == "explanation" ? "explanation"
                                               : "inputs";
  for (const ScrollRegion& row : k_scroll_regions) {
    // By the word's key, so that "the results" names the answer as "the result" does.
    if (std::any_of(row.words.begin(), row.words.end(),
                    [&](std::string_view w) { return !w.empty() && intent_any_word_key(words, intent_word_key(w)); })) {
      region = row.region;
      break;
    }
  }
  // The explanation stands on its own tab: scrolling it from another tab goes there first.
  if (view == "capability" && region == "explanation" && !tab.empty() && tab != "explanation")
    return IntentActions{{act::Tab{ActionTab::Explanation}, act::Scroll{std::move(region), by}}, std::nullopt};
  return intent_one_action(act::Scroll{std::move(region), by});
}

IntentAnswer intent_read_resize(const std::vector<IntentWord>& words) {
  if (!intent_has_any_word(words, {"size", "resize", "window"})) return IntentNotMine{};
  // "a 3x3 DEM window", "the moving window": a noun before "window" makes it another window than the
  // program's, unless a word of sizing says otherwise.
  if (!intent_has_any_word(words, {"size", "resize"})) {
    bool programs = false;
    for (std::size_t i = 0; i < words.size(); ++i)
      if (words[i].lower == "window")
        programs = programs || i == 0 ||
                   intent_listed(words[i - 1].lower, {"the", "this", "a", "my", "your", "app", "program", "main", "whole", "entire"}) ||
                   intent_listed(words[i - 1].lower, intent_known_verbs());
    if (!programs) return IntentNotMine{};
  }
  std::vector<float> numbers;
  for (const IntentWord& w : words) {
    if (const std::optional<float> n = action_read_float32(w.lower)) numbers.push_back(*n);
  }
  if (numbers.size() != 2 || !intent_has_any_word(words, {"by", "x"})) return IntentNotMine{};
  Result<WindowSize, std::string> size = action_parse_window_size(action_float_text(numbers[0]) + "x" + action_float_text(numbers[1]));
  if (!size) return IntentMessage{std::move(size).error()};
  return intent_one_action(act::Resize{size->width, size->height});
}

IntentAnswer intent_read_wait(const std::vector<IntentWord>& words) {
  if (!intent_has_any_word(words, {"pause", "wait", "hold"})) return IntentNotMine{};
  if (words.size() == 1 || intent_find_phrase(words, "until done") || intent_find_phrase(words, "until it is done")) {
    return intent_one_action(act::WaitIdle{});
  }
  std::optional<WrittenNumber> number;
  std::size_t at = 0;
  for (; at < words.size() && !number; ++at) number = written_number_at(words, at);
  if (!number) return IntentNotMine{};
  const std::size_t after = at - 1 + number->used;
  double ms = 0;
  if ((!number->unit && after < words.size() && is_minute_word(words[after].lower)) ||
      (number->unit && *number->unit == "min")) {
    ms = number->value * 60000;
  } else if (!number->unit || *number->unit == "s") {
    ms = number->value * 1000;
  } else if (*number->unit == "ms") {
    ms = number->value;
  } else {
    return IntentNotMine{};
  }
  if (!(ms >= 0 && ms <= k_wait_limit_ms)) return IntentMessage{"a wait is at most 10 minutes"};
  return intent_one_action(act::Wait{static_cast<std::uint64_t>(std::round(ms))});
}

IntentAnswer intent_compute_in(std::string_view view) {
  if (view != "capability") return IntentMessage{std::string(k_no_capability)};
  return intent_one_action(act::Compute{});
}

// Taking back one change: "put it back", "take that back", "switch it back", "revert the distance",
// "put the sun altitude back". A value or a part of the window after "back" ("back to 2 columns", "take
// me back to the inputs") is no taking back.
bool takes_back_a_change(const std::vector<IntentWord>& words) {
  if (words.empty()) return false;
  const std::string& verb = words.front().lower;
  if (verb == "undo") return true;
  const bool names_window = std::any_of(words.begin(), words.end(), [](const IntentWord& w) {
    return intent_listed(w.lower, intent_window_nouns()) || intent_listed(w.lower, intent_figure_nouns()) ||
           intent_listed(w.lower, {"me", "us", "to", "inputs", "explanation", "home", "start"});
  });
  if (names_window || words.size() < 2) return false;
  if (intent_listed(verb, {"revert", "unset", "unchange", "rollback"})) return true;
  std::size_t last = words.size();
  while (last > 1 && intent_listed(words[last - 1].lower, {"again", "please", "now", ".", "!"})) --last;
  // "put it back the way it was": a state before the last change, which the window does not keep.
  // "take back that last edit": the particle before the change it names.
  const bool names_a_change = words[1].lower == "back" && std::any_of(words.begin() + 2, words.begin() + last, [](const IntentWord& w) {
    const std::string key = intent_word_key(w.lower);
    return std::any_of(k_edit_words.begin(), k_edit_words.end(), [&](std::string_view edit) { return intent_word_key(edit) == key; });
  });
  const bool back = words[last - 1].lower == "back" || names_a_change ||
                    (intent_has_word(words, "back") && intent_listed(words[last - 1].lower, {"was", "were", "before"}));
  return back && intent_listed(verb, {"put", "take", "set", "change", "switch", "turn", "bring", "roll", "move", "make"});
}

IntentAnswer intent_read_reset_input(const std::vector<IntentWord>& words, const IntentScreen& screen) {
  if (screen.view != "capability" || !screen.capability_open || words.size() < 3) return IntentNotMine{};
  if (intent_is_question_opener(words.front().lower) || words.back().lower == "?") return IntentNotMine{};
  bool names_example = false;
  bool goes_back = false;
  std::vector<IntentWord> naming;
  for (const IntentWord& w : words) {
    // "starting" and "initial" are words of inputs' names too ("the starting latitude").
    if (intent_listed(w.lower, {"original", "originally", "default", "defaults", "example", "worked"}))
      names_example = true;
    else if (intent_listed(w.lower, k_back_verbs) || intent_listed(w.lower, {"set", "change", "turn", "take"}))
      goes_back = true;
    else if (!intent_listed(w.lower, k_reset_other_words) && !intent_listed(w.lower, {"in", "for", "had", "is"}))
      naming.push_back(w);
  }
  // "revert the ellipsoid to WGS84": going back to a value said is setting it, as "return the latitude to
  // 30" is for the set reader; "revert" alone takes back a change, which is told here.
  const auto to = std::find_if(words.begin() + 1, words.end(), [](const IntentWord& w) { return w.lower == "to"; });
  if (!names_example && words.front().lower == "revert" && to != words.end() && to + 1 != words.end()) {
    std::vector<IntentWord> set = words;
    set.front() = intent_word("set");
    if (IntentAnswer answer = intent_read_set(set, screen); std::holds_alternative<IntentActions>(answer)) return answer;
  }
  if (!names_example || !goes_back) return IntentNotMine{};
  // "set the azimuth to 200, then put it back how the example had it": "it" is the input just set.
  const IntentField* last = naming.empty() && intent_has_any_word(words, {"it", "that"}) ? intent_last_set_field(screen) : nullptr;
  if (naming.empty() && !last) return IntentNotMine{};
  if (std::any_of(naming.begin(), naming.end(), [](const IntentWord& w) { return written_is_numeral(w.lower); }))
    return IntentNotMine{};
  const IntentInputFound found = last ? IntentInputFound{last} : intent_find_input(screen.fields, naming);
  if (const auto* message = std::get_if<IntentMessage>(&found)) return *message;
  const IntentField* const* input = std::get_if<const IntentField*>(&found);
  if (!input) return IntentNotMine{};
  const auto parts = intent_split_open(*screen.capability_open);
  if (!parts) return IntentNotMine{};
  IntentScreen example;
  intent_screen_open(example, parts->first, parts->second);
  const auto own = std::find_if(example.fields.begin(), example.fields.end(),
                                [&](const IntentField& f) { return f.symbol == (*input)->symbol; });
  if (own == example.fields.end())
    return IntentMessage{fmt::format("the worked example has no value of {} to put back; say \"reset\" to put back "
                                     "every input of the worked example",
                                     (*input)->symbol)};
  return intent_one_action(intent_set_action(own->symbol, own->value,
                                             own->unit.empty() ? std::nullopt : std::optional<std::string>(own->unit)));
}

IntentAnswer intent_read_compute_reset(const std::vector<IntentWord>& words, std::string_view view) {
  const std::string text = intent_join_lower(words);
  const bool compute = intent_listed(text, k_compute_phrases);
  const bool reset = intent_is_reset_wording(words);
  // The window keeps no history of changes: taking one back is told so, not read as putting back every
  // input.
  if (!reset && takes_back_a_change(words))
    return IntentMessage{"the window keeps no history to undo: set the input again, or say \"reset\" to put back "
                         "every input of the worked example"};
  if (!compute && !reset) return IntentNotMine{};
  if (compute) return intent_compute_in(view);
  if (view != "capability") return IntentMessage{std::string(k_no_capability)};
  return intent_one_action(act::Reset{});
}

}  // namespace telvar::desktop
