#include "capabilities/coordinates/frames.h"

#include "kernels/ellipsoid.h"
#include "kernels/frames.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Fixed-point iteration on the latitude, with p = √(X² + Y²):
//   φ ← atan2(Z + e² N(φ) sin φ, p),   h = p cos φ + Z sin φ − a²/N(φ),   λ = atan2(Y, X).
// Source: B. Hofmann-Wellenhof, H. Lichtenegger, E. Wasle, "GNSS – Global Navigation Satellite
// Systems" (Springer, 2008), ch. 2 (reference systems). The iteration is the model's frames kernel.
// The distance from the centre is bounded to where the iteration converges quickly; a square that
// overflows gives an infinite distance, refused like any other out of range.

namespace {
constexpr double k_min_centre_distance_m = 6200000.0;    // 6200 km
constexpr double k_max_centre_distance_m = 100000000.0;  // 100000 km
}  // namespace

V orv_ecef_to_geodetic_compute(const V& X, const V& Y, const V& Z, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_finite("X, Y and Z", tuple_of(X, Y, Z));
  const V r = sqrt((X * X + Y * Y) + Z * Z);
  orv_require(V(k_min_centre_distance_m) <= r && r <= V(k_max_centre_distance_m),
              "the point must lie between 6200 km and 100000 km from the Earth's centre");
  const auto [lat, lon, h] = unpack<3>(orv_geodetic_from_ecef(E, X, Y, Z));
  return orv_round_outputs(dict_of({{"lat", lat}, {"lon", lon}, {"h", h}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_ecef_to_geodetic_compute>("orv_ecef_to_geodetic");

}  // namespace telvar::model
