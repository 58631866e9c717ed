// Computes of the ellipsoidal conic and azimuthal projections: the Lambert conformal conic and the
// Albers equal-area conic, forward and inverse, the Lambert azimuthal equal-area forward and the
// azimuthal equidistant forward. Each takes its inputs in the pack's order (degrees, metres, the
// ellipsoid's name, the false easting FE and northing FN) and gives the dict of its outputs rounded to
// 12 significant digits, or raises a Value error that names what it refuses.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {x, y, k, gamma}: grid coordinates, point scale factor and grid convergence (degrees) of (lat, lon)
// on the cone of the standard parallels lat1, lat2 with origin (lat0, lon0).
V orv_lambert_conformal_conic_forward_compute(const V& lat, const V& lon, const V& lat1, const V& lat2, const V& lat0,
                                              const V& lon0, const V& ellipsoid, const V& FE, const V& FN);

// {lat, lon} of the grid point (x, y) on the same cone.
V orv_lambert_conformal_conic_inverse_compute(const V& x, const V& y, const V& lat1, const V& lat2, const V& lat0,
                                              const V& lon0, const V& ellipsoid, const V& FE, const V& FN);

// {x, y, k, h}: grid coordinates and the scale factors along the parallel and the meridian.
V orv_albers_equal_area_forward_compute(const V& lat, const V& lon, const V& lat1, const V& lat2, const V& lat0,
                                        const V& lon0, const V& ellipsoid, const V& FE, const V& FN);

// {lat, lon} of the grid point (x, y).
V orv_albers_equal_area_inverse_compute(const V& x, const V& y, const V& lat1, const V& lat2, const V& lat0,
                                        const V& lon0, const V& ellipsoid, const V& FE, const V& FN);

// {x, y} of (lat, lon) about the centre (lat0, lon0).
V orv_lambert_azimuthal_equal_area_forward_compute(const V& lat, const V& lon, const V& lat0, const V& lon0,
                                                   const V& ellipsoid, const V& FE, const V& FN);

// {x, y, distance, azimuth}: the geodesic from the centre (lat0, lon0) to (lat, lon) laid out in polar
// coordinates from the false origin.
V orv_azimuthal_equidistant_forward_compute(const V& lat, const V& lon, const V& lat0, const V& lon0,
                                            const V& ellipsoid, const V& FE, const V& FN);

}  // namespace telvar::model
