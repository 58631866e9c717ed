// The maximal covering curve: the capability solved again for p = 1, 2, ... (at most 12 runs, each
// counted against the figure's solve limit) with the covered demand of each run, the total demand as a
// reference and the stated p marked.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "drawings/frame_marks.h"
#include "drawings/network_drawing.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "network_figures.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

constexpr std::size_t k_runs_max = 12;

}  // namespace

std::optional<Figure> mfig_maximal_covering_location(FigureContext& ctx) {
  const auto candidates = engine_ctx_input_vector(ctx, "candidates");
  if (!candidates) return std::nullopt;
  const auto p = mfig_answer_number(ctx, "p");
  if (!p) return std::nullopt;
  const auto covered = engine_answer_number(*ctx.answer, "covered");
  if (!covered || candidates->empty()) return std::nullopt;

  std::vector<MfigPoint> points;
  const std::size_t runs = std::min(candidates->size(), k_runs_max);
  for (std::size_t q = 1; q <= runs; ++q) {
    const NamedInput override{"p", InputValue::integer(static_cast<std::int64_t>(q))};
    const std::optional<Answer> run = engine_resolve_with(ctx, {&override, 1});
    if (!run) continue;
    if (const auto c = engine_answer_number(*run, "covered"); c && std::isfinite(*c))
      points.push_back({static_cast<double>(q), *c});
  }
  if (points.size() < 2) return std::nullopt;
  const auto demand = engine_ctx_input_vector(ctx, "demand");
  if (!demand) return std::nullopt;
  const double total = std::accumulate(demand->begin(), demand->end(), 0.0);

  std::vector<double> xs{*p, 1}, ys{*covered, 0};
  for (const MfigPoint& pt : points) {
    xs.push_back(pt.x);
    ys.push_back(pt.y);
  }
  std::optional<PlotFrame> frame = mfig_linear_frame(xs, ys, true);
  if (!frame) return std::nullopt;
  mfig_reference_line(*frame, total, "", false);
  const auto coverage = engine_si_find(ctx.answer->si, "coverage");
  if (!coverage) return std::nullopt;
  // Dots alone: p counts facilities, and no value lies between two counts that a line could show.
  mfig_frame_dots(*frame, points, 0, "covered within " + mfig_num4(*coverage));
  // The line's label once the dots are down: the demand covered by many facilities runs along the line.
  mfig_reference_label(*frame, total, "all demand " + mfig_num4(total), false);
  // Covered demand never falls as facilities are added, so the text goes below and right of the marker,
  // clear of the curve rising on; at the right end of the plot, above and left of it.
  mfig_frame_label(*frame, *p, *covered, "");
  const std::string mark = "p = " + mfig_num6(*p) + ": " + mfig_num4(*covered);
  const bool right = mfig_px(*frame, *p) + 10 + fig_text_width(mark, k_mark_font) <= k_plot_frame.right;
  mfig_text_at(*frame, *p, *covered, right ? 10 : -10, right ? 22 : -10, right ? "start" : "end", k_mark_text, mark);
  const std::string body = mfig_frame_finish(std::move(*frame), "facilities p", "covered demand", "");

  const auto fraction = engine_answer_number(*ctx.answer, "fraction");
  if (!fraction) return std::nullopt;
  const std::string caption =
      "Maximal covering location on the stated network (demand " + mfig_number_list_text(*demand) + ", candidates " +
      mfig_number_list_text(*candidates) + ", coverage distance " + mfig_num6(*coverage) +
      "): the demand the model covers with p = 1 to " + std::to_string(points.size()) +
      " facilities, each a run of the model (" + mfig_join_texts(mfig_pair_texts(points)) + "). Marked: p = " +
      mfig_num6(*p) + ", covered " + mfig_num6(*covered) + " of " + mfig_num6(total) + " (fraction " +
      mfig_num6(*fraction) + ").";
  return figkit_model_figure(ctx, "xy", "Covered demand against the number of facilities", caption, body, k_canvas_height);
}

}  // namespace telvar::model
