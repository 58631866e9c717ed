// The centrography figures on a map of the stated points: the mean centre with its standard distance, the
// weighted mean centre beside the unweighted one, and the standard deviational ellipse about the mean
// centre. Every centre is the model's: returned by the answer or by a solve of the mean-centre capability.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "drawings/frame_marks.h"
#include "drawings/point_marks.h"
#include "drawings/points.h"
#include "figures/document.h"
#include "figures/style.h"
#include "point_pattern_figures.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

// How far from its point, in pixels, a label may stand: about two lines of text.
constexpr double k_label_reach = 24;

// " The weights of points 3 and 7 (counting from 1) are not written in the picture: no room by their dots."
std::string unlabelled_weights_note(std::span<const std::size_t> points) {
  if (points.empty()) return {};
  std::string list;
  for (std::size_t k = 0; k < points.size(); ++k)
    list += (k == 0 ? "" : k + 1 == points.size() ? " and " : ", ") + std::to_string(points[k] + 1);
  return std::string(" The weight") + (points.size() == 1 ? " of point " : "s of points ") + list +
         " (counting from 1) " + (points.size() == 1 ? "is" : "are") +
         " not written in the picture: no room by their dots.";
}

// The stated points followed by the square of half-side r about (cx, cy), so that a circle of radius r fits.
std::pair<std::vector<double>, std::vector<double>> points_and_square(const PointSet& points, double cx, double cy,
                                                                      double r) {
  std::vector<double> xs = points.x, ys = points.y;
  xs.insert(xs.end(), {cx - r, cx + r});
  ys.insert(ys.end(), {cy - r, cy + r});
  return {std::move(xs), std::move(ys)};
}

// The centre of the stated points as the mean-centre capability returns it (one counted solve).
std::optional<MfigPoint> unweighted_centre(FigureContext& ctx, const PointSet& points) {
  const std::vector<NamedInput> inputs{{"x", mfig_floats_to_json(points.x)}, {"y", mfig_floats_to_json(points.y)}};
  return mfig_answer_mean_centre(engine_resolve_inputs(ctx, "orv_mean_center_standard_distance", inputs));
}

std::string centre_text(double x, double y) { return "(" + mfig_num4(x) + ", " + mfig_num4(y) + ")"; }

}  // namespace

std::optional<Figure> mfig_mean_center_standard_distance(FigureContext& ctx) {
  const std::optional<PointSet> points = mfig_input_points(ctx);
  if (!points) return std::nullopt;
  const auto mx = engine_answer_number(*ctx.answer, "mean_x");
  const auto my = engine_answer_number(*ctx.answer, "mean_y");
  const auto sd = engine_answer_number(*ctx.answer, "std_distance");
  if (!mx || !my || !sd) return std::nullopt;

  const auto [xs, ys] = points_and_square(*points, *mx, *my, *sd);
  std::optional<PlotFrame> frame = mfig_map_frame(xs, ys);
  if (!frame) return std::nullopt;
  const std::string n = std::to_string(points->x.size());
  mfig_circle(*frame, *mx, *my, *sd, 0, "one standard distance");
  // One point is "1 point", in the key and the caption alike.
  const std::string counted = n + (points->x.size() == 1 ? " point" : " points");
  mfig_frame_dots(*frame, mfig_points_from_xy(points->x, points->y), 3, counted);
  mfig_frame_label(*frame, *mx, *my, centre_text(*mx, *my));
  const std::string body = mfig_frame_finish(std::move(*frame), "x", "y", "");

  const std::string caption = "The " + counted + " x = " + mfig_number_list_text(points->x) +
                              ", y = " + mfig_number_list_text(points->y) +
                              " with the mean centre and standard distance the model computes: marked, the centre (" +
                              mfig_num6(*mx) + ", " + mfig_num6(*my) + "); the circle has radius " + mfig_num6(*sd) +
                              ", the standard distance (root-mean-square distance of the points from the centre).";
  return figkit_model_figure(ctx, "map", "Mean centre and standard distance of a point pattern", caption, body, k_canvas_height);
}

