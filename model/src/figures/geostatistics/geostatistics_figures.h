// The model figures of the geostatistics capabilities: the kriging surface and the variograms. Each
// builder gives one figure, or nothing when an input, an output or a re-solve it needs is missing.
#pragma once

#include <optional>

#include "figures/document.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// "Kriging estimate and its variance" of orv_ordinary_kriging: two stacked 16 x 16 surfaces of what the
// model returns at every cell centre (256 re-solves; 20 estimates must come back).
std::optional<Figure> mfig_ordinary_kriging(FigureContext& ctx);

// "Samples and their empirical semivariogram" of orv_empirical_semivariogram: the samples (a map, or a
// profile when they lie on one y) over the bars of the returned semivariances. No re-solve.
std::optional<Figure> mfig_empirical_semivariogram(FigureContext& ctx);

// "The {model} variogram model fitted to the data" of orv_variogram_model_fit: the stated semivariances
// and the fitted curve with its sill and range, drawn once a refit to the curve's values agrees.
std::optional<Figure> mfig_variogram_model_fit(FigureContext& ctx);

}  // namespace telvar::model
