// Shapes of planar vector geometry: every kept vertex and every score drawn is one the model returned,
// for the stated shape or for a re-solve of a smaller tolerance or a fixed comparison shape.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "drawings/plot_frame.h"
#include "drawings/point_marks.h"
#include "drawings/points.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "solve/figure_context.h"
#include "vector_figures.h"

namespace telvar::model {

namespace {

// The vertices of a line or polygon with their dots only while they stay apart (60 or fewer).
void line_and_dots(PlotFrame& frame, std::span<const MfigPoint> points, std::size_t slot, std::string_view label) {
  mfig_frame_line(frame, points, slot, label);
  if (points.size() <= 60) mfig_frame_dots(frame, points, slot, "");
}

// An equal-scale frame over the points whose upper left corner, where the legend box of these labels
// goes, holds no vertex: a narrow line moves right of the box, a wide one down under it (the scale
// shrinking as needed). A legend laid over the line hides the vertices under it.
std::optional<PlotFrame> frame_clear_of_legend(std::span<const double> xs, std::span<const double> ys,
                                               std::span<const std::string> labels) {
  std::optional<PlotFrame> frame = mfig_map_frame(xs, ys);
  const auto xr = mfig_finite_range(xs), yr = mfig_finite_range(ys);
  if (!frame || !xr || !yr) return frame;
  double box_w = 0;
  for (const std::string& label : labels) box_w = std::max(box_w, fig_text_width(label, k_legend_font) + 30);
  const double box_h = 16.0 * static_cast<double>(labels.size()) + 6, air = 8;
  const double k = (frame->x.high - frame->x.low) / k_plot_frame.width();  // units a pixel, both ways
  const double left = mfig_px(*frame, xr->first), right = mfig_px(*frame, xr->second);
  const double top = mfig_py(*frame, yr->second);
  const double corner_x = k_plot_frame.left + k_frame_inset, corner_y = k_plot_frame.top + k_frame_inset;
  if (left - corner_x >= box_w + air || top - corner_y >= box_h + air) return frame;
  if (right + (corner_x + box_w + air - left) <= k_plot_frame.right - air) {
    const double shift = (corner_x + box_w + air - left) * k;
    return mfig_frame_over(frame->x.low - shift, frame->x.high - shift, frame->y.low, frame->y.high);
  }
  const double room = k_plot_frame.height() - (corner_y - k_plot_frame.top) - box_h - 2 * air;
  const double scale = std::max(k, (yr->second - yr->first) / room);
  const double cx = (frame->x.low + frame->x.high) / 2;
  const double high = yr->second + (corner_y - k_plot_frame.top + box_h + air) * scale;
  return mfig_frame_over(cx - k_plot_frame.width() / 2 * scale, cx + k_plot_frame.width() / 2 * scale,
                         high - k_plot_frame.height() * scale, high);
}

std::string kept_label(double tolerance, std::size_t kept) {
  return "tolerance " + mfig_num4(tolerance) + ": " + std::to_string(kept) + " kept";
}

struct ShapeRecord {
  std::string name;
  std::vector<double> xs, ys;
  double polsby_popper = 0.0, reock = 0.0;
};

// The comparison shapes, each against the stated polygon.
struct FixedShape {
  std::string_view name;
  std::vector<double> xs, ys;
};
const std::vector<FixedShape>& fixed_shapes() {
  static const std::vector<FixedShape> shapes{
      {"square", {0, 1, 1, 0}, {0, 0, 1, 1}},
      {"long strip", {0, 6, 6, 0}, {0, 0, 1, 1}},
      {"L shape", {0, 2, 2, 1, 1, 0}, {0, 0, 1, 1, 2, 2}},
      {"triangle", {0, 2, 1}, {0, 0, 1.7320508075688772}},  // equilateral, side 2
  };
  return shapes;
}

// Panel i of five across the 520 px canvas: the shape's box centred on ((i + 0.5) 104, 120), its larger
// side 80 px, y upward; the name above, the two scores below.
void shape_panel(FigCanvas& canvas, std::size_t i, const ShapeRecord& shape, bool stated) {
  const auto [x_min, x_max] = std::minmax_element(shape.xs.begin(), shape.xs.end());
  const auto [y_min, y_max] = std::minmax_element(shape.ys.begin(), shape.ys.end());
  const double w = *x_max - *x_min, h = *y_max - *y_min;
  const double s = 80 / std::max(std::isnan(h) ? w : std::max(w, h), 1e-12);
  // The stated shape's column is the wider one: its scores have the answer's six digits.
  const double cx = stated ? 60 : 120 + (static_cast<double>(i) - 0.5) * 100;
  std::string d;
  for (std::size_t k = 0; k < std::min(shape.xs.size(), shape.ys.size()); ++k)
    fig_fragment(d, k == 0 ? "M{},{} " : "L{},{} ",
                 {cx - w * s / 2 + (shape.xs[k] - *x_min) * s, 120 + h * s / 2 - (shape.ys[k] - *y_min) * s});
  for (const std::string_view cls : {stated ? k_band_colours.accent(0) : k_band_colours.muted(),
                                     stated ? k_line_colours.accent(0) : k_line_colours.muted()}) {
    canvas.body += "<path class=\"";
    canvas.body += cls;
    canvas.body += "\" d=\"" + d + "Z\"/>";
  }
  figkit_text_in_bounds(canvas, cx, 40, "middle", k_bold_text, shape.name);
  // The stated shape's scores are the answer's and read as it writes them; the references' keep to four
  // digits, which leaves the columns room.
  const auto score = [stated](double x) { return stated ? mfig_num6(x) : mfig_num4(x); };
  // A score wider than its column ("Reock 1.27324e-06") puts its value on a line of its own below its name,
  // so that it never runs into the next column's.
  const double column = stated ? 110 : 96;
  std::vector<std::string> lines;
  for (const auto& [name, value] : {std::pair{"PP", shape.polsby_popper}, std::pair{"Reock", shape.reock}}) {
    const std::string line = std::string(name) + " " + score(value);
    if (fig_class_text_width(line, k_value_text) <= column) {
      lines.push_back(line);
    } else {
      lines.emplace_back(name);
      lines.push_back(score(value));
    }
  }
  const double step = lines.size() > 3 ? 14 : 16, top = lines.size() > 3 ? 196 : 200;
  for (std::size_t k = 0; k < lines.size(); ++k)
    figkit_text_in_bounds(canvas, cx, top + step * static_cast<double>(k), "middle", k_value_text, lines[k]);
}

}  // namespace

std::optional<Figure> mfig_douglas_peucker_simplification(FigureContext& ctx) {
  const std::optional<PointSet> points = mfig_input_points(ctx);
  const std::optional<double> T = engine_si_find(ctx.answer->si, "tolerance");
  const std::optional<std::vector<double>> kept = figkit_value_numbers(ctx.answer->values, "kept");
  if (!points || !T || !kept) return std::nullopt;

  // A smaller tolerance that keeps a different number of vertices, else the smallest one that answered.
  std::optional<std::pair<double, std::vector<double>>> smaller;
  for (const double f : {0.4, 0.1, 0.02}) {
    const std::optional<Answer> answer = engine_resolve_numbers(ctx, {{"tolerance", f * *T}});
    if (!answer) continue;
    std::optional<std::vector<double>> list = figkit_value_numbers(answer->values, "kept");
    if (!list) continue;
    smaller.emplace(f * *T, std::move(*list));
    if (smaller->second.size() != kept->size()) break;
  }
  if (!smaller) return std::nullopt;
  const auto at_T = mfig_kept_points(points->x, points->y, *kept);
  const auto at_t = mfig_kept_points(points->x, points->y, smaller->second);
  if (!at_T || !at_t) return std::nullopt;

  const std::size_t n = points->x.size();
  const std::string labels[] = {"original line (" + std::to_string(n) + " vertices)",
                                kept_label(smaller->first, at_t->size()), kept_label(*T, at_T->size())};
  std::optional<PlotFrame> frame = frame_clear_of_legend(points->x, points->y, labels);
  if (!frame) return std::nullopt;
  line_and_dots(*frame, mfig_points_from_xy(points->x, points->y), 3, labels[0]);
  line_and_dots(*frame, *at_t, 2, labels[1]);
  line_and_dots(*frame, *at_T, 0, labels[2]);
  const std::string body = mfig_frame_finish(std::move(*frame), "x", "y", "");

  const std::string caption =
      "A " + std::to_string(n) +
      "-vertex line simplified by the Douglas-Peucker algorithm at two tolerances, the kept vertices as returned "
      "by the model: tolerance " +
      mfig_num6(smaller->first) + " keeps " + std::to_string(smaller->second.size()) + " vertices (" +
      mfig_number_join(smaller->second) + "); tolerance " + mfig_num6(*T) + " keeps " +
      std::to_string(kept->size()) + " (" + mfig_number_join(*kept) + ").";
  return figkit_model_figure(ctx, "shape", "Line simplification at two tolerances", caption, body, k_canvas_height);
}

std::optional<Figure> mfig_polygon_compactness(FigureContext& ctx) {
  const std::optional<PointSet> points = mfig_input_points(ctx);
  const auto pp = engine_answer_number(*ctx.answer, "polsby_popper");
  const auto reock = engine_answer_number(*ctx.answer, "reock");
  if (!points || !pp || !reock) return std::nullopt;
  std::vector<ShapeRecord> shapes{{"stated polygon", points->x, points->y, *pp, *reock}};
  for (const FixedShape& shape : fixed_shapes()) {
    const NamedInput inputs[] = {{"x", mfig_floats_to_json(shape.xs)}, {"y", mfig_floats_to_json(shape.ys)}};
    const std::optional<Answer> answer = engine_resolve_inputs(ctx, ctx.key, inputs);
    if (!answer) return std::nullopt;
    const auto p = engine_answer_number(*answer, "polsby_popper"), r = engine_answer_number(*answer, "reock");
    if (!p || !r) return std::nullopt;
    shapes.push_back({std::string(shape.name), shape.xs, shape.ys, *p, *r});
  }

  FigCanvas canvas{"", k_canvas_width, 250};
  std::vector<std::string> scores;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    shape_panel(canvas, i, shapes[i], i == 0);
    scores.push_back(shapes[i].name + ": Polsby-Popper " + mfig_num6(shapes[i].polsby_popper) + ", Reock " +
                     mfig_num6(shapes[i].reock));
  }

  const auto area = engine_answer_number(*ctx.answer, "area");
  const auto perimeter = engine_answer_number(*ctx.answer, "perimeter");
  const auto schwartzberg = engine_answer_number(*ctx.answer, "schwartzberg");
  const auto hull = engine_answer_number(*ctx.answer, "convex_hull_ratio");
  if (!area || !perimeter || !schwartzberg || !hull) return std::nullopt;
  const std::string caption =
      "Five polygons and the compactness scores the model returns for each (1 = a circle): " + fig_join(scores, "; ") +
      ". The stated polygon (" + mfig_number_list_text(points->x) + "; " + mfig_number_list_text(points->y) +
      ") has area " + mfig_num6(*area) + ", perimeter " + mfig_num6(*perimeter) + ", Schwartzberg " +
      mfig_num6(*schwartzberg) + ", convex-hull ratio " + mfig_num6(*hull) + ".";
  return figkit_model_figure(ctx, "polygons", "Compactness of five shapes", caption, canvas.body, 250);
}

}  // namespace telvar::model
