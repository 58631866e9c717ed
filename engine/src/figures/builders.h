// The answer figures that come straight from the shape of the answer's values: bars of the named numbers
// of one object value, bars of the numeric outputs sharing a unit, and the heat map of a matrix output.
#pragma once

#include <cstddef>
#include <optional>

#include "document.h"
#include "plan_state.h"

namespace telvar {

// The first object value (not a complex number) of up to 30 entries with at least `minimum` numbers.
std::optional<FigSketch> fig_build_value_bars(const FigPlanState& plan, std::size_t minimum);
// The numeric outputs of the most common unit, at most 12, when there are at least `minimum`.
std::optional<FigSketch> fig_build_answer_bars(const FigPlanState& plan, std::size_t minimum);
// The first matrix output of more than one entry whose name does not mention edges.
std::optional<FigSketch> fig_build_matrix(const FigPlanState& plan);

}  // namespace telvar
