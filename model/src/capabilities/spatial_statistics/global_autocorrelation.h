// What the global statistics share: Moran's I and Geary's C check the same inputs in the same order and
// take the same moments of the deviations from the mean; all of them sum a term over every ordered pair
// of locations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "formula/v.h"

namespace telvar::model {

struct GlobalInputs {
  V n;               // the number of locations, an Int
  V W;               // the checked weights, row-standardised under "row"
  std::vector<V> z;       // the deviations y_i − ȳ in location order, times 2^k
  std::vector<V> values;  // y_i times the same 2^k
};

// Checks y (at least 4 finite values that vary), the transform ("row" or "none") and W (n x n, zero
// diagonal, weights finite and >= 0, no island) in that order, then takes the deviations from the exact
// mean, scaled as orv_scaled_variable scales them (the statistics are ratios of like powers of them).
GlobalInputs orv_global_inputs(const V& y, const V& W, const V& transform);

// Σ z_i·z_i, products in location order under one exactly rounded sum.
V orv_deviation_square_sum(const std::vector<V>& z);

// The sample kurtosis b2 = (Σ z⁴ / n) / (m2 / n)², both moments divided by n; m2 = Σ z².
V orv_sample_kurtosis(const std::vector<V>& z, const V& m2, const V& n);

// The items of a list of doubles as runtime Floats.
std::vector<V> orv_float_items(const std::vector<double>& items);

// The values of a list in order, each read by its index.
std::vector<V> orv_items_by_index(const V& list, std::int64_t count);

// The values of y in order after requiring every one of them above zero ("the values must be
// positive"); all comparisons are made before the verdict.
std::vector<V> orv_positive_values(const V& y, std::int64_t count);

// Σ_j row_j · values_j, every product formed (zero weights included) and summed once, exactly rounded.
V orv_row_product_sum(const V& row, const std::vector<V>& values);

// The weighted sums Σ_j w_ij · values_j of every row i of W: the spatial lag of the values.
std::vector<V> orv_row_product_sums(const V& W, std::int64_t count, const std::vector<V>& values);

// The exactly rounded sum of (w_ij · a_i) · b_j over all ordered pairs, as orv_pair_sum forms it.
V orv_weighted_pair_sum(const V& W, std::int64_t count, const std::vector<V>& a, const std::vector<V>& b);

// The exactly rounded sum of term(w_ij, i, j) over all ordered pairs, i outer and j inner, the diagonal
// included; the n² terms are gathered before the one sum.
template <class Term>
V orv_pair_sum(const V& W, std::int64_t count, Term term) {
  std::vector<PyValue> terms;
  terms.reserve(static_cast<std::size_t>(count * count));
  for (std::int64_t i = 0; i < count; ++i) {
    const V row = W[V(i)];
    for (std::int64_t j = 0; j < count; ++j)
      terms.push_back(term(row[V(j)], static_cast<std::size_t>(i), static_cast<std::size_t>(j)).py());
  }
  return fsum(V(py_list_new(std::move(terms))));
}

}  // namespace telvar::model
