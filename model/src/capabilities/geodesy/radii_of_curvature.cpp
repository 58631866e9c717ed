#include "formula/constants.h"
#include "kernels/ellipsoid.h"
#include "capabilities/geodesy/arcs.h"
#include "kernels/radii.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The principal radii of curvature at φ and the Gaussian mean radius:
//   M = a(1 − e²)/(1 − e² sin²φ)^(3/2),   N = a/√(1 − e² sin²φ),   R = √(M N).
// Both stay finite at the poles, where they meet at a/√(1 − e²).
V orv_radii_of_curvature_compute(const V& lat, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_latitude("lat", lat, true);

  const V phi = radians(lat);
  const V M = orv_meridional_radius(E, phi);
  const V N = orv_prime_vertical_radius(E, phi);
  const V R_gauss = sqrt(M * N);
  return orv_round_outputs(dict_of({{"M", M}, {"N", N}, {"R_gauss", R_gauss}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_radii_of_curvature_compute>("orv_radii_of_curvature");

}  // namespace telvar::model
