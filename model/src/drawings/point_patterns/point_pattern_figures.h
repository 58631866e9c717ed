// The model figures of the point-pattern capabilities. Each builder reads the answer and the stated
// points of its context and gives one figure, or nothing when an input, an output or a re-solve it needs
// is missing.
#pragma once

#include <optional>
#include <string_view>

#include "figures/document.h"
#include "drawings/mfig_route.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// "Mean centre and standard distance of a point pattern": the returned centre and a circle of the standard
// distance over the points.
std::optional<Figure> mfig_mean_center_standard_distance(FigureContext& ctx);
inline constexpr MfigRouteDecl k_mean_center_standard_distance_route =
    figure_route<mfig_mean_center_standard_distance>("mfig_mean_center_standard_distance", 1,
                 "orv_mean_center_standard_distance");
// "Weighted mean centre": dots sized by weight, the returned centre and distance, and the unweighted centre
// of one re-solve of orv_mean_center_standard_distance when it solves.
std::optional<Figure> mfig_weighted_mean_center(FigureContext& ctx);
inline constexpr MfigRouteDecl k_weighted_mean_center_route =
    figure_route<mfig_weighted_mean_center>("mfig_weighted_mean_center", 1, "orv_weighted_mean_center");
// "Standard deviational ellipse of a point pattern" about the centre of one re-solve of
// orv_mean_center_standard_distance (no figure without it).
std::optional<Figure> mfig_standard_deviational_ellipse(FigureContext& ctx);
inline constexpr MfigRouteDecl k_standard_deviational_ellipse_route =
    figure_route<mfig_standard_deviational_ellipse>("mfig_standard_deviational_ellipse", 1,
                 "orv_standard_deviational_ellipse");

// "Nearest-neighbour distances of a point pattern": an arrow from every point to its nearest neighbour,
// drawn only when their mean distance is the returned d_obs.
std::optional<Figure> mfig_nearest_neighbour_index(FigureContext& ctx);
inline constexpr MfigRouteDecl k_nearest_neighbour_index_route =
    figure_route<mfig_nearest_neighbour_index>("mfig_nearest_neighbour_index", 1, "orv_nearest_neighbour_index");
// "Quadrat counts of a point pattern": the shaded grid with the returned counts, drawn only when a recount
// of the points gives the same counts; at most 400 cells.
std::optional<Figure> mfig_quadrat_test(FigureContext& ctx);
inline constexpr MfigRouteDecl k_quadrat_test_route =
    figure_route<mfig_quadrat_test>("mfig_quadrat_test", 1, "orv_quadrat_test");

// "Mean centre with each point left out" of orv_mean_center_standard_distance: one re-solve per point
// (3 to 40 points).
std::optional<Figure> mfig_mean_center_leave_one_out(FigureContext& ctx);
inline constexpr MfigRouteDecl k_mean_center_leave_one_out_route =
    figure_route<mfig_mean_center_leave_one_out>("mfig_mean_center_leave_one_out", 2,
                 "orv_mean_center_standard_distance");

// The surface of orv_kernel_density ("density") or orv_idw_interpolation ("estimate"): 18 x 18 cells,
// each shaded by the output the model returns at its centre (324 re-solves; 20 must succeed).
std::optional<Figure> mfig_density_surface(FigureContext& ctx, std::string_view output, std::string_view title);
std::optional<Figure> mfig_kernel_density_surface(FigureContext& ctx);
inline constexpr MfigRouteDecl k_kernel_density_surface_route =
    figure_route<mfig_kernel_density_surface>("mfig_density_surface", 1, "orv_kernel_density");
std::optional<Figure> mfig_idw_surface(FigureContext& ctx);
inline constexpr MfigRouteDecl k_idw_surface_route =
    figure_route<mfig_idw_surface>("mfig_density_surface", 1, "orv_idw_interpolation");

// "Trend surface through the samples" of orv_trend_surface: the returned polynomial on 24 x 24 cells,
// drawn only when refitting the model to its own values gives the same coefficients (one re-solve).
std::optional<Figure> mfig_trend_surface(FigureContext& ctx);
inline constexpr MfigRouteDecl k_trend_surface_route =
    figure_route<mfig_trend_surface>("mfig_trend_surface", 1, "orv_trend_surface");

}  // namespace telvar::model
