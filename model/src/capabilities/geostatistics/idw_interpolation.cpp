#include "capabilities/geostatistics/geostatistics.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/geostatistics.h"
#include "kernels/point_patterns.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Shepard's inverse-distance-weighted estimate at p = (px, py):
//   ẑ(p) = Σ d_i^−p z_i / Σ d_i^−p,   d_i = ‖p − (x_i, y_i)‖,
// and the value of the first sample on p when one lies exactly there.
// Source: D. Shepard, "A two-dimensional interpolation function for irregularly-spaced data",
// Proc. 23rd ACM National Conference, 517-524 (1968).
V orv_idw_interpolation_compute(const V& x, const V& y, const V& z, const V& px, const V& py, const V& power) {
  orv_sample_count(x, y, z, true);
  orv_check_finite("the query point", tuple_of(px, py));
  orv_check_positive_value("the power", power);
  orv_require(power <= V(10), "the power must be at most 10");

  const std::vector<PyValue> distances = orv_distances_from(x, y, px, py);
  for (std::size_t i = 0; i < distances.size(); ++i)
    if (V(distances[i]) == V(0)) return orv_round_outputs(dict_of({{"estimate", z[V(static_cast<long long>(i))]}}));

  const std::vector<PyValue> zs = orv_items_of(z);
  // The estimate is a ratio of the weights: when the largest one would overflow, or be so small that the
  // weights of the other samples sink into the subnormals (distances of 1e160 and more), the distances
  // are first scaled by a power of two that brings the nearest one next to 1.
  double nearest = 0.0;
  for (std::size_t i = 0; i < distances.size(); ++i) {
    const double d = to_f64(V(distances[i]));
    if (i == 0 || d < nearest) nearest = d;
  }
  double largest_value = 0.0;
  for (const PyValue& zi : zs) largest_value = std::max(largest_value, std::fabs(to_f64(V(zi))));
  const double largest_weight = std::pow(nearest, -to_f64(power));
  const bool rescale = !std::isfinite(largest_weight) || largest_weight < 0x1p-969 ||
                       !std::isfinite(largest_weight * largest_value);
  const V scale(orv_unit_scale_of(nearest));
  std::vector<PyValue> weights;
  weights.reserve(distances.size());
  for (const PyValue& d : distances) weights.push_back(pow(rescale ? V(d) * scale : V(d), -power).py());
  std::vector<PyValue> products;
  products.reserve(weights.size());
  for (std::size_t i = 0; i < weights.size() && i < zs.size(); ++i)
    products.push_back((V(weights[i]) * V(zs[i])).py());
  const V numerator = fsum(orv_list_from(std::move(products)));
  const V denominator = fsum(orv_list_from(std::move(weights)));
  return orv_round_outputs(dict_of({{"estimate", numerator / denominator}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_idw_interpolation_compute>("orv_idw_interpolation");

}  // namespace telvar::model
