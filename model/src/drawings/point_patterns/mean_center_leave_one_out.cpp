// The mean centre and standard distance of the stated points, with the centre the model returns for the
// points less each one in turn; every centre comes from a solve of the capability, none is computed here.
#include "point_pattern_figures.h"

#include <string>
#include <vector>

#include "drawings/points.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

// The model's centre of the points without point i; nothing when the solve is refused or fails.
std::optional<LeaveOneOutCentre> centre_without(FigureContext& ctx, const PointSet& points, std::size_t i) {
  std::vector<double> x = points.x, y = points.y;
  x.erase(x.begin() + static_cast<std::ptrdiff_t>(i));
  y.erase(y.begin() + static_cast<std::ptrdiff_t>(i));
  const std::vector<NamedInput> inputs{{"x", mfig_floats_to_json(x)}, {"y", mfig_floats_to_json(y)}};
  const std::optional<Answer> answer = engine_resolve_inputs(ctx, ctx.key, inputs);
  if (!answer) return std::nullopt;
  const auto cx = engine_answer_number(*answer, "mean_x");
  const auto cy = engine_answer_number(*answer, "mean_y");
  const auto sd = engine_answer_number(*answer, "std_distance");
  if (!cx || !cy || !sd) return std::nullopt;
  return LeaveOneOutCentre{*cx, *cy, *sd};
}

}  // namespace

std::optional<Figure> mfig_mean_center_leave_one_out(FigureContext& ctx) {
  const std::optional<PointSet> points = mfig_input_points(ctx);
  if (!points || points->x.size() < 3 || points->x.size() > 40) return std::nullopt;
  const auto mx = engine_answer_number(*ctx.answer, "mean_x");
  const auto my = engine_answer_number(*ctx.answer, "mean_y");
  const auto sd = engine_answer_number(*ctx.answer, "std_distance");
  if (!mx || !my || !sd) return std::nullopt;

  std::vector<LeaveOneOutCentre> centres;
  for (std::size_t i = 0; i < points->x.size(); ++i) {
    const std::optional<LeaveOneOutCentre> c = centre_without(ctx, *points, i);
    if (!c) return std::nullopt;  // never drawn in part
    centres.push_back(*c);
  }

  // The frame holds the points, the whole circle and every centre.
  std::vector<double> xs = points->x, ys = points->y;
  xs.insert(xs.end(), {*mx - *sd, *mx + *sd});
  ys.insert(ys.end(), {*my - *sd, *my + *sd});
  for (const LeaveOneOutCentre& c : centres) {
    xs.push_back(c.x);
    ys.push_back(c.y);
  }
  std::optional<PlotFrame> frame = mfig_map_frame(xs, ys);
  if (!frame) return std::nullopt;

  mfig_circle(*frame, *mx, *my, *sd, 0, "standard distance " + mfig_num4(*sd));
  std::vector<MfigPoint> centre_points;
  for (std::size_t i = 0; i < centres.size(); ++i) {
    const MfigPoint link[] = {{points->x[i], points->y[i]}, {centres[i].x, centres[i].y}};
    mfig_frame_dashed_line(*frame, link, 3, "");
    centre_points.push_back({centres[i].x, centres[i].y});
  }
  // Green (slot 1), as the caption tells the reader.
  mfig_frame_dots(*frame, centre_points, 1, "centre without that point");
  mfig_frame_dots(*frame, mfig_points_from_xy(points->x, points->y), 3, "points");
  mfig_frame_label(*frame, *mx, *my, "(" + mfig_num4(*mx) + ", " + mfig_num4(*my) + ")");
  const std::string body = mfig_frame_finish(std::move(*frame), "x", "y", "");

  const std::vector<std::string> labels = mfig_leave_one_out_label(centres);
  const std::string caption =
      "The points x = " + mfig_number_list_text(points->x) + ", y = " + mfig_number_list_text(points->y) +
      ", their mean centre (" + mfig_num6(*mx) + ", " + mfig_num6(*my) +
      ") and a circle of the returned standard distance " + mfig_num6(*sd) +
      "; each green dot is the centre the model returns with one point left out, joined to that point by a dashed "
      "line (it moves away from the point left out): " +
      fig_join(labels, "; ") + ".";
  return figkit_model_figure(ctx, "map-2", "Mean centre with each point left out", caption, body, k_canvas_height);
}

}  // namespace telvar::model
