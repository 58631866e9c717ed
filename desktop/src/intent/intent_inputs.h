// Which input of the open capability some words name ("the collector resistance", "R1", "base
// current"): first by a symbol among the words, then by the words of the inputs' meanings. The same
// keys find answer values by their meanings.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

struct IntentNoInput {};
// The named input (a pointer into the given list), no input, or a message that the reader answers with.
using IntentInputFound = std::variant<const IntentField*, IntentNoInput, IntentMessage>;

IntentInputFound intent_find_input(const std::vector<IntentField>& inputs, const std::vector<IntentWord>& words);
// True when the word names the symbol of one of the inputs (a one-character symbol only in its own case).
bool intent_names_a_symbol(const std::vector<IntentField>& inputs, const IntentWord& word);
// The input that the last planned Set named, while the screen still lists it ("it", "that").
const IntentField* intent_last_set_field(const IntentScreen& screen);

// Words that never name an input by meaning ("the", "value", "one", ...).
std::span<const std::string_view> intent_stop_words();
// The lower forms that are no stop words and hold a letter or digit, in order.
std::vector<std::string> intent_content_words(const std::vector<std::string>& lower_words);
// Each content word cut at "-", each piece keyed; empty keys left out.
std::vector<std::string> intent_query_keys(const std::vector<std::string>& content_words);
// The keys of the runs of letters and digits of a text.
std::vector<std::string> intent_text_keys(std::string_view text);
// True when two keys are one word's, equal or of the same first five letters, its stem ("draini" of
// "draining" and "drain"; "shoppe" and "shoppi").
bool intent_same_stem(std::string_view key, std::string_view other);
// The values whose meaning's keys equal the query keys, in order.
std::vector<const IntentAnswerValue*> intent_values_named_exactly(const std::vector<IntentAnswerValue>& values,
                                                                  const std::vector<std::string>& keys);
// The values whose meaning's keys hold every query key; none for no query keys.
std::vector<const IntentAnswerValue*> intent_values_named(const std::vector<IntentAnswerValue>& values,
                                                          const std::vector<std::string>& keys);

}  // namespace telvar::desktop
