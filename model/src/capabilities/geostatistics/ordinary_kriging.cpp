#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <deque>
#include <optional>
#include <span>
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
namespace {

void check_variogram(const V& x, const V& y, const V& z, const V& model, const V& nugget, const V& sill,
                     const V& range) {
  const V n = len(x);
  orv_require(n == len(y) && len(y) == len(z) && V(3) <= n,
              "give one y and one value per x (at least 3 samples)");
  static const V models = tuple_of(V::str("exponential"), V::str("gaussian"), V::str("spherical"));
  orv_require(contains(models, model), "the model must be exponential, gaussian or spherical");
  orv_check_nonnegative_value("the nugget", nugget);
  orv_check_positive_value("the range", range);
  orv_require(nugget < sill, "the sill must exceed the nugget");
}

// What the system of every location shares: the samples and the semivariances between them.
struct KrigingSamples {
  std::vector<PyValue> xs, ys, zs;
  V scale;
  V ps;
  std::vector<std::vector<PyValue>> between;  // γ(|s_i − s_j|) · scale
  double largest = 0.0;                       // the largest |entry| of between
};

// The samples, after the check that no two share a place.
KrigingSamples kriging_samples(const V& x, const V& y, const V& z) {
  const V n = len(x);
  const std::array<PyValue, 2> lists{x.py(), y.py()};
  const V pairs = V::take(py_zip(lists));
  orv_require(len(V::take(py_set_from_iterable(pairs.py()))) == n, "the sample locations must be distinct");
  KrigingSamples s;
  s.xs = orv_items_of(x);
  s.ys = orv_items_of(y);
  s.zs = orv_items_of(z);
  return s;
}

// The semivariances between the samples.
void fill_between(KrigingSamples& s, const V& nugget, const V& sill, const V& range, const V& model) {
  // The semivariances are scaled by the power of two that brings the sill next to 1: beside the system's
  // ones, a sill of 1e12 or 1e-15 made the pivots look singular. The weights do not change; μ and the
  // variance carry the scale, which is taken off at the end.
  const V sills = list_of(sill);
  s.scale = V(orv_unit_scale({&sills}));
  s.ps = sill - nugget;
  const std::size_t count = s.xs.size();
  s.between.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const V xi(s.xs[i]);
    const V yi(s.ys[i]);
    s.between[i].reserve(count + 1);
    for (std::size_t j = 0; j < count; ++j) {
      const V dx = xi - V(s.xs[j]);
      s.between[i].push_back(
          (orv_kriging_semivariance_at(nugget, s.ps, model, range, hypot(dx, yi - V(s.ys[j]))) * s.scale).py());
    }
  }
  for (const std::vector<PyValue>& row : s.between)
    for (const PyValue& g : row) s.largest = std::max(s.largest, std::fabs(to_f64(V(g))));
}

// One location's side of the system: its semivariances from the samples and the second scale.
struct KrigingLocation {
  std::vector<PyValue> gamma0;  // γ(|s_i − s0|) · scale · rescale
  V rescale;
};

// The answer at a sample's own place, or nothing.
std::optional<V> on_sample(const KrigingSamples& s, const V& px, const V& py) {
  for (std::size_t i = 0; i < s.xs.size(); ++i) {
    if (V(s.xs[i]) == px && V(s.ys[i]) == py)
      return orv_round_outputs(dict_of({{"estimate", V(s.zs[i])}, {"variance", V(0.0)}}));
  }
  return std::nullopt;
}

KrigingLocation kriging_location(const KrigingSamples& s, const V& x, const V& y, const V& px, const V& py,
                                 const V& model, const V& nugget, const V& range) {
  KrigingLocation at;
  at.gamma0 = orv_distances_from(x, y, px, py);
  for (PyValue& d : at.gamma0) d = (orv_kriging_semivariance_at(nugget, s.ps, model, range, V(d)) * s.scale).py();
  // With a range far beyond the samples' spread (1e300 against metres) every semivariance is a tiny part
  // of the sill and the pivots look singular beside the ones again: the semivariances then take a second
  // power of two, which brings the largest of them next to 1. Not the Gaussian's: near the origin it
  // tends to a parabola, whose system is singular, and the refusal stands.
  double largest = s.largest;
  for (const PyValue& g : at.gamma0) largest = std::max(largest, std::fabs(to_f64(V(g))));
  const bool parabolic = model == V::str("gaussian");
  at.rescale = V(largest < 0x1p-20 && !parabolic ? orv_unit_scale_of(largest) : 1.0);
  if (at.rescale != V(1.0))
    for (PyValue& g : at.gamma0) g = (V(g) * at.rescale).py();
  return at;
}

// Γ (times the second scale) bordered by ones, row by row.
std::vector<std::vector<PyValue>> kriging_rows(const KrigingSamples& s, const V& rescale) {
  const std::size_t count = s.xs.size();
  std::vector<std::vector<PyValue>> rows;
  rows.reserve(count + 1);
  for (const std::vector<PyValue>& between : s.between) {
    std::vector<PyValue> row;
    row.reserve(count + 1);
    for (const PyValue& g : between) row.push_back(rescale != V(1.0) ? (V(g) * rescale).py() : g);
    row.push_back(V(1.0).py());
    rows.push_back(std::move(row));
  }
  std::vector<PyValue> last(count, V(1.0).py());
  last.push_back(V(0.0).py());
  rows.push_back(std::move(last));
  return rows;
}

