#include "capabilities/spatial_statistics/global_autocorrelation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "formula/validators.h"
#include "kernels/point_patterns.h"
#include "kernels/statistics.h"
#include "runtime/builtins.h"

namespace telvar::model {

GlobalInputs orv_global_inputs(const V& y, const V& W, const V& transform) {
  const V n = len(y);
  const ScaledVariable scaled = orv_statistic_values(y, 4);
  orv_require(contains(tuple_of(V::str("row"), V::str("none")), transform), "the transform must be row or none");
  GlobalInputs in{n, orv_weights_matrix(W, n, transform, {}), {}, {}};
  // The statistics and their moments are ratios of like powers of the weights: weights given at 1e308
  // or 1e-320 are scaled by one power of two, so that S0, S1 and S2 neither overflow nor underflow.
  double largest = 0.0;
  for (const PyValue& row : orv_items_of(in.W))
    for (const PyValue& w : orv_items_of(V(row))) largest = std::max(largest, to_f64(V(w)));
  if (const double by = orv_extreme_scale_of(largest); by != 1.0) {
    std::vector<PyValue> rows;
    for (const PyValue& row : orv_items_of(in.W)) rows.push_back(orv_list_from(orv_scaled_items(V(row), V(by))).py());
    in.W = orv_list_from(std::move(rows));
  }

  in.z = orv_float_items(scaled.deviations);
  in.values = orv_float_items(scaled.values);
  return in;
}

std::vector<V> orv_float_items(const std::vector<double>& items) {
  std::vector<V> out;
  out.reserve(items.size());
  for (const double x : items) out.emplace_back(x);
  return out;
}

std::vector<V> orv_items_by_index(const V& list, std::int64_t count) {
  std::vector<V> items;
  items.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) items.push_back(list[V(i)]);
  return items;
}

std::vector<V> orv_positive_values(const V& y, std::int64_t count) {
  std::vector<V> values = orv_items_by_index(y, count);
  bool all_positive = true;
  for (const V& v : values) all_positive = (V(0) < v) && all_positive;
  orv_require(all_positive, "the values must be positive");
  return values;
}

V orv_row_product_sum(const V& row, const std::vector<V>& values) {
  std::vector<PyValue> products;
  products.reserve(values.size());
  for (std::size_t j = 0; j < values.size(); ++j)
    products.push_back((row[V(static_cast<std::int64_t>(j))] * values[j]).py());
  return fsum(V(py_list_new(std::move(products))));
}

std::vector<V> orv_row_product_sums(const V& W, std::int64_t count, const std::vector<V>& values) {
  std::vector<V> sums;
  sums.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) sums.push_back(orv_row_product_sum(W[V(i)], values));
  return sums;
}

V orv_deviation_square_sum(const std::vector<V>& z) {
  std::vector<PyValue> squares;
  squares.reserve(z.size());
  for (const V& v : z) squares.push_back((v * v).py());
  return fsum(V(py_list_new(std::move(squares))));
}

V orv_sample_kurtosis(const std::vector<V>& z, const V& m2, const V& n) {
  std::vector<PyValue> fourths;
  fourths.reserve(z.size());
  for (const V& v : z) fourths.push_back(pow(v, 4).py());
  const V m4 = fsum(V(py_list_new(std::move(fourths))));
  return (m4 / n) / pow(m2 / n, 2);
}

namespace {

// The pair sum on floats, when W's weights and both value lists are finite Floats (a large matrix would
// otherwise cost a runtime value per pair). A zero weight's term is a signed zero, which leaves a sum
// with any other term unchanged; so only the weighted pairs are summed, and a zero total, whose sign the
// skipped terms could set, is left to the values' path, as is anything else out of the ordinary.
std::optional<V> float_weighted_pair_sum(const V& W, std::int64_t count, const std::vector<V>& a,
                                         const std::vector<V>& b) {
  const std::size_t size = static_cast<std::size_t>(count);
  if (a.size() < size || b.size() < size) return std::nullopt;
  std::vector<double> x(size);
  std::vector<double> y(size);
  for (std::size_t i = 0; i < size; ++i) {
    if (!a[i].py().is_float() || !b[i].py().is_float()) return std::nullopt;
    x[i] = a[i].py().as_float();
    y[i] = b[i].py().as_float();
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return std::nullopt;
  }
  const std::optional<FloatMatrix> w = orv_float_matrix(W, count);
  if (!w) return std::nullopt;
  PyFsum sum;
  for (std::size_t i = 0; i < size; ++i)
    for (std::size_t j = 0; j < size; ++j) {
      const double weight = w->at(i, j);
      if (weight == 0.0) continue;
      const double term = (weight * x[i]) * y[j];
      if (!std::isfinite(term) || sum.add_float(term)) return std::nullopt;
    }
  const PyValue total = sum.total();
  if (total.as_float() == 0.0) return std::nullopt;
  return V(total);
}

}  // namespace

V orv_weighted_pair_sum(const V& W, std::int64_t count, const std::vector<V>& a, const std::vector<V>& b) {
  if (std::optional<V> floats = float_weighted_pair_sum(W, count, a, b)) return *std::move(floats);
  return orv_pair_sum(W, count, [&](const V& w, std::size_t i, std::size_t j) { return (w * a[i]) * b[j]; });
}

}  // namespace telvar::model
