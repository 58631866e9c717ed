#include "capabilities/urban/urban_indices.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"

namespace telvar::model {

// The counts and totals are read unit by unit, all three checks of a unit before the next unit, so the
// first faulty unit names the fault. X and T are exactly rounded sums (fsum).
V orv_segregation_inputs(const V& x, const V& t) {
  const V n = len(x);
  orv_require(n == len(t) && V(2) <= n, "give the group count and the total of every areal unit (at least 2 units)");
  const V units = V::take(py_zip(std::vector<PyValue>{x.py(), t.py()}));
  for (const PyValue& unit : units.py().items_read()) {
    const auto [x_i, t_i] = unpack<2>(V(unit));
    orv_check_nonnegative_value("each count", x_i);
    orv_check_positive_value("each unit total", t_i);
    orv_require(x_i <= t_i, "a group count cannot exceed its unit's total");
  }
  const V X = fsum(x);
  const V T = fsum(t);
  const V P = X / T;
  orv_require(V(0) < P && P < V(1), "the group must be present but not the whole population");
  return tuple_of(X, T, P);
}

// Exposure indices of a group with x_i members among the t_i residents of unit i, X = Σ x_i, T = Σ t_i,
// P = X / T and y_i = t_i − x_i the rest of the population:
//   xPx = Σ (x_i / X)(x_i / t_i),   xPy = Σ (x_i / X)(y_i / t_i),
//   η² = (xPx − P) / (1 − P) = Σ t_i (x_i / t_i − P)² / (X (1 − P)).
// Source: D. S. Massey and N. A. Denton, "The Dimensions of Residential Segregation", Social Forces 67(2),
// 281-315 (1988). xPy is summed on its own, not taken as 1 − xPx: the two add up to 1 only up to rounding.
V orv_segregation_exposure_compute(const V& x, const V& t) {
  const auto [X, T, P] = unpack<3>(orv_segregation_inputs(x, t));
  std::vector<PyValue> isolation_terms;
  std::vector<PyValue> exposure_terms;
  {
    const auto xs = x.py().items_read();
    const auto ts = t.py().items_read();
    isolation_terms.reserve(xs.size());
    exposure_terms.reserve(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const V x_i(xs[i]);
      const V t_i(ts[i]);
      const V share_of_group = x_i / X;
      isolation_terms.push_back((share_of_group * (x_i / t_i)).py());
    }
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const V x_i(xs[i]);
      const V t_i(ts[i]);
      const V share_of_group = x_i / X;
      const V y_i = t_i - x_i;
      exposure_terms.push_back((share_of_group * (y_i / t_i)).py());
    }
  }
  const V isolation = fsum(V(py_list_new(std::move(isolation_terms))));
  const V exposure = fsum(V(py_list_new(std::move(exposure_terms))));
  // η² as Σ t_i (p_i − P)² / (X (1 − P)), which xPx − P equals: the difference of the two cancels when
  // the group is spread almost evenly, and this sum of squares does not.
  std::vector<PyValue> spread_terms;
  {
    const auto xs = x.py().items_read();
    const auto ts = t.py().items_read();
    spread_terms.reserve(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const V t_i(ts[i]);
      const V gap = V(xs[i]) / t_i - P;
      spread_terms.push_back((t_i * (gap * gap)).py());
    }
  }
  const V correlation_ratio = fsum(V(py_list_new(std::move(spread_terms)))) / (X * (V(1) - P));
  return orv_round_outputs(
      dict_of({{"isolation", isolation}, {"exposure", exposure}, {"correlation_ratio", correlation_ratio}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_segregation_exposure_compute>("orv_segregation_exposure");

}  // namespace telvar::model
