// The words of the sentence reader by the part they play, each list here once: every reader takes its
// words from these, so that a verb that sets a value in one reader sets it in all of them. The one typo
// rule (the search's) mends a word that misses a listed one.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intent/intent_words.h"

namespace telvar::desktop {

// Verbs that give an input a value: "set", "put", "use", ...
std::span<const std::string_view> intent_set_verbs();
// Verbs that change a value by an amount or a factor: "increase", "double", "move", ...
std::span<const std::string_view> intent_change_verbs();
// Words between an input's name and its value: "to", "=", "is", "be", ...
std::span<const std::string_view> intent_linking_words();
// Prepositions that link a name to its value when no linking word does: "at", "of", "on", "with".
std::span<const std::string_view> intent_linking_prepositions();
// Words that cut a sentence into clauses: ",", ";", "and", "then".
std::span<const std::string_view> intent_clause_separators();
// Words that open a question: "what", "which", "how", ...
std::span<const std::string_view> intent_question_openers();
// Courtesy that carries no meaning wherever it stands: "please", "plz", "thanks", ...
std::span<const std::string_view> intent_courtesy_words();
// Nouns of the window's parts: "tab", "sidebar", "figure", ...
std::span<const std::string_view> intent_window_nouns();
// Nouns that call for a figure by its kind: "figure", "fig", "plot", "chart", "picture", "map", ...,
// each with its plural; the singular ones alone, and the plural ones alone.
std::span<const std::string_view> intent_figure_nouns();
std::span<const std::string_view> intent_single_figure_nouns();
std::span<const std::string_view> intent_plural_figure_nouns();
// The figure nouns, singular and plural, that name nothing but a figure ("figure", "plot", "chart", ...),
// unlike "map" or "image", which are words of capability names too.
std::span<const std::string_view> intent_figure_only_nouns();
// Verbs that act on the window: "show", "open", "close", "enlarge", ...
std::span<const std::string_view> intent_window_verbs();
// Words that ask for a figure larger: "enlarge", "bigger", "maximise", "full" (screen, size), "blow" (up), ...
std::span<const std::string_view> intent_enlarge_words();
// Words that state the choice left behind next to the one meant: "from", "not", "instead of", ...
std::span<const std::string_view> intent_leaving_phrases();
// Words that wish for a choice without a verb of setting: "i", "want", "need", "rather", "one", ...
std::span<const std::string_view> intent_wishing_words();
// Words after which the choice meant stands when two are named: "to", "into", "with", "by".
std::span<const std::string_view> intent_taking_words();
// Phrases that go back to a value, which sets it: "go back to", "back to", "revert to", ...
std::span<const std::string_view> intent_going_back_phrases();
// Words that make a question one about what the user gave: "input", "entered", "put", "set", ...
std::span<const std::string_view> intent_given_words();

// Verbs of a page's own work done on a point: "convert", "transform", "project", "encode", ...; and those
// with the plain verbs that open such a clause as well ("do", "try").
std::span<const std::string_view> intent_page_work_verbs();
std::span<const std::string_view> intent_point_clause_verbs();

// Phrases that keep values as they stand rather than choose a change of them: "as given", "as is", ...
std::span<const std::string_view> intent_as_they_stand_phrases();
std::span<const std::string_view> intent_leaving_out_verbs();

bool intent_is_set_verb(std::string_view lower);
bool intent_is_change_verb(std::string_view lower);
bool intent_is_linking_word(std::string_view lower);
bool intent_is_clause_separator(std::string_view lower);
bool intent_is_question_opener(std::string_view lower);
// "number of inputs": a count asked without a question word.
bool intent_asks_count(const std::vector<IntentWord>& words);

// The known word that the typed word misses by a typo under the search's rule, when exactly one does.
std::optional<std::string_view> intent_typo_of(std::string_view typed, std::span<const std::string_view> known);
std::optional<std::string> intent_typo_of(std::string_view typed, const std::vector<std::string>& known);
// True when the typed word is the known one or a typo of it.
bool intent_same_or_typo(std::string_view typed, std::string_view known);

// The words of a dark theme ("dark", "night", ...), of a light one, and both together.
std::span<const std::string_view> intent_dark_words();
std::span<const std::string_view> intent_light_words();
std::span<const std::string_view> intent_shade_words();

// The verbs of the lists above: what a clause's first word is mended to when it is a typo of one.
std::span<const std::string_view> intent_known_verbs();

}  // namespace telvar::desktop
