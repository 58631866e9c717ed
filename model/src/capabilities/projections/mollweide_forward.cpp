#include "capabilities/projections/projections_world_maps.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/mollweide.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

// A point at a pole is refused; the bound of the latitude check adds nothing more.
constexpr int k_pole_deg = 90;

}  // namespace

// Mollweide's equal-area ellipse on the sphere of radius R, with the auxiliary angle θ of
// 2θ + sin 2θ = π sin φ:
//   x = (2√2/π) R Δλ cos θ,   y = √2 R sin θ
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395 (1987),
// chapter 31 (Mollweide). Δλ is lon − lon0 brought into (-180, 180] degrees, in radians. The distance
// 90 − |lat| from the pole is exact in degrees, and carries θ's digits near the pole.
V orv_mollweide_forward_compute(const V& lat, const V& lon, const V& lon0, const V& R) {
  orv_check_latitude_within(lat, lon, k_pole_deg);
  orv_check_longitude("lon0", lon0);
  orv_check_radius(R);

  const V phi = radians(lat);
  const auto [cos_theta, sin_theta] = orv_mollweide_angle(phi, radians(V(k_pole_deg) - abs(lat)));
  const V w = orv_wrap_longitude(lon - lon0);
  const V x = radians((((R * 2) * sqrt(2)) / orv_pi()) * w) * cos_theta;
  const V y = (R * sqrt(2)) * sin_theta;
  return orv_round_outputs(dict_of({{"x", x}, {"y", y}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_mollweide_forward_compute>("orv_mollweide_forward");

}  // namespace telvar::model
