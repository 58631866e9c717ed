// Words for the intent reader's tests: a sentence cut at single blanks, each piece one word.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/action.h"
#include "base/json.h"
#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

// Runs of blanks, and blanks at either end, give no empty words, so tests can write a sentence
// freely without shifting the word indexes they pass on.
inline std::vector<IntentWord> words_of(std::string_view text) {
  std::vector<IntentWord> words;
  // The bound includes text.size(), which is harmless: there the piece is empty and is dropped.
  // With "a b" the start goes 0, 2, 4 and the loop ends as 4 is past the size 3. An empty text
  // takes one pass and gives no words.
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t blank = text.find(' ', from);
    // Without this, the step to blank + 1 would wrap npos round to 0 and the loop would start over
    // without end.
    if (blank == std::string_view::npos) blank = text.size();
    if (blank > from) words.push_back(intent_word(text.substr(from, blank - from)));
    from = blank + 1;
  }
  return words;
}

// A capability page of a made-up amplifier bench, with inputs of every kind the readers tell apart.
inline constexpr std::string_view k_bench_page = R"({
  "window": {"theme": "dark"},
  "view": "capability",
  "model": {"id": "circuits"},
  "path": [{"name": "Circuits"}, {"name": "Amplifiers"}, {"name": "Bench"}],
  "capability": {"open": "circuits/bench", "name": "Bench", "tab": "inputs"},
  "inputs": {
    "find": {"symbol": "IC", "meaning": "collector current"},
    "fields": [
      {"symbol": "R1", "meaning": "resistor R1", "value": "1000", "unit": "", "unit_default": "ohm", "type": "number"},
      {"symbol": "R2", "meaning": "resistor R2", "value": "10", "unit": "", "unit_default": "ohm", "type": "number"},
      {"symbol": "VCC", "meaning": "supply voltage", "value": "12", "unit": "V", "unit_default": "V", "type": "number"},
      {"symbol": "V1", "meaning": "input voltage", "value": "x1", "unit": "", "unit_default": "V", "type": "number"},
      {"symbol": "C1", "meaning": "coupling capacitor", "value": "1", "unit": "", "unit_default": "uF", "type": "number"},
      {"symbol": "N", "meaning": "stage count", "value": "7", "unit": "", "unit_default": "", "type": "integer"},
      {"symbol": "K", "meaning": "gain", "value": "10", "unit": "", "unit_default": "", "type": "number"},
      {"symbol": "window", "meaning": "window", "value": "Hamming", "unit": "", "unit_default": "",
       "type": "choice", "choices": ["Hamming", "Hann", "Hann-Poisson"]},
      {"symbol": "filter", "meaning": "filter", "value": "false", "unit": "", "unit_default": "", "type": "boolean"},
      {"symbol": "label", "meaning": "label", "value": "", "unit": "", "unit_default": "", "type": "text"}
    ]
  },
  "answer": {"state": "solved", "message": null,
             "values": [{"symbol": "IC", "meaning": "collector current", "value": "1.5", "unit": "mA"},
                        {"symbol": "ICG", "meaning": "collector current gain", "value": "90", "unit": ""},
                        {"symbol": "IB", "meaning": "base current", "value": "15", "unit": "uA"}]},
  "explanation": {"text": "IC = beta IB"}
})";
// A page with no capability, inputs or answer, for questions that need one of them.
inline constexpr std::string_view k_home_page = R"({"view": "home", "window": {"theme": "light"}})";

// A snapshot that does not parse fails the test with its text but does not stop it: the reader
// then gets a default Json, so the failed result is never dereferenced.
inline IntentScreen screen_of(std::string_view snapshot) {
  auto json = json_parse(snapshot);
  EXPECT_TRUE(json) << snapshot;
  return intent_screen_from_snapshot(json ? *json : Json());
}

// An answer in one line: "not mine", "message: ...", or the actions' texts and the reply after "|".
inline std::string answer_text(const IntentAnswer& answer) {
  // The two single-text outcomes must be ruled out first, because std::get below throws when the
  // variant holds another alternative.
  if (std::holds_alternative<IntentNotMine>(answer)) return "not mine";
  if (const auto* message = std::get_if<IntentMessage>(&answer)) return "message: " + message->text;
  const auto& actions = std::get<IntentActions>(answer);
  std::string text;
  // The separator is left out only while nothing is written yet, so two actions "a" and "b" give
  // "a; b".
  for (const Action& action : actions.actions) text += (text.empty() ? "" : "; ") + action_to_text(action);
  // A reply with no actions still gets the separator, so such an answer starts with " | ".
  if (actions.reply) text += " | " + *actions.reply;
  return text;
}

}  // namespace telvar::desktop
