// Two-parameter fits of urban geography, drawn from the parameters the model returns: the curve's own
// values are refitted first, and a curve whose parameters do not come back is not drawn.
#include "urban_figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "drawings/fits.h"
#include "drawings/geodesy/map_points.h"
#include "drawings/plot_frame.h"
#include "figures/plot_kit.h"
#include "drawings/points.h"
#include "solve/figure_context.h"

namespace telvar::model {

std::optional<Figure> mfig_density_gradient(FigureContext& ctx) {
  const std::optional<std::vector<double>> r = engine_ctx_input_vector(ctx, "r");
  const std::optional<std::vector<double>> D = engine_ctx_input_vector(ctx, "D");
  const auto D0 = engine_answer_number(*ctx.answer, "D0");
  const auto b = engine_answer_number(*ctx.answer, "b");
  const auto r2 = engine_answer_number(*ctx.answer, "r_squared");
  const auto half = engine_answer_number(*ctx.answer, "half_distance");
  if (!r || !D || !D0 || !b || !r2 || !half) return std::nullopt;

  const NamedInput refit[] = {{"D", mfig_floats_to_json(mfig_points_ys(mfig_exp_curve(*r, *D0, *b)))}};
  static constexpr std::string_view k_compared[] = {"D0", "b"};
  if (!mfig_refit_outputs_agree(*ctx.answer, engine_resolve_with(ctx, refit), k_compared)) return std::nullopt;
  // The half distance is where D0 e^(-b r) is D0 / 2.
  const double bh = *b * *half;
  if (!std::isfinite(bh) || std::fabs(bh - std::numbers::ln2) > 1e-6 * std::max(std::fabs(bh), std::numbers::ln2))
    return std::nullopt;

  const double r_max = 1.05 * std::max(*half, *std::max_element(r->begin(), r->end()));
  const std::vector<MfigPoint> curve = mfig_exp_curve(figkit_sample_range(0, r_max, 60, false), *D0, *b);
  const std::vector<MfigPoint> data = mfig_points_from_xy(*r, *D);
  const auto [xs, ys] = mfig_points_xy_lists(std::span<const MfigPoint>(curve), std::span<const MfigPoint>(data));
  std::optional<PlotFrame> frame = mfig_fit_frame(xs, ys, false);
  if (!frame) return std::nullopt;
  // Written as a person writes it: exp() for the power of e, the rate's sign once (a falling density is
  // "−0.17 r", a rising one "0.17 r", never "−-0.17 r").
  mfig_frame_line(*frame, curve, 0,
                  "D = " + mfig_measure6(*D0) + "·exp(" + (*b > 0 ? "−" : "") + mfig_num6(std::fabs(*b)) + " r)");
  mfig_frame_dots(*frame, data, 2, "observed (input)");
  mfig_frame_label(*frame, *half, *D0 / 2, "half at r = " + mfig_num6(*half));
  const std::string body = mfig_frame_finish(std::move(*frame), "distance from the centre r", "density D", "");

  const std::string caption =
      "Population densities D = " + mfig_number_list_text(*D) + " at distances r = " + mfig_number_list_text(*r) +
      " on a logarithmic density axis, and the negative-exponential gradient with the parameters the model returns "
      "(D0 = " +
      mfig_measure6(*D0) + ", b = " + mfig_measure6(*b) + ", " + mfig_r_squared_text(*r2) +
      "; the line is evaluated from them, and refitting the model to the line's own values gives the same "
      "parameters). Marked: the returned half distance " +
      mfig_num6(*half) + ", where density falls to D0/2.";
  return figkit_model_figure(ctx, "fit", "Urban density gradient", caption, body, k_canvas_height);
}

std::optional<Figure> mfig_rank_size_rule(FigureContext& ctx) {
  const std::optional<std::vector<double>> populations = engine_ctx_input_vector(ctx, "populations");
  const auto q = engine_answer_number(*ctx.answer, "q");
  const auto P1 = engine_answer_number(*ctx.answer, "P1_fit");
  const auto r2 = engine_answer_number(*ctx.answer, "r_squared");
  const auto primacy = engine_answer_number(*ctx.answer, "primacy");
  if (!populations || populations->empty() || !q || !P1 || !r2 || !primacy) return std::nullopt;

  // The k-th listed population stands at rank k: the figure does not sort.
  const std::vector<MfigPoint> data = mfig_rank_pairs(*populations);
  const std::vector<double> ranks = mfig_points_xs(data);
  const NamedInput refit[] = {{"populations", mfig_floats_to_json(mfig_points_ys(mfig_power_curve(ranks, *P1, *q)))}};
  static constexpr std::string_view k_compared[] = {"q", "P1_fit"};
  if (!mfig_refit_outputs_agree(*ctx.answer, engine_resolve_with(ctx, refit), k_compared)) return std::nullopt;

  const double n = static_cast<double>(populations->size());
  const std::vector<MfigPoint> curve = mfig_power_curve(figkit_sample_range(1, n, 40, true), *P1, *q);
  const auto [xs, ys] = mfig_points_xy_lists(std::span<const MfigPoint>(curve), std::span<const MfigPoint>(data));
  std::optional<PlotFrame> frame = mfig_fit_frame(xs, ys, true);
  if (!frame) return std::nullopt;
  // The key names the line by its exponent; the caption writes the relation as its logarithmic axes show
  // it, with no power in program notation ("rank^(−0)").
  mfig_frame_line(*frame, curve, 0, "rank-size line, q = " + mfig_num6(*q));
  mfig_frame_dots(*frame, data, 2, "settlements (input, ranked)");
  mfig_frame_label(*frame, 1, populations->front(), "primacy " + mfig_num6(*primacy));
  const std::string body = mfig_frame_finish(std::move(*frame), "rank", "population", "");

  const std::string caption =
      "Settlement populations ranked from largest to smallest on logarithmic axes, with the rank-size line "
      "log P = log P1 − q log rank of the returned exponent q = " +
      mfig_num6(*q) + " and fitted largest size " + mfig_measure6(*P1) + " (" + mfig_r_squared_text(*r2) +
      "; the line is evaluated from them, and refitting the model to the line's own values gives the same "
      "parameters). Marked: the largest settlement, primacy (largest over second) " +
      mfig_num6(*primacy) + ".";
  return figkit_model_figure(ctx, "fit", "Rank-size rule of a settlement system", caption, body, k_canvas_height);
}

}  // namespace telvar::model
