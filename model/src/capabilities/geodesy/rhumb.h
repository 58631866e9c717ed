// Computes of the rhumb-line (loxodrome) capabilities on the ellipsoid: the inverse problem (length
// and constant bearing between two points) and the destination after a distance on a bearing. Inputs
// in the pack's order (degrees, metres, the ellipsoid's name); outputs rounded to 12 significant digits.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {distance, bearing} of the rhumb line from (lat1, lon1) to (lat2, lon2), the shorter way in longitude.
V orv_rhumb_line_inverse_compute(const V& lat1, const V& lon1, const V& lat2, const V& lon2, const V& ellipsoid);

// {lat2, lon2} reached from (lat1, lon1) after `distance` on the constant `bearing`.
V orv_rhumb_line_destination_compute(const V& lat1, const V& lon1, const V& bearing, const V& distance,
                                     const V& ellipsoid);

}  // namespace telvar::model
