// Clauses that ask for a quantity of the open capability ("solve for R1", "work out C2") and questions
// about what the window shows ("where am I", "what is the theme", "what is R1 set to"), answered from
// the screen record alone.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

struct Output;

// One Find action for the named input, when the page shows a quantity to find; else not mine.
IntentAnswer intent_read_solve_for(const std::vector<IntentWord>& words, const IntentScreen& screen);

// "lat1 (latitude of the start point) is set to 52.2.": an input with its value, as a reply says it.
std::string intent_input_sentence(const IntentField& input);

// A reply read from the screen record, or not mine; never a message.
IntentAnswer intent_read_screen_question(const std::vector<IntentWord>& words, const IntentScreen& screen);
// How a value is asked for: the words its kind goes by ("how far": distance), the unit wanted, and
// whether the value that answers to most of the words will do.
struct IntentValueAsk {
  std::span<const std::string_view> implied;
  std::optional<std::string> unit;
  bool loose = true;
  // "where is the midpoint": a place, so every value the words name (its latitude and longitude).
  bool every = false;
  // "which nodes are reached": the members, not how many there are.
  bool members = false;
  // "what latitude is in there now": the words ask what the form holds, so an input as well named as a
  // value is the one meant.
  bool entered = false;
  // "how uncertain is the estimate": the adjective (the one word of `implied`) asks something of the
  // value named, so a value that is not itself of that kind is no answer.
  bool of_a_kind = false;
  // The whole question, where words cut from `asked` still say which end of a way is meant ("which way
  // do I set off").
  std::span<const IntentWord> question{};
};
// The reply for the value or input that asked words name on the page, or not mine.
IntentAnswer intent_page_value_reply(const std::vector<IntentWord>& asked, const IntentScreen& screen,
                                     const IntentValueAsk& how);
// A clause that only names a value on screen ("the p value", "expected G", "lon2 in km"): its reply.
IntentAnswer intent_read_terse_question(const std::vector<IntentWord>& words, const IntentScreen& screen);
// The words whose lower form is no filler of a question.
std::vector<IntentWord> intent_question_words(const std::vector<IntentWord>& words);
std::vector<std::string> intent_lower_forms(const std::vector<IntentWord>& words);
// "Collector current (IC) is 1.5 mA."
std::string intent_value_sentence(const IntentAnswerValue& value);
// "base current (IB), collector current (IC)"
std::string intent_value_list(const std::vector<const IntentAnswerValue*>& values);
const IntentAnswerValue* intent_value_by_symbol(const std::vector<IntentAnswerValue>& values,
                                                const std::vector<IntentWord>& words);
const Output* intent_find_output(const std::vector<Output>& outputs, const std::vector<std::string>& keys,
                                 const std::vector<IntentWord>& words);
// The parts before and after the first "/".
std::optional<std::pair<std::string, std::string>> intent_split_open(std::string_view text);

}  // namespace telvar::desktop
