#include "capabilities/point_patterns/point_patterns.h"

#include <utility>
#include <vector>

#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/point_patterns.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

// Below these ratios the axes are undefined: the minor variance against the major one (collinear
// points), the half-difference of the variances against their sum (circular symmetry).
constexpr double k_collinear_ratio = 1e-12;
constexpr double k_circular_ratio = 1e-9;

// fsum of (v_i − mean)² in order, divided by n.
V variance(const std::vector<PyValue>& v, const V& mean, const V& n) {
  std::vector<PyValue> squares;
  squares.reserve(v.size());
  for (const PyValue& vi : v) squares.push_back(pow(V(vi) - mean, 2).py());
  return fsum(orv_list_from(std::move(squares))) / n;
}

// fsum of (a_i − a_mean)·(b_i − b_mean) over the pairs in order, divided by n.
V covariance(const std::vector<PyValue>& a, const std::vector<PyValue>& b, const V& a_mean, const V& b_mean,
             const V& n) {
  std::vector<PyValue> products;
  products.reserve(a.size());
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const V da = V(a[i]) - a_mean;
    products.push_back((da * (V(b[i]) - b_mean)).py());
  }
  return fsum(orv_list_from(std::move(products))) / n;
}

}  // namespace

// The standard deviational ellipse of n ≥ 3 points. With the covariance of the coordinates (divisor n)
//   s_xx = Σ (x_i − x̄)²/n,   s_yy = Σ (y_i − ȳ)²/n,   s_xy = Σ (x_i − x̄)(y_i − ȳ)/n,
// the variances along the principal axes are its eigenvalues
//   λ_1,2 = (s_xx + s_yy)/2 ± √( (s_xx − s_yy)²/4 + s_xy² ),
// and the semi-axes are √(2n/(n − 2) · λ_1,2), the correction √2 · √(n/(n − 2)) of CrimeStat.
// Source: N. Levine, "CrimeStat: A Spatial Statistics Program for the Analysis of Crime Incident
// Locations", v3, ch. 4 (2004). The major axis lies along the eigenvector (s_xy, λ1 − s_xx); its
// bearing is taken clockwise from north (the y axis), in [0, π), and returned in degrees.
V orv_standard_deviational_ellipse_compute(const V& x, const V& y) {
  const V n = orv_point_count_at_least(x, y, 3);

  const V mean_x = fsum(x) / n;
  const V mean_y = fsum(y) / n;
  const std::vector<PyValue> xs = orv_items_of(x);
  const std::vector<PyValue> ys = orv_items_of(y);
  const V sxx = variance(xs, mean_x, n);
  const V syy = variance(ys, mean_y, n);
  const V sxy = covariance(xs, ys, mean_x, mean_y, n);

  const V tr = sxx + syy;
  const V disc = sqrt(max(V(0.0), pow(sxx - syy, 2) / 4 + sxy * sxy));
  const V lambda1 = tr / 2 + disc;
  const V lambda2 = tr / 2 - disc;
  orv_require(V(k_collinear_ratio) * lambda1 < lambda2 && V(k_circular_ratio) * tr < disc,
              "the points must not be collinear or circularly symmetric (the axes are undefined)");

  const V f = (2 * n) / (n - 2);
  const V pi = orv_pi();
  V theta;  // the major axis, counter-clockwise from +x
  if (!(sxy == 0))
    theta = atan2(lambda1 - sxx, sxy);
  else
    theta = syy < sxx ? V(0.0) : pi / 2;
  const V phi = fmod(pi / 2 - theta + 4 * pi, pi);

  const V sx = sqrt(lambda1 * f);
  const V sy = sqrt(lambda2 * f);
  return orv_round_outputs(dict_of({{"sx", sx}, {"sy", sy}, {"orientation", degrees(phi)}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_standard_deviational_ellipse_compute>("orv_standard_deviational_ellipse");

}  // namespace telvar::model
