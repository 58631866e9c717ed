#include <array>
#include <cstdint>
#include <vector>

#include "capabilities/facility_location/candidates.h"
#include "capabilities/facility_location/facility_location.h"
#include "formula/range_ints.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/network.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"

namespace telvar::model {

// The maximal covering location problem: the largest demand that p facilities, opened at candidate nodes
// C, can cover within the coverage distance s,
//   max_{S ⊆ C, |S| = p} Σ_i w_i · 1[min_{j ∈ S} d_ij ≤ s],
// with w_i the demand at node i and d_ij the shortest-path distance. Source: R. Church and C. ReVelle,
// "The maximal covering location problem", Pap. Reg. Sci. Assoc. 32(1), 101–118 (1974). Solved exactly
// by trying every set (at most 20000); the covered demand is summed exactly (fsum). A node at exactly s is
// covered, compared on the unrounded sums of edge lengths, and a node that no open facility reaches is
// not. Several sets may reach the maximum: only its value is reported.

V orv_maximal_covering_location_compute(const V& edges, const V& demand, const V& candidates, const V& p,
                                        const V& coverage) {
  const V n = len(demand);
  const V network = orv_parse_edges(edges, n);
  const V K = orv_location_candidates(demand, candidates, p);
  orv_check_positive_value("the coverage distance", coverage);
  orv_require_combination_limit(len(K), p);

  // Whether each candidate covers each node does not depend on the set: each distance is compared with s
  // once, and a set covers a node when one of its candidates does.
  const std::int64_t nodes = as_i64(n);
  const std::int64_t m = as_i64(len(K));
  std::vector<std::vector<bool>> covers(static_cast<std::size_t>(m));
  for (std::int64_t c = 0; c < m; ++c) {
    const V dist = orv_shortest_paths_within(network, K[V(c)], coverage);
    for (std::int64_t i = 0; i < nodes; ++i) covers[c].push_back(isfinite(dist[V(i)]));
  }

  // One list reused from set to set holds each node's demand when covered, else 0.0, which leaves the
  // exact sum as it is.
  std::vector<V> w;
  for (std::int64_t i = 0; i < nodes; ++i) w.push_back(demand[V(i)]);
  const V zero = 0.0;
  const V covered_demand = list_of(zero) * n;

  const std::array<PyValue, 2> args{orv_range_ints(0, m).py(), p.py()};
  const V sets = V::take(py_combinations(args));
  std::vector<std::size_t> S(static_cast<std::size_t>(as_i64(p)));
  V best;
  for (const PyValue& set : sets.py().items_read()) {
    const std::span<const PyValue> positions = set.tuple_items();
    for (std::size_t t = 0; t < S.size(); ++t) S[t] = static_cast<std::size_t>(positions[t].as_int());
    for (std::int64_t i = 0; i < nodes; ++i) {
      bool covered = false;
      for (std::size_t t = 0; t < S.size() && !covered; ++t) covered = covers[S[t]][i];
      setitem(covered_demand, V(i), covered ? w[i] : zero);
    }
    const V total = fsum(covered_demand);
    if (best.py().is_none() || best < total) best = total;
  }

  const V T = fsum(demand);
  return dict_of({{"covered", orv_round12(best)}, {"fraction", V(0) < T ? orv_round12(best / T) : V(0.0)}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_maximal_covering_location_compute>("orv_maximal_covering_location");

}  // namespace telvar::model
