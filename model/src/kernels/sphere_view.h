// The common part of the orthographic and gnomonic projections of a sphere about a centre: the checks of
// the point, the centre and the radius, and the orthographic coordinates with the cosine of the angular
// distance from the centre, which the gnomonic divides by.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// (cos c, x, y) for the point (lat, lon) seen from above the centre (lat0, lon0) on the sphere of radius R
// (degrees, the unit of R); x and y are the orthographic coordinates. Refuses, in order: the point (the
// poles excluded), lat0 (the poles allowed), lon0 and R, with the model's messages.
V orv_sphere_view(const V& lat, const V& lon, const V& lat0, const V& lon0, const V& R);

}  // namespace telvar::model
