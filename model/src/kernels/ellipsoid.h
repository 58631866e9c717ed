// The reference ellipsoid as the model's kernels read it: a dict of seven floats, keys in the order
// a, f, b, e2, e, ep2, n (semi-major axis in metres, flattening, semi-minor axis, first
// eccentricity squared, first eccentricity, second eccentricity squared, third flattening).
#pragma once

#include "formula/v.h"

namespace telvar::model {

// The per-thread table {"WGS84": (a, f), "GRS80": (a, f)}; the flattenings are stored as the
// nearest doubles of 1/298.257223563 and 1/298.257222101.
V orv_ellipsoid_table();

// A new Ellipsoid dict for "WGS84" or "GRS80" (exact, case-sensitive); any other value raises
// Value "the ellipsoid must be WGS84 or GRS80".
V orv_ellipsoid(const V& name);

}  // namespace telvar::model
