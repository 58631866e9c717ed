// Compute of the UTM zone of a point: zone number with the Norway and Svalbard exceptions, latitude
// band, hemisphere and the zone's central meridian. The UTM forward projection and MGRS encoding call
// it first and pass its refusal on as their own.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {zone, band, hemisphere, central_meridian} of (lat, lon) in degrees: an Int from 1 to 60, a letter
// from "C" to "X", "N" or "S", and a Float. Returned unrounded. Latitudes outside 80 S to 84 N raise
// "UTM covers latitudes from 80 S to 84 N (polar regions use UPS)".
V orv_utm_zone_compute(const V& lat, const V& lon);

}  // namespace telvar::model
