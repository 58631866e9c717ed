// The figure kinds whose builders are still to be written. Each gives nothing, so the planner already runs
// its whole order; a builder that is written takes its function out of this file.
#include "budget.h"
#include "kinds.h"

namespace telvar {

std::optional<FigSketch> fig_build_truth(FigBudget&, const FigPlanState&) { return std::nullopt; }

std::vector<std::optional<FigSketch>> fig_build_punnett(FigBudget&, const FigPlanState&) { return {}; }

std::optional<FigSketch> fig_build_graph(const FigPlanState&) { return std::nullopt; }

std::optional<FigSketch> fig_build_points(const FigPlanState&) { return std::nullopt; }

std::optional<FigSketch> fig_build_series(const FigPlanState&) { return std::nullopt; }

std::optional<FigSketch> fig_build_prefix_series(FigBudget&, const FigPlanState&) { return std::nullopt; }

}  // namespace telvar
