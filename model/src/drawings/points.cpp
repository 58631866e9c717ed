#include "points.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "figures/document.h"
#include "solve/figure_context.h"

namespace telvar::model {

std::optional<PointSet> mfig_input_points(const FigureContext& ctx) {
  std::optional<std::vector<double>> x = engine_ctx_input_vector(ctx, "x");
  std::optional<std::vector<double>> y = engine_ctx_input_vector(ctx, "y");
  if (!x || !y || x->size() != y->size() || x->empty() || x->size() > 200) return std::nullopt;
  return PointSet{std::move(*x), std::move(*y)};
}

std::optional<PlotFrame> mfig_map_frame(std::span<const double> xs, std::span<const double> ys) {
  const auto xr = mfig_finite_range(xs);
  const auto yr = mfig_finite_range(ys);
  if (!xr || !yr) return std::nullopt;
  const auto [x_min, x_max] = *xr;
  const auto [y_min, y_max] = *yr;
  const double wx = x_max - x_min, wy = y_max - y_min;
  const double m = std::max(wx, wy);
  // Coincident points still get a window: a fiftieth of their distance from the origin, at least 0.02.
  const double s = m > 0 ? m : std::max({std::fabs(x_min), std::fabs(y_min), 1.0});
  const double f = 0.02 * s;
  const double sx = std::max(wx, f), sy = std::max(wy, f);
  const double k = std::max(1.24 * sx / (k_plot_frame.right - k_plot_frame.left), 1.3 * sy / (k_plot_frame.bottom - k_plot_frame.top));
  const double cx = (x_min + x_max) / 2, cy = (y_min + y_max) / 2;
  return mfig_frame_over(cx - 204 * k, cx + 204 * k, cy - 117 * k, cy + 117 * k);
}

void mfig_circle(PlotFrame& frame, double cx, double cy, double r, std::size_t slot, std::string_view label) {
  if (!mfig_drawable(frame, cx, cy) || !std::isfinite(r) || !(r > 0)) return;
  // The radius takes the linear scale of the x axis (the map frames have equal scales).
  const double pr = r * (frame.x.to - frame.x.from) / (frame.x.high - frame.x.low);
  frame.body += "<circle class=\"";
  frame.body += k_line_colours.series(slot);
  const double px = mfig_px(frame, cx), py = mfig_py(frame, cy);
  fig_fragment(frame.body, "\" cx=\"{}\" cy=\"{}\" r=\"{}\" stroke-dasharray=\"6 4\"/>", {px, py, pr});
  // Its outline as 48 chords (within a five-hundredth of the radius), that later labels keep off it.
  for (int k = 0; k < 48; ++k) {
    const double a = 2 * std::numbers::pi * k / 48, b = 2 * std::numbers::pi * (k + 1) / 48;
    frame.strokes.push_back({px + pr * std::cos(a), py + pr * std::sin(a), px + pr * std::cos(b), py + pr * std::sin(b)});
  }
  mfig_legend_add(frame, label, slot);
}

void mfig_arrow(PlotFrame& frame, double x1, double y1, double x2, double y2, std::size_t slot, double gap) {
  if (!mfig_drawable(frame, x1, y1) || !mfig_drawable(frame, x2, y2)) return;
  const double p1x = mfig_px(frame, x1), p1y = mfig_py(frame, y1);
  const double p2x = mfig_px(frame, x2), p2y = mfig_py(frame, y2);
  const double length = std::hypot(p2x - p1x, p2y - p1y);
  if (!(length >= 1)) return;
  const double ux = (p2x - p1x) / length, uy = (p2y - p1y) / length;
  const double tx = p2x - gap * ux, ty = p2y - gap * uy;  // the tip
  const double bx = tx - 9 * ux, by = ty - 9 * uy;        // the base of the head
  const double lx = bx - 4.5 * uy, ly = by + 4.5 * ux, rx = bx + 4.5 * uy, ry = by - 4.5 * ux;
  // Later labels keep off the shaft and the head, which reaches 4.5 px to each side of it (a label placed
  // off the shaft alone had a head drawn over its edge), with 1.5 px of air round the head.
  const double ax = tx + 1.5 * ux, ay = ty + 1.5 * uy, cx = bx - 1.5 * ux, cy = by - 1.5 * uy;
  const double alx = cx - 6 * uy, aly = cy + 6 * ux, arx = cx + 6 * uy, ary = cy - 6 * ux;
  frame.strokes.push_back({p1x, p1y, tx, ty});
  frame.strokes.push_back({ax, ay, alx, aly});
  frame.strokes.push_back({ax, ay, arx, ary});
  frame.strokes.push_back({alx, aly, arx, ary});
  frame.body += "<path class=\"";
  frame.body += k_line_colours.series(slot);
  fig_fragment(frame.body, "\" d=\"M{},{} L{},{}\"/><path class=\"", {p1x, p1y, bx, by});
  frame.body += k_dot_colours.series(slot);
  fig_fragment(frame.body, "\" d=\"M{},{} L{},{} L{},{} Z\"/>", {tx, ty, lx, ly, rx, ry});
}

std::vector<MfigPoint> mfig_points_from_xy(std::span<const double> xs, std::span<const double> ys) {
  std::vector<MfigPoint> points;
  const std::size_t n = std::min(xs.size(), ys.size());
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) points.push_back({xs[i], ys[i]});
  return points;
}

std::vector<std::string> mfig_leave_one_out_label(std::span<const LeaveOneOutCentre> centres) {
  std::vector<std::string> texts;
  texts.reserve(centres.size());
  for (std::size_t i = 0; i < centres.size(); ++i) {
    const LeaveOneOutCentre& c = centres[i];
    texts.push_back("without point " + std::to_string(i + 1) + ": (" + mfig_num4(c.x) + ", " + mfig_num4(c.y) +
                    "), standard distance " + mfig_num4(c.sd));
  }
  return texts;
}

}  // namespace telvar::model
