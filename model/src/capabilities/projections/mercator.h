// Computes of the capabilities on the Mercator family: the ellipsoidal Mercator projection with a
// latitude of true scale, forward and inverse, the spherical web Mercator of web maps (EPSG:3857),
// forward and inverse, and the web-map tile that holds a point. Each takes its inputs in the pack's
// order (degrees, metres, the ellipsoid's name, the zoom as an Int) and gives the dict of its outputs,
// or raises a Value error that names what it refuses.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {x, y, k}: easting and northing in metres and the point scale, rounded to 12 significant digits.
V orv_mercator_forward_compute(const V& lat, const V& lon, const V& lon0, const V& lat_ts, const V& ellipsoid);

// {lat, lon} in degrees of the easting x and northing y, rounded; lon in (-180, 180].
V orv_mercator_inverse_compute(const V& x, const V& y, const V& lon0, const V& lat_ts, const V& ellipsoid);

// {x, y} in metres on the web Mercator sphere, rounded.
V orv_web_mercator_forward_compute(const V& lat, const V& lon);

// {lat, lon} in degrees of a point of the web-map square, rounded; lon is not wrapped.
V orv_web_mercator_inverse_compute(const V& x, const V& y);

// {tile_x, tile_y, quadkey}: the Int column and row of the tile at `zoom` and its quadkey, unrounded.
V orv_web_map_tile_compute(const V& lat, const V& lon, const V& zoom);

}  // namespace telvar::model
