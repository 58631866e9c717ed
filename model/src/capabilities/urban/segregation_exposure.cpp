#include "capabilities/urban/urban_indices.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"

namespace telvar::model {

// The counts and totals are read unit by unit, all three checks of a unit before the next unit, so the
// first faulty unit names the fault. The group is present when some count is positive and not the whole
// population when some count falls short of its total; its shares are taken after that, on counts and
// totals scaled by one power of two (every index is a ratio of like powers of them), so that totals of
// 1e308 do not overflow and counts of 5e-324 keep their digits. The rest's share Q = Y / T is summed
// from the units' rest y_i = t_i − x_i, as 1 − P cancels when the group is nearly everyone.
SegregationUnits orv_segregation_inputs(const V& x, const V& t) {
  const V n = len(x);
  orv_require(n == len(t) && V(2) <= n, "give the group count and the total of every areal unit (at least 2 units)");
  const V units = V::take(py_zip(std::vector<PyValue>{x.py(), t.py()}));
  for (const PyValue& unit : units.py().items_read()) {
    const auto [x_i, t_i] = unpack<2>(V(unit));
    orv_check_nonnegative_value("each count", x_i);
    orv_check_positive_value("each unit total", t_i);
    orv_require(x_i <= t_i, "a group count cannot exceed its unit's total");
  }
  SegregationUnits u;
  const auto xs = x.py().items_read();
  const auto ts = t.py().items_read();
  bool present = false;
  bool whole = true;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    u.x.push_back(to_f64(V(xs[i])));
    u.t.push_back(to_f64(V(ts[i])));
    present = present || u.x.back() > 0.0;
    whole = whole && u.x.back() == u.t.back();
  }
  orv_require(present && !whole, "the group must be present but not the whole population");

  double largest = 0.0;
  for (const double t_i : u.t) largest = std::max(largest, t_i);
  const double scale = orv_unit_scale_of(largest);
  for (std::size_t i = 0; i < u.x.size(); ++i) {
    u.x[i] *= scale;
    u.t[i] *= scale;
    u.y.push_back(u.t[i] - u.x[i]);
    u.p.push_back(u.x[i] / u.t[i]);
    u.q.push_back(u.y[i] / u.t[i]);
  }
  u.X = orv_fsum_floats(u.x);
  u.T = orv_fsum_floats(u.t);
  u.P = u.X / u.T;
  u.Q = orv_fsum_floats(u.y) / u.T;
  orv_require(u.P > 0.0 && u.Q > 0.0,
              "the group's share of the population, or the rest's, is below the smallest number this program "
              "can represent (about 2.2e-308)");
  return u;
}

// Exposure indices of a group with x_i members among the t_i residents of unit i, X = Σ x_i, T = Σ t_i,
// P = X / T and y_i = t_i − x_i the rest of the population:
//   xPx = Σ (x_i / X)(x_i / t_i),   xPy = Σ (x_i / X)(y_i / t_i),
//   η² = (xPx − P) / (1 − P) = Σ t_i (x_i / t_i − P)² / (X (1 − P)).
// Source: D. S. Massey and N. A. Denton, "The Dimensions of Residential Segregation", Social Forces 67(2),
// 281-315 (1988). xPy is summed on its own, not taken as 1 − xPx: the two add up to 1 only up to rounding.
// η² is the sum of squares, which xPx − P equals: the difference of the two cancels when the group is
// spread almost evenly, and this sum does not.
V orv_segregation_exposure_compute(const V& x, const V& t) {
  const SegregationUnits u = orv_segregation_inputs(x, t);
  std::vector<double> isolation_terms;
  std::vector<double> exposure_terms;
  std::vector<double> spread_terms;
  // p_i − P equals Q − q_i: the gap is taken between the smaller shares.
  const std::vector<double>& share = u.smaller_shares();
  const double overall = u.smaller_overall();
  for (std::size_t i = 0; i < u.x.size(); ++i) {
    const double share_of_group = u.x[i] / u.X;
    isolation_terms.push_back(share_of_group * u.p[i]);
    exposure_terms.push_back(share_of_group * u.q[i]);
    const double gap = share[i] - overall;
    spread_terms.push_back(u.t[i] * (gap * gap));
  }
  const V isolation(orv_fsum_floats(isolation_terms));
  const V exposure(orv_fsum_floats(exposure_terms));
  const V correlation_ratio = V(orv_fsum_floats(spread_terms)) / (V(u.X) * V(u.Q));
  return orv_round_outputs(
      dict_of({{"isolation", isolation}, {"exposure", exposure}, {"correlation_ratio", correlation_ratio}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_segregation_exposure_compute>("orv_segregation_exposure");

}  // namespace telvar::model
