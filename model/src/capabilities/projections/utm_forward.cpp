#include "capabilities/projections/transverse_mercator.h"

#include "capabilities/coordinates/utm_zone.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "kernels/ellipsoid.h"
#include "kernels/transverse_mercator.h"
#include "kernels/utm.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// UTM: transverse Mercator on the zone's central meridian with k0 = 0.9996, a false easting of 500 km
// and a false northing of 10000 km south of the equator:
//   E = 500000 + k0·η,   N = FN + k0·ξ,   k = k0·k(φ, Δλ),   γ = γ(φ, Δλ).
// Source: NGA.SIG.0012_2.0.0_UTMUPS, "The Universal Grids and the Transverse Mercator and Polar
// Stereographic Map Projections" (2014). The zone compute validates the point and keeps it within
// 6 degrees of its central meridian.

V orv_utm_forward_compute(const V& lat, const V& lon, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  const V zone = orv_utm_zone_compute(lat, lon);

  const V phi = radians(lat);
  const V dlam = radians(orv_wrap_longitude(lon - zone["central_meridian"]));
  const auto [ns, es, gs, ks] = unpack<4>(orv_tm_forward(E, phi, dlam));
  // The latitude decides the false northing, as it decides the zone's hemisphere.
  const V FN = V(0) <= lat ? V(0.0) : V(k_utm_false_northing_south_m);
  const V easting = k_utm_false_easting_m + k_utm_k0 * es;
  const V northing = FN + k_utm_k0 * ns;
  const V k = k_utm_k0 * ks;
  const V gamma = degrees(gs);
  const V result =
      orv_round_outputs(dict_of({{"easting", easting}, {"northing", northing}, {"k", k}, {"gamma", gamma}}));
  setitem(result, "zone", zone["zone"]);
  setitem(result, "hemisphere", zone["hemisphere"]);
  return result;
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_utm_forward_compute>("orv_utm_forward");

}  // namespace telvar::model
