// Semivariograms: the samples over the bars of the semivariances the model bins them into, and a fitted
// variogram model drawn from its returned parameters once they reproduce on a refit.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "drawings/fits.h"
#include "drawings/frame_marks.h"
#include "drawings/grids.h"
#include "drawings/plot_frame.h"
#include "drawings/points.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "geostatistics_figures.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

// The samples: a profile of z along x when they share one y, else a map with their z values.
std::optional<std::string> samples_panel(const PointSet& points, std::span<const double> z) {
  if (mfig_all_near_first(points.y)) {
    std::optional<PlotFrame> frame = mfig_linear_frame(points.x, z, false);
    if (!frame) return std::nullopt;
    mfig_line_with_dots(*frame, mfig_points_from_xy(points.x, z), 2, "samples");
    return mfig_frame_finish(std::move(*frame), "x (samples along a line)", "z", "");
  }
  std::optional<PlotFrame> frame = mfig_map_frame(points.x, points.y);
  if (!frame) return std::nullopt;
  mfig_frame_dots(*frame, mfig_points_from_xy(points.x, points.y), 2, "samples");
  for (std::size_t i = 0; i < points.x.size(); ++i)
    mfig_text_at(*frame, points.x[i], points.y[i], 0, -9, "middle", k_legend_text, "z = " + mfig_num6(z[i]));
  return mfig_frame_finish(std::move(*frame), "x", "y", "");
}

// A value turned to read upwards from (x, y), its glyphs centred on x.
void turned_text(std::string& out, std::string_view class_name, FigFont font, double x, double y, std::string_view text) {
  out += "<text class=\"";
  out += class_name;
  fig_fragment(out, "\" transform=\"translate({},{}) rotate(-90)\" text-anchor=\"start\">", {x + 0.35 * font.size, y});
  fig_text_content_to(out, text);
  out += "</text>";
}

// One bar per lag bin with its semivariance and its pair count, each text within its own bar's width so
// that no text reads as a neighbour's. The semivariance is written as the answer writes it (six digits):
// across the bar's top where it fits, else turned upwards above the bar where the frame has room, else
// turned inside the bar below its count; the count inside the bar, without its word where narrow, or over
// a bar too low for it, above its value. A text with no room is left to the caption.
std::optional<std::string> bars_panel(std::span<const double> edges, std::span<const double> gamma,
                                      std::span<const double> counts) {
  std::optional<PlotFrame> frame = mfig_linear_frame(edges, mfig_finite_with_extra(gamma, 0.0), true);
  if (!frame) return std::nullopt;
  const FigFont count_font = fig_class_font(k_legend_text).value_or(k_plain_font);
  bool bare_counts = false;
  for (std::size_t j = 0; j < gamma.size(); ++j) {
    const MfigPoint corners[] = {{edges[j], 0}, {edges[j + 1], 0}, {edges[j + 1], gamma[j]}, {edges[j], gamma[j]}};
    mfig_plot_shape(*frame, corners, 0, "");
    if (!mfig_drawable(*frame, edges[j], gamma[j]) || !mfig_drawable(*frame, edges[j + 1], 0)) continue;
    const double left = mfig_px(*frame, edges[j]), right = mfig_px(*frame, edges[j + 1]);
    const double room = std::fabs(right - left) - 4, middle = (left + right) / 2;
    const double top = mfig_py(*frame, gamma[j]), ground = mfig_py(*frame, 0);
    const double high = std::min(top, ground), low = std::max(top, ground);
    std::string count = mfig_num6(counts[j]) + " pairs";
    if (fig_text_width(count, count_font) > room) count = mfig_num6(counts[j]);
    const double count_width = fig_text_width(count, count_font);
    const bool count_fits = count_width <= room && low - high >= count_font.size + 8;
    const double count_foot = high + count_font.size + 4;

    const std::string value = mfig_num6(gamma[j]);
    const double value_width = fig_text_width(value, k_value_font);
    double free_above = high;  // the top of what is written over the bar
    if (value_width <= room) {
      const double y = std::clamp(top - 8, k_plot_frame.top + 12, k_plot_frame.bottom - k_frame_inset);
      mfig_append_text(frame->overlay, k_value_text, middle, y, "middle", value);
      free_above = std::min(free_above, y - k_value_font.size);
    } else if (room + 4 >= k_value_font.size + 2) {
      if (high - k_plot_frame.top >= value_width + 8) {
        turned_text(frame->overlay, k_value_text, k_value_font, middle, high - 4, value);
        free_above = high - 4 - value_width;
      } else if (low - 4 - value_width >= (count_fits ? count_foot : high) + 6) {
        turned_text(frame->overlay, k_legend_text, k_value_font, middle, low - 4, value);
      }
    }
    // The count inside the bar; a bar too low for it has it written over the bar, above its value, where
    // the frame has room.
    std::optional<double> count_y;
    if (count_fits)
      count_y = count_foot;
    else if (count_width <= room && free_above - 6 - count_font.size >= k_plot_frame.top + 2)
      count_y = free_above - 6;
    if (!count_y) continue;
    bare_counts = bare_counts || !count.ends_with(" pairs");
    mfig_append_text(frame->overlay, k_legend_text, middle, *count_y, "middle", count);
  }
  return mfig_frame_finish(std::move(*frame), "lag distance h", "semivariance γ(h)",
                           bare_counts ? "in each bar: its pairs" : "");
}

}  // namespace

