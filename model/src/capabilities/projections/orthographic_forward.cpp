#include "capabilities/projections/projections_perspective.h"
#include "formula/precision.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/sphere_view.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The orthographic projection of the sphere of radius R: the view from infinitely far above the centre
// (lat0, lon0), in which only the near hemisphere shows; a point is visible while cos c >= 0, the limb
// included. Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395
// (1987), chapter 20 (orthographic).
namespace {

// Below this size a negative cos c in doubles may be rounding of a point on the limb.
constexpr double k_limb_doubt = 1e-9;
// cos c at 30 digits within this of 0 is a point on the limb (c = 90 degrees exactly).
constexpr double k_limb_tolerance = 1e-25;

// cos c = sin φ0 sin φ + cos φ0 cos φ cos Δλ at 30 digits from the degrees as given: on the limb the
// double sum of two nearly opposite products can come out as -1e-17, which hid a visible point
// (60°N seen from 30°N across the pole).
V precise_cos_c(const V& lat, const V& lon, const V& lat0, const V& lon0) {
  const WorkingDigits digits(30);
  const V d = V::take(mp_constant("pi")) / 180;
  const V phi = mp_function("mpf", lat) * d;
  const V phi0 = mp_function("mpf", lat0) * d;
  const V dlam = (mp_function("mpf", lon) - mp_function("mpf", lon0)) * d;
  const V cos_c = mp_function("sin", phi0) * mp_function("sin", phi) +
                  (mp_function("cos", phi0) * mp_function("cos", phi)) * mp_function("cos", dlam);
  return float_of(cos_c);
}

}  // namespace

V orv_orthographic_forward_compute(const V& lat, const V& lon, const V& lat0, const V& lon0, const V& R) {
  const auto [cos_c, x, y] = unpack<3>(orv_sphere_view(lat, lon, lat0, lon0, R));
  const bool visible = V(0) <= cos_c || (V(-k_limb_doubt) < cos_c &&
                                          V(-k_limb_tolerance) <= precise_cos_c(lat, lon, lat0, lon0));
  orv_require(visible, "the point lies on the far side of the globe (not visible in the orthographic view)");
  return orv_round_outputs(dict_of({{"x", x}, {"y", y}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_orthographic_forward_compute>("orv_orthographic_forward");

}  // namespace telvar::model
