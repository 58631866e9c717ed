// The pieces of the Moran scatter figures: the spatial lag of the stated values as the model's own
// spatial-lag capability returns it, the two coordinate lists of the scatter, the dashed cross at zero and
// the per-unit texts of the local Moran figure.
//
// Helpers written elsewhere under other names are these: mfig_split_points is mfig_unzip_pairs,
// mfig_origin_axes is mfig_zero_axes, mfig_local_moran_unit_texts is mfig_local_moran_texts.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "plot_frame.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// One counted solve of orv_spatial_lag with y, W and the transform "row" (whatever the user stated: the
// scatter always plots the neighbours' mean); its "lag" when that is one finite number per value.
std::optional<std::vector<double>> mfig_spatial_lag_rerun(FigureContext& ctx, std::span<const double> y,
                                                          const std::vector<std::vector<double>>& W);

// The points' x values and y values.
std::pair<std::vector<double>, std::vector<double>> mfig_unzip_pairs(std::span<const MfigPoint> points);

// The dashed kop-c4 lines y = 0 and x = 0 across the frame's ranges, without a legend entry; the clip hides
// a line whose zero lies outside the plot.
void mfig_zero_axes(PlotFrame& frame);

// "unit 1 I = 0.45213 (quadrant 1)" for the units from `first` up to `end`, 6-digit texts.
std::vector<std::string> mfig_local_moran_texts(std::span<const double> Is, std::span<const double> quadrants,
                                                std::size_t first, std::size_t end);

}  // namespace telvar::model
