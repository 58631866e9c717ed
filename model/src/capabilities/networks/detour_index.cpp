#include <cstdint>

#include "capabilities/networks/networks.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/network.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The detour index (circuity) between an origin o and a destination t: DI = d_net(o, t) / ‖x_o − x_t‖,
// the shortest network distance over the straight-line distance, never below 1 on a network of straight
// segments. Source: D. M. Levinson, A. El-Geneidy, "The minimum circuity frontier and the journey to
// work", Regional Science and Urban Economics 39(6), 732–738 (2009).
// Each segment is as long as the straight line between its end nodes; a written length is ignored. The
// coordinate rows fix the nodes, so a node that no segment touches is a node all the same.

V orv_detour_index_compute(const V& coords, const V& edges, const V& origin, const V& destination) {
  const V n = len(coords);
  bool rows_ok = V(2) <= n;
  const std::int64_t nodes = as_i64(n);
  for (std::int64_t i = 0; rows_ok && i < nodes; ++i) rows_ok = len(coords[V(i)]) == V(2);
  orv_require(rows_ok, "give the x and y of every node (an n x 2 matrix)");

  // Every segment is read before the verdict: a node text that is no number stops the run even after
  // a segment outside the table. The second node is read only when the first lies inside.
  const std::int64_t count = as_i64(len(edges));
  bool inside = true;
  for (std::int64_t k = 0; k < count; ++k) {
    const V edge = edges[V(k)];
    const V u = orv_node_number(edge[0], "a node");
    const bool ok = u < n && orv_node_number(edge[1], "a node") < n;
    inside = inside && ok;
  }
  orv_require(inside, "every edge must join nodes that have coordinates");

  const V segments = list_of();
  for (std::int64_t k = 0; k < count; ++k) {
    const V edge = edges[V(k)];
    const V u = orv_node_number(edge[0], "a node");
    const V v = orv_node_number(edge[1], "a node");
    const V pu = coords[u];
    const V pv = coords[v];
    segments.method("append", tuple_of(edge[0], edge[1], hypot(pu[0] - pv[0], pu[1] - pv[1])));
  }
  const V network = orv_parse_edges(segments, n);

  // int() first: an end that it refuses fails with the runtime's own error.
  const V o = int_of(origin);
  const V t = int_of(destination);
  orv_require(float_of(origin) == o && float_of(destination) == t && V(0) <= o && o < n && V(0) <= t && t < n &&
                  !(o == t),
              "the origin and destination must be two different nodes");

  const V d = orv_shortest_paths(network, o)[t];
  orv_require(isfinite(d), "the destination is not reachable from the origin");
  const V po = coords[o];
  const V pt = coords[t];
  const V s = hypot(po[0] - pt[0], po[1] - pt[1]);
  orv_require(V(0) < s, "the origin and destination coincide in space");
  return orv_round_outputs(dict_of({{"network_distance", d}, {"euclidean_distance", s}, {"detour_index", d / s}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_detour_index_compute>("orv_detour_index");

}  // namespace telvar::model
