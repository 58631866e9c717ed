// Set-ups of the two conic projections: the checks of their parallels and the constants of the cone
// with the functions of latitude (runtime callables of phi in radians) that their formulas need.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// Albers equal-area: the tuple (n, C, rho, m, q) of the standard parallels lat1, lat2 and the origin
// latitude lat0 (degrees; lat0 is only checked) on the ellipsoid E.
V orv_albers_setup(const V& E, const V& lat1, const V& lat2, const V& lat0);

// Lambert conformal conic: the tuple (n, F, rho, m).
V orv_lcc_setup(const V& E, const V& lat1, const V& lat2, const V& lat0);

// The callables, each of one latitude phi in radians:
V orv_parallel_radius_closure(const V& E);  // m(phi) = cos phi / sqrt(1 - e2 sin^2 phi)
V orv_authalic_q_closure(const V& E);       // q(phi), the authalic function
V orv_albers_rho_closure(const V& E, const V& C, const V& n, const V& q);  // a sqrt(C - n q(phi)) / n
V orv_lcc_rho_closure(const V& E, const V& F, const V& n);                 // a F exp(-n psi(phi))

// The checks of a conic forward before its cone is set up, in this order: the point (lat, lon) strictly
// inside the poles, a longitude and within 89 degrees of the equator; the central meridian lon0; the
// false easting and northing FE, FN finite.
void orv_check_conic_point(const V& lat, const V& lon, const V& lon0, const V& FE, const V& FN);
// The same of a conic inverse: the grid point x, y finite, then lon0, FE and FN.
void orv_check_conic_grid_point(const V& x, const V& y, const V& lon0, const V& FE, const V& FN);

// The latitude (degrees) that an inverse found within 89 degrees of the equator, else Value "the point
// lies too close to a pole".
void orv_check_off_the_poles(const V& lat);

// A grid point (x, y) in polar coordinates about the apex of a cone of constant n whose origin lies ρ0
// from the apex: with dx = x − FE, dy = ρ0 − (y − FN) and s = 1.0 for n > 0, else −1.0, the tuple
// (r, θ, s) of r = hypot(dx, dy) and θ = atan2(s dx, s dy), the angle from the central meridian.
V orv_cone_polar(const V& x, const V& y, const V& FE, const V& FN, const V& rho0, const V& n);

// The inverses' test that a grid point lies on the developed cone: its polar angle theta (radians,
// from atan2) within pi |n|, the image of the meridians 180 degrees either side of the central one.
// The relative margin 1e-9 lets the 12-digit rounding of a forward result on that meridian back in.
// Raises Value "the point lies outside the projected area" otherwise.
void orv_check_cone_sector(const V& theta, const V& n);

}  // namespace telvar::model
