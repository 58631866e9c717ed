// Documented questions prepared for matching: the tokens of each documented question, and for every stated
// input either a value slot on the token that states it or the documented value kept fixed. A token becomes
// a slot only when it states the documented value in a recognised way, nothing competes for it, and the
// documented variants ("checks") confirm it. Built once per documented question; read-only afterwards.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "ask/token.h"
#include "base/json.h"
#include "solve/outcome.h"

namespace telvar {

struct Model;

// How a slot's token states the value, in the order the kinds are tried.
enum class AskReadingKind : std::uint8_t { Number, Percent, NumberUnitText, NumberUnitScaled, ListItem, List, ListText };

struct AskValueReading {
  AskReadingKind kind = AskReadingKind::Number;
  bool integer = false;    // Number, ListItem: read back as an integer
  bool negate = false;     // NumberUnitText: the number is written with the other sign
  bool bracketed = false;  // ListText: the documented text wrote its brackets
  std::size_t item = 0;    // ListItem: the index in the written list
  std::string unit;        // NumberUnitText, NumberUnitScaled
};

struct AskFormSlot {
  std::string name;
  std::optional<Json> fixed;  // the documented value, used as it stands; absent for a token slot
  std::size_t token = 0;
  AskValueReading reading;
};

struct AskFormPattern {
  std::vector<AskToken> tokens;   // the trimmed tokens of the question
  std::vector<bool> exact_text;   // a unit written after a slot's number: matched only as written
  std::optional<Outcome> outcome; // none when the form writes no outcome, or a word that names none
  std::string key;                // empty unless Solved
  std::vector<AskFormSlot> slots; // one per documented input, in order; empty unless Solved
  std::optional<std::string> target;
};

// Name, position and reading of a slot while a pattern is being built.
struct AskPlacement {
  std::string name;
  std::size_t token;
  AskValueReading reading;
};

// None when the documented question cannot be matched: "q" not a text, or a solved question without key
// or inputs, or a formula question whose unplaced input has no number under "si".
std::optional<AskFormPattern> ask_index_add_form(const Model& model, const Json& form);

std::vector<AskToken> ask_tokens_clone(std::span<const AskToken> tokens);
std::vector<std::size_t> ask_tokens_text_diff(std::span<const AskToken> a, std::span<const AskToken> b,
                                              std::size_t start, std::size_t end);
// Numbers differ when their values are not close, other tokens when their texts differ.
bool ask_tokens_differ(std::span<const AskToken> a, std::span<const AskToken> b, std::size_t start, std::size_t end);
std::vector<AskPlacement> ask_placements_at(const std::vector<AskPlacement>& placements, std::size_t position);
std::unordered_set<std::string> ask_form_inputs_changed(const Json& documented, const Json& check, bool formula);
void ask_placements_retain(std::vector<AskPlacement>& placements, const std::unordered_set<std::string>& confirmed,
                           const std::unordered_set<std::string>& refuted);
// Documented values compared with the 1e-6 tolerance of the pack's perturbed checks.
bool ask_form_values_same(const Json& a, const Json& b, bool formula);
// Plain equality: numbers by their text, objects by equal values under every key.
bool ask_json_equal(const Json& a, const Json& b);

}  // namespace telvar
