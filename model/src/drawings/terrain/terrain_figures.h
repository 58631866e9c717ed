// The model figures of the terrain capabilities: D8 directions and accumulations on the stated raster,
// the watersheds of three outlets, the slope and curvature windows, the hillshade sweep and the
// line-of-sight profile. Each builder reads the answer and the stated inputs of its context and gives one
// figure, or nothing when an input, an output or a re-solve it needs is missing.
#pragma once

#include <cstddef>
#include <optional>

#include "figures/document.h"
#include "drawings/mfig_route.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// --- D8 codes and the raster layout ---

// The unit step of a D8 code (dx east, dy south): a code is a direction only when it is a power of two
// below 256; 0, 3, 256, -2 and NaN are none (outlets).
struct D8Step {
  int dx = 0;
  int dy = 0;
};
std::optional<D8Step> mfig_d8_step(double code);

// The raster as square cells centred across the 520-wide canvas from y 40: c = min(440 / cols,
// 300 / rows, 80).
struct FlowGridLayout {
  double cell = 0.0;
  double x0 = 0.0;
};
FlowGridLayout mfig_flow_grid_layout(std::size_t rows, std::size_t cols);

// --- Builders ---

// "D8 flow directions on an elevation grid": the shaded raster with an arrow per returned code.
std::optional<Figure> mfig_d8_flow_direction(FigureContext& ctx);
inline constexpr MfigRouteDecl k_d8_flow_direction_route =
    figure_route<mfig_d8_flow_direction>("mfig_d8_flow_direction", 1, "orv_d8_flow_direction");
// "Flow accumulation as a stream network": stream lines along re-solved directions (one solve).
std::optional<Figure> mfig_d8_flow_accumulation(FigureContext& ctx);
inline constexpr MfigRouteDecl k_d8_flow_accumulation_route =
    figure_route<mfig_d8_flow_accumulation>("mfig_d8_flow_accumulation", 1, "orv_d8_flow_accumulation");
// "Elevation grid and its flow accumulation": the raster beside the returned accumulation.
std::optional<Figure> mfig_flow_accumulation_heatmap(FigureContext& ctx);
inline constexpr MfigRouteDecl k_flow_accumulation_heatmap_route =
    figure_route<mfig_flow_accumulation_heatmap>("mfig_flow_accumulation_heatmap", 2, "orv_d8_flow_accumulation");
// "Watersheds of three outlets": the stated outlet and the two cells of next largest accumulation (at
// most four solves).
std::optional<Figure> mfig_watershed_delineation(FigureContext& ctx);
inline constexpr MfigRouteDecl k_watershed_delineation_route =
    figure_route<mfig_watershed_delineation>("mfig_watershed_delineation", 1, "orv_watershed_delineation");
// "Slope and aspect of an elevation window": the 3 x 3 window with a downslope arrow.
std::optional<Figure> mfig_slope_aspect_horn(FigureContext& ctx);
inline constexpr MfigRouteDecl k_slope_aspect_horn_route =
    figure_route<mfig_slope_aspect_horn>("mfig_slope_aspect_horn", 1, "orv_slope_aspect_horn");
// The curvature or ruggedness window beside every number the answer returns.
std::optional<Figure> mfig_terrain_window(FigureContext& ctx);
inline constexpr MfigRouteDecl k_terrain_window_route =
    figure_route<mfig_terrain_window>("mfig_terrain_window", 1, "orv_terrain_curvature", "orv_terrain_ruggedness");
// "Hillshade as the sun's azimuth turns": two polar curves, every 10° (at most 74 solves).
std::optional<Figure> mfig_hillshade(FigureContext& ctx);
inline constexpr MfigRouteDecl k_hillshade_route = figure_route<mfig_hillshade>("mfig_hillshade", 1, "orv_hillshade");
// "Line of sight along a terrain profile": solid sight lines to visible points, dashed to hidden ones.
std::optional<Figure> mfig_line_of_sight_profile(FigureContext& ctx);
inline constexpr MfigRouteDecl k_line_of_sight_profile_route =
    figure_route<mfig_line_of_sight_profile>("mfig_line_of_sight_profile", 1, "orv_line_of_sight_profile");

}  // namespace telvar::model
