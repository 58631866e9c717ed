// The figure kinds whose builders are still to be written. Each gives nothing, so the planner already runs
// its whole order; a builder that is written takes its function out of this file.
#include "budget.h"
#include "kinds.h"

namespace telvar {

std::optional<FigSketch> fig_build_truth(FigBudget&, const FigPlanState&) { return std::nullopt; }

}  // namespace telvar
