#include "capabilities/point_patterns/point_patterns.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/point_patterns.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

// The number of pair distances strictly below r, as an Int, with the work of one comparison per pair and
// one addition per pair that counts (the sum of a list of Int 1s). The distances are Floats (hypot's), so
// against a Float r each comparison is the double comparison, made here without runtime values.
V close_pairs(const std::vector<double>& pairs, const V& r) {
  if (!r.py().is_float()) {
    V close = 0;
    for (const double pair : pairs)
      if (V(pair) < r) close = close + 1;
    return close;
  }
  const double limit = r.py().as_float();
  std::uint64_t close = 0;
  for (const double pair : pairs) close += pair < limit ? 1 : 0;
  orv_charge_work(pairs.size() + close);
  return V(static_cast<long long>(close));
}

}  // namespace

// Ripley's K function of n points without edge correction, the window being their bounding rectangle
// of area A, and its variance-stabilised form L:
//   K(d) = A · #{(i, j) : i ≠ j, d_ij < d} / n²,   L(d) = √(K(d)/π).
// Source: B. D. Ripley, "Modelling spatial patterns", J. R. Statist. Soc. B 39(2), 172-212 (1977).
// Each unordered pair is measured once and counted twice; a pair exactly d apart does not count.
V orv_ripley_k_compute(const V& x, const V& y, const V& d) {
  const V n = orv_point_count_at_least(x, y, 3);
  orv_require(V(1) <= len(d), "give at least one distance");
  const std::vector<PyValue> distances = orv_items_of(d);
  for (const PyValue& r : distances) orv_check_positive_value("each distance", V(r));
  const V width = max_of(x) - min_of(x);
  const V height = max_of(y) - min_of(y);
  const V area = width * height;
  orv_require(V(0) < area, "the points must span a rectangle");

  const std::vector<PyValue> xs = orv_items_of(x);
  const std::vector<PyValue> ys = orv_items_of(y);
  const std::size_t count = xs.size();
  std::vector<double> pairs;
  pairs.reserve(count * (count - 1) / 2);
  for (std::size_t i = 0; i < count; ++i) {
    const V xi(xs[i]);
    const V yi(ys[i]);
    for (std::size_t j = i + 1; j < count; ++j) {
      const V dx = xi - V(xs[j]);
      pairs.push_back(to_f64(hypot(dx, yi - V(ys[j]))));
    }
  }

  std::vector<PyValue> K;
  K.reserve(distances.size());
  for (const PyValue& r_item : distances) {
    const V r(r_item);
    const V t = area * 2;
    const V close = close_pairs(pairs, r);
    K.push_back(((t * close) / (n * n)).py());
  }
  std::vector<PyValue> L;
  L.reserve(K.size());
  for (const PyValue& k : K) L.push_back(sqrt(V(k) / orv_pi()).py());
  return dict_of({{"K", orv_round12(orv_list_from(std::move(K)))},
                  {"L", orv_round12(orv_list_from(std::move(L)))},
                  {"area", orv_round12(area)}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_ripley_k_compute>("orv_ripley_k");

}  // namespace telvar::model
