#include "capabilities/geostatistics/geostatistics.h"

#include <utility>
#include <vector>

#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/geostatistics.h"
#include "kernels/point_patterns.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

using Column = std::vector<PyValue>;

// fsum of a_i · b_i over i < m, the item of `a` the left operand.
V dot(const Column& a, const Column& b, std::size_t m) {
  std::vector<PyValue> products;
  products.reserve(m);
  for (std::size_t i = 0; i < m; ++i) products.push_back((V(a[i]) * V(b[i])).py());
  return fsum(orv_list_from(std::move(products)));
}

// The normal equations (XᵀX)·b = Xᵀz of the design columns, solved. Both triangles of XᵀX are summed
// on their own, as the solver's pivoting sees them.
V trend_normal_equations(const std::vector<Column>& columns, const Column& z) {
  const std::size_t p = columns.size();
  const std::size_t m = z.size();
  std::vector<PyValue> A;
  A.reserve(p);
  for (std::size_t a = 0; a < p; ++a) {
    std::vector<PyValue> row;
    row.reserve(p);
    for (std::size_t b = 0; b < p; ++b) row.push_back(dot(columns[a], columns[b], m).py());
    A.push_back(orv_list_from(std::move(row)).py());
  }
  std::vector<PyValue> rhs;
  rhs.reserve(p);
  for (std::size_t a = 0; a < p; ++a) rhs.push_back(dot(columns[a], z, m).py());
  return orv_solve_linear(orv_list_from(std::move(A)), orv_list_from(std::move(rhs)));
}

Column products(const Column& a, const Column& b) {
  Column out;
  out.reserve(a.size());
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) out.push_back((V(a[i]) * V(b[i])).py());
  return out;
}

}  // namespace

// The polynomial trend surface of order 1 or 2 fitted by ordinary least squares:
//   z = b0 + b1·x + b2·y [+ b3·x² + b4·x·y + b5·y²],   R² = 1 − SSres/SStot,
// with the coefficients from the normal equations XᵀX·b = Xᵀz of the design matrix X.
// Source: R. J. Chorley and P. Haggett, "Trend-surface mapping in geographical research",
// Trans. Inst. Br. Geogr. 37, 47-67 (1965). The coordinates enter as given, so far from the origin the
// normal equations lose their rank to rounding and the solver refuses them.
V orv_trend_surface_compute(const V& x, const V& y, const V& z, const V& order) {
  const V n = orv_sample_count(x, y, z, false);
  const PyValue& o = order.py();
  orv_require((o.is_bool() || o.is_int() || o.is_bigint()) && contains(tuple_of(1, 2), order),
              "the order must be 1 or 2");
  const V p = order == V(1) ? V(3) : V(6);
  const V message = V::str("give more than ") + format(p, "") + V::str(" samples for an order-") +
                    format(order, "") + V::str(" surface");
  orv_require(V::boolean(p < n), message);

  const Column xs = orv_items_of(x);
  const Column ys = orv_items_of(y);
  const Column zs = orv_items_of(z);
  std::vector<Column> columns;
  columns.reserve(6);
  columns.push_back(orv_items_of(orv_list_from({V(1.0).py()}) * n));
  for (const Column* c : {&xs, &ys}) {
    Column converted;
    converted.reserve(c->size());
    for (const PyValue& v : *c) converted.push_back(float_of(V(v)).py());
    columns.push_back(std::move(converted));
  }
  if (order == V(2)) {
    columns.push_back(products(xs, xs));
    columns.push_back(products(xs, ys));
    columns.push_back(products(ys, ys));
  }

  const V beta = trend_normal_equations(columns, zs);
  const Column b = orv_items_of(beta);
  std::vector<PyValue> fitted;
  fitted.reserve(zs.size());
  for (std::size_t i = 0; i < zs.size(); ++i) {
    std::vector<PyValue> terms;
    terms.reserve(b.size());
    for (std::size_t k = 0; k < b.size(); ++k) terms.push_back((V(b[k]) * V(columns[k][i])).py());
    fitted.push_back(fsum(orv_list_from(std::move(terms))).py());
  }
  const V mean = fsum(z) / n;
  std::vector<PyValue> deviations;
  deviations.reserve(zs.size());
  for (const PyValue& zi : zs) deviations.push_back(pow(V(zi) - mean, 2).py());
  const V SStot = fsum(orv_list_from(std::move(deviations)));
  // Equal values can leave a rounding residue in SStot (a mean of 0.1s that is not 0.1), so they are
  // refused by their own extremes as well.
  orv_require(V(0) < SStot && !(max_of(z) == min_of(z)), "the values must not all be equal");
  std::vector<PyValue> residuals;
  residuals.reserve(zs.size());
  for (std::size_t i = 0; i < zs.size(); ++i) residuals.push_back(pow(V(zs[i]) - V(fitted[i]), 2).py());
  const V r_squared = V(1) - fsum(orv_list_from(std::move(residuals))) / SStot;
  return dict_of({{"coefficients", orv_round12(beta)}, {"r_squared", orv_round12(r_squared)}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_trend_surface_compute>("orv_trend_surface");

}  // namespace telvar::model
