#include "capabilities/projections/transverse_mercator.h"

#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/ellipsoid.h"
#include "kernels/transverse_mercator.h"
#include "kernels/utm.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The inverse of UTM: the false origin removed and the central scale divided out,
//   y′ = (N − FN)/k0,   x′ = (E − 500000)/k0,   (φ, Δλ) = TM⁻¹(y′, x′),   λ = (6·zone − 183°) + Δλ,
// with the model's inverse of Krüger's series. Source: NGA.SIG.0012_2.0.0_UTMUPS, "The Universal Grids
// and the Transverse Mercator and Polar Stereographic Map Projections" (2014). Eastings from 100 to
// 900 km and northings within one hemisphere's band are taken; beyond 85 degrees the grid is refused.

namespace {
constexpr double k_min_easting_m = 100000.0;
constexpr double k_max_easting_m = 900000.0;
constexpr int k_max_lat_deg = 85;
constexpr int k_first_zone = 1;
constexpr int k_last_zone = 60;
}  // namespace

V orv_utm_inverse_compute(const V& easting, const V& northing, const V& zone, const V& hemisphere,
                          const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_finite("easting and northing", tuple_of(easting, northing));
  orv_require(py_is_int_like(zone.py()) && V(k_first_zone) <= zone && zone <= V(k_last_zone),
              "the zone must be a whole number from 1 to 60");
  orv_require(hemisphere == V::str("N") || hemisphere == V::str("S"), "the hemisphere must be N or S");
  orv_require(V(k_min_easting_m) <= easting && easting <= V(k_max_easting_m),
              "the easting must lie between 100 km and 900 km");
  orv_require(V(0) <= northing && northing <= V(k_utm_false_northing_south_m),
              "the northing must lie between 0 and 10000 km");

  const V FN = hemisphere == V::str("N") ? V(0.0) : V(k_utm_false_northing_south_m);
  const V y = (northing - FN) / k_utm_k0;
  const V x = (easting - k_utm_false_easting_m) / k_utm_k0;
  const auto [phi, dlam] = unpack<2>(orv_tm_inverse(E, y, x));
  orv_require(abs(degrees(phi)) <= k_max_lat_deg, "the coordinates lie outside the UTM latitude range");

  const V lat = degrees(phi);
  const V lon = orv_wrap_longitude((6 * zone - 183) + degrees(dlam));
  return orv_round_outputs(dict_of({{"lat", lat}, {"lon", lon}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_utm_inverse_compute>("orv_utm_inverse");

}  // namespace telvar::model
