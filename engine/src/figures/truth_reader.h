// Recognising a small boolean problem in a text input: a list of assignments ('a=1, b=0') or a boolean
// formula ('(a and b) -> not c'). Nothing is evaluated: the readers find the variable names and the byte
// spans where values or variables stand, so that a caller can rewrite them in place and re-solve.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvar {

// One entry of an assignment list; the value text is text[value_start, value_end).
struct FigTruthAssignment {
  std::string name;
  std::size_t value_start = 0;
  std::size_t value_end = 0;
};

// One occurrence of a variable in a formula.
struct FigTruthOccurrence {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string name;
};

struct FigTruthFormula {
  std::vector<std::string> variables;  // distinct, in byte order; 1 to 6
  std::vector<FigTruthOccurrence> occurrences;  // in text order
};

// 1 to 6 assignments with distinct names, or nothing when the text is not such a list.
std::optional<std::vector<FigTruthAssignment>> fig_truth_parse_assignments(std::string_view text);

// The variables and their occurrences of a text made only of boolean tokens with at least one operator,
// or nothing.
std::optional<FigTruthFormula> fig_truth_parse_formula(std::string_view text);

// The truth of an assignment's value text ("1", "t", "true" or "0", "f", "false" in any letter case).
bool fig_truth_value(std::string_view value);

}  // namespace telvar
