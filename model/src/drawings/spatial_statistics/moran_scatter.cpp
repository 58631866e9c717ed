// The Moran scatter plots. None computes a lag: each plots what one solve of orv_spatial_lag returns for
// the stated values and weights, always row-standardised, so the neighbours' mean is what is drawn.
#include <numeric>
#include <string>
#include <vector>

#include "drawings/frame_marks.h"
#include "drawings/lag_scatter.h"
#include "drawings/points.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/values.h"
#include "solve/figure_context.h"
#include "spatial_statistics_figures.h"

namespace telvar::model {

namespace {

// The stated y and W, then the model's row-standardised lag of y.
struct LagInputs {
  // All three run in unit order. The lag stays empty until add_lag fills it, so a fresh value from
  // stated_y_and_W has nothing to plot yet.
  std::vector<double> y;
  std::vector<std::vector<double>> W;
  std::vector<double> lag;
};
// Gives nothing when either input is missing. The returned lag is still empty: each builder has to
// call add_lag, and see it succeed, before it pairs the lag with y or x.
std::optional<LagInputs> stated_y_and_W(const FigureContext& ctx) {
  std::optional<std::vector<double>> y = engine_ctx_input_vector(ctx, "y");
  std::optional<std::vector<std::vector<double>>> W = engine_ctx_input_matrix(ctx, "W");
  if (!y || !W) return std::nullopt;
  return LagInputs{std::move(*y), std::move(*W), {}};
}
// One counted solve; false when it gives no lag.
bool add_lag(FigureContext& ctx, LagInputs& in) {
  // The solve takes the y and W already held in the struct, so the lag belongs to the same values
  // the caption prints. On failure the lag is left as it was.
  std::optional<std::vector<double>> lag = mfig_spatial_lag_rerun(ctx, in.y, in.W);
  if (!lag) return false;
  in.lag = std::move(*lag);
  return true;
}

// (y_i - mean, lag_i - mean), both from the mean of y.
std::vector<MfigPoint> deviation_points(const LagInputs& in) {
  const double mean = std::accumulate(in.y.begin(), in.y.end(), 0.0) / static_cast<double>(in.y.size());
  std::vector<MfigPoint> points;
  // Stops at the shorter of the two, so there are never more points than units, and point i is
  // still unit i + 1.
  for (std::size_t i = 0; i < in.y.size() && i < in.lag.size(); ++i)
    points.push_back({in.y[i] - mean, in.lag[i] - mean});
  return points;
}

// An equal-aspect frame over the points that always holds the origin.
std::optional<PlotFrame> deviation_frame(std::span<const MfigPoint> points) {
  // The zeros go into copies that only size the frame; the points themselves gain no extra unit.
  // The deviations of y sum to zero, but those of the lag may all lie on one side, which would
  // leave the horizontal axis line outside the frame.
  auto [xs, ys] = mfig_unzip_pairs(points);
  xs.push_back(0);
  ys.push_back(0);
  return mfig_map_frame(xs, ys);
}

// The numbers left out for want of room, for the caption.
std::vector<std::size_t> unit_numbers(PlotFrame& frame, std::span<const MfigPoint> points) {
  // Units are numbered from 1 in the plot and in this list alike: the point at index 0 is written,
  // or reported as left out, as 1.
  std::vector<std::size_t> left_out;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (!mfig_text_at(frame, points[i].x, points[i].y, 7, -6, "start", k_legend_text, std::to_string(i + 1)))
      left_out.push_back(i + 1);
  return left_out;
}

// Stated "row", or no text at all: the weights the returned I was computed with are row-standardised.
bool row_standardised(const FigureContext& ctx) {
  // The tests run in this order so that the value is looked at only when it exists and read as
  // text only when it is text. The match is exact: any text other than "row" gives false.
  const std::optional<Coerced> transform = engine_ctx_input(ctx, "transform");
  return !transform || transform->kind() != CoercedKind::Text || transform->as_text() == "row";
}

}  // namespace

// Needs ctx.answer to be set already, as it reads I, EI, z_norm and p_norm from it. If one of them
// is missing there is no figure at all, not one with a shorter caption.
std::optional<Figure> mfig_morans_i(FigureContext& ctx) {
  std::optional<LagInputs> in = stated_y_and_W(ctx);
  if (!in || !add_lag(ctx, *in)) return std::nullopt;
  const std::vector<MfigPoint> points = deviation_points(*in);
  const std::optional<double> I = engine_answer_number(*ctx.answer, "I");
  if (!I) return std::nullopt;
  const bool row = row_standardised(ctx);
  std::optional<PlotFrame> frame = deviation_frame(points);
  if (!frame) return std::nullopt;
  mfig_zero_axes(*frame);
  if (row) {
    // Both axes are deviations, so the line has no intercept and two ends are enough. With I = 0.5
    // and a frame from -4 to 4 it runs from (-4, -2) to (4, 2).
    const MfigPoint slope[] = {{frame->x.low, *I * frame->x.low}, {frame->x.high, *I * frame->x.high}};
    mfig_frame_line(*frame, slope, 0, "slope I = " + mfig_measure6(*I));
  }
  mfig_frame_dots(*frame, points, 2, "units");
  const std::vector<std::size_t> unnumbered = unit_numbers(*frame, points);
  // The frame is moved from here, so every mark and number has to be drawn before this line; the
  // list of left-out numbers is kept apart for the caption.
  const std::string body = mfig_frame_finish(std::move(*frame), "value − mean", "spatial lag − mean", "");

  const auto EI = engine_answer_number(*ctx.answer, "EI");
  const auto z = engine_answer_number(*ctx.answer, "z_norm");
  const auto p = engine_answer_number(*ctx.answer, "p_norm");
  if (!EI || !z || !p) return std::nullopt;
  // Follows the same flag as the drawing, so the caption speaks of a slope line only when one was
  // drawn.
  const std::string slope_sentence =
      row ? "The line through the origin has the returned Moran's I = " + mfig_num6(*I) + " as its slope. "
          : "Returned Moran's I = " + mfig_num6(*I) + " (no slope line: the weights are not row-standardised). ";
  const std::string caption =
      "Moran scatter plot for y = " + mfig_number_list_text(in->y) +
      ": each unit's deviation from the mean against the deviation of its row-standardised spatial lag (lags returned "
      "by the model's spatial-lag capability). " + slope_sentence + "Expected without autocorrelation " +
      fig_answer_number_text(*EI) + "; z = " + fig_answer_number_text(*z) + ", p = " + fig_answer_number_text(*p) +
      " under normality. Points in the upper-right and lower-left quadrants are like their neighbours." +
      mfig_unnumbered_note(unnumbered, "Units");
  return figkit_model_figure(ctx, "scatter", "Moran scatter plot", caption, body, k_canvas_height);
}

std::optional<Figure> mfig_local_morans_i(FigureContext& ctx) {
  std::optional<LagInputs> in = stated_y_and_W(ctx);
  const std::optional<std::vector<double>> Is = figkit_value_numbers(ctx.answer->values, "Is");
  const std::optional<std::vector<double>> quadrants = figkit_value_numbers(ctx.answer->values, "quadrant");
  if (!in || !Is || !quadrants || Is->size() != in->y.size() || quadrants->size() != in->y.size())
    return std::nullopt;
  if (!add_lag(ctx, *in)) return std::nullopt;
  const std::vector<MfigPoint> points = deviation_points(*in);
  std::optional<PlotFrame> frame = deviation_frame(points);
  if (!frame) return std::nullopt;
  mfig_zero_axes(*frame);

  // The quadrant named by its code Q1 to Q4: "(3)" after a class read as a count of its points.
  static constexpr std::string_view k_quadrant_labels[] = {"high-high Q1", "low-high Q2",
                                                           "low-low Q3", "high-low Q4"};
  // Each point is a call of its own, since its colour slot and legend label depend on its own
  // quadrant.
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double q = (*quadrants)[i];
    // Both bounds are needed before the cast: 3.0 gives slot 2, "low-low Q3", while 0.5, 5 and NaN
    // fail the test and are never cast or used as an index.
    const bool known = q >= 1 && q < 5;  // a whole quadrant 1 to 4 once the fraction is dropped
    const auto slot = known ? static_cast<std::size_t>(q) - 1 : std::size_t{3};
    mfig_frame_dots(*frame, std::span(&points[i], 1), slot, known ? k_quadrant_labels[slot] : "");
  }
  mfig_reserve_legend(*frame);
  // More units than the plot has room for a value beside each are numbered only; the caption gives each I.
  const bool numbered_only = points.size() > 12;
  for (std::size_t i = 0; i < points.size(); ++i)
    mfig_text_at(*frame, points[i].x, points[i].y, 7, i % 2 == 0 ? -6 : 14, "start", k_legend_text,
                 numbered_only ? std::to_string(i + 1) : std::to_string(i + 1) + ": I = " + mfig_num6((*Is)[i]));
  const std::string body = mfig_frame_finish(std::move(*frame), "value − mean", "spatial lag − mean", "");

