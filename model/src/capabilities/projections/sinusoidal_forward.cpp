#include "capabilities/projections/projections_world_maps.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/ellipsoid.h"
#include "kernels/radii.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

// Towards the poles the parallels shrink to points and the map says little: a limit of the model.
constexpr double k_max_lat_deg = 89.9;

}  // namespace

// The sinusoidal projection on the ellipsoid: each parallel keeps its true length and the central
// meridian its true distances,
//   x = N(φ) cos φ Δλ,   N(φ) = a / √(1 − e² sin² φ),   y = m(φ), the meridian distance from the equator
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395 (1987),
// chapter 30 (sinusoidal, ellipsoidal form). Δλ is lon − lon0 brought into (-180, 180] degrees, in radians.
V orv_sinusoidal_forward_compute(const V& lat, const V& lon, const V& lon0, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_latitude_within(lat, lon, k_max_lat_deg);
  orv_check_longitude("lon0", lon0);

  const V phi = radians(lat);
  const V w = orv_wrap_longitude(lon - lon0);
  const V s = pow(sin(phi), 2);
  const V x = (radians(E["a"] * w) * cos(phi)) / sqrt(1 - E["e2"] * s);
  const V y = orv_meridian_distance(E, phi);
  return orv_round_outputs(dict_of({{"x", x}, {"y", y}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_sinusoidal_forward_compute>("orv_sinusoidal_forward");

}  // namespace telvar::model
