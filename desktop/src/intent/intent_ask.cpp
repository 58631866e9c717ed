/*
 * Decides whether a sentence is a question that brings its own values, and words the reply when
 * the page has no answer. The first needs the search to read the sentence as a capability, and at
 * least one value of that reading to stand in the sentence itself. The reply describes what the
 * screen holds at that moment.
 */
#include "intent/intent_ask.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include <fmt/format.h>

#include "action/action_readers.h"
#include "base/unicode.h"
#include "ask/written_values.h"
#include "intent/intent_questions.h"
#include "intent/intent_set.h"
#include "search/question_reading.h"

namespace telvar::desktop {

namespace {

// The exact test lets equal infinities match, whose difference is not a number. Otherwise the
// larger size sets the tolerance: 1000 and 1000.0000005 match, as 5e-7 is below 1e-6.
bool same_number(double a, double b) { return a == b || std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

// A value the reading placed that the sentence itself writes: its number, or its text as a word.
bool written_in(const ReadValue& value, const std::vector<IntentWord>& words) {
  // A value that reads as a number is compared only as a number, so its spelling in the sentence
  // may differ.
  if (const std::optional<double> number = action_read_float64(unicode::trim_white_space(value.value))) {
    for (std::size_t i = 0; i < words.size(); ++i)
      if (const std::optional<WrittenNumber> read = written_number_at(words, i); read && same_number(read->value, *number))
        return true;
    return false;
  }
  const std::string text = unicode::lower(unicode::trim_white_space(value.value));
  return !text.empty() && intent_has_word(words, text);
}

}  // namespace

bool intent_ask_has_own_values(std::string_view sentence, const std::vector<IntentWord>& words,
                               const IntentScreen& screen) {
  const Reading reading = search_read_question(sentence);
  const ReadAs* read = std::get_if<ReadAs>(&reading);
  if (read == nullptr) return false;
  // On the capability's own page a value is enough; elsewhere the sentence must also ask
  // something.
  const bool same = screen.capability_open == read->hit.model_id + "/" + read->hit.key;
  if (!same && !intent_asks_something(words)) return false;
  return std::any_of(read->values.begin(), read->values.end(),
                     [&](const ReadValue& value) { return written_in(value, words); });
}

bool intent_asks_something(const std::vector<IntentWord>& words) {
  // front() below needs at least one word.
  if (words.empty()) return false;
  return intent_has_word(words, "?") ||
         intent_listed(words.front().lower, {"what", "what's", "whats", "which", "how", "is", "are", "does", "do",
                                             "can", "where", "why", "who", "when", "tell", "give"});
}

std::string intent_page_shows(std::string_view sentence, const IntentScreen& screen) {
  const std::string asked = fmt::format("The page has no answer to \"{}\"", unicode::echo_cut(sentence));
  // Values on the screen come first, whatever answer_state says.
  if (!screen.answer_values.empty()) {
    std::vector<const IntentAnswerValue*> values;
    for (const IntentAnswerValue& value : screen.answer_values) values.push_back(&value);
    return fmt::format("{}: it shows {}.", asked, intent_value_list(values));
  }
  if (screen.answer_state == "refused")
    return fmt::format("{}: it shows no answer now ({}); its inputs are {}.", asked, screen.answer_message,
                       intent_input_list(screen.fields));
  return fmt::format("{}: it shows no values now; its inputs are {}.", asked, intent_input_list(screen.fields));
}

}  // namespace telvar::desktop
