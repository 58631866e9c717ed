// Computes of the Earth-centred and local frames: geodetic coordinates to Earth-centred, Earth-fixed
// (ECEF) X, Y, Z and back, to local east-north-up (ENU) coordinates at an origin and back, and the look
// angles from an observer to a target. Inputs in the pack's order (degrees, metres, the ellipsoid's
// name); outputs rounded to 12 significant digits.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {X, Y, Z} in metres of the point (lat, lon, h).
V orv_geodetic_to_ecef_compute(const V& lat, const V& lon, const V& h, const V& ellipsoid);

// {lat, lon, h} of the ECEF point (X, Y, Z).
V orv_ecef_to_geodetic_compute(const V& X, const V& Y, const V& Z, const V& ellipsoid);

// {e, n, u, slant_range} of the point (lat, lon, h) in the local frame of the origin (lat0, lon0, h0).
V orv_geodetic_to_enu_compute(const V& lat0, const V& lon0, const V& h0, const V& lat, const V& lon, const V& h,
                              const V& ellipsoid);

// {lat, lon, h} of the point at (e, n, u) in the local frame of the origin (lat0, lon0, h0).
V orv_enu_to_geodetic_compute(const V& lat0, const V& lon0, const V& h0, const V& e, const V& n, const V& u,
                              const V& ellipsoid);

// {azimuth, elevation, slant_range} of the target (lat, lon, h) seen from the observer (lat0, lon0, h0).
V orv_look_angles_compute(const V& lat0, const V& lon0, const V& h0, const V& lat, const V& lon, const V& h,
                          const V& ellipsoid);

}  // namespace telvar::model
