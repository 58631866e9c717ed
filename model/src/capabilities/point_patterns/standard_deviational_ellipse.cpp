#include "capabilities/point_patterns/point_patterns.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/point_patterns.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

// Below these ratios the axes are undefined: the minor variance against the major one (collinear
// points), the half-difference of the variances against their sum (circular symmetry).
constexpr double k_collinear_ratio = 1e-12;
constexpr double k_circular_ratio = 1e-9;

// A sum kept as an unevaluated pair hi + lo: the products of the deviations and their rounding errors
// (fma) are added with TwoSum, so the second moments keep about twice a double's digits.
struct DoubleDouble {
  double hi = 0.0;
  double lo = 0.0;

  void add(double x) {
    const double s = hi + x;
    const double v = s - hi;
    lo += (hi - (s - v)) + (x - v);
    hi = s;
  }
  void add_product(double a, double b) {
    const double p = a * b;
    add(p);
    lo += std::fma(a, b, -p);
  }
};

// a·b − c·d to about a double's precision of the result (Kahan's method with fma).
double difference_of_products(double a, double b, double c, double d) {
  const double w = c * d;
  const double e = std::fma(-c, d, w);
  const double f = std::fma(a, b, -w);
  return f + e;
}

// The second moments of the points' deviations from the mean, as sums (divisor 1) on deviations scaled by
// one power of two, and their determinant Sxx Syy − Sxy² without the cancellation that leaves nothing of
// it for nearly collinear points.
struct Moments {
  double xx, yy, xy, det;
};

Moments moments_of(const std::vector<double>& dx, const std::vector<double>& dy) {
  DoubleDouble xx;
  DoubleDouble yy;
  DoubleDouble xy;
  for (std::size_t i = 0; i < dx.size() && i < dy.size(); ++i) {
    xx.add_product(dx[i], dx[i]);
    yy.add_product(dy[i], dy[i]);
    xy.add_product(dx[i], dy[i]);
  }
  // (xx.hi + xx.lo)(yy.hi + yy.lo) − (xy.hi + xy.lo)², the products of two lows dropped.
  const double main = difference_of_products(xx.hi, yy.hi, xy.hi, xy.hi);
  const double rest = (xx.hi * yy.lo + xx.lo * yy.hi) - 2 * (xy.hi * xy.lo);
  return {xx.hi + xx.lo, yy.hi + yy.lo, xy.hi + xy.lo, main + rest};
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
  // The deviations, scaled by a power of two so that their squares neither overflow nor underflow; the
  // axes are scaled back at the end.
  std::vector<double> dx;
  std::vector<double> dy;
  for (const PyValue& v : orv_items_of(x)) dx.push_back(to_f64(V(v) - mean_x));
  for (const PyValue& v : orv_items_of(y)) dy.push_back(to_f64(V(v) - mean_y));
  double widest = 0.0;
  for (const double d : dx) widest = std::max(widest, std::fabs(d));
  for (const double d : dy) widest = std::max(widest, std::fabs(d));
  const double scale = orv_unit_scale_of(widest);
  for (double& d : dx) d *= scale;
  for (double& d : dy) d *= scale;
  const Moments m = moments_of(dx, dy);
  const V sxx = V(m.xx) / n;
  const V syy = V(m.yy) / n;
  const V sxy = V(m.xy) / n;

  const V tr = sxx + syy;
  const V half_gap = (sxx - syy) / 2;
  const V disc = sqrt(pow(half_gap, 2) + sxy * sxy);
  const V lambda1 = tr / 2 + disc;
  // The minor variance as det / λ1: tr/2 − disc cancels for a thin ellipse.
  const V lambda2 = V(0) < lambda1 ? (V(m.det) / (n * n)) / lambda1 : V(0.0);
  orv_require(V(k_collinear_ratio) * lambda1 < lambda2 && V(k_circular_ratio) * tr < disc,
              "the points must not be collinear or circularly symmetric (the axes are undefined)");
  const V f = (2 * n) / (n - 2);
  const V pi = orv_pi();
  V theta;  // the major axis, counter-clockwise from +x
  // λ1 − s_xx = disc − (s_xx − s_yy)/2, taken as s_xy² / (disc + (s_xx − s_yy)/2) when that cancels.
  if (!(sxy == 0))
    theta = atan2(V(0) < half_gap ? (sxy * sxy) / (disc + half_gap) : disc - half_gap, sxy);
  else
    theta = syy < sxx ? V(0.0) : pi / 2;
  const V phi = fmod(pi / 2 - theta + 4 * pi, pi);

  const V sx = sqrt(lambda1 * f) / V(scale);
  const V sy = sqrt(lambda2 * f) / V(scale);
  return orv_round_outputs(dict_of({{"sx", sx}, {"sy", sy}, {"orientation", degrees(phi)}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_standard_deviational_ellipse_compute>("orv_standard_deviational_ellipse");

}  // namespace telvar::model
