#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "capabilities/urban/urban_interaction.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/network.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Huff's probability that a consumer at i patronises store j: P_ij = S_j^α d_ij^−β / Σ_k S_k^α d_ik^−β,
// with S the attractiveness (floor space) and d the shortest-path distance along the network.
// Source: D. L. Huff, "Defining and estimating a trading area", J. Marketing 28(3), 34–38 (1964).
// The probabilities come from the unrounded distances; a store at the origin (d = 0) leaves the model
// undefined and is refused.

V orv_huff_model_compute(const V& edges, const V& origin, const V& stores, const V& attractiveness, const V& alpha,
                         const V& beta) {
  const V network = orv_parse_edges(edges, V());
  const V n = len(network);
  // int() first: an origin that it refuses fails with the runtime's own error.
  const V o = int_of(origin);
  orv_require(V(0) <= o && o < n && float_of(origin) == o, "the origin must be a node of the network");
  const V S =
      orv_distinct_nodes(stores, n, "the stores must be nodes of the network", "each store node may be listed once");
  orv_require(len(attractiveness) == len(S), "give one attractiveness per store");
  const std::int64_t count = as_i64(len(S));
  for (std::int64_t i = 0; i < count; ++i) orv_check_positive_value("each attractiveness", attractiveness[V(i)]);
  orv_check_finite("alpha and beta", tuple_of(alpha, beta));
  orv_require(V(0) < beta, "beta must be positive");

  const V dist = orv_shortest_paths(network, o);
  // Both tests look at every store before their verdict.
  bool reachable = true;
  bool away = true;
  for (std::int64_t i = 0; i < count; ++i) reachable = isfinite(dist[S[V(i)]]) && reachable;
  orv_require(reachable, "every store must be reachable from the origin");
  for (std::int64_t i = 0; i < count; ++i) away = V(0) < dist[S[V(i)]] && away;
  orv_require(away, "a store at the origin node has zero distance (the model is undefined)");

  // The probabilities are ratios of the weights: when a weight S^α d^−β would leave the double range (or
  // all of them sink into the subnormals) although the ratios do not, the weights are taken in the log
  // domain, exp(α ln S − β ln d − the largest such exponent).
  std::vector<double> exponents;
  exponents.reserve(static_cast<std::size_t>(count));
  double largest = -std::numeric_limits<double>::infinity();
  for (std::int64_t i = 0; i < count; ++i) {
    const double e = to_f64(alpha) * std::log(to_f64(attractiveness[V(i)])) -
                     to_f64(beta) * std::log(to_f64(dist[S[V(i)]]));
    exponents.push_back(e);
    largest = std::max(largest, e);
  }
  const bool log_domain = !(largest < 700.0 && largest > -660.0);
  const V minus_beta = -beta;
  const V w = list_of();
  const V distances = list_of();
  for (std::int64_t i = 0; i < count; ++i) {
    const V d = dist[S[V(i)]];
    if (log_domain) {
      w.method("append", V(std::exp(exponents[static_cast<std::size_t>(i)] - largest)));
    } else {
      const V attraction = pow(attractiveness[V(i)], alpha);
      w.method("append", attraction * pow(d, minus_beta));
    }
    distances.method("append", d);
  }
  const V total = fsum(w);
  const V probabilities = list_of();
  for (std::int64_t i = 0; i < count; ++i) probabilities.method("append", w[V(i)] / total);
  return dict_of({{"probabilities", orv_round12(probabilities)}, {"distances", orv_round12(distances)}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_huff_model_compute>("orv_huff_model");

}  // namespace telvar::model
