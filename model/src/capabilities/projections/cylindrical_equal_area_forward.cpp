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

// Lambert's cylindrical equal-area projection on the sphere of radius R, true to scale along φ_ts:
//   x = R Δλ cos φ_ts,   y = R sin φ / cos φ_ts
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395 (1987),
// chapter 10 (cylindrical equal-area). Δλ is lon − lon0 brought into (-180, 180] degrees; a standard
// parallel strictly inside (-90, 90) keeps cos φ_ts above 0.
V orv_cylindrical_equal_area_forward_compute(const V& lat, const V& lon, const V& lat_ts, const V& lon0, const V& R) {
  orv_check_latitude_within(lat, lon, k_pole_deg);
  orv_check_latitude("lat_ts", lat_ts, false);
  orv_check_longitude("lon0", lon0);
  orv_check_radius(R);

  const V k = orv_cos_degrees(lat_ts);  // exact to the digit next to a pole
  const V d = orv_wrap_longitude(lon - lon0);
  const V x = radians(R * d) * k;
  const V y = (R * sin(radians(lat))) / k;
  return orv_round_outputs(dict_of({{"x", x}, {"y", y}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_cylindrical_equal_area_forward_compute>("orv_cylindrical_equal_area_forward");

}  // namespace telvar::model
