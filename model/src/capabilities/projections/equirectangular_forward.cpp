#include "capabilities/projections/projections_world_maps.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

// A point at a pole is refused; the bound of the latitude check adds nothing more.
constexpr int k_pole_deg = 90;

}  // namespace

// The equidistant cylindrical projection on the sphere of radius R:
//   x = R Δλ cos φ_ts,   y = R (φ − φ0)
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395 (1987),
// chapter 12 (equidistant cylindrical). Δλ is lon − lon0 brought into (-180, 180] degrees; the latitude
// difference is not wrapped.
V orv_equirectangular_forward_compute(const V& lat, const V& lon, const V& lat_ts, const V& lat0, const V& lon0,
                                      const V& R) {
  orv_check_latitude_within(lat, lon, k_pole_deg);
  orv_check_latitude("lat_ts", lat_ts, false);
  orv_check_latitude("lat0", lat0, true);
  orv_check_longitude("lon0", lon0);
  orv_check_radius(R);

  const V d = orv_wrap_longitude(lon - lon0);
  const V x = radians(R * d) * orv_cos_degrees(lat_ts);  // exact to the digit next to a pole
  const V y = radians(R * (lat - lat0));
  return orv_round_outputs(dict_of({{"x", x}, {"y", y}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_equirectangular_forward_compute>("orv_equirectangular_forward");

}  // namespace telvar::model
