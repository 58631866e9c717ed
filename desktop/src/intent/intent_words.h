// The words of a sentence as the intent reader sees them, and the small word operations that every
// phrase reader shares: the word key that makes "Figures", "figure" and "figure." one word, joining the
// typed forms back into a text, and finding a fixed phrase among the words.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ask/written_values.h"

namespace telvar::desktop {

// One word of a sentence, as the engine's reader of written values takes it.
using IntentWord = WrittenWord;

// A word from its typed form, with its full Unicode lower-casing.
IntentWord intent_word(std::string_view typed);

// The text trimmed of characters that are neither letters nor digits, lower-cased, a plural "s" dropped
// (not from "ss", nor from three bytes or fewer), then its first six characters.
std::string intent_word_key(std::string_view text);
// True when the key of some word's lower form equals the key of the text.
bool intent_any_word_key(const std::vector<IntentWord>& words, std::string_view text);
// The typed forms joined with single blanks.
std::string intent_join_typed(const std::vector<IntentWord>& words);
// The lower forms joined with single blanks.
std::string intent_join_lower(const std::vector<IntentWord>& words);
// True when some word's lower form is the word, or one of the words.
bool intent_has_word(const std::vector<IntentWord>& words, std::string_view word);
bool intent_has_any_word(const std::vector<IntentWord>& words, std::initializer_list<std::string_view> list);
bool intent_has_any_word(const std::vector<IntentWord>& words, std::span<const std::string_view> list);
// True when the text is one of the list's.
bool intent_listed(std::string_view word, std::initializer_list<std::string_view> list);
bool intent_listed(std::string_view word, std::span<const std::string_view> list);
// The words from `from` up to `to`, both held to the number of words.
std::vector<IntentWord> intent_words_between(const std::vector<IntentWord>& words, std::size_t from, std::size_t to);
// The first index at which the lower forms equal the phrase's blank-separated pieces, in order.
std::optional<std::size_t> intent_find_phrase(const std::vector<IntentWord>& words, std::string_view phrase);

// The words covered by the first phrase of the list that stands at the start of the words: the most
// words among it and every later phrase that also stands there; nothing when none does.
std::optional<std::size_t> intent_leading_phrase_words(const std::vector<IntentWord>& words,
                                                       std::span<const std::string_view> phrases);

}  // namespace telvar::desktop
