#include "capabilities/projections/projections_perspective.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/conic.h"
#include "kernels/ellipsoid.h"
#include "kernels/latitudes.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

// The point lies strictly between the equator and the pole; the standard parallel within these bounds
// from the equator, on the pole's side.
constexpr int k_pole_deg = 90;
constexpr int k_min_lat_ts_deg = 30;
constexpr double k_max_lat_ts_deg = 89.99;

}  // namespace

// The polar stereographic projection of the ellipsoid with a standard parallel φc, on the pole's side
// (a south-polar projection works on the mirrored latitudes, s = -1):
//   t(φ) = exp(−ψ(φ)) = tan(π/4 − φ/2)·((1 + e sin φ)/(1 − e sin φ))^(e/2),   m(φ) = cos φ/√(1 − e² sin² φ),
//   ρ = a m(φc) t(φ)/t(φc),   x = FE + ρ sin Δλ,   y = FN − s ρ cos Δλ,   k = ρ/(a m(φ))
// with ψ the isometric latitude. Source: J. P. Snyder, "Map Projections: A Working Manual", USGS
// Professional Paper 1395 (1987), chapter 21 (stereographic, polar aspect); k is 1 on φc.
V orv_polar_stereographic_forward_compute(const V& lat, const V& lon, const V& pole, const V& lat_ts, const V& lon0,
                                          const V& ellipsoid, const V& FE, const V& FN) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_latitude("lat", lat, false);
  orv_check_longitude("lon", lon);
  orv_check_longitude("lon0", lon0);
  orv_check_finite("the false easting and northing", tuple_of(FE, FN));
  const bool north = pole == V::str("north");
  orv_require(north || pole == V::str("south"), "the pole must be north or south");
  const V s = north ? V(1.0) : V(-1.0);
  const V s_lat = s * lat;
  orv_require(V(0) < s_lat && s_lat < V(k_pole_deg), "the point must lie in the hemisphere of the pole");
  orv_check_latitude("lat_ts", lat_ts, false);
  const V s_lat_ts = s * lat_ts;
  orv_require(V(k_min_lat_ts_deg) <= s_lat_ts && s_lat_ts <= V(k_max_lat_ts_deg),
              "the standard parallel must lie 30 to 89.99 degrees from the equator in the pole's hemisphere");

  const V m = orv_parallel_radius_closure(E);
  const V phi_c = radians(s_lat_ts);
  const V phi = radians(s_lat);
  const V a = E["a"];
  const V t = exp(-orv_isometric_latitude(E, phi));
  const V t_c = exp(-orv_isometric_latitude(E, phi_c));
  const V rho = ((a * m(phi_c)) * t) / t_c;
  const auto [sin_dlam, cos_dlam] = orv_sin_cos_degrees(orv_wrap_longitude(lon - lon0));
  const V x = FE + rho * sin_dlam;
  const V y = FN - (s * rho) * cos_dlam;
  const V k = rho / (a * m(phi));
  return orv_round_outputs(dict_of({{"x", x}, {"y", y}, {"k", k}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_polar_stereographic_forward_compute>("orv_polar_stereographic_forward");

}  // namespace telvar::model
