// Computes built on the authalic function q and its relatives: the area of a graticule cell (the
// region between two parallels and two meridians) and the five auxiliary latitudes of a geodetic
// latitude. Inputs in the pack's order (degrees, the ellipsoid's name); outputs rounded to 12
// significant digits.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {area, fraction_of_ellipsoid}: the cell from lat1 north to lat2 and from lon1 east to lon2 (a cell
// across the 180th meridian is given with lon2 above 180), in m^2 and as a share of the whole surface.
V orv_graticule_cell_area_compute(const V& lat1, const V& lat2, const V& lon1, const V& lon2, const V& ellipsoid);

// {geocentric, reduced, conformal, authalic, rectifying}, in degrees, of the geodetic latitude `lat`.
V orv_auxiliary_latitudes_compute(const V& lat, const V& ellipsoid);

}  // namespace telvar::model
