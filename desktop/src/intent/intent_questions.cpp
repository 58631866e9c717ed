#include "intent/intent_questions.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>

#include "base/unicode.h"
#include "data/catalog.h"
#include "intent/intent_inputs.h"
#include "intent/intent_numbers.h"

namespace telvar::desktop {
namespace {

constexpr std::array<std::string_view, 6> k_solve_phrases = {"solve for", "find", "calculate",
                                                             "compute",   "get",  "work out"};

constexpr std::array<std::string_view, 9> k_where_questions = {
    "where am i",   "what is open",          "what is on screen",      "what's open",     "what am i looking at",
    "what is this", "what page is this", "which capability is this", "what's on screen"};

constexpr std::array<std::string_view, 19> k_opening_phrases = {
    "what is",     "what's",  "whats",   "what are", "how much is", "how big is",    "how large is",
    "how high is", "tell me", "show me", "give me",  "read me",     "say",           "what does",
    "what value is", "what was", "how much", "what",  "value of"};

constexpr std::array<std::string_view, 20> k_question_filler = {
    "?",     "to",    "be",    "on",     "at",     "now",   "out",    "set",     "here",   "come",
    "used",  "equal", "shown", "right",  "given",  "typed", "equals", "screen",  "entered", "currently"};

constexpr std::array<std::string_view, 4> k_where_subjects = {"open", "this", "this page", "where am i"};
constexpr std::array<std::string_view, 3> k_theme_subjects = {"mode", "theme", "the theme"};
constexpr std::array<std::string_view, 7> k_answer_subjects = {"it",         "answer",     "result",    "output",
                                                               "the answer", "the result", "the output"};

std::string where_reply(const IntentScreen& screen) {
  std::string path;
  for (const std::string& name : screen.path_names) path += (path.empty() ? "" : " / ") + name;
  return fmt::format("On screen: {}.", path.empty() ? "the home page" : path);
}

std::string unit_suffix(const std::string& unit) { return unit.empty() ? std::string() : " " + unit; }

IntentAnswer input_reply(const IntentField& input) {
  return intent_reply(
      fmt::format("{} ({}) is set to {}{}.", input.symbol, input.meaning, input.value, unit_suffix(input.unit)));
}

void strip_leading(std::string& subject, std::string_view prefix) {
  while (subject.starts_with(prefix)) subject.erase(0, prefix.size());
}

}  // namespace

IntentAnswer intent_read_solve_for(const std::vector<IntentWord>& words, const IntentScreen& screen) {
  const std::optional<std::size_t> covered = intent_leading_phrase_words(words, k_solve_phrases);
  if (!covered || *covered >= words.size()) return IntentNotMine{};
  const std::vector<IntentWord> rest(words.begin() + static_cast<std::ptrdiff_t>(*covered), words.end());
  if (std::any_of(rest.begin(), rest.end(),
                  [](const IntentWord& w) { return w.lower == "=" || intent_is_numeral(w.lower); })) {
    return IntentNotMine{};
  }
  if (!screen.find_shown) return IntentNotMine{};
  const IntentInputFound found = intent_find_input(screen.fields, rest);
  const IntentField* const* input = std::get_if<const IntentField*>(&found);
  if (!input) return IntentNotMine{};
  IntentActions answer;
  answer.actions.push_back(act::Find{(*input)->symbol});
  return answer;
}

std::vector<IntentWord> intent_question_words(const std::vector<IntentWord>& words) {
  std::vector<IntentWord> kept;
  for (const IntentWord& w : words)
    if (!intent_listed(w.lower, k_question_filler)) kept.push_back(w);
  return kept;
}

std::vector<std::string> intent_lower_forms(const std::vector<IntentWord>& words) {
  std::vector<std::string> lower;
  for (const IntentWord& w : words) lower.push_back(w.lower);
  return lower;
}

std::string intent_value_sentence(const IntentAnswerValue& value) {
  std::string name = value.symbol;
  if (!value.meaning.empty()) {
    std::size_t at = 0;
    const char32_t first = unicode::utf8_next(value.meaning, at);
    name = unicode::utf8_encode(unicode::char_upper(first)) + value.meaning.substr(at) + " " + value.symbol;
  }
  return fmt::format("{} is {}{}.", name, value.value, unit_suffix(value.unit));
}

std::string intent_value_list(const std::vector<const IntentAnswerValue*>& values) {
  std::string text;
  for (const IntentAnswerValue* v : values) text += (text.empty() ? "" : ", ") + fmt::format("{} ({})", v->meaning, v->symbol);
  return text;
}

const IntentAnswerValue* intent_value_by_symbol(const std::vector<IntentAnswerValue>& values,
                                                const std::vector<IntentWord>& words) {
  for (const IntentAnswerValue& v : values) {
    const std::string symbol = unicode::lower(v.symbol);
    if (intent_has_word(words, symbol)) return &v;
  }
  return nullptr;
}

const Output* intent_find_output(const std::vector<Output>& outputs, const std::vector<std::string>& keys,
                                 const std::vector<IntentWord>& words) {
  for (const Output& output : outputs) {
    const std::vector<std::string> meaning = intent_text_keys(output.meaning);
    const bool named = std::all_of(keys.begin(), keys.end(), [&](const std::string& key) {
      return std::find(meaning.begin(), meaning.end(), key) != meaning.end();
    });
    const std::string symbol = unicode::lower(output.symbol);
    if (named || intent_has_word(words, symbol)) {
      return &output;
    }
  }
  return nullptr;
}

std::optional<std::pair<std::string, std::string>> intent_split_open(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return std::pair{std::string(text.substr(0, slash)), std::string(text.substr(slash + 1))};
}

IntentAnswer intent_read_screen_question(const std::vector<IntentWord>& words, const IntentScreen& screen) {
  std::vector<IntentWord> spoken;
  for (const IntentWord& w : words)
    if (w.lower != "?") spoken.push_back(w);
  if (intent_listed(intent_join_lower(spoken), k_where_questions)) return intent_reply(where_reply(screen));

  const std::optional<std::size_t> covered = intent_leading_phrase_words(words, k_opening_phrases);
  if (!covered) return IntentNotMine{};
  // "show me the ground track bigger" asks for the figure, not for a value of a like name.
  if (intent_has_any_word(words, {"bigger", "larger", "enlarged"}) && !intent_has_any_word(words, {"what", "which", "how"}))
    return IntentNotMine{};
  const std::vector<IntentWord> asked =
      intent_question_words(std::vector<IntentWord>(words.begin() + static_cast<std::ptrdiff_t>(*covered), words.end()));
  if (asked.empty()) return IntentNotMine{};
  if (std::any_of(asked.begin(), asked.end(),
                  [](const IntentWord& w) { return w.lower == "=" || intent_is_numeral(w.lower); })) {
    return IntentNotMine{};
  }
  const std::vector<std::string> content = intent_content_words(intent_lower_forms(asked));
  if (content.size() > 6) return IntentNotMine{};
  std::string subject = intent_join_lower(asked);
  strip_leading(subject, "the ");
  strip_leading(subject, "a ");
  if (intent_listed(subject, k_where_subjects)) return intent_reply(where_reply(screen));
  if (intent_listed(subject, k_theme_subjects))
    return intent_reply(fmt::format("The {} theme.", screen.dark ? "dark" : "light"));
  if (screen.view != "capability") return IntentNotMine{};
  const bool refused = screen.answer_state == "refused";
  if (intent_listed(subject, k_answer_subjects)) {
    if (refused) return intent_reply("There is no number: " + screen.answer_message);
    if (screen.answer_values.empty()) return IntentNotMine{};
    return intent_reply(intent_value_sentence(screen.answer_values.front()));
  }

  // "what is the azimuth set to?", "what was the start latitude entered?": the input, not an answer
  // value of a like name.
  if (intent_has_any_word(words, {"set", "input", "entered", "start"})) {
    const IntentInputFound found = intent_find_input(screen.fields, asked);
    if (const IntentField* const* input = std::get_if<const IntentField*>(&found)) return input_reply(**input);
  }
  const std::vector<std::string> keys = intent_query_keys(content);
  const IntentAnswerValue* by_symbol = intent_value_by_symbol(screen.answer_values, asked);
  const std::vector<const IntentAnswerValue*> named = intent_values_named(screen.answer_values, keys);
  std::vector<IntentAnswerValue> named_copies;
  for (const IntentAnswerValue* v : named) named_copies.push_back(*v);
  const std::vector<const IntentAnswerValue*> exact = intent_values_named_exactly(named_copies, keys);
  const IntentAnswerValue* value = nullptr;
  if (named.size() == 1 || exact.size() == 1) {
    value = by_symbol ? by_symbol : named.size() == 1 ? named.front() : exact.front();
  } else if (named.size() >= 2) {
    return intent_reply(fmt::format("Which one: {}?", intent_value_list(named)));
  } else {
    value = by_symbol;
  }
  if (value) {
    if (refused) return intent_reply(fmt::format("There is no {} now: {}", value->meaning, screen.answer_message));
    return intent_reply(intent_value_sentence(*value));
  }

  if (refused && !keys.empty() && screen.capability_open) {
    if (const auto parts = intent_split_open(*screen.capability_open)) {
      if (const CapData* entry = intent_catalog_entry(parts->first, parts->second)) {
        if (const Output* output = intent_find_output(entry->outputs, keys, asked)) {
          return intent_reply(
              fmt::format("There is no {} for these inputs: {}", output->meaning, screen.answer_message));
        }
      }
    }
  }
  const IntentInputFound found = intent_find_input(screen.fields, asked);
  const IntentField* const* input = std::get_if<const IntentField*>(&found);
  if (!input) return IntentNotMine{};
  return input_reply(**input);
}

}  // namespace telvar::desktop
