#include "kernels/ellipsoid.h"

#include <vector>

#include "formula/constants.h"
#include "formula/validators.h"

namespace telvar::model {

namespace {

PyValue build_ellipsoid_table() {
  std::vector<PyPair> pairs;
  pairs.emplace_back(py_str_new("WGS84"), tuple_of(6378137.0, 0.0033528106647474805).py());
  pairs.emplace_back(py_str_new("GRS80"), tuple_of(6378137.0, 0.003352810681182319).py());
  return py_dict_new(std::move(pairs));
}

}  // namespace

V orv_ellipsoid_table() { return V(orv_module_constant<build_ellipsoid_table>()); }

// The derived parameters, each evaluated as written (the bracket, then one product or quotient):
//   e2 = f(2 − f),  b = a(1 − f),  e = √e2,  ep2 = e2/(1 − e2),  n = f/(2 − f).
V orv_ellipsoid(const V& name) {
  orv_require(contains(orv_ellipsoid_table(), name), "the ellipsoid must be WGS84 or GRS80");
  const auto [a, f] = unpack<2>(orv_ellipsoid_table()[name]);
  const V e2 = f * (2 - f);
  const V b = a * (1 - f);
  const V e = sqrt(e2);
  const V ep2 = e2 / (1 - e2);
  const V n = f / (2 - f);
  return dict_of({{"a", a}, {"f", f}, {"b", b}, {"e2", e2}, {"e", e}, {"ep2", ep2}, {"n", n}});
}

}  // namespace telvar::model
