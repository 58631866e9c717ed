#include "capabilities/geostatistics/geostatistics.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "formula/exact_decimal.h"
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

// A coordinate list moved to its mean and divided by the power of two at or above its largest distance
// from there: the design then holds numbers within ±1 wherever the samples lie (UTM eastings and
// northings included), and the division itself is exact.
struct Centred {
  Column values;
  V mean;
  V scale;
};

Centred centred(const Column& c, const V& n) {
  Centred out{{}, fsum(orv_list_from(Column(c))) / n, V(1.0)};
  Column offsets;
  offsets.reserve(c.size());
  double largest = 0.0;
  for (const PyValue& v : c) {
    const V d = float_of(V(v)) - out.mean;
    largest = std::max(largest, std::fabs(to_f64(d)));
    offsets.push_back(d.py());
  }
  if (largest > 0.0 && std::isfinite(largest)) {
    int e = 0;
    std::frexp(largest, &e);
    out.scale = V(std::ldexp(1.0, e));
  }
  out.values.reserve(offsets.size());
  for (const PyValue& d : offsets) out.values.push_back((V(d) / out.scale).py());
  return out;
}

// The coefficients of the fit in the centred u = (x − x̄)/sx, v = (y − ȳ)/sy taken back to x and y by
// expanding the polynomial, exactly in fractions and rounded once:
//   b1 = c1/sx − 2 b3 x̄ − b4 ȳ,   b2 = c2/sy − 2 b5 ȳ − b4 x̄,   b3 = c3/sx²,   b4 = c4/(sx sy),   b5 = c5/sy²,
//   b0 = c0 − c1 x̄/sx − c2 ȳ/sy + b3 x̄² + b4 x̄ ȳ + b5 ȳ²   (the terms of order 2 only at order 2).
V user_coefficients(const Column& c, const Centred& u, const Centred& v) {
  std::vector<V> f;
  f.reserve(c.size());
  for (const PyValue& ck : c) f.push_back(fraction(V(ck)));
  const V mx = fraction(u.mean), my = fraction(v.mean);
  const V ax = fraction(V(1), fraction(u.scale)), ay = fraction(V(1), fraction(v.scale));
  V b0 = f[0] - f[1] * ax * mx - f[2] * ay * my;
  V b1 = f[1] * ax;
  V b2 = f[2] * ay;
  std::vector<V> b;
  if (f.size() == 6) {
    const V b3 = f[3] * ax * ax, b4 = f[4] * ax * ay, b5 = f[5] * ay * ay;
    b0 += b3 * mx * mx + b4 * mx * my + b5 * my * my;
    b1 -= V(2) * b3 * mx + b4 * my;
    b2 -= V(2) * b5 * my + b4 * mx;
    b = {b0, b1, b2, b3, b4, b5};
  } else {
    b = {b0, b1, b2};
  }
  Column out;
  out.reserve(b.size());
  for (const V& bk : b) out.push_back(float_of(bk).py());
  return orv_list_from(std::move(out));
}

}  // namespace

// The polynomial trend surface of order 1 or 2 fitted by ordinary least squares:
//   z = b0 + b1·x + b2·y [+ b3·x² + b4·x·y + b5·y²],   R² = 1 − SSres/SStot,
// with the coefficients from the normal equations XᵀX·b = Xᵀz of the design matrix X.
// Source: R. J. Chorley and P. Haggett, "Trend-surface mapping in geographical research",
// Trans. Inst. Br. Geogr. 37, 47-67 (1965). The equations are formed in coordinates centred on the
// samples' mean and scaled to about ±1: in raw projected coordinates (eastings of 5e5, northings of 5e6)
// the normal equations lose their rank to rounding. The coefficients are given in the coordinates as
// entered.
V orv_trend_surface_compute(const V& x, const V& y, const V& z, const V& order) {
  const V n = orv_sample_count(x, y, z, false);
  const PyValue& o = order.py();
  orv_require((o.is_bool() || o.is_int() || o.is_bigint()) && contains(tuple_of(1, 2), order),
              "the order must be 1 or 2");
  const V p = order == V(1) ? V(3) : V(6);
  const V message = V::str("give more than ") + format(p, "") + V::str(" samples for an order-") +
                    format(order, "") + V::str(" surface");
  orv_require(V::boolean(p < n), message);

  const Centred u = centred(orv_items_of(x), n);
  const Centred v = centred(orv_items_of(y), n);
  const Column zs = orv_items_of(z);
  std::vector<Column> columns;
  columns.reserve(6);
  columns.push_back(orv_items_of(orv_list_from({V(1.0).py()}) * n));
  columns.push_back(u.values);
  columns.push_back(v.values);
  if (order == V(2)) {
    columns.push_back(products(u.values, u.values));
    columns.push_back(products(u.values, v.values));
    columns.push_back(products(v.values, v.values));
  }

  // The values are centred on their mean and scaled by a power of two as well: the fit is then of the
  // deviations, whose digits values like 1e8 + 3.5 keep, and no square of a value leaves the double
  // range; the mean comes back in the constant term and the scale in every coefficient.
  const V mean = fsum(z) / n;
  std::vector<double> values;
  values.reserve(zs.size());
  for (const PyValue& zi : zs) values.push_back(to_f64(V(zi)));
  const V deviation_list = orv_float_list(orv_deviations_from_mean(values));
  const V z_scale(orv_unit_scale({&deviation_list}));
  const Column scaled = orv_scaled_items(deviation_list, z_scale);
  Column b = orv_items_of(trend_normal_equations(columns, scaled));
  std::vector<PyValue> fitted;
  fitted.reserve(zs.size());
  for (std::size_t i = 0; i < zs.size(); ++i) {
    std::vector<PyValue> terms;
    terms.reserve(b.size());
    for (std::size_t k = 0; k < b.size(); ++k) terms.push_back((V(b[k]) * V(columns[k][i])).py());
    fitted.push_back(fsum(orv_list_from(std::move(terms))).py());
  }
  std::vector<PyValue> squares;
  squares.reserve(zs.size());
  for (const PyValue& d : scaled) squares.push_back(pow(V(d), 2).py());
  const V SStot = fsum(orv_list_from(std::move(squares)));
  // Equal values can leave a rounding residue in SStot (a mean of 0.1s that is not 0.1), so they are
  // refused by their own extremes as well.
  orv_require(V(0) < SStot && !(max_of(z) == min_of(z)), "the values must not all be equal");
  std::vector<PyValue> residuals;
  residuals.reserve(zs.size());
  for (std::size_t i = 0; i < zs.size(); ++i) residuals.push_back(pow(V(scaled[i]) - V(fitted[i]), 2).py());
  const V r_squared = V(1) - fsum(orv_list_from(std::move(residuals))) / SStot;
  for (PyValue& c : b) c = (V(c) / z_scale).py();
  b[0] = (V(b[0]) + mean).py();
  return dict_of({{"coefficients", orv_round12(user_coefficients(b, u, v))}, {"r_squared", orv_round12(r_squared)}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_trend_surface_compute>("orv_trend_surface");

}  // namespace telvar::model
