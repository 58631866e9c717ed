#include <cstdint>
#include <vector>

#include "capabilities/networks/networks.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/network.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Two-step floating catchment area with a catchment threshold d0 on shortest-path distances d:
//   step 1, each site j of capacity S_j:  R_j = S_j / Σ_{k: d_kj ≤ d0} P_k   (0 when no one lives in reach)
//   step 2, each node i:                  A_i = Σ_{j: d_ij ≤ d0} R_j
// Source: W. Luo and F. Wang, "Measures of spatial accessibility to health care in a GIS environment:
// synthesis and a case study in the Chicago region", Environ. Plann. B 30(6), 865–884 (2003).
// P_k is the population of node k. The boundary d = d0 lies inside, compared on the unrounded sums of edge
// lengths; the network is undirected, so one search from each site serves both steps.

V orv_two_step_floating_catchment_compute(const V& edges, const V& population, const V& supply_nodes,
                                          const V& capacity, const V& threshold) {
  const V n = len(population);
  const V network = orv_parse_edges(edges, n);
  orv_check_nonnegative("each population", population);

  const V sites = orv_distinct_nodes(supply_nodes, n, "the supply sites must be nodes of the network",
                                     "each supply node may be listed once");
  const std::int64_t count = as_i64(len(sites));
  orv_require(len(capacity) == len(sites), "give one capacity per supply site");
  orv_check_nonnegative("each capacity", capacity);
  orv_check_positive_value("the catchment threshold", threshold);
  const V& d0 = threshold;

  std::vector<V> D;
  D.reserve(static_cast<std::size_t>(count));
  for (std::int64_t j = 0; j < count; ++j) D.push_back(orv_shortest_paths_within(network, sites[V(j)], d0));

  // The populations are summed scaled by a power of two, so that two of 1e308 do not overflow their sum;
  // the ratio S_j / T puts the scale back apart from the powers of two.
  const std::int64_t nodes = as_i64(n);
  const double scale = orv_unit_scale({&population});
  const V R = list_of();
  for (std::int64_t j = 0; j < count; ++j) {
    std::vector<double> in_reach;
    for (std::int64_t k = 0; k < nodes; ++k)
      if (isfinite(D[j][V(k)])) in_reach.push_back(to_f64(population[V(k)]) * scale);
    const double T = orv_fsum_floats(in_reach);
    R.method("append", 0.0 < T ? V(orv_scaled_quotient({to_f64(capacity[V(j)]), scale}, {T})) : V(0.0));
  }

  const V A = list_of();
  for (std::int64_t i = 0; i < nodes; ++i) {
    const V reached = list_of();
    for (std::int64_t j = 0; j < count; ++j)
      if (isfinite(D[j][V(i)])) reached.method("append", R[V(j)]);
    A.method("append", fsum(reached));
  }
  return dict_of({{"accessibility", orv_round12(A)}, {"ratios", orv_round12(R)}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_two_step_floating_catchment_compute>("orv_two_step_floating_catchment");

}  // namespace telvar::model
