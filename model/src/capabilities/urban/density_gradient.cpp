#include "capabilities/urban/urban_indices.h"

#include <cmath>
#include <utility>
#include <vector>

#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Clark's negative exponential model of urban population density, fitted by least squares of ln D on r:
//   D(r) = D0 e^(−b r),   ln D = ln D0 − b r,   half-distance ln 2 / b (when b > 0).
// Source: C. Clark, "Urban Population Densities", Journal of the Royal Statistical Society A 114(4),
// 490-496 (1951). r in any unit (b per that unit); a distance of 0 is the centre itself.
V orv_density_gradient_compute(const V& r, const V& D) {
  const V n = len(r);
  orv_require(n == len(D) && V(3) <= n, "give one density per distance (at least 3)");
  for (const PyValue& r_i : r.py().items_read()) orv_check_nonnegative_value("each distance", V(r_i));
  std::vector<PyValue> log_densities;
  {
    const auto densities = D.py().items_read();
    for (const PyValue& D_i : densities) orv_check_positive_value("each density", V(D_i));
    log_densities.reserve(densities.size());
    for (const PyValue& D_i : densities) log_densities.push_back(log(V(D_i)).py());
  }
  const auto [a, s, r2] = unpack<3>(orv_linear_fit(r, V(py_list_new(std::move(log_densities)))));
  // e^a as a float that may be infinite: a D0 past the range is then named alone, the gradient and r²
  // still answered (distances such as 500000 + 1e-7 put the intercept at 1e12).
  const V D0 = V(std::exp(to_f64(a)));
  const V b = -s;
  const V half_distance = s < V(0) ? log(V(2)) / (-s) : V();
  return orv_round_outputs(dict_of({{"D0", D0}, {"b", b}, {"r_squared", r2}, {"half_distance", half_distance}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_density_gradient_compute>("orv_density_gradient");

}  // namespace telvar::model
