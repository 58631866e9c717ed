// Radii of curvature and distance along the meridian on an Ellipsoid dict (keys a, e2, n read on
// every call). Latitudes in radians unless said otherwise; lengths in metres.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// N(φ) = a / √(1 − e2·sin²φ), the prime-vertical radius.
V orv_prime_vertical_radius(const V& E, const V& phi);
// M(φ) = a(1 − e2) / (1 − e2·sin²φ)^1.5, the meridional radius.
V orv_meridional_radius(const V& E, const V& phi);
// The signed distance along the meridian from the equator to φ.
V orv_meridian_distance(const V& E, const V& phi);
// m(φ2) − m(φ1) between the latitudes lat1 and lat2 in degrees, taken term by term so that it keeps its
// digits when the latitudes are close.
V orv_meridian_arc_between(const V& E, const V& lat1, const V& lat2);
// The latitude φ at the signed meridian distance m (Newton's method; the last iterate after 50).
V orv_latitude_from_meridian_distance(const V& E, const V& m);
// The scale factor at the equator of the ellipsoidal Mercator projection true at φ_ts (degrees).
V orv_mercator_k0(const V& E, const V& phi_ts);

}  // namespace telvar::model
