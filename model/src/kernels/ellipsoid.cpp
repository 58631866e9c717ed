#include "kernels/ellipsoid.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/constants.h"
#include "formula/validators.h"
#include "runtime/meter.h"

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

namespace {

// The derived parameters, each evaluated as written (the bracket, then one product or quotient):
//   e2 = f(2 − f),  b = a(1 − f),  e = √e2,  ep2 = e2/(1 − e2),  n = f/(2 − f).
constexpr int k_derived_steps = 8;  // the units of work of those formulas
V build_ellipsoid(const V& name) {
  const auto [a, f] = unpack<2>(orv_ellipsoid_table()[name]);
  const V e2 = f * (2 - f);
  const V b = a * (1 - f);
  const V e = sqrt(e2);
  const V ep2 = e2 / (1 - e2);
  const V n = f / (2 - f);
  return dict_of({{"a", a}, {"f", f}, {"b", b}, {"e2", e2}, {"e", e}, {"ep2", ep2}, {"n", n}});
}

}  // namespace

// Each name's entries are worked out once per thread (runtime values never cross threads); every call
// still gives a dict of its own and counts the work of the formulas.
V orv_ellipsoid(const V& name) {
  thread_local std::vector<std::pair<std::string, std::vector<PyPair>>> made;
  // A name already made is a key of the table, so the check of the name is passed as it stands.
  if (name.py().is_str()) {
    const std::string_view key = name.py().str_view();
    for (const auto& [made_name, entries] : made) {
      if (made_name != key) continue;
      for (int i = 0; i < k_derived_steps; ++i)
        if (!py_work_tick()) detail::raise_work_limit();
      return V(py_dict_new(std::vector<PyPair>(entries)));
    }
  }
  orv_require(contains(orv_ellipsoid_table(), name), "the ellipsoid must be WGS84 or GRS80");
  V E = build_ellipsoid(name);
  made.emplace_back(std::string(name.py().str_view()), *E.py().dict_read());  // a key of the table is a Str
  return E;
}

std::optional<FloatEllipsoid> orv_float_ellipsoid(const V& E) {
  if (!E.py().is_dict()) return std::nullopt;
  double values[3];
  bool found[3] = {};
  const auto pairs = E.py().dict_read();
  for (const PyPair& p : *pairs) {
    if (!p.first.is_str()) continue;
    const std::string_view key = p.first.str_view();
    const int i = key == "f" ? 0 : key == "b" ? 1 : key == "ep2" ? 2 : -1;
    if (i < 0 || found[i]) continue;
    if (!p.second.is_float()) return std::nullopt;
    values[i] = p.second.as_float();
    found[i] = true;
  }
  if (!found[0] || !found[1] || !found[2]) return std::nullopt;
  return FloatEllipsoid{values[0], values[1], values[2]};
}

}  // namespace telvar::model
