// The vocabulary layer of the question reader: one canonical form per word, the stop words, the content
// words of a text, word sets, and the courtesy phrases and closing punctuation trimmed from a question.
// The index, the search and every reader must use these same operations, or words never meet.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ask/token.h"

namespace telvar {

extern const std::array<std::string_view, 110> k_ask_stop_words;

bool ask_is_stop_word(std::string_view word);

// Greek letters to their names and simple plurals to singulars ("pixels" -> "pixel"); case untouched.
std::string ask_normalize_word(std::string_view word);

// Normalised content words of a text, in order, duplicates kept; a hyphenated word also gives its pieces.
std::vector<std::string> ask_content_words(std::string_view text);

// A term of the trade said in plain words: "geodesic" is the shortest path or route over the Earth. The
// plain words (normalised) a question uses for the term; empty for a word that has no such gloss.
std::vector<std::string_view> ask_term_gloss(std::string_view word);
// The gloss words of every content word of a text, joined by blanks (empty when none has a gloss).
std::string ask_gloss_of_text(std::string_view text);

using AskWordSet = std::unordered_set<std::string>;

// True when an equal word was already in the set.
bool ask_word_set_insert(AskWordSet& set, std::string word);
void ask_word_set_extend(AskWordSet& set, std::vector<std::string> words);

// The kept range [start, end) of a question's tokens: leading courtesy phrases ("please", "could you",
// "what is") and closing '.', '?' and '!' left out.
std::pair<std::size_t, std::size_t> ask_trim_question(const std::vector<AskToken>& tokens);

}  // namespace telvar
