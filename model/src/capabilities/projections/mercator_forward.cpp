#include "capabilities/projections/mercator.h"

#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/ellipsoid.h"
#include "kernels/latitudes.h"
#include "kernels/radii.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Ellipsoidal Mercator true to scale on the parallels ±φ_ts:
//   x = k0·a·(λ − λ0),   y = k0·a·ψ(φ),   k = k0·√(1 − e²·sin²φ) / cos φ,
//   k0 = cos φ_ts / √(1 − e²·sin²φ_ts),
// with ψ the isometric latitude. Source: J. P. Snyder, "Map Projections: A Working Manual", USGS PP 1395
// (1987), ch. 7, the formulas for the ellipsoid. Angles in degrees at the interface, lengths in metres.
// Beyond 89.5 degrees y grows past the inverse's reach; the standard parallel is kept within 85 degrees.

namespace {
constexpr double k_max_lat_deg = 89.5;
constexpr int k_max_lat_ts_deg = 85;
}  // namespace

V orv_mercator_forward_compute(const V& lat, const V& lon, const V& lon0, const V& lat_ts, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_latitude_within(lat, lon, k_max_lat_deg);
  orv_check_longitude("lon0", lon0);
  orv_check_latitude("lat_ts", lat_ts, false);
  orv_require(abs(lat_ts) <= k_max_lat_ts_deg, "the standard parallel must lie within 85 degrees of the equator");

  const V k0 = orv_mercator_k0(E, lat_ts);
  const V phi = radians(lat);
  const V x = radians((k0 * E["a"]) * orv_wrap_longitude(lon - lon0));
  const V y = (k0 * E["a"]) * orv_isometric_latitude(E, phi);
  const V k = (k0 * sqrt(1 - E["e2"] * pow(sin(phi), 2))) / cos(phi);
  return orv_round_outputs(dict_of({{"x", x}, {"y", y}, {"k", k}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_mercator_forward_compute>("orv_mercator_forward");

}  // namespace telvar::model
