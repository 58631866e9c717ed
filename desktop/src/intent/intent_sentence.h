// The sentence reader: one sentence in plain words ("open the BJT and set R1 to 120 ohm") becomes the
// actions that carry it out and an optional reply, or the message why it cannot be carried out. The
// sentence is cut into clauses, each clause goes to the phrase readers in their fixed order, and the
// screen record follows each planned action so later clauses see the page they will act on. A sentence
// that sets or changes an input, or acts on the open page, never turns into a question: a clause not
// understood is named, beside the plan of the others.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/action.h"
#include "base/json.h"
#include "base/result.h"
#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

struct IntentReading {
  std::vector<Action> actions;
  std::optional<std::string> reply;
  // The message naming the clauses that were not understood, when the others were read: the actions
  // are then a plan to show, not to run.
  std::optional<std::string> unread;
};

// The most words a sentence may have; a longer one is refused before it is read.
inline constexpr std::size_t k_intent_sentence_most_words = 2000;

// The sentence read against what the window shows (action_intent_screen), planned on that copy; the error is
// the message for the user.
Result<IntentReading, std::string> intent_read_sentence(std::string_view sentence, IntentScreen screen);
// The same against a snapshot a script saved.
Result<IntentReading, std::string> intent_read_sentence(std::string_view sentence, const Json& snapshot);

// The words of a sentence: punctuation set apart, "1,000" as one number, "1600x1000" and "120ohm" cut.
std::vector<IntentWord> intent_sentence_words(std::string_view sentence);
// The clauses of sentence words, cut at ",", ";", "and", "then" and "after that", but never inside the
// name of a capability ("slope and aspect"), nor, given the screen, of a figure on it.
std::vector<std::vector<IntentWord>> intent_clauses(const std::vector<IntentWord>& words);
std::vector<std::vector<IntentWord>> intent_clauses(const std::vector<IntentWord>& words, const IntentScreen& screen);
// True when the words read as a question for the model rather than an instruction to the window.
bool intent_looks_like_question(const std::vector<IntentWord>& words);
// The typed forms of the words that look like input symbols ("R1", "VCC"), in clause order.
std::vector<std::string> intent_symbol_words(const std::vector<std::vector<IntentWord>>& clauses);
// One clause through the phrase readers in their order, as a sentence of that one clause reads it.
IntentAnswer intent_read_clause(const std::vector<IntentWord>& clause, IntentScreen& screen);
// The clause readers in the order a clause is offered to them, each by its name and what it takes.
struct IntentReaderEntry {
  std::string_view name;
  std::string_view takes;
};
std::vector<IntentReaderEntry> intent_clause_readers();
// The reader of that name alone on a clause; not mine for a name no reader has.
IntentAnswer intent_read_with(std::string_view reader, const std::vector<IntentWord>& clause, IntentScreen& screen);
// The record after one planned action.
void intent_apply_action(IntentScreen& screen, const Action& action);

}  // namespace telvar::desktop
