// Computes of the facility-location capabilities on a road network given as an edge list: each gives
// the dict of its outputs rounded to 12 significant digits, or raises a Value error naming what it
// refuses.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {nearest, distance, mean_distance}: for every node the nearest of the facility nodes by shortest-path
// distance (as a Float) and that distance, and the mean of the distances over all nodes. Every node must
// reach a facility and no node may lie equally near two.
V orv_closest_facility_compute(const V& edges, const V& facilities);

}  // namespace telvar::model
