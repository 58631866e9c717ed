// Computes of the network-accessibility capabilities: each reads its road network from the edge list
// afresh on every run, measures shortest-path distances along it, and gives the dict of its outputs
// rounded to 12 significant digits, or raises a Value error naming what it refuses.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {reachable, count, farthest}: the nodes within `cutoff` of the node `source` (as Floats, ascending),
// their number and the largest distance among them. Distances at the cutoff count as reached.
V orv_service_area_compute(const V& edges, const V& source, const V& cutoff);

// {shimbel, total, most_accessible}: each node's sum of distances to all nodes, their sum, and the node
// with the smallest sum (the lowest number on ties). The network must be connected.
V orv_shimbel_index_compute(const V& edges);

}  // namespace telvar::model
