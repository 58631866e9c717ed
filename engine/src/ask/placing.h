// Placing stated values on inputs: the weighted words around a value, their score against the words that
// name an input, and an assignment that places a value only where it wins clearly over its rivals.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ask/token.h"
#include "ask/words.h"
#include "solve/request.h"

namespace telvar {

struct AskContextWord {
  std::string word;  // normalised
  float weight;
  friend bool operator==(const AskContextWord&, const AskContextWord&) = default;
};

struct AskAssignment {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (value, input) in the order placed
  std::vector<std::size_t> unplaced_values;                // ascending
  std::vector<std::size_t> unplaced_inputs;                // ascending
};

// The values a reader has placed so far, by input symbol.
using AskPlacedInputs = std::unordered_map<std::string, InputValue>;

// Words before the value (nearest first) then words after its `span` unit tokens.
std::vector<AskContextWord> ask_context_words(const std::vector<AskToken>& tokens, std::size_t position,
                                              std::size_t span);
float ask_context_score(const std::vector<AskContextWord>& words, const AskWordSet& input_words,
                        const std::unordered_map<std::string, float>& vocabulary);
// rows[value][input]; a pair is placed only when its score beats ratio times every rival of its row and column.
AskAssignment ask_assign_values(const std::vector<std::vector<float>>& rows, std::size_t value_count, float ratio);
std::optional<InputValue> ask_input_map_insert(AskPlacedInputs& placed, const std::string& symbol, InputValue value);
std::optional<InputValue> ask_input_map_remove(AskPlacedInputs& placed, const std::string& symbol);

}  // namespace telvar
