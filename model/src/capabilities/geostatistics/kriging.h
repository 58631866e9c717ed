// Computes of the variogram-model capabilities: ordinary kriging at a location, and the least-squares
// fit of an exponential or Gaussian model to an empirical semivariogram. Each takes its inputs in the
// pack's order and gives the dict of its outputs rounded to 12 significant digits, or raises a Value
// error that names what it refuses.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "formula/v.h"

namespace telvar::model {

// {estimate, variance}: the ordinary kriging estimate at (px, py) from the samples z at (x, y), with the
// variogram model of the given nugget, sill and range, and its kriging variance.
V orv_ordinary_kriging_compute(const V& x, const V& y, const V& z, const V& px, const V& py, const V& model,
                               const V& nugget, const V& sill, const V& range);

// The {estimate, variance} that orv_ordinary_kriging_compute gives at each location (px[k], py[k]), bit
// for bit, from one factorisation of the kriging system for all of them; empty where the solve would
// take another way (a system the float elimination does not carry, an output that is not finite), for the
// caller to solve on its own. Raises as the compute does on the inputs other than the location.
std::vector<std::optional<std::array<double, 2>>> orv_ordinary_kriging_surface(
    const V& x, const V& y, const V& z, std::span<const double> px, std::span<const double> py, const V& model,
    const V& nugget, const V& sill, const V& range);

// {nugget, psill, range, sill}: the exponential or Gaussian model fitted by ordinary least squares to
// the semivariances gamma at the lags h.
V orv_variogram_model_fit_compute(const V& h, const V& gamma, const V& model);

}  // namespace telvar::model
