#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "capabilities/geostatistics/kriging.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/geostatistics.h"
#include "kernels/point_patterns.h"
#include "kernels/statistics.h"
#include "kernels/variogram.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"

namespace telvar::model {

// Ordinary kriging: with Γ_ij = γ(|s_i − s_j|) and γ0_i = γ(|s_i − s0|), solve
//   [Γ 1; 1ᵀ 0] [λ; μ] = [γ0; 1],   ẑ = λᵀz,   σ² = λᵀγ0 + μ.
// Source: N. Cressie, "Statistics for Spatial Data" (Wiley, revised edition 1993), section 3.2.
// γ(0) = 0 even with a nugget, so the diagonal of Γ is zero and a location on a sample gives that
// sample's value with variance 0, which is answered without solving.
V orv_ordinary_kriging_compute(const V& x, const V& y, const V& z, const V& px, const V& py, const V& model,
                               const V& nugget, const V& sill, const V& range) {
  const V n = len(x);
  orv_require(n == len(y) && len(y) == len(z) && V(3) <= n,
              "give one y and one value per x (at least 3 samples)");
  static const V models = tuple_of(V::str("exponential"), V::str("gaussian"), V::str("spherical"));
  orv_require(contains(models, model), "the model must be exponential, gaussian or spherical");
  orv_check_nonnegative_value("the nugget", nugget);
  orv_check_positive_value("the range", range);
  orv_require(nugget < sill, "the sill must exceed the nugget");
  orv_check_finite("the location", tuple_of(px, py));
  const std::array<PyValue, 2> lists{x.py(), y.py()};
  const V pairs = V::take(py_zip(lists));
  orv_require(len(V::take(py_set_from_iterable(pairs.py()))) == n, "the sample locations must be distinct");

  const std::vector<PyValue> xs = orv_items_of(x);
  const std::vector<PyValue> ys = orv_items_of(y);
  const std::vector<PyValue> zs = orv_items_of(z);
  const std::size_t count = xs.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (V(xs[i]) == px && V(ys[i]) == py)
      return orv_round_outputs(dict_of({{"estimate", V(zs[i])}, {"variance", V(0.0)}}));
  }

  // The semivariances are scaled by the power of two that brings the sill next to 1: beside the system's
  // ones, a sill of 1e12 or 1e-15 made the pivots look singular. The weights do not change; μ and the
  // variance carry the scale, which is taken off at the end.
  const V sills = list_of(sill);
  const V scale(orv_unit_scale({&sills}));
  const V ps = sill - nugget;
  const auto gamma = [&](const V& h) { return orv_kriging_semivariance_at(nugget, ps, model, range, h) * scale; };
  std::vector<std::vector<PyValue>> between(count);
  for (std::size_t i = 0; i < count; ++i) {
    const V xi(xs[i]);
    const V yi(ys[i]);
    between[i].reserve(count + 1);
    for (std::size_t j = 0; j < count; ++j) {
      const V dx = xi - V(xs[j]);
      between[i].push_back(gamma(hypot(dx, yi - V(ys[j]))).py());
    }
  }
  std::vector<PyValue> gamma0 = orv_distances_from(x, y, px, py);
  for (PyValue& d : gamma0) d = gamma(V(d)).py();

  // With a range far beyond the samples' spread (1e300 against metres) every semivariance is a tiny part
  // of the sill and the pivots look singular beside the ones again: the semivariances then take a second
  // power of two, which brings the largest of them next to 1. Not the Gaussian's: near the origin it
  // tends to a parabola, whose system is singular, and the refusal stands.
  double largest = 0.0;
  for (const std::vector<PyValue>& row : between)
    for (const PyValue& g : row) largest = std::max(largest, std::fabs(to_f64(V(g))));
  for (const PyValue& g : gamma0) largest = std::max(largest, std::fabs(to_f64(V(g))));
  const bool parabolic = model == V::str("gaussian");
  const V rescale(largest < 0x1p-20 && !parabolic ? orv_unit_scale_of(largest) : 1.0);
  if (rescale != V(1.0)) {
    for (std::vector<PyValue>& row : between)
      for (PyValue& g : row) g = (V(g) * rescale).py();
    for (PyValue& g : gamma0) g = (V(g) * rescale).py();
  }

  std::vector<PyValue> rows;
  rows.reserve(count + 1);
  for (std::vector<PyValue>& row : between) {
    row.push_back(V(1.0).py());
    rows.push_back(orv_list_from(std::move(row)).py());
  }
  std::vector<PyValue> last(count, V(1.0).py());
  last.push_back(V(0.0).py());
  rows.push_back(orv_list_from(std::move(last)).py());
  const V A = orv_list_from(std::move(rows));
  gamma0.push_back(V(1.0).py());
  const V b = orv_list_from(gamma0);

  const std::vector<PyValue> w = orv_items_of(orv_solve_linear(A, b));
  const V mu(w[count]);
  std::vector<PyValue> weighted_z;
  std::vector<PyValue> weighted_gamma;
  weighted_z.reserve(count);
  weighted_gamma.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const V lambda(w[i]);
    weighted_z.push_back((lambda * V(zs[i])).py());
    weighted_gamma.push_back((lambda * V(gamma0[i])).py());
  }
  const V estimate = fsum(orv_list_from(std::move(weighted_z)));
  const V variance = ((fsum(orv_list_from(std::move(weighted_gamma))) + mu) / rescale) / scale;
  return orv_round_outputs(dict_of({{"estimate", estimate}, {"variance", variance}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_ordinary_kriging_compute>("orv_ordinary_kriging");

}  // namespace telvar::model
