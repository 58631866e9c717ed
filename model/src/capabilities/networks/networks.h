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

// {accessibility}: for every node the Hansen sum of the opportunities at the other nodes it reaches,
// each times d^-beta ("power") or exp(-beta d) ("exponential") of its shortest-path distance d. The
// length of `opportunities` fixes the number of nodes.
V orv_gravity_accessibility_compute(const V& edges, const V& opportunities, const V& beta, const V& impedance);

// {accessibility, ratios}: two-step floating catchment. Each site's capacity over the population within
// `threshold` of it (0 when none), and for every node the sum of the ratios of the sites within
// `threshold`. The length of `population` fixes the number of nodes; `capacity` follows `supply_nodes`.
V orv_two_step_floating_catchment_compute(const V& edges, const V& population, const V& supply_nodes,
                                          const V& capacity, const V& threshold);

// {vertices, edges, components, cyclomatic, alpha, beta, gamma}: the counts of distinct nodes, distinct
// node pairs and connected components of the edge list (lengths ignored), the cyclomatic number and the
// planar alpha and gamma indices with beta = e/v. At least 3 nodes.
V orv_network_connectivity_indices_compute(const V& edges);

// {network_distance, euclidean_distance, detour_index}: the shortest path from `origin` to `destination`
// over segments as long as the straight lines between their nodes' `coords` (one x, y row per node),
// the straight line between the two ends, and their ratio.
V orv_detour_index_compute(const V& coords, const V& edges, const V& origin, const V& destination);

}  // namespace telvar::model
