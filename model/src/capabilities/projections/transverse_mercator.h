// Computes of the transverse Mercator capabilities: the projection with a free central meridian, scale,
// latitude of origin and false origin, and the UTM grid forward (the zone chosen from the point) and
// inverse. Each takes its inputs in the pack's order (degrees, metres, the ellipsoid's name; the UTM zone
// as an Int and the hemisphere as "N" or "S") and gives the dict of its outputs, or raises a Value error
// that names what it refuses.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {x, y, k, gamma}: easting and northing in metres, point scale and grid convergence in degrees, rounded
// to 12 significant digits.
V orv_transverse_mercator_forward_compute(const V& lat, const V& lon, const V& lat0, const V& lon0, const V& k0,
                                          const V& ellipsoid, const V& FE, const V& FN);

// {easting, northing, k, gamma} rounded, then {zone, hemisphere} as the UTM zone compute gives them.
V orv_utm_forward_compute(const V& lat, const V& lon, const V& ellipsoid);

// {lat, lon} in degrees, rounded; lon in (-180, 180].
V orv_utm_inverse_compute(const V& easting, const V& northing, const V& zone, const V& hemisphere,
                          const V& ellipsoid);

}  // namespace telvar::model
