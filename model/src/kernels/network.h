// Road networks for the network capabilities: reading an edge list into a network, reading one node
// number, and shortest-path distances along the network (Dijkstra's algorithm on a binary heap).
//
// A network is a List with one entry per node 0 .. n-1; each entry is the node's neighbour List of
// (Int neighbour, Float length) Tuples, one per edge end, in the order of the edges. Parallel edges stay
// separate and a node that no edge names has an empty List. A distance list holds one Float per node,
// +infinity where no path reaches.
#pragma once

#include <string_view>

#include "formula/v.h"

namespace telvar::model {

// The node number (an Int) written in `value`: str(value), stripped, must be decimal digits only, so the
// Int 7 and the text "007" read as 7 while the Float 7.0, True, "-1" and "+7" are refused with
// label + " must be a whole number (nodes are numbered 0 .. n-1)". No range is checked.
V orv_node_number(const V& value, std::string_view label);

// The network of an edge list: a List of (node text, node text, Float length) Tuples as the input
// coercion gives it. `node_count` is None (as many nodes as the largest number used, plus one) or an Int
// that fixes the count. Raises the first fault met, edge by edge: "give at least one edge", the
// node-number message, "every edge needs a length ('0-1 4.5')", "edge lengths must be positive",
// "an edge must join two different nodes"; then "the edges use node {}, but only nodes 0 .. {} exist"
// and "the network may have at most 500 nodes".
V orv_parse_edges(const V& edges, const V& node_count);

// The node numbers (Ints, in order) written in the list `values` of a network of n nodes: int() of every
// value first (one that int() refuses fails with its own error); then at least one value, each a whole
// number k with 0 <= k < n, else `not_nodes`; then no number twice, else `repeated`.
V orv_distinct_nodes(const V& values, const V& n, std::string_view not_nodes, std::string_view repeated);

// The distance list from `source`, an Int node of the network that the caller has checked. A path whose
// length passes the largest float fails with the runtime's Overflow error.
V orv_shortest_paths(const V& network, const V& source);

// The same within a finite `cutoff`: a node farther than it (a path past the largest float included)
// keeps +infinity, exact distances up to the cutoff as orv_shortest_paths gives them. A distance equal to
// the cutoff in the edges' decimals is within it (0.1 + 0.2 against 0.3): test reach with isfinite, not
// by comparing with the cutoff again.
V orv_shortest_paths_within(const V& network, const V& source, const V& cutoff);

// The distance matrix: row i is orv_shortest_paths from node i.
V orv_all_pairs_distances(const V& network);

// Whether two sums of path lengths of an n-node network are equal to within what float addition can
// make of equal decimals: each distance adds at most n - 1 edges, each addition off by half an ulp, so
// two sums equal in the edges' decimals may differ by about n ulps (239.74 and 239.73999999999998).
bool orv_path_sums_tie(const V& a, const V& b, std::int64_t nodes);

}  // namespace telvar::model
