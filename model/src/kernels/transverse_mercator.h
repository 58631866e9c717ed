// Ellipsoidal transverse Mercator by Krüger's series to sixth order in the third flattening n:
// the series coefficients, the forward projection (with convergence and point scale) and the inverse.
// Unit central scale, no false origin: callers apply k0, false easting and false northing.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// The tuple (alpha, beta, A): alpha and beta the lists of the six forward and six inverse
// coefficients (item j - 1 pairs with the harmonic 2j), A the rectifying radius over a.
V orv_tm_series_coefficients(const V& n);

// (northing term, easting term, convergence gamma in radians, point scale k) of latitude phi and
// longitude difference lam (radians) on the ellipsoid E.
V orv_tm_forward(const V& E, const V& phi, const V& lam);

// (phi, lambda) in radians of the plane coordinates y (north of the equator) and x (east of the
// central meridian), metres at unit central scale.
V orv_tm_inverse(const V& E, const V& y, const V& x);

}  // namespace telvar::model
