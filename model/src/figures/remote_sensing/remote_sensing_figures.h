// The model figures of the remote-sensing capabilities: the per-class accuracies as bars and the error
// matrix beside them, the spectral indices of one pixel as bars, and NDVI over the red and near-infrared
// plane. Each gives one figure or nothing.
#pragma once

#include <optional>

#include "figures/document.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// "Producer's and user's accuracy by class": 1 to 20 classes.
std::optional<Figure> mfig_classification_accuracy_bars(FigureContext& ctx);
// "The error matrix and the per-class accuracies": a square matrix of 1 to 12 classes.
std::optional<Figure> mfig_error_matrix(FigureContext& ctx);
// Every numeric index the answer returns, one bar each.
std::optional<Figure> mfig_spectral_index_bars(FigureContext& ctx);
// "NDVI over the red and near-infrared plane": 16 x 13 re-solves, drawn when at least 20 give a value.
std::optional<Figure> mfig_ndvi_field(FigureContext& ctx);

}  // namespace telvar::model