std::optional<Figure> mfig_weighted_mean_center(FigureContext& ctx) {
  const std::optional<PointSet> points = mfig_input_points(ctx);
  if (!points) return std::nullopt;
  const std::optional<std::vector<double>> w = engine_ctx_input_vector(ctx, "w");
  if (!w || w->size() != points->x.size()) return std::nullopt;
  const auto wx = engine_answer_number(*ctx.answer, "wmean_x");
  const auto wy = engine_answer_number(*ctx.answer, "wmean_y");
  const auto ws = engine_answer_number(*ctx.answer, "weighted_std_distance");
  if (!wx || !wy || !ws) return std::nullopt;
  // Only for comparison: a refused or failed solve leaves the unweighted centre out.
  const std::optional<MfigPoint> unweighted = unweighted_centre(ctx, *points);

  const auto [xs, ys] = points_and_square(*points, *wx, *wy, *ws);
  std::optional<PlotFrame> frame = mfig_map_frame(xs, ys);
  if (!frame) return std::nullopt;
  mfig_circle(*frame, *wx, *wy, *ws, 0, "weighted standard distance");
  double wmax = 0;
  for (const double v : *w) wmax = std::max(wmax, v);
  // The dot's area grows with the weight: 3 px for 0 up to 14 px for the heaviest.
  const auto radius = [&](double v) { return wmax > 0 ? 3 + 11 * std::sqrt(std::max(v, 0.0) / wmax) : 4.0; };
  // A weight's text keeps off the circle, the dots, both centres and the other texts: beside its dot, else
  // a few lines off joined to it by a short leader, else left out (the caption gives every weight and
  // names the points left without one); a leader across half the plot pairs a weight with no dot a reader
  // can find. The centres are drawn after the weights but kept clear of them from the start.
  const auto keep_mark = [&](double x, double y, double r) {
    if (mfig_drawable(*frame, x, y))
      frame->marks.push_back({mfig_px(*frame, x) - r, mfig_py(*frame, y) - r, mfig_px(*frame, x) + r, mfig_py(*frame, y) + r});
  };
  keep_mark(*wx, *wy, 7);
  if (unweighted) keep_mark(unweighted->x, unweighted->y, 3.2);
  for (std::size_t i = 0; i < w->size(); ++i) keep_mark(points->x[i], points->y[i], radius((*w)[i]));
  // The answer's label takes the nearest place free of the lines and dots before the weights' texts take
  // theirs, and is drawn last, over the dots: placed after 30 weights it found no room and was written
  // over a weight's text. It stays within two lines of its point, over a dot where a crowd leaves no
  // gap: further out it read as the label of another point.
  const std::size_t before_centre = frame->overlay.size();
  mfig_frame_label(*frame, *wx, *wy, centre_text(*wx, *wy), k_mark_text, k_label_reach);
  const std::string centre_marks = frame->overlay.substr(before_centre);
  frame->overlay.resize(before_centre);
  std::vector<std::size_t> unlabelled;
  for (std::size_t i = 0; i < w->size(); ++i) {
    const double x = points->x[i], y = points->y[i], r = radius((*w)[i]);
    if (!mfig_drawable(*frame, x, y)) continue;
    // Each dot is written just before its text, that a reader pairs them.
    fig_fragment(frame->overlay, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"{}\"/>",
                 {mfig_px(*frame, x), mfig_py(*frame, y), r}, {k_bar_colours.accent(2)});
    if (!mfig_text_near(*frame, x, y, r, k_legend_text, "w = " + mfig_num4((*w)[i]), r + k_label_reach))
      unlabelled.push_back(i);
  }
  // Over the weights' dots, as the centre's marker is.
  if (unweighted) {
    if (mfig_drawable(*frame, unweighted->x, unweighted->y))
      fig_fragment(frame->overlay, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"3.2\"/>",
                   {mfig_px(*frame, unweighted->x), mfig_py(*frame, unweighted->y)}, {k_dot_colours.muted()});
    mfig_legend_add(*frame, "unweighted centre", 3);
  }
  frame->overlay += centre_marks;
  const std::string body = mfig_frame_finish(std::move(*frame), "x", "y", "");

  const std::string caption =
      "Points (" + mfig_number_list_text(points->x) + "; " + mfig_number_list_text(points->y) + ") with weights " +
      mfig_number_list_text(*w) + " (dot area grows with weight) and the weighted mean centre the model returns, (" +
      mfig_num6(*wx) + ", " + mfig_num6(*wy) + "), pulled toward the heavy points" +
      (unweighted ? mfig_unweighted_centre_text(unweighted->x, unweighted->y) : "") +
      "; the circle has the returned weighted standard distance " + mfig_num6(*ws) + " as radius." +
      unlabelled_weights_note(unlabelled);
  return figkit_model_figure(ctx, "map", "Weighted mean centre", caption, body, k_canvas_height);
}

std::optional<Figure> mfig_standard_deviational_ellipse(FigureContext& ctx) {
  const std::optional<PointSet> points = mfig_input_points(ctx);
  if (!points) return std::nullopt;
  const auto sx = engine_answer_number(*ctx.answer, "sx");
  const auto sy = engine_answer_number(*ctx.answer, "sy");
  const auto theta = engine_answer_number(*ctx.answer, "orientation");  // degrees clockwise from north
  if (!sx || !sy || !theta) return std::nullopt;
  const std::optional<MfigPoint> centre = unweighted_centre(ctx, *points);
  if (!centre) return std::nullopt;
  const double mx = centre->x, my = centre->y;

  const auto [xs, ys] = points_and_square(*points, mx, my, std::max(*sx, *sy));
  std::optional<PlotFrame> frame = mfig_map_frame(xs, ys);
  if (!frame) return std::nullopt;
  // The sx axis at bearing theta, reaching 15 % beyond the ellipse.
  const double t = *theta * 0.017453292519943295;
  const double ax = 1.15 * *sx * std::sin(t), ay = 1.15 * *sx * std::cos(t);
  const MfigPoint axis[] = {{mx - ax, my - ay}, {mx + ax, my + ay}};
  mfig_frame_dashed_line(*frame, axis, 3, "");
  mfig_ellipse(*frame, mx, my, *sx, *sy, 90 - *theta);
  const std::string n = std::to_string(points->x.size());
  mfig_frame_dots(*frame, mfig_points_from_xy(points->x, points->y), 3, n + " points");
  mfig_frame_label(*frame, mx, my, "orientation " + mfig_fmt_num(*theta));
  const std::string body = mfig_frame_finish(std::move(*frame), "x", "y", "");

  const std::string caption = "The standard deviational ellipse of " + n + " points, centred on their mean centre (" +
                              mfig_num6(mx) + ", " + mfig_num6(my) +
                              ") from the model's mean-centre capability, with the returned semi-axes sx = " +
                              mfig_num6(*sx) + " (along the dashed axis, at " + mfig_fmt_num(*theta) +
                              " clockwise from north) and sy = " + mfig_num6(*sy) + ".";
  return figkit_model_figure(ctx, "map", "Standard deviational ellipse of a point pattern", caption, body, k_canvas_height);
}

}  // namespace telvar::model
