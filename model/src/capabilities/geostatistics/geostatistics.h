// Computes of the geostatistics capabilities: surfaces fitted to or interpolated from sampled values and
// the empirical semivariogram. Each takes the sample coordinates x, y, the values z and its other inputs
// in the pack's order and gives the dict of its outputs rounded to 12 significant digits, or raises a
// Value error that names what it refuses.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {coefficients, r_squared}: the least-squares plane (order 1) or quadratic surface (order 2) in x and y.
V orv_trend_surface_compute(const V& x, const V& y, const V& z, const V& order);

// {estimate}: the inverse-distance-weighted mean of z at (px, py) with the weights d^-power.
V orv_idw_interpolation_compute(const V& x, const V& y, const V& z, const V& px, const V& py, const V& power);

// {gamma, counts}: the Matheron semivariance and the number of sample pairs in each distance bin
// [e_k, e_k+1) of bin_edges.
V orv_empirical_semivariogram_compute(const V& x, const V& y, const V& z, const V& bin_edges);

}  // namespace telvar::model
