#include "capabilities/coordinates/frames.h"

#include "kernels/ellipsoid.h"
#include "kernels/frames.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The inverse of the local frame: the rotation is orthogonal, so the ECEF offset is Rᵀ [e n u]ᵀ,
//   X = X0 + Rᵀ(φ0, λ0) [e n u]ᵀ,
// then geodetic coordinates by the fixed-point iteration of the ECEF conversion.
// Source: B. Hofmann-Wellenhof, H. Lichtenegger, E. Wasle, "GNSS – Global Navigation Satellite
// Systems" (Springer, 2008), ch. 2 (local-level systems). Each component is bounded by 50000 km and
// the result must stay 6200 km from the centre, where the iteration converges quickly.

namespace {
constexpr double k_max_local_component_m = 50000000.0;  // 50000 km
constexpr double k_min_centre_distance_m = 6200000.0;   // 6200 km
}  // namespace

V orv_enu_to_geodetic_compute(const V& lat0, const V& lon0, const V& h0, const V& e, const V& n, const V& u,
                              const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_geodetic_point(lat0, lon0, h0, "the origin's ");
  orv_require(abs(lat0) < V(90), "the origin must not be a pole");
  orv_check_finite("e, n and u", tuple_of(e, n, u));
  const V largest = max_of(tuple_of(abs(e), abs(n), abs(u)));
  orv_require(largest <= V(k_max_local_component_m), "the local coordinates must be at most 50000 km");

  const V X0 = orv_ecef_from_geodetic(E, lat0, lon0, h0);
  const V R = orv_enu_rotation(lat0, lon0);
  const V v = tuple_of(e, n, u);
  const auto column_times_v = [&](int i) {
    const V p0 = R[0][i] * v[0];
    const V p1 = R[1][i] * v[1];
    const V p2 = R[2][i] * v[2];
    return X0[i] + fsum(list_of(p0, p1, p2));
  };
  const V X = column_times_v(0);
  const V Y = column_times_v(1);
  const V Z = column_times_v(2);
  const V r = sqrt((X * X + Y * Y) + Z * Z);
  orv_require(V(k_min_centre_distance_m) <= r, "the point would lie deep inside the Earth");

  const auto [lat, lon, h] = unpack<3>(orv_geodetic_from_ecef(E, X, Y, Z));
  return orv_round_outputs(dict_of({{"lat", lat}, {"lon", lon}, {"h", h}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_enu_to_geodetic_compute>("orv_enu_to_geodetic");

}  // namespace telvar::model
