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

// "Mean centre and standard distance of a point pattern": the returned centre and a circle of the standard
// distance over the points.
std::optional<Figure> mfig_mean_center_standard_distance(FigureContext& ctx);
// "Weighted mean centre": dots sized by weight, the returned centre and distance, and the unweighted centre
// of one re-solve of orv_mean_center_standard_distance when it solves.
std::optional<Figure> mfig_weighted_mean_center(FigureContext& ctx);
// "Standard deviational ellipse of a point pattern" about the centre of one re-solve of
// orv_mean_center_standard_distance (no figure without it).
std::optional<Figure> mfig_standard_deviational_ellipse(FigureContext& ctx);

// "Nearest-neighbour distances of a point pattern": an arrow from every point to its nearest neighbour,
// drawn only when their mean distance is the returned d_obs.
std::optional<Figure> mfig_nearest_neighbour_index(FigureContext& ctx);
// "Quadrat counts of a point pattern": the shaded grid with the returned counts, drawn only when a recount
// of the points gives the same counts; at most 400 cells.
std::optional<Figure> mfig_quadrat_test(FigureContext& ctx);

// "Mean centre with each point left out" of orv_mean_center_standard_distance: one re-solve per point
// (3 to 40 points).
std::optional<Figure> mfig_mean_center_leave_one_out(FigureContext& ctx);

}  // namespace telvar::model
