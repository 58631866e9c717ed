/*
 * Adds an ellipse to a plot frame, and turns answers, numbers and coordinate lists into the values
 * and caption phrases that figures need. Only the ellipse changes the frame it is given: it writes
 * the shape, records its outline and adds the legend entry, or leaves the frame untouched when its
 * input fails. The other helpers keep no state and return fresh values, and those that can fail
 * return nothing instead of a partial result.
 */
#include "point_marks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "base/num.h"
#include "figures/document.h"

namespace telvar::model {

void mfig_ellipse(PlotFrame& frame, double cx, double cy, double rx, double ry, double angle) {
  if (!mfig_drawable(frame, cx, cy) || !std::isfinite(angle) || !(rx > 0) || !(ry > 0)) return;
  // Pixels per unit of x: an axis from 0 to 10 drawn from pixel 50 to 450 gives 40, so a semi-axis
  // of 2 becomes 80 pixels.
  const double k = (frame.x.to - frame.x.from) / (frame.x.high - frame.x.low);
  const double px = mfig_px(frame, cx), py = mfig_py(frame, cy);
  fig_fragment(frame.body, "<ellipse class=\"{c}\" cx=\"{}\" cy=\"{}\" rx=\"{}\" ry=\"{}\" transform=\"rotate(",
               {px, py, rx * k, ry * k}, {k_line_colours.accent(0)});
  // The pixel y axis runs down, so a counterclockwise angle turns the other way on screen (never "-0.00").
  num_format_fixed_to(frame.body, angle == 0 ? 0.0 : -angle, 2);
  fig_fragment(frame.body, " {} {})\"/>", {px, py});
  // The outline kept as 48 chords, turned as the SVG turns it, so that the labels placed after keep off it.
  const double turn = (angle == 0 ? 0.0 : -angle) * std::numbers::pi / 180;
  // End i of the chords, in pixels: a point of the unturned ellipse, rotated about the centre. For
  // an angle of 90, point 0 lies rx * k straight above the centre. Point 48 falls on point 0 again
  // but for rounding, which closes the outline.
  const auto at = [&](int i) {
    const double s = 2 * std::numbers::pi * i / 48, ex = rx * k * std::cos(s), ey = ry * k * std::sin(s);
    return std::array<double, 2>{px + ex * std::cos(turn) - ey * std::sin(turn), py + ex * std::sin(turn) + ey * std::cos(turn)};
  };
  for (int i = 0; i < 48; ++i) {
    const auto a = at(i), b = at(i + 1);
    frame.strokes.push_back({a[0], a[1], b[0], b[1]});
  }
  mfig_legend_add(frame, "standard deviational ellipse", 0);
}

std::optional<MfigPoint> mfig_answer_mean_centre(std::optional<Answer> answer) {
  if (!answer) return std::nullopt;
  const std::optional<double> x = engine_answer_number(*answer, "mean_x");
  const std::optional<double> y = engine_answer_number(*answer, "mean_y");
  if (!x || !y) return std::nullopt;
  return MfigPoint{*x, *y};
}

std::string mfig_unweighted_centre_text(double x, double y) {
  return " (the unweighted centre, from the model's mean-centre capability, is (" + mfig_num6(x) + ", " +
         mfig_num6(y) + "))";
}

std::string mfig_in_area_text(double area) { return " in area " + mfig_num6(area); }

std::vector<std::string> mfig_number_texts(std::span<const double> values) {
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (const double v : values) texts.push_back(mfig_num6(v));
  return texts;
}

std::string mfig_number_join(std::span<const double> values) { return fig_join(mfig_number_texts(values), ", "); }

std::optional<std::vector<MfigPoint>> mfig_kept_points(std::span<const double> xs, std::span<const double> ys,
                                                       std::span<const double> indices) {
  // The shorter list sets the limit, so an accepted index can be read from both.
  const std::size_t n = std::min(xs.size(), ys.size());
  std::vector<MfigPoint> points;
  points.reserve(indices.size());
  for (const double v : indices) {
    const double t = v > 0 ? std::trunc(v) : 0.0;  // NaN and negatives as 0
    // Tested before the cast, since converting an infinite or huge double to an integer is
    // undefined. With 5 vertices 4.9 reads vertex 4 and 5 gives nothing; an empty index list gives
    // an empty result.
    if (!(t < static_cast<double>(n))) return std::nullopt;
    const auto i = static_cast<std::size_t>(t);
    points.push_back({xs[i], ys[i]});
  }
  return points;
}

namespace {

std::vector<double> column(std::span<const std::vector<double>> matrix, std::size_t c) {
  std::vector<double> values;
  values.reserve(matrix.size());
  // A short row still yields an entry, so position i of the result stays row i of the matrix.
  for (const std::vector<double>& row : matrix) values.push_back(c < row.size() ? row[c] : std::nan(""));
  return values;
}

}  // namespace

std::vector<double> mfig_first_column(std::span<const std::vector<double>> matrix) { return column(matrix, 0); }
std::vector<double> mfig_second_column(std::span<const std::vector<double>> matrix) { return column(matrix, 1); }

}  // namespace telvar::model
