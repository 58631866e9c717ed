#include "capabilities/projections/transverse_mercator.h"

#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/ellipsoid.h"
#include "kernels/transverse_mercator.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Transverse Mercator with central scale k0, latitude of origin φ0 and false origin (FE, FN):
//   x = FE + k0·η(φ, Δλ),   y = FN + k0·(ξ(φ, Δλ) − ξ(φ0, 0)),   k = k0·k(φ, Δλ),   γ = γ(φ, Δλ),
// with ξ, η, γ and k of Krüger's series at unit scale (the model's kernel) and Δλ = λ − λ0 wrapped.
// Source: C. F. F. Karney, "Transverse Mercator with an accuracy of a few nanometers", J. Geodesy 85,
// 475-485 (2011). The series holds to nanometres within about 10 degrees of the central meridian,
// hence the limit; within 89 degrees of the equator for the point (the origin may lie nearer a pole).

namespace {
constexpr int k_max_lat_deg = 89;
constexpr int k_max_dlon_deg = 10;  // longitude from the central meridian
}  // namespace

V orv_transverse_mercator_forward_compute(const V& lat, const V& lon, const V& lat0, const V& lon0, const V& k0,
                                          const V& ellipsoid, const V& FE, const V& FN) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_latitude("lat", lat, false);
  orv_check_latitude("lat0", lat0, false);
  orv_check_longitude("lon", lon);
  orv_check_longitude("lon0", lon0);
  orv_check_positive_value("k0", k0);
  orv_check_finite("the false easting and northing", tuple_of(FE, FN));
  orv_require(abs(lat) <= k_max_lat_deg, "the latitude must lie within 89 degrees of the equator");
  const V dlon = orv_wrap_longitude(lon - lon0);
  orv_require(abs(dlon) <= k_max_dlon_deg, "the point must lie within 10 degrees of longitude of the central meridian");

  const auto [ns, es, gs, ks] = unpack<4>(orv_tm_forward(E, radians(lat), radians(dlon)));
  const V ns0 = orv_tm_forward(E, radians(lat0), 0.0)[0];
  const V x = FE + k0 * es;
  const V y = FN + k0 * (ns - ns0);
  const V k = k0 * ks;
  const V gamma = degrees(gs);
  return orv_round_outputs(dict_of({{"x", x}, {"y", y}, {"k", k}, {"gamma", gamma}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_transverse_mercator_forward_compute>("orv_transverse_mercator_forward");

}  // namespace telvar::model
