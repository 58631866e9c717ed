// Fit figures: the frame with a logarithmic y axis (and optionally x), the fitted curves they sample,
// the variogram models, a vertical reference line, and the small list steps that prepare the points.
//
// Helpers written elsewhere under other names are these: mfig_variogram_model_value is
// mfig_variogram_model, mfig_variogram_model_values is mfig_variogram_values, mfig_variogram_curve is
// mfig_variogram_points, mfig_guide_vline is mfig_reference_vline, mfig_ranked_points is mfig_rank_pairs,
// mfig_exponential_curve is mfig_exp_curve, mfig_unzip_points and mfig_collect_xy are
// mfig_points_xy_lists, mfig_all_equal is mfig_all_near_first, mfig_finite_with_zero is
// mfig_finite_with_extra with 0.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "plot_frame.h"
#include "solve/answer.h"

namespace telvar::model {

// y always logarithmic, x when asked: lo / 1.06 .. 1.06 hi (one decade above a single value); a linear x
// padded 4 %. Nothing without finite values, for a y minimum not above 0, or an x minimum not above 0 on a
// logarithmic x.
std::optional<PlotFrame> mfig_fit_frame(std::span<const double> xs, std::span<const double> ys, bool log_x);

// The model's variogram shapes, with nugget c0, partial sill c and range a (practical range of the
// exponential and Gaussian models, reached at about 95 % of c):
//   exponential  c0 + c (1 - exp(-3h / a))
//   gaussian     c0 + c (1 - exp(-(h / (4a/7))^2))
//   spherical    c0 + c (1.5 h/a - 0.5 (h/a)^3) for h < a, else c0 + c
// The operations run in the order of the model's own kernel (model/src/kernels/variogram.cpp), so the
// curve drawn is the one that was fitted. Nothing for a range not above 0 or another name (exact match).
std::optional<double> mfig_variogram_model(std::string_view model, double c0, double c, double a, double h);
// Every lag's value; nothing as soon as one has none.
std::optional<std::vector<double>> mfig_variogram_values(std::span<const double> hs, std::string_view model,
                                                         double c0, double c, double a);
// (h, value) for the lags that have a value.
std::vector<MfigPoint> mfig_variogram_points(std::span<const double> hs, std::string_view model, double c0,
                                             double c, double a);

// A dashed kop-c4 line from top to bottom at x (the frame's bounds included) with its label at y 60,
// right of the line when it fits, else left of it.
void mfig_reference_vline(PlotFrame& frame, double x, std::string_view label);

// (1, v0), (2, v1), ...
std::vector<MfigPoint> mfig_rank_pairs(std::span<const double> values);
// (x, A x^-b): the rank-size curve P = P1 rank^-q.
std::vector<MfigPoint> mfig_power_curve(std::span<const double> xs, double A, double b);
// (x, A e^(-b x)): the density gradient D = D0 e^(-b r).
std::vector<MfigPoint> mfig_exp_curve(std::span<const double> xs, double A, double b);

// The xs and ys of the first list's points, then the second's; either may be absent.
std::pair<std::vector<double>, std::vector<double>> mfig_points_xy_lists(
    std::optional<std::span<const MfigPoint>> first, std::optional<std::span<const MfigPoint>> second);

// Every value within 1e-12 of the first (true for none).
bool mfig_all_near_first(std::span<const double> values);
// The finite values, then `extra` unchanged.
std::vector<double> mfig_finite_with_extra(std::span<const double> values, double extra);

// A parameter refitted to the curve's own values agrees with the first fit: |again - first| <= 1e-4
// max(|again|, |first|, 1e-6).
bool mfig_refit_agrees(double first, double again);
// Every named output is there in both answers and agrees; false without the second answer.
bool mfig_refit_outputs_agree(const Answer& first, const std::optional<Answer>& again,
                              std::span<const std::string_view> names);

}  // namespace telvar::model
