// Word knowledge of a question beside its numbers: where the clause that asks for a quantity lies, the head
// words of the phrase after an asking word, and the words that name an input, an output or a capability.
// Pure functions of their arguments.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ask/token.h"
#include "ask/words.h"

namespace telvar {

struct InputSpec;

extern const std::array<std::string_view, 14> k_ask_question_words;
extern const std::array<std::string_view, 51> k_ask_lead_words;
extern const std::array<std::string_view, 31> k_ask_head_fillers;
extern const std::array<std::string_view, 59> k_ask_connectives;
extern const std::array<std::string_view, 5> k_ask_link_words;
extern const std::array<std::string_view, 10> k_ask_qualifier_skips;
// Words that name data in general rather than a particular quantity.
extern const std::array<std::string_view, 28> k_ask_collection_words;

bool ask_is_question_word(std::string_view word);
// A word that places one thing relative to another ("along", "across", "towards"): it tells no capability
// by itself; the line or place after it does.
bool ask_is_relation_word(std::string_view word);
// "near", "close", "beside": a word that says where a thing given lies, beside another.
bool ask_is_nearness_word(std::string_view word);
// "what bearing takes a ship ...": token i is a verb that ends the asked phrase (a word in "s" before an
// article, a pronoun or a place's name, where a noun phrase would go on with a noun).
bool ask_is_verb_before_object(const std::vector<AskToken>& tokens, std::size_t i);
std::string ask_without_apostrophes(std::string_view word);
bool ask_is_collection_word(std::string_view word);

// Words as written in lower case, apostrophes removed, not normalised.
struct AskPhraseWords {
  std::vector<std::string> head;       // at most 8
  std::vector<std::string> qualifier;  // at most 6
  std::vector<std::string> typed;      // the head words as the question wrote them, lower case
  std::vector<std::string> typed_qualifier;  // the qualifier words as written, lower case
};

struct AskWordPiece {
  std::string word;                   // normalised
  std::optional<std::string> source;  // the hyphenated word it was cut from
  friend bool operator==(const AskWordPiece&, const AskWordPiece&) = default;
};

// [start, end) of the asked clause: from the last asking word to the first closing sign after it.
std::pair<std::size_t, std::size_t> ask_question_start(const std::vector<AskToken>& tokens);
// `past_glosses`: the words are a question's asked clause, where "Earth-centred (ECEF) Z" goes on past a
// single bracketed word.
AskPhraseWords ask_phrase_words(const std::vector<AskToken>& tokens, std::size_t start, std::size_t limit,
                                bool past_glosses = false);
// The head words of the asked phrase; empty when the question does not ask for a quantity in words.
std::vector<std::string> ask_asked_words(const std::vector<AskToken>& tokens);
AskWordSet ask_input_words(const InputSpec& input);
// The whole names an input is written by ("false northing", "focal length"), normalised word by word:
// its meaning before any parenthesis or comma, and its symbol's pieces, each of two content words or more
// and neither opening nor ending with a stop word.
std::vector<std::vector<std::string>> ask_input_names(const InputSpec& input);
// The unit a pure-number input's meaning states in its closing brackets ("W/(m^2 sr um)" of "spectral
// radiance (W/(m^2 sr um))"); empty when there is none. Ranges and notes there ("0-1", "decimal degrees")
// are no unit.
std::string ask_stated_unit(const InputSpec& input);
// The symbol lower-cased and cut at "_", each non-empty piece normalised into the set.
void ask_add_symbol_pieces(AskWordSet& set, std::string_view symbol);
std::vector<std::string> ask_words_of_text(std::string_view text);
// The word of a capability's own that a word people use asks for, in normalised forms: a journey's
// "sail" asks the "destination", a "satellite" seen from the ground the "look" angles; or nothing.
std::optional<std::string_view> ask_word_asks(std::string_view word);
std::vector<AskWordPiece> ask_name_words(std::string_view text);
bool ask_is_content_word(std::string_view word);
void ask_add_content_word(AskWordSet& set, std::string_view word);
// Consumes words[pos...] up to and including the returned one.
std::optional<std::string> ask_content_word_filter_next(std::span<const std::string> words, std::size_t& pos,
                                                        const AskWordSet& excluded);
AskWordSet ask_word_set_from(std::vector<std::string> words);
std::size_t ask_word_set_overlap(const AskWordSet& a, const AskWordSet& b);
// Every word token's lower text cut at "-", apostrophes removed, empty pieces skipped, repeats kept.
std::vector<std::string> ask_question_words(const std::vector<AskToken>& tokens);

}  // namespace telvar
