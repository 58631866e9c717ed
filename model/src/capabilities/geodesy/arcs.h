// Computes of the capabilities that measure the ellipsoid along its principal directions at a
// latitude: the meridian arc between two latitudes, the arc along a parallel between two longitudes,
// and the radii of curvature. Inputs in the pack's order (degrees, the ellipsoid's name); outputs in
// metres, rounded to 12 significant digits.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {distance, m1, m2}: the meridian distances of both latitudes from the equator and the arc between.
V orv_meridian_arc_compute(const V& lat1, const V& lat2, const V& ellipsoid);

// {distance, radius}: the shorter arc along the parallel `lat` between the longitudes, and its radius.
V orv_parallel_arc_compute(const V& lat, const V& lon1, const V& lon2, const V& ellipsoid);

// {M, N, R_gauss}: the meridional and prime-vertical radii at `lat` and their geometric mean.
V orv_radii_of_curvature_compute(const V& lat, const V& ellipsoid);

}  // namespace telvar::model
