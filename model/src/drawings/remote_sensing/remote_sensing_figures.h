// The model figures of the remote-sensing capabilities: the per-class accuracies as bars and the error
// matrix beside them, the spectral indices of one pixel as bars, and NDVI over the red and near-infrared
// plane. Each gives one figure or nothing.
#pragma once

#include <optional>

#include "figures/document.h"
#include "drawings/mfig_route.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// "Producer's and user's accuracy by class": 1 to 20 classes.
std::optional<Figure> mfig_classification_accuracy_bars(FigureContext& ctx);
inline constexpr MfigRouteDecl k_classification_accuracy_bars_route =
    figure_route<mfig_classification_accuracy_bars>("mfig_classification_accuracy_bars", 1,
                 "orv_classification_accuracy");
// "The error matrix and the per-class accuracies": a square matrix of 1 to 12 classes.
std::optional<Figure> mfig_error_matrix(FigureContext& ctx);
inline constexpr MfigRouteDecl k_error_matrix_route =
    figure_route<mfig_error_matrix>("mfig_error_matrix", 2, "orv_classification_accuracy");
// Every numeric index the answer returns, one bar each.
std::optional<Figure> mfig_spectral_index_bars(FigureContext& ctx);
inline constexpr MfigRouteDecl k_spectral_index_bars_route =
    figure_route<mfig_spectral_index_bars>("mfig_spectral_index_bars", 1,
                 "orv_vegetation_indices", "orv_water_burn_built_indices");
// "NDVI over the red and near-infrared plane": 16 x 13 re-solves, drawn when at least 20 give a value.
std::optional<Figure> mfig_ndvi_field(FigureContext& ctx);
inline constexpr MfigRouteDecl k_ndvi_field_route =
    figure_route<mfig_ndvi_field>("mfig_ndvi_field", 2, "orv_vegetation_indices");

}  // namespace telvar::model
