// Computes of the world-map projections in normal aspect: the equirectangular and cylindrical equal-area
// cylinders and the sinusoidal and Mollweide pseudocylinders, forward from latitude and longitude, and
// Tissot's indicatrix of five of them in their spherical form. Each takes its inputs in the pack's order
// (degrees, metres, names) and gives the dict of its outputs rounded to 12 significant digits, or raises
// a Value error whose message refuses the first bad input.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {x, y} on the sphere of radius R, true to scale along the meridians and the parallel lat_ts; y = 0 on
// the parallel lat0.
V orv_equirectangular_forward_compute(const V& lat, const V& lon, const V& lat_ts, const V& lat0, const V& lon0,
                                      const V& R);

// {x, y} of Lambert's equal-area cylinder on the sphere of radius R, true to scale along lat_ts.
V orv_cylindrical_equal_area_forward_compute(const V& lat, const V& lon, const V& lat_ts, const V& lon0, const V& R);

// {x, y} of the sinusoidal projection on the ellipsoid, |lat| <= 89.9.
V orv_sinusoidal_forward_compute(const V& lat, const V& lon, const V& lon0, const V& ellipsoid);

// {x, y} of the Mollweide projection on the sphere of radius R.
V orv_mollweide_forward_compute(const V& lat, const V& lon, const V& lon0, const V& R);

// {h, k, theta_prime, a, b, omega, s}: the scale factors, angles and areal scale of the indicatrix of
// `projection` at (lat, lon), |lat| <= 80, lon from the central meridian.
V orv_tissot_indicatrix_compute(const V& projection, const V& lat, const V& lon);

}  // namespace telvar::model
