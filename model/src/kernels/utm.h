// UTM zones with the Norway and Svalbard exceptions, the constants of the UTM grid, and the fixed letter
// tables and radius of the grid notations (UTM latitude bands, MGRS 100 km squares, geohash, web Mercator).
#pragma once

#include "formula/v.h"

namespace telvar::model {

// The UTM zone (an Int from 1 to 60) of latitude lat and longitude lon, both in degrees. The
// longitude is wrapped here; the latitude is taken as the caller checked it (-80 to 84).
V orv_utm_zone_number(const V& lat, const V& lon);
// ⌊(x − origin)/width⌋ as an Int, exact for whole-number origin and width: the cell of a grid of zones
// or bands that holds x, its lower edge included.
V orv_grid_index(const V& x, int origin, int width);

// The UTM grid: transverse Mercator of scale k_utm_k0 on the zone's central meridian, shifted by the
// false easting, and south of the equator by the false northing as well (north of it, 0.0).
inline constexpr double k_utm_k0 = 0.9996;
inline constexpr double k_utm_false_easting_m = 500000.0;
inline constexpr double k_utm_false_northing_south_m = 10000000.0;

// Per-thread constants; each read is a new reference to the thread's one value.
V orv_utm_band_letters();    // "CDEFGHJKLMNPQRSTUVWXX": band of lat at int((lat + 80) // 8)
V orv_mgrs_column_sets();    // ["ABCDEFGH", "JKLMNPQR", "STUVWXYZ"]: set (zone - 1) mod 3
V orv_mgrs_row_letters();    // "ABCDEFGHJKLMNPQRSTUV"
V orv_geohash_alphabet();    // "0123456789bcdefghjkmnpqrstuvwxyz"
V orv_web_mercator_radius();  // 6378137.0 metres

}  // namespace telvar::model
