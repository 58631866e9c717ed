// Pieces of the geodesic problems on an Ellipsoid dict: the reduced latitude, the constants of a
// geodesic line, the integrands along it, the normalised azimuth and the great-circle central angle.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// (sin β, cos β) of the reduced latitude β of the latitude φ in degrees: tan β = (1 − f) tan φ.
V orv_reduced_latitude(const V& E, const V& phi);

// (sa0, ca0, σ1, k2) of the geodesic leaving a point of reduced latitude β1 with azimuth α1
// (radians): the sine and cosine of the azimuth at the equator crossing, the arc from that crossing
// to the point, and k2 = ep2·ca0².
V orv_geodesic_line_constants(const V& E, const V& sin_beta1, const V& cos_beta1, const V& alpha1);

// An angle in degrees brought into [0, 360), as a Float.
V orv_normalize_azimuth(const V& x);

// The great-circle angle in degrees, in [0, 180], between two points given in degrees.
V orv_central_angle(const V& lat1, const V& lon1, const V& lat2, const V& lon2);

// Integrands of one argument σ (the arc on the auxiliary sphere), made from fixed values: the
// distance rate ds/dσ in units of b, √(1 + k2 sin²σ), and the longitude integrand
// (2 − f) / (1 + (1 − f)√(1 + k2 sin²σ)). A call without an argument takes None for σ.
V orv_geodesic_distance_integrand(const V& k2);
V orv_geodesic_longitude_integrand(const V& f, const V& k2);

}  // namespace telvar::model
