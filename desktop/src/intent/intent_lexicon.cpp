#include "intent/intent_lexicon.h"

#include <algorithm>
#include <array>

#include "ask/typo.h"

namespace telvar::desktop {

namespace {

constexpr std::array<std::string_view, 17> k_set_verbs = {"set",   "put",    "use",    "let",    "try",     "make",
                                                          "type",  "give",   "fill",   "enter",  "change",  "assign",
                                                          "update", "switch", "replace", "swap", "exchange"};
constexpr std::array<std::string_view, 27> k_change_verbs = {
    "double", "halve",  "triple", "treble",   "quadruple", "multiply", "divide", "add",   "subtract",
    "take",   "grow",   "lift",   "bump",     "raise",     "boost",    "increase", "cut", "drop",
    "lower",  "reduce", "shrink", "lessen",   "decrease",  "decrement", "turn",  "move", "shift"};
constexpr std::array<std::string_view, 11> k_linking = {"to", "=", "as", "is", "be", "are", "equal", "equals",
                                                        "into", "becomes", "should"};
constexpr std::array<std::string_view, 4> k_linking_prepositions = {"at", "of", "on", "with"};
constexpr std::array<std::string_view, 4> k_separators = {",", ";", "and", "then"};
constexpr std::array<std::string_view, 13> k_question_words = {"what",  "which",   "how",   "why",    "where",
                                                               "when",  "who",     "whose", "whats", "what's",
                                                               "where's", "wheres", "how's"};
constexpr std::array<std::string_view, 9> k_courtesy = {"please", "plz",   "pls", "plse",  "kindly",
                                                        "thanks", "thank", "thx", "cheers"};
constexpr std::array<std::string_view, 16> k_window_nouns = {"tab",    "app",    "menu",    "mode",       "page",
                                                             "theme",  "click",  "button",  "window",     "screen",
                                                             "scroll", "figure", "search",  "sidebar",    "screenshot",
                                                             "navigation"};
// Each noun of a figure beside its plural; "fig" is what "fig." leaves. The first ones name nothing but a
// figure; "picture", "image", "map", "drawing" and "scatterplot" are words of capability names as well.
constexpr std::size_t k_figure_kinds = 11;
constexpr std::size_t k_figure_only_kinds = 6;
constexpr std::array<std::string_view, 2 * k_figure_kinds> k_figure_nouns = {
    "figure",  "figures",  "fig",   "figs",   "plot", "plots", "graph",   "graphs",   "chart", "charts",
    "diagram", "diagrams", "picture", "pictures", "image", "images", "map", "maps", "drawing", "drawings",
    "scatterplot", "scatterplots"};
constexpr std::array<std::string_view, k_figure_kinds> figure_nouns_in_form(std::size_t form) {
  std::array<std::string_view, k_figure_kinds> nouns{};
  for (std::size_t i = 0; i < k_figure_kinds; ++i) nouns[i] = k_figure_nouns[2 * i + form];
  return nouns;
}
constexpr std::array<std::string_view, k_figure_kinds> k_single_figure_nouns = figure_nouns_in_form(0);
constexpr std::array<std::string_view, k_figure_kinds> k_plural_figure_nouns = figure_nouns_in_form(1);
// The shades of the theme, dark ones then light ones; the typo rule mends a word to them as to a verb.
constexpr std::size_t k_dark_shades = 4;
constexpr std::array<std::string_view, 10> k_shades = {"dark", "night", "black", "darker", "day",
                                                       "light", "white", "bright", "lighter", "brighter"};
constexpr std::array<std::string_view, 16> k_window_verbs = {
    "show",  "open",   "close", "enlarge", "display", "view",   "hide",    "zoom",
    "reset", "compute", "search", "explain", "scroll", "switch", "calculate", "screenshot"};
// Words that ask for a figure larger; "full" stands for "full screen" and "full size", "blow" for "blow up".
constexpr std::array<std::string_view, 16> k_enlarge_words = {
    "big",     "bigger",  "large",    "larger",   "huge",       "expand",   "closer", "enlarge", "magnify",
    "maximize", "maximise", "fullscreen", "fullsize", "full",   "blow",     "zoom"};
// A wish for what the page should use, said around a choice: "I'd rather have the uniform one".
constexpr std::array<std::string_view, 16> k_wishing = {"i",    "we",   "i'd",   "id",     "we'd", "want",
                                                        "need", "like", "would", "rather", "prefer", "have",
                                                        "get",  "go",   "one",   "it"};
constexpr std::array<std::string_view, 15> k_leaving = {"from",        "not",   "instead of", "rather than",
                                                        "in place of", "over", "replace",   "without",
                                                        // "the ellipsoid that isn't WGS84", "any other than GRS80"
                                                        "isn't", "isnt", "aren't", "other than", "except",
                                                        "apart from", "anything but"};
// "swap WGS84 for GRS80": the choice after "for" is the one taken.
constexpr std::array<std::string_view, 5> k_taking = {"to", "into", "with", "by", "for"};
// Going back to a value sets it: "go back to mollweide", "back to 2 columns", "revert to WGS84".
constexpr std::array<std::string_view, 12> k_going_back = {
    "go back to",     "going back to",     "back to",        "switch back to", "change back to", "change it back to",
    "set back to",    "set it back to",    "put it back to", "return to",      "revert to",      "revert back to"};
// A question about what the user gave, not what the page computed: "the supply nodes in the inputs",
// "what k0 did they put in", "what did I set the radius to".
constexpr std::array<std::string_view, 22> k_given = {"input", "inputs",   "entered", "enter",  "typed", "type", "given",
                                                      "gave",  "supplied", "put",     "set",    "start", "inputted",
                                                      "give",  "provide",  "provided", "specified", "use", "used", "using",
                                                      "ask", "asked"};

// The page's own work first ("convert -22.9, -43.2"), then the plain verbs of a clause that gives it a point.
constexpr std::array<std::string_view, 10> k_work_verbs = {"convert", "transform", "project", "encode", "compute",
                                                           "calculate", "locate", "map", "do", "try"};
constexpr std::size_t k_page_work_verbs = 8;

// Verbs of leaving a thing out ("leave each location out of its own neighbourhood", "the version that
// excludes ..."): a choice they stand before is the one not wanted, and a clause they lead is no description.
constexpr std::array<std::string_view, 11> k_leaving_out = {"leave", "leaves", "leaving", "exclude", "excludes", "omit",
                                                           "omits", "omitting", "drop",  "drops",    "dropping"};
constexpr std::array<std::string_view, 9> k_as_they_stand = {"as given", "as is",     "as they are", "as it is", "as they stand",
                                                           "unchanged", "untouched", "as entered",  "as typed"};

// The verbs a clause may start with, for mending a typo in the first word: "full" is no typo of "fill".
const std::vector<std::string_view>& known_verbs() {
  static const std::vector<std::string_view> verbs = [] {
    std::vector<std::string_view> all;
    for (auto list : {std::span<const std::string_view>(k_set_verbs), std::span<const std::string_view>(k_change_verbs),
                      std::span<const std::string_view>(k_window_verbs), std::span<const std::string_view>(k_enlarge_words)})
      for (std::string_view w : list)
        if (std::find(all.begin(), all.end(), w) == all.end()) all.push_back(w);
    return all;
  }();
  return verbs;
}

}  // namespace

std::span<const std::string_view> intent_set_verbs() { return k_set_verbs; }
std::span<const std::string_view> intent_as_they_stand_phrases() { return k_as_they_stand; }
std::span<const std::string_view> intent_leaving_out_verbs() { return k_leaving_out; }
std::span<const std::string_view> intent_change_verbs() { return k_change_verbs; }
std::span<const std::string_view> intent_linking_words() { return k_linking; }
std::span<const std::string_view> intent_linking_prepositions() { return k_linking_prepositions; }
std::span<const std::string_view> intent_clause_separators() { return k_separators; }
std::span<const std::string_view> intent_question_openers() { return k_question_words; }
std::span<const std::string_view> intent_courtesy_words() { return k_courtesy; }
std::span<const std::string_view> intent_window_nouns() { return k_window_nouns; }
std::span<const std::string_view> intent_figure_nouns() { return k_figure_nouns; }
std::span<const std::string_view> intent_single_figure_nouns() { return k_single_figure_nouns; }
std::span<const std::string_view> intent_plural_figure_nouns() { return k_plural_figure_nouns; }
std::span<const std::string_view> intent_figure_only_nouns() {
  return std::span<const std::string_view>(k_figure_nouns).first(2 * k_figure_only_kinds);
}
std::span<const std::string_view> intent_dark_words() { return std::span<const std::string_view>(k_shades).first(k_dark_shades); }
std::span<const std::string_view> intent_light_words() { return std::span<const std::string_view>(k_shades).subspan(k_dark_shades); }
std::span<const std::string_view> intent_shade_words() { return k_shades; }
std::span<const std::string_view> intent_window_verbs() { return k_window_verbs; }
std::span<const std::string_view> intent_enlarge_words() { return k_enlarge_words; }
std::span<const std::string_view> intent_leaving_phrases() { return k_leaving; }
std::span<const std::string_view> intent_wishing_words() { return k_wishing; }
std::span<const std::string_view> intent_taking_words() { return k_taking; }
std::span<const std::string_view> intent_given_words() { return k_given; }
std::span<const std::string_view> intent_page_work_verbs() {
  return std::span<const std::string_view>(k_work_verbs).first(k_page_work_verbs);
}
std::span<const std::string_view> intent_point_clause_verbs() { return k_work_verbs; }
std::span<const std::string_view> intent_going_back_phrases() { return k_going_back; }
std::span<const std::string_view> intent_known_verbs() { return known_verbs(); }

bool intent_is_set_verb(std::string_view lower) { return intent_listed(lower, k_set_verbs); }
bool intent_is_change_verb(std::string_view lower) { return intent_listed(lower, k_change_verbs); }
bool intent_is_linking_word(std::string_view lower) { return intent_listed(lower, k_linking); }
bool intent_is_clause_separator(std::string_view lower) { return intent_listed(lower, k_separators); }
bool intent_is_question_opener(std::string_view lower) { return intent_listed(lower, k_question_words); }

bool intent_asks_count(const std::vector<IntentWord>& words) {
  return words.size() >= 3 && words[0].lower == "number" && words[1].lower == "of";
}

namespace {

// The one word of the list that the typed word misses by a typo; none for the word itself or for two.
template <class List>
std::optional<std::string_view> typo_in(std::string_view typed, const List& known) {
  std::optional<std::string_view> found;
  for (std::string_view word : known) {
    if (word == typed) return std::nullopt;
    if (!ask_is_typo(typed, word)) continue;
    if (found && *found != word) return std::nullopt;
    found = word;
  }
  return found;
}

}  // namespace

std::optional<std::string_view> intent_typo_of(std::string_view typed, std::span<const std::string_view> known) {
  return typo_in(typed, known);
}

std::optional<std::string> intent_typo_of(std::string_view typed, const std::vector<std::string>& known) {
  if (const auto found = typo_in(typed, known)) return std::string(*found);
  return std::nullopt;
}

bool intent_same_or_typo(std::string_view typed, std::string_view known) {
  return typed == known || ask_is_typo(typed, known);
}

}  // namespace telvar::desktop
