/*
 * Prepares plots of fitted curves: the axes come from the data's range, the curve functions sample
 * a model at given x values, and a labelled vertical can be added to a frame already made. Frames
 * have a logarithmic y axis, so the y values must be positive. The remaining helpers join or
 * filter value lists and compare a second answer with the first.
 */
#include "fits.h"

#include <algorithm>
#include <cmath>

#include "figures/charts.h"
#include "figures/document.h"
#include "figures/style.h"
#include "figures/text_width.h"

namespace telvar::model {

namespace {

// A logarithmic range around positive values, a single value spanning one decade.
std::pair<double, double> log_range(double lo, double hi) {
  // The margin is a factor, since equal steps on a logarithmic axis are ratios: 10 to 1000 becomes
  // about 9.43 to 1060, and a lone 10 becomes about 9.43 to 106.
  return {lo / 1.06, 1.06 * (hi > lo ? hi : 10 * lo)};
}

}  // namespace

std::optional<PlotFrame> mfig_fit_frame(std::span<const double> xs, std::span<const double> ys, bool log_x) {
  const auto xr = mfig_finite_range(xs);
  const auto yr = mfig_finite_range(ys);
  if (!xr || !yr || !(yr->first > 0) || (log_x && !(xr->first > 0))) return std::nullopt;
  auto [x_lo, x_hi] = *xr;
  if (log_x) {
    std::tie(x_lo, x_hi) = log_range(x_lo, x_hi);
  } else {
    fig_range_pad(x_lo, x_hi);
    fig_range_widen(x_lo, x_hi, 0.04);
  }
  const auto [y_lo, y_hi] = log_range(yr->first, yr->second);
  PlotFrame frame = mfig_frame_over(x_lo, x_hi, y_lo, y_hi);
  frame.x.logarithmic = log_x;
  frame.y.logarithmic = true;
  return frame;
}

std::optional<double> mfig_variogram_model(std::string_view model, double c0, double c, double a, double h) {
  // Written as a negation so that a NaN range is refused along with zero and negative ones.
  if (!(a > 0)) return std::nullopt;
  double shape;
  if (model == "exponential") {
    // Reaches about 95% of c at h = a, as 1 − e^−3 ≈ 0.95.
    shape = 1 - std::exp((-3 * h) / a);
  } else if (model == "gaussian") {
    const double q = h / ((a * 4.0) / 7.0);  // the effective range 4a/7
    shape = 1 - std::exp(-std::pow(q, 2));
  } else if (model == "spherical") {
    // Beyond a the cubic would fall again, so the value is held at c0 + c; the two meet at h = a,
    // where 1.5 − 0.5 = 1.
    if (!(h < a)) return c0 + c;
    shape = 1.5 * h / a - 0.5 * std::pow(h / a, 3);
  } else {
    return std::nullopt;
  }
  return c0 + c * shape;
}

std::optional<std::vector<double>> mfig_variogram_values(std::span<const double> hs, std::string_view model,
                                                         double c0, double c, double a) {
  std::vector<double> values;
  values.reserve(hs.size());
  for (const double h : hs) {
    const std::optional<double> v = mfig_variogram_model(model, c0, c, a, h);
    if (!v) return std::nullopt;
    values.push_back(*v);
  }
  return values;
}

// Refusal depends on the model name and a, not on h, so the result holds every point or none.
std::vector<MfigPoint> mfig_variogram_points(std::span<const double> hs, std::string_view model, double c0,
                                             double c, double a) {
  std::vector<MfigPoint> points;
  for (const double h : hs)
    if (const std::optional<double> v = mfig_variogram_model(model, c0, c, a, h)) points.push_back({h, *v});
  return points;
}

void mfig_reference_vline(PlotFrame& frame, double x, std::string_view label) {
  if (!std::isfinite(x) || x < frame.x.low || x > frame.x.high) return;
  const double px = mfig_px(frame, x);
  fig_fragment(frame.body, "<path class=\"{c}\" stroke-dasharray=\"5 4\" d=\"M{},{:.0} L{},{:.0}\"/>",
               {px, k_plot_frame.top, px, k_plot_frame.bottom}, {k_line_colours.muted()});
  // Recorded before the label is placed, so the search for a free place can take this line into
  // account.
  frame.strokes.push_back({px, k_plot_frame.top, px, k_plot_frame.bottom});
  if (label.empty()) return;
  // Near the top beside the line, on its right when the text fits there, else lower down or on its left
  // where it keeps off the drawn lines and texts.
  const bool right = fig_text_width(label, k_legend_font) + px + 6 <= k_plot_frame.right;
  std::vector<MfigPlace> places{{right ? px + 6 : px - 6, 60, right ? "start" : "end"}};
  for (double y = 60; y <= 260; y += 18) {
    places.push_back({px + 6, y, "start"});
    places.push_back({px - 6, y, "end"});
  }
  // With no free candidate the first one is used, so the label is still drawn.
  const MfigPlace place = mfig_free_place(frame, places, label, k_legend_font).value_or(places.front());
  mfig_append_text(frame.overlay, k_legend_text, place.x, place.y, place.anchor, label);
  mfig_keep_text_box(frame, place, label, k_legend_font);
}

// The rank is the position in the list, counted from 1; nothing is sorted here, so the values must
// arrive in rank order.
std::vector<MfigPoint> mfig_rank_pairs(std::span<const double> values) {
  std::vector<MfigPoint> points;
  points.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) points.push_back({static_cast<double>(i + 1), values[i]});
  return points;
}

