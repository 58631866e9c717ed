#include "capabilities/spatial_statistics/global_autocorrelation.h"

#include <cstdint>
#include <utility>

#include "formula/validators.h"
#include "kernels/statistics.h"

namespace telvar::model {

GlobalInputs orv_global_inputs(const V& y, const V& W, const V& transform) {
  const V n = len(y);
  orv_statistic_values(y, 4);
  orv_require(contains(tuple_of(V::str("row"), V::str("none")), transform), "the transform must be row or none");
  GlobalInputs in{n, orv_weights_matrix(W, n, transform, false, false, false), {}};

  const V mean = fsum(y) / n;
  in.z = orv_items_by_index(y, as_i64(n));
  for (V& v : in.z) v = v - mean;
  return in;
}

std::vector<V> orv_items_by_index(const V& list, std::int64_t count) {
  std::vector<V> items;
  items.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) items.push_back(list[V(i)]);
  return items;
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

}  // namespace telvar::model