std::optional<Figure> mfig_empirical_semivariogram(FigureContext& ctx) {
  const std::optional<PointSet> points = mfig_input_points(ctx);
  const std::optional<std::vector<double>> z = engine_ctx_input_vector(ctx, "z");
  const std::optional<std::vector<double>> edges = engine_ctx_input_vector(ctx, "bin_edges");
  const std::optional<std::vector<double>> gamma = figkit_value_numbers(ctx.answer->values, "gamma");
  const std::optional<std::vector<double>> counts = figkit_value_numbers(ctx.answer->values, "counts");
  if (!points || !z || !edges || !gamma || !counts || z->size() != points->x.size() ||
      edges->size() != gamma->size() + 1 || counts->size() != gamma->size())
    return std::nullopt;

  std::optional<std::string> top = samples_panel(*points, *z);
  std::optional<std::string> bottom = bars_panel(*edges, *gamma, *counts);
  if (!top || !bottom) return std::nullopt;
  const std::string panels[] = {std::move(*top), std::move(*bottom)};
  const auto [body, height] = figkit_stack_panels(panels);

  const std::string caption =
      "Top: the samples z = " + mfig_number_list_text(*z) + " at x = " + mfig_number_list_text(points->x) +
      ", y = " + mfig_number_list_text(points->y) +
      ". Bottom: the empirical semivariogram the model returns for lag bins " + mfig_number_list_text(*edges) +
      ": each bar spans its bin and has the returned semivariance as height (" + mfig_number_list_text(*gamma) +
      "), labelled with the number of pairs (" + mfig_number_list_text(*counts) + ").";
  return figkit_model_figure(ctx, "variogram", "Samples and their empirical semivariogram", caption, body, height);
}

std::optional<Figure> mfig_variogram_model_fit(FigureContext& ctx) {
  const std::optional<std::vector<double>> h = engine_ctx_input_vector(ctx, "h");
  const std::optional<std::vector<double>> gamma = engine_ctx_input_vector(ctx, "gamma");
  const std::optional<std::string> model = engine_ctx_input_text(ctx, "model");
  const auto nugget = engine_answer_number(*ctx.answer, "nugget");
  const auto psill = engine_answer_number(*ctx.answer, "psill");
  const auto range = engine_answer_number(*ctx.answer, "range");
  const auto sill = engine_answer_number(*ctx.answer, "sill");
  if (!h || !gamma || !model || !nugget || !psill || !range || !sill) return std::nullopt;

  const std::optional<std::vector<double>> fitted = mfig_variogram_values(*h, *model, *nugget, *psill, *range);
  if (!fitted) return std::nullopt;
  const NamedInput refit[] = {{"gamma", mfig_floats_to_json(*fitted)}};
  static constexpr std::string_view k_compared[] = {"nugget", "psill", "range"};
  if (!mfig_refit_outputs_agree(*ctx.answer, engine_resolve_with(ctx, refit), k_compared)) return std::nullopt;

  const double h_max = 1.05 * std::max(0.0, *std::max_element(h->begin(), h->end()));
  const std::vector<MfigPoint> curve =
      mfig_variogram_points(figkit_sample_range(0, h_max, 80, false), *model, *nugget, *psill, *range);
  const std::vector<MfigPoint> empirical = mfig_points_from_xy(*h, *gamma);
  const auto [xs, ys] = mfig_points_xy_lists(std::span<const MfigPoint>(empirical), std::span<const MfigPoint>(curve));
  std::optional<PlotFrame> frame = mfig_linear_frame(xs, ys, true);
  if (!frame) return std::nullopt;
  mfig_frame_line(*frame, curve, 0, "fitted " + *model + " model");
  mfig_frame_dots(*frame, empirical, 2, "empirical values (input)");
  mfig_reference_line(*frame, *sill, "sill " + mfig_num6(*sill), true);
  mfig_reference_vline(*frame, *range, "range " + mfig_num6(*range));
  const std::string body = mfig_frame_finish(std::move(*frame), "lag distance h", "semivariance γ(h)", "");

  const std::string caption = "The empirical semivariances γ = " + mfig_number_list_text(*gamma) + " at lags h = " +
                              mfig_number_list_text(*h) + " and the " + *model +
                              " model with the parameters the model fits: nugget " + mfig_num6(*nugget) +
                              ", partial sill " + mfig_num6(*psill) + ", sill " + mfig_num6(*sill) + ", range " +
                              mfig_num6(*range) +
                              "; the curve is evaluated from those returned values, and refitting the model to the "
                              "curve's own values gives the same parameters." +
                              (*nugget < 0 ? " The nugget is below zero: a nugget is a variance, so this "
                                             "least-squares curve is not a valid variogram (kriging refuses it)."
                                           : "");
  return figkit_model_figure(ctx, "variogram", "The " + *model + " variogram model fitted to the data", caption,
                             body, k_canvas_height);
}

}  // namespace telvar::model
