// The model figures of the geostatistics capabilities: the kriging surface and the variograms. Each
// builder gives one figure, or nothing when an input, an output or a re-solve it needs is missing.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "figures/document.h"
#include "drawings/mfig_route.h"
#include "drawings/grids.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// "Kriging estimate and its variance" of orv_ordinary_kriging: two stacked 16 x 16 surfaces of what the
// model returns at every cell centre (256 cells counted as solves; 20 estimates must come back).
std::optional<Figure> mfig_ordinary_kriging(FigureContext& ctx);
inline constexpr MfigRouteDecl k_ordinary_kriging_route =
    figure_route<mfig_ordinary_kriging>("mfig_ordinary_kriging", 1, "orv_ordinary_kriging");

// The estimate and variance cells at the centres, x outer and y inner, as mfig_surface_cells fills them
// with one re-solve per cell, from one kriging system shared by all; returns the present estimates.
std::size_t mfig_kriging_cells(FigureContext& ctx, std::span<const double> x_centres,
                               std::span<const double> y_centres, std::array<GridValues, 2>& grids);

// "Samples and their empirical semivariogram" of orv_empirical_semivariogram: the samples (a map, or a
// profile when they lie on one y) over the bars of the returned semivariances. No re-solve.
std::optional<Figure> mfig_empirical_semivariogram(FigureContext& ctx);
inline constexpr MfigRouteDecl k_empirical_semivariogram_route =
    figure_route<mfig_empirical_semivariogram>("mfig_empirical_semivariogram", 1, "orv_empirical_semivariogram");

// "The {model} variogram model fitted to the data" of orv_variogram_model_fit: the stated semivariances
// and the fitted curve with its sill and range, drawn once a refit to the curve's values agrees.
std::optional<Figure> mfig_variogram_model_fit(FigureContext& ctx);
inline constexpr MfigRouteDecl k_variogram_model_fit_route =
    figure_route<mfig_variogram_model_fit>("mfig_variogram_model_fit", 1, "orv_variogram_model_fit");

}  // namespace telvar::model
