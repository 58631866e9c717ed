// The two bar figures the planner makes itself: the main output re-solved for every choice of a short
// choice or boolean input, and how far each letter of a text input moved in a text output.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document.h"
#include "plan_state.h"

namespace telvar {

struct FigBudget;

// Needs the plan's references; spends up to (choices - 1) solves for each input it tries.
std::optional<FigSketch> fig_choice_bars(const FigPlanState& plan, FigBudget& budget);
// One position of a text and its transformed text: the two letters and how far the letter moved (0 to 25).
struct FigLetterPair {
  std::string label;
  int shift = 0;
};
// Every position of the ASCII letters of the two texts; empty unless both have the same number of letters
// (2 to 400) and some letter differs other than in case.
std::vector<FigLetterPair> fig_letter_pairs(std::string_view in, std::string_view out);

// Makes no solves.
std::optional<FigSketch> fig_letter_shift_bars(const FigPlanState& plan);

}  // namespace telvar
