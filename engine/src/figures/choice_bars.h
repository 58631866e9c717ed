// The two bar figures the planner makes itself: the main output re-solved for every choice of a short
// choice or boolean input, and how far each letter of a text input moved in a text output.
#pragma once

#include <optional>

#include "document.h"
#include "plan_state.h"

namespace telvar {

struct FigBudget;

// Needs the plan's references; spends up to (choices - 1) solves for each input it tries.
std::optional<FigSketch> fig_choice_bars(const FigPlanState& plan, FigBudget& budget);
// Makes no solves.
std::optional<FigSketch> fig_letter_shift_bars(const FigPlanState& plan);

}  // namespace telvar
