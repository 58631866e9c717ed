// Computes of the capabilities on geodesics of the ellipsoid: the destination and the midpoint of one
// geodesic, and the area and perimeter of a polygon whose edges are geodesics. Each takes its inputs in
// the pack's order (degrees, metres, the ellipsoid's name) and gives the dict of its outputs rounded to
// 12 significant digits, or raises a Value error that names the input it refuses.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {lat2, lon2, azimuth2}: the end of the geodesic leaving (lat1, lon1) at `azimuth` after `distance`.
V orv_geodesic_destination_compute(const V& lat1, const V& lon1, const V& azimuth, const V& distance,
                                   const V& ellipsoid);

// {lat_mid, lon_mid, distance}: the point halfway along the geodesic between the two points, and its length.
V orv_geodesic_midpoint_compute(const V& lat1, const V& lon1, const V& lat2, const V& lon2, const V& ellipsoid);

// {area, perimeter} of the ring of vertices (lats[k], lons[k]), closed from the last vertex to the first.
V orv_geodesic_polygon_area_compute(const V& lats, const V& lons, const V& ellipsoid);

}  // namespace telvar::model
