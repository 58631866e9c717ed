#include "capabilities/remote_sensing/remote_sensing.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Top-of-atmosphere (planetary) reflectance of a reflective band,
//   ρ = π L d² / (ESUN sin(sun elevation)),
// with L the at-sensor spectral radiance, d the Earth-Sun distance in astronomical units and ESUN the band's
// mean exoatmospheric solar irradiance; the sine of the elevation is the cosine of the solar zenith angle.
// Source: G. Chander, B. L. Markham and D. L. Helder, "Summary of current radiometric calibration
// coefficients for Landsat MSS, TM, ETM+ and EO-1 ALI sensors", Remote Sensing of Environment 113 (2009)
// 893-903.
namespace {

// (r0/r)², the eccentricity correction of the day of year, by Spencer's Fourier series on the day angle
// Γ = 2π (doy - 1) / 365. Source: J. W. Spencer, "Fourier series representation of the position of the
// sun", Search 2 (1971) 172. Day 366 comes back to day 1's value.
V orv_eccentricity_factor(const V& doy) {
  const V G = ((V(2) * orv_pi()) * (doy - V(1))) / V(365.0);
  return V(1.00011) + V(0.034221) * cos(G) + V(0.00128) * sin(G) + V(0.000719) * cos(V(2) * G) +
         V(0.000077) * sin(V(2) * G);
}

}  // namespace

V orv_toa_reflectance_compute(const V& radiance, const V& esun, const V& doy, const V& sun_elevation) {
  orv_check_nonnegative_value("the radiance", radiance);
  orv_check_positive_value("ESUN", esun);
  orv_require(py_is_int_like(doy.py()) && V(1) <= doy && doy <= V(366),
              "the day of year must be a whole number from 1 to 366");
  orv_check_finite_value("the sun elevation", sun_elevation);
  orv_require(V(0) < sun_elevation && sun_elevation <= V(90),
              "the sun must be above the horizon (elevation 0-90 degrees)");

  // The products are taken apart from their powers of two: a radiance and an ESUN of 1e308, or both of
  // 1e-300, have an ordinary ratio that π L d² or ESUN sin(elevation) alone would overflow or lose.
  const V d2 = V(1.0) / orv_eccentricity_factor(doy);
  const V reflectance = V(orv_scaled_quotient({to_f64(orv_pi()), to_f64(radiance), to_f64(d2)},
                                              {to_f64(esun), to_f64(sin(radians(sun_elevation)))}));
  return orv_round_outputs(dict_of({{"earth_sun_distance", sqrt(d2)}, {"reflectance", reflectance}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_toa_reflectance_compute>("orv_toa_reflectance");

}  // namespace telvar::model
