/*
 * Supplies separate helpers for scatter drawings of values against their spatial lag: one asks the
 * engine for the lag, the others split points, draw zero lines and word per-unit results. They
 * share no state, and the engine call reports failure by returning nothing.
 */
#include "lag_scatter.h"

#include <algorithm>

#include "figures/plot_kit.h"
#include "fits.h"
#include "grids.h"
#include "solve/figure_context.h"

namespace telvar::model {

std::optional<std::vector<double>> mfig_spatial_lag_rerun(FigureContext& ctx, std::span<const double> y,
                                                          const std::vector<std::vector<double>>& W) {
  const std::vector<NamedInput> inputs{
      {"y", mfig_floats_to_json(y)}, {"W", mfig_matrix_to_json(W)}, {"transform", InputValue::text("row")}};
  const std::optional<Answer> answer = engine_resolve_inputs(ctx, "orv_spatial_lag", inputs);
  if (!answer) return std::nullopt;
  std::optional<std::vector<double>> lag = figkit_value_numbers(answer->values, "lag");
  // A lag of another length could not be paired with y index by index.
  if (!lag || lag->size() != y.size()) return std::nullopt;
  return lag;
}

std::pair<std::vector<double>, std::vector<double>> mfig_unzip_pairs(std::span<const MfigPoint> points) {
  return mfig_points_xy_lists(points, std::nullopt);
}

void mfig_zero_axes(PlotFrame& frame) {
  // The ends come from the frame's current ranges, so these must be settled before the call.
  const MfigPoint across[] = {{frame.x.low, 0}, {frame.x.high, 0}};
  const MfigPoint up[] = {{0, frame.y.low}, {0, frame.y.high}};
  mfig_frame_dashed_line(frame, across, 3, "");
  mfig_frame_dashed_line(frame, up, 3, "");
}

std::vector<std::string> mfig_local_moran_texts(std::span<const double> Is, std::span<const double> quadrants,
                                                std::size_t first, std::size_t end) {
  std::vector<std::string> texts;
  // Clamping to the shorter list keeps both reads in range: first 0, end 10 and three values give
  // units 1 to 3.
  end = std::min({end, Is.size(), quadrants.size()});
  for (std::size_t i = first; i < end; ++i)
    texts.push_back("unit " + std::to_string(i + 1) + " I = " + mfig_num6(Is[i]) + " (quadrant " +
                    mfig_num6(quadrants[i]) + ")");
  return texts;
}

}  // namespace telvar::model
