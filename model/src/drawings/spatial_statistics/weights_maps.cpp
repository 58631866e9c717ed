// The maps of a returned spatial weights matrix: which points it joins, drawn from W itself (never from a
// distance computed here), with a link per joined pair for the distance band and an arrow per row entry
// for the k nearest, so that one-way links show.
#include <string>
#include <vector>

#include "drawings/frame_marks.h"
#include "drawings/grids.h"
#include "drawings/points.h"
#include "figures/document.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "solve/figure_context.h"
#include "spatial_statistics_figures.h"

namespace telvar::model {

namespace {

// The answer's W when it is n rows of n numbers (the capabilities never return another shape).
std::optional<Grid> square_weights(const FigureContext& ctx, std::size_t n) {
  std::optional<Grid> W = mfig_json_matrix(ctx.answer->values, "W");
  if (!W || W->size() != n || W->front().size() != n) return std::nullopt;
  return W;
}

bool joined(const Grid& W, std::size_t i, std::size_t j) { return !(W[i][j] == 0); }

}  // namespace

std::optional<Figure> mfig_distance_band_weights(FigureContext& ctx) {
  const std::optional<PointSet> points = mfig_input_points(ctx);
  if (!points) return std::nullopt;
  const std::size_t n = points->x.size();
  const std::optional<Grid> W = square_weights(ctx, n);
  const std::optional<std::vector<double>> neighbours = figkit_value_numbers(ctx.answer->values, "neighbours");
  const std::optional<double> t = engine_si_find(ctx.answer->si, "threshold");
  if (!W || !neighbours || !t || neighbours->size() != n) return std::nullopt;

  // Every circle inside the frame.
  std::vector<double> xs, ys;
  for (const double s : {-*t, *t})
    for (std::size_t i = 0; i < n; ++i) {
      xs.push_back(points->x[i] + s);
      ys.push_back(points->y[i] + s);
    }
  std::optional<PlotFrame> frame = mfig_map_frame(xs, ys);
  if (!frame) return std::nullopt;
  for (std::size_t i = 0; i < n; ++i) {
    mfig_circle(*frame, points->x[i], points->y[i], *t, 3, "");
    for (std::size_t j = i + 1; j < n; ++j) {
      if (!joined(*W, i, j) && !joined(*W, j, i)) continue;
      const MfigPoint link[] = {{points->x[i], points->y[i]}, {points->x[j], points->y[j]}};
      mfig_frame_line(*frame, link, 0, "neighbours (W = 1)");
    }
  }
  // A label keeps off the circles, the links, the other dots and labels: beside its dot, else joined to it
  // by a leader, else left out and named in the caption. Each dot is written just before its label, that
  // a reader pairs them.
  for (std::size_t i = 0; i < n; ++i)
    if (mfig_drawable(*frame, points->x[i], points->y[i])) {
      const double px = mfig_px(*frame, points->x[i]), py = mfig_py(*frame, points->y[i]);
      frame->marks.push_back({px - 3.2, py - 3.2, px + 3.2, py + 3.2});
    }
  std::vector<std::string> unlabelled;
  for (std::size_t i = 0; i < n; ++i) {
    if (!mfig_drawable(*frame, points->x[i], points->y[i])) continue;
    fig_fragment(frame->overlay, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"3.2\"/>",
                 {mfig_px(*frame, points->x[i]), mfig_py(*frame, points->y[i])}, {k_dot_colours.accent(0)});
    const std::string label = std::to_string(i + 1) + ": " + mfig_num6((*neighbours)[i]);
    if (!mfig_text_near(*frame, points->x[i], points->y[i], 3.2, k_legend_text, label)) unlabelled.push_back(label);
  }
  const std::string body = mfig_frame_finish(std::move(*frame), "x", "y", "");

  const auto islands = engine_answer_number(*ctx.answer, "islands");
  const auto s0 = engine_answer_number(*ctx.answer, "s0");
  if (!islands || !s0) return std::nullopt;
  const std::string caption =
      "Points at x = " + mfig_number_list_text(points->x) + ", y = " + mfig_number_list_text(points->y) +
      " with a distance band of " + mfig_num6(*t) +
      " (dashed circles of that radius round each point): the links are the pairs the model's weights matrix joins; "
      "labels give each point's number of neighbours as returned" +
      (unlabelled.empty() ? std::string() : " (not labelled for want of room: " + fig_join(unlabelled, ", ") + ")") +
      ". Returned: " + mfig_num6(*islands) + " without neighbours, S0 = " + mfig_num6(*s0) + ".";
  return figkit_model_figure(ctx, "map", "Distance-band neighbours", caption, body, k_canvas_height);
}

std::optional<Figure> mfig_knn_weights(FigureContext& ctx) {
  const std::optional<PointSet> points = mfig_input_points(ctx);
  if (!points) return std::nullopt;
  const std::size_t n = points->x.size();
  const std::optional<Grid> W = square_weights(ctx, n);
  const std::optional<double> k = mfig_answer_number(ctx, "k");  // only written, never used to pick neighbours
  if (!W || !k) return std::nullopt;

  std::optional<PlotFrame> frame = mfig_map_frame(points->x, points->y);
  if (!frame) return std::nullopt;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      if (j != i && joined(*W, i, j)) mfig_arrow(*frame, points->x[i], points->y[i], points->x[j], points->y[j], 0, 6);
  // One neighbour is "the nearest", not "each of the 1 nearest".
  mfig_legend_add(*frame, *k == 1 ? std::string("to the nearest") : "to each of the " + mfig_num6(*k) + " nearest", 0);
  mfig_frame_dots(*frame, mfig_points_from_xy(points->x, points->y), 3, "");
  std::vector<std::size_t> unnumbered;
  for (std::size_t i = 0; i < n; ++i)
    if (!mfig_text_at(*frame, points->x[i], points->y[i], 0, -10, "middle", k_bold_text, std::to_string(i + 1)))
      unnumbered.push_back(i + 1);
  const std::string body = mfig_frame_finish(std::move(*frame), "x", "y", "");

  const std::string symmetric = mfig_input_text(ctx.answer->values, "symmetric").value_or("");
  const std::optional<double> s0 = engine_answer_number(*ctx.answer, "s0");
  if (!s0) return std::nullopt;
  const std::string caption =
      "k-nearest-neighbour weights (k = " + mfig_num6(*k) + ") for points x = " + mfig_number_list_text(points->x) +
      ", y = " + mfig_number_list_text(points->y) +
      ": an arrow from each point to every neighbour the model's matrix gives it. Returned symmetric: " + symmetric +
      " (" + (symmetric == "yes" ? "every link is mutual" : "some links point one way only") + "); S0 = " +
      mfig_num6(*s0) + "." + mfig_unnumbered_note(unnumbered, "Points");
  return figkit_model_figure(ctx, "map", "k-nearest-neighbour links", caption, body, k_canvas_height);
}

}  // namespace telvar::model
