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

// {objective, facilities, mean_distance}: the p candidates (as Floats, ascending) whose total of demand
// times the distance to the nearest of them is least, that total, and it over the total demand. The
// length of `demand` fixes the number of nodes; the network must be connected and the best set unique.
V orv_p_median_compute(const V& edges, const V& demand, const V& candidates, const V& p);

// {covered, fraction}: the largest demand that p of the candidates cover, a node being covered within
// `coverage` of an open facility, and its share of the total demand. The length of `demand` fixes the
// number of nodes.
V orv_maximal_covering_location_compute(const V& edges, const V& demand, const V& candidates, const V& p,
                                        const V& coverage);

}  // namespace telvar::model
