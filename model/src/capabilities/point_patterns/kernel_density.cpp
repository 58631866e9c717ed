#include "capabilities/point_patterns/point_patterns.h"

#include <cmath>
#include <utility>
#include <vector>

#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/point_patterns.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The two-dimensional kernel density and intensity of n events at p = (px, py), with u² = ‖p − x_i‖²/h²:
//   f̂(p) = (1/n) Σ K_h(‖p − x_i‖),   λ̂(p) = Σ K_h(‖p − x_i‖),
//   K_gauss = exp(−u²/2)/(2π h²),  K_epa = 2(1 − u²)/(π h²),  K_unif = 1/(π h²)  (the last two for u² < 1).
// Source: B. W. Silverman, "Density Estimation for Statistics and Data Analysis", Chapman and Hall
// (1986), ch. 4. Each kernel integrates to 1 over the plane.
V orv_kernel_density_compute(const V& x, const V& y, const V& px, const V& py, const V& bandwidth,
                             const V& kernel) {
  const V n = orv_point_count(x, y);
  orv_check_finite("the query point", tuple_of(px, py));
  orv_check_positive_value("the bandwidth", bandwidth);
  const V gaussian = V::str("gaussian");
  const V epanechnikov = V::str("epanechnikov");
  orv_require(contains(tuple_of(gaussian, epanechnikov, V::str("uniform")), kernel),
              "the kernel must be gaussian, epanechnikov or uniform");
  const int shape = kernel == gaussian ? 0 : kernel == epanechnikov ? 1 : 2;

  const V& h = bandwidth;
  const V pi = orv_pi();
  const std::vector<PyValue> xs = orv_items_of(x);
  const std::vector<PyValue> ys = orv_items_of(y);
  std::vector<PyValue> terms;
  terms.reserve(xs.size());
  for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
    const V dx = V(xs[i]) - px;
    const V dy = V(ys[i]) - py;
    // An event 1e200 away adds nothing to the sum, but the square of its offset would overflow: far
    // offsets take u as a distance over h, whose square may become infinite and gives a kernel of 0.
    V u2;
    if (std::fabs(to_f64(dx)) < 0x1p500 && std::fabs(to_f64(dy)) < 0x1p500) {
      u2 = (pow(dx, 2) + pow(dy, 2)) / (h * h);
    } else {
      const V u = hypot(dx, dy) / h;
      u2 = u * u;
    }
    V value;
    if (shape == 0) {
      value = exp(-u2 / V(2)) / (((V(2) * pi) * h) * h);
    } else if (u2 < V(1)) {
      value = shape == 1 ? (V(2) / ((pi * h) * h)) * (V(1) - u2) : V(1) / ((pi * h) * h);
    } else {
      value = V(0.0);
    }
    terms.push_back(std::move(value).py());
  }
  const V total = fsum(orv_list_from(std::move(terms)));
  return orv_round_outputs(dict_of({{"density", total / n}, {"intensity", total}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_kernel_density_compute>("orv_kernel_density");

}  // namespace telvar::model
