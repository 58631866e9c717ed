#include <cmath>

#include "capabilities/terrain/terrain_window.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/terrain_window.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Lambertian shading of the centre with no cast shadows, after Horn (1981):
//   cos i = cos Z cos S + sin Z sin S cos(A − α),   H = 255 max(0, cos i),
// Z the sun's zenith angle, A its azimuth, S the slope and α the downslope aspect.
V orv_hillshade_compute(const V& window, const V& cell_size, const V& sun_azimuth, const V& sun_altitude) {
  orv_elevation_window(window);
  orv_check_positive_value("the cell size", cell_size);
  orv_check_finite("the sun azimuth and altitude", tuple_of(sun_azimuth, sun_altitude));
  orv_require(V(0) <= sun_altitude && sun_altitude <= V(90), "the sun altitude must lie between 0 and 90 degrees");
  const auto [gx, gy] = unpack<2>(orv_horn_gradient(window, cell_size));
  const V S = atan(hypot(gx, gy));
  const V Z = radians(90 - sun_altitude);
  V illumination;
  if (gx == V(0) && gy == V(0)) {
    illumination = cos(Z);  // a flat centre faces the zenith whatever the sun's azimuth
  } else {
    const V alpha = atan2(-gx, -gy);
    // The azimuth is reduced modulo 360 degrees first, exactly: radians() of 1e300 degrees keeps none of
    // the direction.
    const V azimuth(std::fmod(to_f64(sun_azimuth), 360.0));
    illumination = cos(Z) * cos(S) + (sin(Z) * sin(S)) * cos(radians(azimuth) - alpha);
  }
  const V hillshade = 255 * max(V(0.0), illumination);
  return orv_round_outputs(dict_of({{"illumination", illumination}, {"hillshade", hillshade}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_hillshade_compute>("orv_hillshade");

}  // namespace telvar::model
