// Computes of the coordinate notations: the MGRS reference of a point, the geohash of a point and the
// cell of a geohash, and an angle between degrees, minutes and seconds and decimal degrees. Each takes
// its inputs in the pack's order and gives the dict of its outputs, or raises a Value error whose
// message names what it refuses.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {mgrs}: the 15-character reference at 1 m (zone, band, 100 km square, five easting and five northing
// digits, truncated) of (lat, lon) in degrees on `ellipsoid`, which its procedure row fixes to "WGS84".
V orv_mgrs_encode_compute(const V& lat, const V& lon, const V& ellipsoid);

// {geohash, lat_center, lon_center, lat_error, lon_error}: the code of `precision` characters (1 to 12)
// of (lat, lon), and the centre and half-size in degrees of the cell it names.
V orv_geohash_encode_compute(const V& lat, const V& lon, const V& precision);

// {lat_center, lon_center, lat_error, lon_error}: the centre and half-size of the cell of `geohash`.
V orv_geohash_decode_compute(const V& geohash);

// The sexagesimal units and the largest angle of each axis, in degrees, for the two DMS conversions.
inline constexpr int k_minutes_per_degree = 60;
inline constexpr int k_seconds_per_degree = 3600;
inline constexpr int k_max_latitude = 90;
inline constexpr int k_max_longitude = 180;

// {decimal, radians}: the signed angle of whole degrees and minutes, seconds and a hemisphere letter.
V orv_dms_to_decimal_compute(const V& degrees, const V& minutes, const V& seconds, const V& hemisphere);

// {degrees, minutes, seconds, hemisphere}: the sexagesimal split of a signed angle, a "latitude" or a
// "longitude" by `axis`.
V orv_decimal_to_dms_compute(const V& decimal, const V& axis);

}  // namespace telvar::model
