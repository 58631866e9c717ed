#include <cstdint>

#include "capabilities/networks/networks.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/network.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"

namespace telvar::model {

// The Shimbel index of node i is the sum of its shortest-path distances to every node, A_i = Σ_j d_ij, and
// the network's dispersion is D(G) = Σ_i A_i. Source: A. Shimbel, "Structural parameters of communication
// networks", Bull. Math. Biophys. 15, 501–507 (1953). Sums are exactly rounded (fsum); the total and the
// choice of the most accessible node use the unrounded indices.

V orv_shimbel_index_compute(const V& edges) {
  const V network = orv_parse_edges(edges, V());
  const V n = len(network);
  const V D = orv_all_pairs_distances(network);

  const std::int64_t nodes = as_i64(n);
  bool connected = true;
  for (std::int64_t i = 0; i < nodes && connected; ++i) {
    const V row = D[V(i)];
    for (std::int64_t j = 0; j < nodes && connected; ++j) connected = isfinite(row[V(j)]);
  }
  orv_require(connected, "the network must be connected (every node numbered 0 .. n-1 must be reachable)");

  const V S = list_of();
  for (std::int64_t i = 0; i < nodes; ++i) S.method("append", fsum(D[V(i)]));

  // The smallest index wins, and between equal indices the lower node number; indices equal in the edges'
  // decimals are equal whatever the last bits of their float sums.
  std::int64_t most = 0;
  for (std::int64_t i = 1; i < nodes; ++i)
    if (S[V(i)] < S[V(most)] && !orv_path_sums_tie(S[V(i)], S[V(most)], nodes)) most = i;
  return dict_of({{"shimbel", orv_round12(S)},
                  {"total", orv_round12(fsum(S))},
                  {"most_accessible", float_of(V(most))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_shimbel_index_compute>("orv_shimbel_index");

}  // namespace telvar::model
