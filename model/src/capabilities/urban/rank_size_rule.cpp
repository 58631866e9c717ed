#include "capabilities/urban/urban_indices.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"
#include "runtime/compare.h"

namespace telvar::model {

// The rank-size rule P_r = P_1 r^−q fitted by least squares on the logarithms, the populations ranked
// from the largest down (rank r = 1, 2, ...):
//   ln P_r = ln P_1 − q ln r,   primacy = P_(1) / P_(2).
// Source: G. K. Zipf, "Human Behavior and the Principle of Least Effort", Addison-Wesley (1949), ch. 9.
// q = 1 is Zipf's law; the ranks always differ, so the fit never meets equal x values.
V orv_rank_size_rule_compute(const V& populations) {
  orv_require(V(3) <= len(populations), "give at least 3 settlement populations");
  for (const PyValue& p : populations.py().items_read()) orv_check_positive_value("each population", V(p));
  const V P = V::take(py_sorted(populations.py(), true));

  std::vector<PyValue> log_ranks;
  std::vector<PyValue> log_sizes;
  {
    const auto ranked = P.py().items_read();
    log_ranks.reserve(ranked.size());
    log_sizes.reserve(ranked.size());
    for (std::size_t j = 0; j < ranked.size(); ++j) {
      const V rank = V(static_cast<std::int64_t>(j)) + 1;
      log_ranks.push_back(log(rank).py());
    }
    for (const PyValue& p : ranked) log_sizes.push_back(log(V(p)).py());
  }
  const V x = V(py_list_new(std::move(log_ranks)));
  const V y = V(py_list_new(std::move(log_sizes)));
  const auto [a, b, r2] = unpack<3>(orv_linear_fit(x, y));
  const V q = -b;
  // e^a as a float that may be infinite: a fitted P1 past the range is then named alone, q, r² and the
  // primacy still answered.
  const V P1_fit = V(std::exp(to_f64(a)));
  const V primacy = P[0] / P[1];
  return orv_round_outputs(dict_of({{"q", q}, {"P1_fit", P1_fit}, {"r_squared", r2}, {"primacy", primacy}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_rank_size_rule_compute>("orv_rank_size_rule");

}  // namespace telvar::model
