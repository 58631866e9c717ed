// Transverse Mercator by Krüger's series in the third flattening n, truncated after n^6:
//   xi  = xi'  + sum_j alpha_j sin(2j xi') cosh(2j eta'),  eta = eta' + sum_j alpha_j cos(2j xi') sinh(2j eta')
//   xi' = xi   - sum_j beta_j  sin(2j xi)  cosh(2j eta),   eta' = eta - sum_j beta_j cos(2j xi) sinh(2j eta)
// with (xi', eta') the Gauss-Schreiber coordinates of the conformal sphere, (xi, eta) the plane
// coordinates over the rectifying radius A a, and A = (1 + n^2/4 + n^4/64 + n^6/256) / (1 + n).
// Source: C. F. F. Karney, "Transverse Mercator with an accuracy of a few nanometers",
// J. Geodesy 85(8), 475-485 (2011); the sixth-order coefficients are those of its series.
// Every step is one runtime operation in the order and grouping written, so that a second run
// reproduces the first bit for bit; whole numbers are Int constants.
//
// --- Series coefficients ---
// --- Forward ---
// --- Inverse ---
#include "kernels/transverse_mercator.h"

#include "kernels/latitudes.h"

namespace telvar::model {

// --- Series coefficients ---

V orv_tm_series_coefficients(const V& n) {
  const V n2 = pow(n, 2);
  const V n3 = pow(n, 3);
  const V n4 = pow(n, 4);
  const V n5 = pow(n, 5);
  const V n6 = pow(n, 6);
  // Each term is (p n^k) / q, the product before the division; minus signs subtract.
  const V alpha = list_of(
      n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288 + 7891 * n6 / 37800,
      13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630 - 1983433 * n6 / 1935360,
      61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880 + 167603 * n6 / 181440,
      49561 * n4 / 161280 - 179 * n5 / 168 + 6601661 * n6 / 7257600,
      34729 * n5 / 80640 - 3418889 * n6 / 1995840,
      212378941 * n6 / 319334400);
  const V beta = list_of(
      n / 2 - 2 * n2 / 3 + 37 * n3 / 96 - n4 / 360 - 81 * n5 / 512 + 96199 * n6 / 604800,
      n2 / 48 + n3 / 15 - 437 * n4 / 1440 + 46 * n5 / 105 - 1118711 * n6 / 3870720,
      17 * n3 / 480 - 37 * n4 / 840 - 209 * n5 / 4480 + 5569 * n6 / 90720,
      4397 * n4 / 161280 - 11 * n5 / 504 - 830251 * n6 / 7257600,
      4583 * n5 / 161280 - 108847 * n6 / 3991680,
      20648693 * n6 / 638668800);
  const V reciprocal = 1 / (1 + n);
  const V A = reciprocal * (1 + n2 / 4 + n4 / 64 + n6 / 256);
  return tuple_of(alpha, beta, A);
}

// --- Forward ---

V orv_tm_forward(const V& E, const V& phi, const V& lam) {
  const auto [alpha, beta, A] = unpack<3>(orv_tm_series_coefficients(E["n"]));
  const V Aa = A * E["a"];
  const V tau = tan(phi);
  const V taup = orv_conformal_tau(E, tau);
  const V c = cos(lam);
  const V s = sin(lam);
  const V xip = atan2(taup, c);
  const V etap = asinh(s / hypot(taup, c));

  V xi = xip, eta = etap, p = 1.0, q = 0.0;
  const std::int64_t count = as_i64(len(alpha));
  for (std::int64_t i = 0; i < count; ++i) {
    const V a_j = alpha[static_cast<int>(i)];
    const V j = i + 1;
    const V angle_xi = (2 * j) * xip;
    const V angle_eta = (2 * j) * etap;
    const V cj = cos(angle_xi);
    const V sj = sin(angle_xi);
    const V chj = cosh(angle_eta);
    const V shj = sinh(angle_eta);
    xi += (a_j * sj) * chj;
    eta += (a_j * cj) * shj;
    p += (((2 * j) * a_j) * cj) * chj;
    q += (((2 * j) * a_j) * sj) * shj;
  }

  // The convergence of the conformal sphere, then the series' correction.
  const V gamma_sphere = atan((taup / sqrt(1 + taup * taup)) * tan(lam));
  const V gamma = gamma_sphere + atan2(q, p);
  const V e2 = E["e2"];
  const V k = ((A * sqrt(1 + ((1 - e2) * tau) * tau)) / hypot(taup, c)) * hypot(p, q);
  return tuple_of(Aa * xi, Aa * eta, gamma, k);
}

// --- Inverse ---

V orv_tm_inverse(const V& E, const V& y, const V& x) {
  const auto [alpha, beta, A] = unpack<3>(orv_tm_series_coefficients(E["n"]));
  const V R = A * E["a"];
  const V xi = y / R;
  const V eta = x / R;

  // Every pass takes its angles from the unchanged xi and eta; only the sums advance.
  V xip = xi, etap = eta;
  const std::int64_t count = as_i64(len(beta));
  for (std::int64_t i = 0; i < count; ++i) {
    const V b = beta[static_cast<int>(i)];
    const V j = i + 1;
    xip = xip - (b * sin((2 * j) * xi)) * cosh((2 * j) * eta);
    etap = etap - (b * cos((2 * j) * xi)) * sinh((2 * j) * eta);
  }

  const V taup = sin(xip) / hypot(sinh(etap), cos(xip));
  const V lambda = atan2(sinh(etap), cos(xip));
  const V tau = orv_tau_from_conformal_tau(E, taup);
  return tuple_of(atan(tau), lambda);
}

}  // namespace telvar::model
