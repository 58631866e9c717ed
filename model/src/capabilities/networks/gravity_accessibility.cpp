#include <cmath>
#include <cstdint>
#include <limits>

#include "capabilities/networks/networks.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/network.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Hansen accessibility of node i: A_i = Σ_{j ≠ i} O_j f(d_ij), with d_ij the shortest-path distance, O_j
// the opportunities at node j, and the impedance f(d) = d^−β ("power") or e^−βd ("exponential").
// Source: W. G. Hansen, "How accessibility shapes land use", J. Am. Inst. Planners 25(2), 73–76 (1959).
// A node's own opportunities never count (d_ii = 0 would make the power form infinite) and a node out of
// reach adds nothing. The sums are exactly rounded (fsum). Where the impedance alone leaves the double
// range or sinks into the subnormals while the term O_j f(d_ij) does not (opportunities of 1e300 at a
// distance whose e^−βd underflows, or of 1e-300 with a power that overflows), the term is taken in the
// log domain, exp(ln O_j + ln f); a term past the range itself makes the accessibility past it too.

namespace {

double opportunity_term(double opportunity, double d, double beta, bool power) {
  if (opportunity == 0.0) return 0.0;
  const double f = power ? std::pow(d, -beta) : std::exp(-beta * d);
  const double term = opportunity * f;
  const double smallest = std::numeric_limits<double>::min();
  if (std::isfinite(f) && f >= smallest && std::isfinite(term) && term >= smallest) return term;
  return std::exp(std::log(opportunity) + (power ? -beta * std::log(d) : -beta * d));
}

}  // namespace

V orv_gravity_accessibility_compute(const V& edges, const V& opportunities, const V& beta, const V& impedance) {
  const V n = len(opportunities);
  const V network = orv_parse_edges(edges, n);
  orv_check_nonnegative("each opportunity", opportunities);
  orv_check_positive_value("beta", beta);
  orv_require(contains(tuple_of(V::str("power"), V::str("exponential")), impedance),
              "the impedance function must be power or exponential");

  const bool power = impedance == V::str("power");
  const double b = to_f64(beta);
  const std::int64_t nodes = as_i64(n);
  const V A = list_of();
  for (std::int64_t i = 0; i < nodes; ++i) {
    const V d = orv_shortest_paths(network, V(i));
    const V terms = list_of();
    for (std::int64_t j = 0; j < nodes; ++j) {
      if (j == i) continue;
      const V d_ij = d[V(j)];
      if (!isfinite(d_ij)) continue;
      terms.method("append", V(opportunity_term(to_f64(opportunities[V(j)]), to_f64(d_ij), b, power)));
    }
    A.method("append", fsum(terms));
  }
  return dict_of({{"accessibility", orv_round12(A)}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_gravity_accessibility_compute>("orv_gravity_accessibility");

}  // namespace telvar::model
