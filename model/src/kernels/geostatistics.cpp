/*
 * Checks that sample lists agree in length, and measures planar distances from one point, in list
 * order.
 */
#include "kernels/geostatistics.h"

#include "formula/validators.h"
#include "kernels/point_patterns.h"

namespace telvar::model {

V orv_sample_count(const V& x, const V& y, const V& z, bool nonempty) {
  const V n = len(x);
  const V ny = len(y);
  // Three empty lists pass when nonempty is false, and the count is then 0.
  orv_require(n == ny && ny == len(z) && (!nonempty || V(1) <= n), "give one y and one value per x");
  return n;
}

std::vector<PyValue> orv_distances_from(const V& x, const V& y, const V& px, const V& py) {
  const std::vector<PyValue> xs = orv_items_of(x);
  const std::vector<PyValue> ys = orv_items_of(y);
  std::vector<PyValue> distances;
  distances.reserve(xs.size());
  // Stops at the shorter list, so a surplus coordinate is dropped.
  for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
    const V dx = V(xs[i]) - px;
    distances.push_back(hypot(dx, V(ys[i]) - py).py());
  }
  return distances;
}

}  // namespace telvar::model
