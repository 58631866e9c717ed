// The model figures of planar vector geometry: a line simplified at two tolerances and the compactness
// of a polygon beside four fixed shapes. Each builder gives one figure or nothing.
#pragma once

#include <optional>

#include "figures/document.h"
#include "drawings/mfig_route.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// "Line simplification at two tolerances" of orv_douglas_peucker_simplification: the stated line, the
// vertices kept at the stated tolerance and at a smaller one that keeps a different number (at most three
// re-solves).
std::optional<Figure> mfig_douglas_peucker_simplification(FigureContext& ctx);
inline constexpr MfigRouteDecl k_douglas_peucker_simplification_route =
    figure_route<mfig_douglas_peucker_simplification>("mfig_douglas_peucker_simplification", 1,
                 "orv_douglas_peucker_simplification");

// "Compactness of five shapes" of orv_polygon_compactness: the stated polygon and a square, a long strip,
// an L shape and a triangle, each with the scores the model returns for it (four re-solves).
std::optional<Figure> mfig_polygon_compactness(FigureContext& ctx);
inline constexpr MfigRouteDecl k_polygon_compactness_route =
    figure_route<mfig_polygon_compactness>("mfig_polygon_compactness", 1, "orv_polygon_compactness");

}  // namespace telvar::model
