/*
 * Builds two figures from a solved answer and the inputs behind it. Each builder reads its input
 * vectors, then the answer's numbers, and returns nothing as soon as one is missing or the lengths
 * disagree. Before drawing, both check the answer against the inputs, one by searching for a
 * matching vertex pair and the other by solving again, so a picture that contradicts the returned
 * numbers is not drawn. The plot frame is then filled layer by layer and moved into
 * mfig_frame_finish, whose text goes with the caption to figkit_model_figure.
 */
#include "inline_fits.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "figures/style.h"
#include "fits.h"
#include "frame_marks.h"
#include "geodesy/map_points.h"
#include "network_lists.h"
#include "plot_frame.h"
#include "points.h"
#include "solve/figure_context.h"

namespace telvar::model {

std::optional<Figure> mfig_frechet_leash(FigureContext& ctx) {
  const auto x1 = engine_ctx_input_vector(ctx, "x1"), y1 = engine_ctx_input_vector(ctx, "y1");
  const auto x2 = engine_ctx_input_vector(ctx, "x2"), y2 = engine_ctx_input_vector(ctx, "y2");
  // The two lines may have different vertex counts, but x and y within a line must pair up.
  // Testing only x1 and x2 for emptiness is enough, since the y vectors have equal length.
  if (!x1 || !y1 || !x2 || !y2 || x1->size() != y1->size() || x1->empty() || x2->size() != y2->size() ||
      x2->empty())
    return std::nullopt;
  const std::optional<double> d = engine_answer_number(*ctx.answer, "distance");
  if (!d) return std::nullopt;
  const std::vector<MfigPoint> P = mfig_points_from_xy(*x1, *y1), Q = mfig_points_from_xy(*x2, *y2);

  // The first pair in walking order (P outer, Q inner) that is exactly the returned distance apart.
  std::optional<std::pair<MfigPoint, MfigPoint>> leash;
  // The break below leaves only the inner loop; the test on leash here ends the outer one, so a
  // later match cannot replace the first.
  for (std::size_t i = 0; i < P.size() && !leash; ++i)
    for (const MfigPoint& q : Q) {
      const double e = std::hypot(P[i].x - q.x, P[i].y - q.y);
      // The tolerance scales with the larger distance: for 5 it is about 5e-6, so 5.000004 matches
      // and 5.00001 does not. The 1e-9 floor leaves room for rounding when both are near zero.
      // Without the finiteness test an overflowed distance would match, because infinity <=
      // infinity holds.
      if (std::isfinite(e) && std::fabs(e - *d) <= 1e-6 * std::max({std::fabs(e), std::fabs(*d), 1e-9})) {
        leash.emplace(P[i], q);
        break;
      }
    }
  // The discrete Fréchet distance is always the distance of some vertex pair, so finding none
  // means the answer does not fit these inputs.
  if (!leash) return std::nullopt;

  std::optional<PlotFrame> frame = mfig_map_frame(mfig_points_xs(P, Q), mfig_points_ys(P, Q));
  if (!frame) return std::nullopt;
  mfig_line_with_dots(*frame, P, 0, "first line");
  mfig_line_with_dots(*frame, Q, 2, "second line");
  const MfigPoint link[] = {leash->first, leash->second};
  mfig_frame_dashed_line(*frame, link, 3, "");
  // The text is anchored at the midpoint of the leash: ends (0, 0) and (4, 2) give (2, 1).
  mfig_text_at(*frame, (leash->first.x + leash->second.x) / 2, (leash->first.y + leash->second.y) / 2, 8, 4, "start",
               k_value_text, "leash " + mfig_num6(*d));
  const std::string body = mfig_frame_finish(std::move(*frame), "x", "y", "Fréchet distance " + mfig_num6(*d));

  const std::string caption =
      "Two polylines, (" + mfig_number_list_text(*x1) + ", " + mfig_number_list_text(*y1) + ") and (" +
      mfig_number_list_text(*x2) + ", " + mfig_number_list_text(*y2) +
      "), and the discrete Fréchet distance the model returns, " + mfig_num6(*d) +
      ": the shortest leash that lets a walker on each line advance vertex by vertex, never backwards, while "
      "staying connected. Dashed: a vertex pair exactly that far apart, where the leash is longest.";
  return figkit_model_figure(ctx, "lines", "Discrete Fréchet distance between two lines", caption, body, k_canvas_height);
}

std::optional<Figure> mfig_gravity_fit(FigureContext& ctx) {
  const auto T = engine_ctx_input_vector(ctx, "T"), O = engine_ctx_input_vector(ctx, "O");
  const auto D = engine_ctx_input_vector(ctx, "D"), d = engine_ctx_input_vector(ctx, "d");
  // Tying every length to T's makes one index stand for the same origin-destination pair in all
  // four vectors.
  if (!T || !O || !D || !d || O->size() != T->size() || D->size() != T->size() || d->size() != T->size())
    return std::nullopt;
  const auto k = engine_answer_number(*ctx.answer, "k"), alpha = engine_answer_number(*ctx.answer, "alpha");
  const auto beta = engine_answer_number(*ctx.answer, "beta"), gamma = engine_answer_number(*ctx.answer, "gamma");
  if (!k || !alpha || !beta || !gamma) return std::nullopt;

  const std::vector<double> F = mfig_gravity_fitted_flows(*k, *alpha, *beta, *gamma, *O, *D, *d, 0, T->size());
  // The fitted flows take the place of T in the second solve. They lie exactly on the model's
  // surface, so a fit of the same formula should recover the four parameters.
  const NamedInput refit[] = {{"T", mfig_floats_to_json(F)}};
  static constexpr std::string_view k_compared[] = {"k", "alpha", "beta", "gamma"};
  if (!mfig_refit_outputs_agree(*ctx.answer, engine_resolve_with(ctx, refit), k_compared)) return std::nullopt;

  const std::vector<MfigPoint> pairs = mfig_zip_pairs(*T, F, 0);
  // Both axes share one range covering both series, so the diagonal spans it fully: T in 2..90 and
  // F in 3..120 give 2..120.
  const double lo = mfig_min_of_two_series(std::span<const double>(*T), std::span<const double>(F));
  const double hi = mfig_max_of_two_series(std::span<const double>(*T), std::span<const double>(F));
  const double range[] = {lo, hi};
  std::optional<PlotFrame> frame = mfig_fit_frame(range, range, true);
  if (!frame) return std::nullopt;
  const MfigPoint diagonal[] = {{lo, lo}, {hi, hi}};
  mfig_frame_dashed_line(*frame, diagonal, 3, "perfect fit");
  mfig_frame_dots(*frame, pairs, 0, "origin-destination pairs");
  const std::string body = mfig_frame_finish(std::move(*frame), "observed flow T", "fitted flow", "");

  const std::string caption =
      "Observed flows T = " + mfig_number_list_text(*T) +
      " against the flows of the gravity model fitted by the model, ln T̂ = ln k + α ln O + β ln D − γ ln d with k = " + mfig_num6(*k) +
      ", α = " + mfig_num6(*alpha) + ", β = " + mfig_num6(*beta) + ", γ = " + mfig_num6(*gamma) +
      " (the fitted values are evaluated from these returned parameters and the inputs O, D, d; refitting the model "
      "to them gives the same parameters); points near the diagonal are well explained.";
  return figkit_model_figure(ctx, "fit", "Gravity model: observed against fitted flows", caption, body, k_canvas_height);
}

}  // namespace telvar::model
