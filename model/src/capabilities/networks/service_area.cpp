#include <cstdint>

#include "capabilities/networks/networks.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/network.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The service area (isochrone) of a facility s within a cost c: SA(s, c) = {v : d(s, v) ≤ c}, with d the
// shortest-path distance along the network. The test runs on the unrounded sums of edge lengths, so a
// node whose float distance lands just past the cutoff (0.1 + 0.2 against 0.3) is not reached.

V orv_service_area_compute(const V& edges, const V& source, const V& cutoff) {
  const V network = orv_parse_edges(edges, V());
  const V n = len(network);
  // int() first: a source that it refuses fails with the runtime's own error.
  const V s = int_of(source);
  orv_require(float_of(source) == s && V(0) <= s && s < n, "the source must be a node of the network");
  orv_check_positive_value("the cutoff", cutoff);

  const V dist = orv_shortest_paths_within(network, s, cutoff);
  const V reachable = list_of();
  const V within = list_of();
  const std::int64_t nodes = as_i64(n);
  for (std::int64_t i = 0; i < nodes; ++i) {
    const V d = dist[V(i)];
    if (isfinite(d)) {
      reachable.method("append", float_of(V(i)));
      within.method("append", d);
    }
  }
  return dict_of({{"reachable", reachable},
                  {"count", float_of(len(reachable))},
                  {"farthest", orv_round12(max_of(within))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_service_area_compute>("orv_service_area");

}  // namespace telvar::model
