// Computes of the three perspective azimuthal projections: the polar stereographic projection of the
// ellipsoid with its point scale, and the orthographic and gnomonic views of a sphere about any centre.
// Each takes its inputs in the pack's order (degrees, metres, names) and gives the dict of its outputs
// rounded to 12 significant digits, or raises a Value error whose message refuses the first bad input.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {x, y, k}: the polar stereographic grid coordinates of a point in the hemisphere of `pole` ("north"
// or "south"), true to scale along lat_ts, y along the meridian lon0, with the false origin (FE, FN).
V orv_polar_stereographic_forward_compute(const V& lat, const V& lon, const V& pole, const V& lat_ts, const V& lon0,
                                          const V& ellipsoid, const V& FE, const V& FN);

// {x, y}: the orthographic view of the sphere of radius R centred on (lat0, lon0); the far side is refused.
V orv_orthographic_forward_compute(const V& lat, const V& lon, const V& lat0, const V& lon0, const V& R);

// {x, y}: the gnomonic projection of the sphere of radius R about (lat0, lon0), up to about 84 degrees
// from the centre.
V orv_gnomonic_forward_compute(const V& lat, const V& lon, const V& lat0, const V& lon0, const V& R);

}  // namespace telvar::model
