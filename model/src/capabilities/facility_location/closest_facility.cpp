#include <cstdint>

#include "capabilities/facility_location/facility_location.h"
#include "formula/range_ints.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/network.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"
#include "runtime/compare.h"

namespace telvar::model {

// Each node i takes the facility f*(i) = arg min over f ∈ F of d(i, f), d the shortest-path distance: one
// Dijkstra search from every facility, then the smallest of the facilities' distances at each node. A node
// that two facilities reach at the same distance (equal in the edges' decimals, whatever the last bits of
// the float sums) has no unique nearest and is refused rather than settled by the lower node number.

V orv_closest_facility_compute(const V& edges, const V& facilities) {
  const V network = orv_parse_edges(edges, V());
  const V n = len(network);

  const V F = orv_distinct_nodes(facilities, n, "the facilities must be nodes of the network",
                                 "each facility may be listed once");
  const std::int64_t count = as_i64(len(F));
  const V D = list_of();
  for (std::int64_t k = 0; k < count; ++k) D.method("append", orv_shortest_paths(network, F[V(k)]));

  const V nearest = list_of();
  const V distance = list_of();
  const V indices = orv_range_ints(0, count);
  const std::int64_t nodes = as_i64(n);
  for (std::int64_t node = 0; node < nodes; ++node) {
    const V i = node;
    // The nearest facility, and between equal distances the lower node number.
    const V key = make_function([D, F, i](std::span<const PyValue> args) {
      const V k = arg(args, 0);
      return tuple_of(D[k][i], F[k]);
    });
    const V j = V::take(py_min_max_key(indices.py(), key.py(), false));
    const V best = D[j][i];
    orv_require(isfinite(best), "every node must be able to reach a facility");
    const V at_node = list_of();
    for (std::int64_t k = 0; k < count; ++k) at_node.method("append", D[V(k)][i]);
    const V ds = V::take(py_sorted(at_node.py(), false));
    orv_require(count == 1 || !orv_path_sums_tie(ds[0], ds[1], nodes),
                "two facilities are equally near a node: the nearest is not unique");
    nearest.method("append", float_of(F[j]));
    distance.method("append", best);
  }
  return dict_of({{"nearest", nearest},
                  {"distance", orv_round12(distance)},
                  {"mean_distance", orv_round12(fsum(distance) / n)}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_closest_facility_compute>("orv_closest_facility");

}  // namespace telvar::model