// With positive A and b the curve falls: A = 100, b = 2 gives 25 at x = 2, and infinity at x = 0.
std::vector<MfigPoint> mfig_power_curve(std::span<const double> xs, double A, double b) {
  std::vector<MfigPoint> points;
  points.reserve(xs.size());
  for (const double x : xs) points.push_back({x, A * std::pow(x, -b)});
  return points;
}

std::vector<MfigPoint> mfig_exp_curve(std::span<const double> xs, double A, double b) {
  std::vector<MfigPoint> points;
  points.reserve(xs.size());
  for (const double x : xs) points.push_back({x, A * std::exp(-b * x)});
  return points;
}

std::pair<std::vector<double>, std::vector<double>> mfig_points_xy_lists(
    std::optional<std::span<const MfigPoint>> first, std::optional<std::span<const MfigPoint>> second) {
  std::pair<std::vector<double>, std::vector<double>> out;
  for (const auto& list : {first, second}) {
    if (!list) continue;
    for (const MfigPoint& p : *list) {
      out.first.push_back(p.x);
      out.second.push_back(p.y);
    }
  }
  return out;
}

// An empty span gives true, and values.front() is then never reached.
bool mfig_all_near_first(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(),
                     [&](double v) { return std::fabs(v - values.front()) <= 1e-12; });
}

std::vector<double> mfig_finite_with_extra(std::span<const double> values, double extra) {
  std::vector<double> out;
  for (const double v : values)
    if (std::isfinite(v)) out.push_back(v);
  // Added without the finite test, so the result is never empty.
  out.push_back(extra);
  return out;
}

bool mfig_refit_agrees(double first, double again) {
  // A relative tolerance with a floor: 2 and 2.0001 agree (1e-4 against about 2e-4), and near zero
  // differences up to 1e-10 pass. NaN on either side gives false.
  return std::fabs(again - first) <= 1e-4 * std::max({std::fabs(again), std::fabs(first), 1e-6});
}

bool mfig_refit_outputs_agree(const Answer& first, const std::optional<Answer>& again,
                              std::span<const std::string_view> names) {
  if (!again) return false;
  for (const std::string_view name : names) {
    const std::optional<double> p = engine_answer_number(first, name), q = engine_answer_number(*again, name);
    // An output missing from either answer counts as disagreement.
    if (!p || !q || !mfig_refit_agrees(*p, *q)) return false;
  }
  return true;
}

}  // namespace telvar::model