// {estimate, variance} from the solution [λ; μ] of the system.
V kriging_answer(const KrigingSamples& s, const KrigingLocation& at, const std::vector<PyValue>& w) {
  const std::size_t count = s.xs.size();
  const V mu(w[count]);
  std::vector<PyValue> weighted_z;
  std::vector<PyValue> weighted_gamma;
  weighted_z.reserve(count);
  weighted_gamma.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const V lambda(w[i]);
    weighted_z.push_back((lambda * V(s.zs[i])).py());
    weighted_gamma.push_back((lambda * V(at.gamma0[i])).py());
  }
  const V estimate = fsum(orv_list_from(std::move(weighted_z)));
  const V variance = ((fsum(orv_list_from(std::move(weighted_gamma))) + mu) / at.rescale) / s.scale;
  return orv_round_outputs(dict_of({{"estimate", estimate}, {"variance", variance}}));
}

}  // namespace

V orv_ordinary_kriging_compute(const V& x, const V& y, const V& z, const V& px, const V& py, const V& model,
                               const V& nugget, const V& sill, const V& range) {
  check_variogram(x, y, z, model, nugget, sill, range);
  orv_check_finite("the location", tuple_of(px, py));
  KrigingSamples s = kriging_samples(x, y, z);
  if (std::optional<V> sample = on_sample(s, px, py)) return *sample;
  fill_between(s, nugget, sill, range, model);
  KrigingLocation at = kriging_location(s, x, y, px, py, model, nugget, range);

  std::vector<PyValue> rows;
  for (std::vector<PyValue>& row : kriging_rows(s, at.rescale)) rows.push_back(orv_list_from(std::move(row)).py());
  const V A = orv_list_from(std::move(rows));
  std::vector<PyValue> rhs = at.gamma0;
  rhs.push_back(V(1.0).py());
  const V b = orv_list_from(std::move(rhs));
  return kriging_answer(s, at, orv_items_of(orv_solve_linear(A, b)));
}

std::vector<std::optional<std::array<double, 2>>> orv_ordinary_kriging_surface(
    const V& x, const V& y, const V& z, std::span<const double> px, std::span<const double> py, const V& model,
    const V& nugget, const V& sill, const V& range) {
  std::vector<std::optional<std::array<double, 2>>> out(std::min(px.size(), py.size()));
  check_variogram(x, y, z, model, nugget, sill, range);
  KrigingSamples s = kriging_samples(x, y, z);
  fill_between(s, nugget, sill, range, model);
  const std::size_t count = s.xs.size();
  // One factorisation per second scale met (a single one but where the range dwarfs the samples).
  std::deque<std::pair<double, std::optional<FloatLu>>> systems;
  const auto system_for = [&](const V& rescale) -> const std::optional<FloatLu>& {
    const double key = to_f64(rescale);
    for (const auto& [r, lu] : systems)
      if (r == key) return lu;
    std::vector<double> A;
    A.reserve((count + 1) * (count + 1));
    bool floats = true;
    for (const std::vector<PyValue>& row : kriging_rows(s, rescale))
      for (const PyValue& a : row) {
        floats = floats && a.is_float();
        A.push_back(floats ? a.as_float() : 0.0);
      }
    FloatLu lu;
    const bool factored = floats && orv_lu_factor_floats(A, count + 1, lu);
    return systems.emplace_back(key, factored ? std::optional<FloatLu>(std::move(lu)) : std::nullopt).second;
  };

  for (std::size_t k = 0; k < out.size(); ++k) {
    const V cx(px[k]);
    const V cy(py[k]);
    if (!std::isfinite(px[k]) || !std::isfinite(py[k])) continue;
    V answer;
    if (std::optional<V> sample = on_sample(s, cx, cy)) {
      answer = *sample;
    } else {
      const KrigingLocation at = kriging_location(s, x, y, cx, cy, model, nugget, range);
      const std::optional<FloatLu>& lu = system_for(at.rescale);
      if (!lu) continue;
      std::vector<double> b;
      b.reserve(count + 1);
      bool floats = true;
      for (const PyValue& g : at.gamma0) {
        floats = floats && g.is_float();
        b.push_back(floats ? g.as_float() : 0.0);
      }
      b.push_back(1.0);
      std::vector<double> w(count + 1);
      if (!floats || !orv_lu_solve_floats(*lu, b, w)) continue;
      std::vector<PyValue> items;
      items.reserve(w.size());
      for (const double v : w) items.push_back(PyValue::make_float(v));
      answer = kriging_answer(s, at, items);
    }
    const double estimate = to_f64(answer[V::str("estimate")]);
    const double variance = to_f64(answer[V::str("variance")]);
    if (std::isfinite(estimate) && std::isfinite(variance)) out[k] = {estimate, variance};
  }
  return out;
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_ordinary_kriging_compute>("orv_ordinary_kriging");

}  // namespace telvar::model