  const std::string caption =
      "Local Moran's I for y = " + mfig_number_list_text(in->y) +
      ": each unit in the Moran scatter (deviation from the mean against its row-standardised lag, lags from the "
      "model's spatial-lag capability), coloured by the quadrant and " +
      (numbered_only ? "numbered by unit; the local I the model returns: " : "labelled with the local I the model returns: ") +
      fig_join(mfig_local_moran_texts(*Is, *quadrants, 0, in->y.size()), ", ") + ".";
  return figkit_model_figure(ctx, "scatter", "Local Moran's I by unit and quadrant", caption, body, k_canvas_height);
}

// Plots x and the lag as they stand, not as deviations, so there is no zero cross and no slope
// line; the returned I_xy is given as text only.
std::optional<Figure> mfig_bivariate_morans_i(FigureContext& ctx) {
  const std::optional<std::vector<double>> x = engine_ctx_input_vector(ctx, "x");
  std::optional<LagInputs> in = stated_y_and_W(ctx);
  // The order matters: the sizes are compared only once both inputs exist, and add_lag comes last,
  // so the solve is spent only when x has one value per unit of y.
  if (!x || !in || x->size() != in->y.size() || !add_lag(ctx, *in)) return std::nullopt;
  const std::optional<double> I = engine_answer_number(*ctx.answer, "I_xy");
  if (!I) return std::nullopt;
  const std::vector<MfigPoint> points = mfig_points_from_xy(*x, in->lag);
  // The axes carry two different variables, so this does not go through deviation_frame, and the
  // origin is not added to the ranges.
  std::optional<PlotFrame> frame = mfig_linear_frame(*x, in->lag, false);
  if (!frame) return std::nullopt;
  mfig_frame_dots(*frame, points, 2, "units");
  const std::vector<std::size_t> unnumbered = unit_numbers(*frame, points);
  const std::string body = mfig_frame_finish(std::move(*frame), "x at the unit",
                                             "spatial lag of y (neighbours' mean)", "bivariate I = " + mfig_num6(*I));

  const std::string caption =
      "Each unit's x = " + mfig_number_list_text(*x) + " against the mean of y = " + mfig_number_list_text(in->y) +
      " over its neighbours (the row-standardised lag returned by the model's spatial-lag capability, with the stated "
      "weights). The model returns the bivariate Moran's I = " + mfig_num6(*I) + " (" +
      (*I > 0 ? "high x sits beside high y" : "high x sits beside low y") + ")." +
      mfig_unnumbered_note(unnumbered, "Units");
  return figkit_model_figure(ctx, "scatter", "x against the neighbours' y", caption, body, k_canvas_height);
}

}  // namespace telvar::model
