#include "capabilities/geostatistics/geostatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/point_patterns.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"

namespace telvar::model {

namespace {

// The bin [e_k, e_k+1) that holds the separation h, or B when none does. Float edges against a Float h
// compare as doubles, so the scan runs without runtime values and charges its comparisons at the end.
std::size_t bin_of(const std::vector<PyValue>& edges, const std::vector<double>& float_edges, const V& h) {
  const std::size_t B = edges.size() - 1;
  if (!float_edges.empty() && h.py().is_float()) {
    const double d = h.py().as_float();
    std::uint64_t work = 0;
    std::size_t k = 0;
    for (; k < B; ++k) {
      ++work;
      if (!(float_edges[k] <= d)) continue;
      ++work;
      if (d < float_edges[k + 1]) break;
    }
    orv_charge_work(work);
    return k;
  }
  for (std::size_t k = 0; k < B; ++k)
    if (V(edges[k]) <= h && h < V(edges[k + 1])) return k;
  return B;
}

}  // namespace

// The classical (Matheron) estimator of the semivariogram in distance bins:
//   γ̂(h_k) = 1/(2 N_k) Σ_{(i,j) ∈ k} (z_i − z_j)²,
// over the N_k unordered sample pairs whose separation lies in [e_k, e_k+1); other pairs are left out.
// Source: G. Matheron, "Principles of geostatistics", Economic Geology 58, 1246-1266 (1963).
V orv_empirical_semivariogram_compute(const V& x, const V& y, const V& z, const V& bin_edges) {
  const V n = len(x);
  const V ny = len(y);
  orv_require(n == ny && ny == len(z) && V(3) <= n, "give one y and one value per x (at least 3 samples)");
  const std::vector<PyValue> edges = orv_items_of(bin_edges);
  const V edge_list = orv_list_from(edges);
  bool increasing = V(2) <= len(edge_list);
  if (increasing) {
    std::vector<bool> steps;
    steps.reserve(edges.size());
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) steps.push_back(V(edges[k]) < V(edges[k + 1]));
    for (const bool step : steps) increasing = increasing && step;
    increasing = increasing && V(0) <= V(edges[0]);
  }
  orv_require(increasing, "the bin edges must increase from a non-negative start");

  const std::size_t B = static_cast<std::size_t>(as_i64(len(edge_list) - V(1)));
  std::vector<double> float_edges;
  bool all_float = true;
  for (const PyValue& e : edges) all_float = all_float && e.is_float();
  if (all_float) {
    float_edges.reserve(edges.size());
    for (const PyValue& e : edges) float_edges.push_back(e.as_float());
  }
  // Each bin's squares go into fsum's partials as they come, which is how fsum takes them from a list:
  // the n²/2 pairs (two million at 2000 samples) are never held. A failure is kept for its bin's turn.
  const std::unique_ptr<PyFsum[]> sums(new PyFsum[B]);
  std::vector<std::optional<PyError>> failed(B);
  std::vector<V> counts(B, V(0));

  const std::vector<PyValue> xs = orv_items_of(x);
  const std::vector<PyValue> ys = orv_items_of(y);
  // Values far from unit size (1e±200) are differenced and squared after a power-of-two scale, taken off
  // γ at the end: the squares would overflow, or sink into the subnormals, though γ need not.
  double largest = 0.0;
  for (const PyValue& v : orv_items_of(z)) largest = std::max(largest, std::fabs(to_f64(V(v))));
  const double by = orv_extreme_scale_of(largest);
  const bool scaled = by != 1.0;
  const V scale(by);
  const std::vector<PyValue> zs = scaled ? orv_scaled_items(z, scale) : orv_items_of(z);
  const std::size_t count = xs.size();
  for (std::size_t i = 0; i < count; ++i) {
    const V xi(xs[i]);
    const V yi(ys[i]);
    for (std::size_t j = i + 1; j < count; ++j) {
      const V dx = xi - V(xs[j]);
      const V h = hypot(dx, yi - V(ys[j]));
      const std::size_t k = bin_of(edges, float_edges, h);
      if (k == B) continue;
      const double square = to_f64(pow(V(zs[i]) - V(zs[j]), 2));
      if (!failed[k]) failed[k] = sums[k].add_float(square);
      counts[k] += V(1);
    }
  }
  std::vector<bool> filled;
  filled.reserve(B);
  for (const V& c : counts) filled.push_back(V(0) < c);
  bool every = true;
  for (const bool f : filled) every = every && f;
  orv_require(every, "every lag bin must contain at least one pair");

  std::vector<PyValue> gamma;
  std::vector<PyValue> pair_counts;
  gamma.reserve(B);
  pair_counts.reserve(B);
  for (std::size_t k = 0; k < B; ++k) {
    if (failed[k]) raise(std::move(*failed[k]));
    const V g = V(sums[k].total()) / (V(2) * counts[k]);
    gamma.push_back((scaled ? (g / scale) / scale : g).py());
    pair_counts.push_back(float_of(counts[k]).py());
  }
  return dict_of({{"gamma", orv_round12(orv_list_from(std::move(gamma)))},
                  {"counts", orv_list_from(std::move(pair_counts))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_empirical_semivariogram_compute>("orv_empirical_semivariogram");

}  // namespace telvar::model
