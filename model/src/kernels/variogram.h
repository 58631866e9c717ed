// The variogram models of kriging and of the variogram fit, in the parameterization where the range a is
// the practical range of the exponential and Gaussian models (about 95 % of the partial sill reached at
// h = a) and the true range of the spherical model (flat beyond a).
#pragma once

#include "formula/v.h"

namespace telvar::model {

// The normalised shape at lag h, rising from 0 at h = 0 towards 1:
//   exponential 1 − exp((−3h)/a), gaussian 1 − exp(−(h/(4a/7))²),
//   spherical (1.5h)/a − 0.5(h/a)³ for h ≤ a and 1.0 beyond; every other name is taken as spherical.
V orv_variogram_model_value(const V& model, const V& h, const V& a);

// γ(h) = 0.0 at h == 0, otherwise nugget + ps·shape(h): the jump at the origin makes kriging exact at
// the samples.
V orv_kriging_semivariance_at(const V& nugget, const V& ps, const V& model, const V& range, const V& h);

// γ as a runtime function value of one argument (further arguments are ignored, none is a None lag),
// capturing nugget, partial sill ps, model and range.
V orv_kriging_semivariance(const V& nugget, const V& ps, const V& model, const V& range);

}  // namespace telvar::model
