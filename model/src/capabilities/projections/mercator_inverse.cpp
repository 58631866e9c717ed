#include "capabilities/projections/mercator.h"

#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/ellipsoid.h"
#include "kernels/latitudes.h"
#include "kernels/radii.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The inverse of the ellipsoidal Mercator: ψ = y/(k0·a), λ = λ0 + x/(k0·a); the conformal tangent
// sinh ψ gives tan φ by Newton's method on τ′(τ).
// Source: C. F. F. Karney, "Transverse Mercator with an accuracy of a few nanometers", J. Geodesy 85,
// 475-485 (2011), sec. 2 (the conformal latitude through its tangent). |ψ| ≤ 6 reaches past 89.5
// degrees, the forward's limit.

namespace {
constexpr int k_max_lat_ts_deg = 85;
constexpr int k_max_psi = 6;        // isometric latitude, radians
constexpr int k_max_dlon_deg = 540;  // longitude from the central meridian
}  // namespace

V orv_mercator_inverse_compute(const V& x, const V& y, const V& lon0, const V& lat_ts, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_finite("x and y", tuple_of(x, y));
  orv_check_longitude("lon0", lon0);
  orv_check_latitude("lat_ts", lat_ts, false);
  orv_require(abs(lat_ts) <= k_max_lat_ts_deg, "the standard parallel must lie within 85 degrees of the equator");

  const V k0 = orv_mercator_k0(E, lat_ts);
  const V psi = y / (k0 * E["a"]);
  orv_require(abs(psi) <= k_max_psi, "the northing lies too far from the equator");
  const V dlon = degrees(x / (k0 * E["a"]));
  orv_require(abs(dlon) <= k_max_dlon_deg, "the easting lies outside the projection");

  const V tau = orv_tau_from_conformal_tau(E, sinh(psi));
  const V lat = degrees(atan(tau));
  const V lon = orv_wrap_longitude(lon0 + dlon);
  return orv_round_outputs(dict_of({{"lat", lat}, {"lon", lon}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_mercator_inverse_compute>("orv_mercator_inverse");

}  // namespace telvar::model
