// The model figures of the point-pattern capabilities. Each builder reads the answer and the stated
// points of its context and gives one figure, or nothing when an input, an output or a re-solve it needs
// is missing.
#pragma once

#include <optional>

#include "figures/document.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// "Mean centre with each point left out" of orv_mean_center_standard_distance: one re-solve per point
// (3 to 40 points).
std::optional<Figure> mfig_mean_center_leave_one_out(FigureContext& ctx);

}  // namespace telvar::model
