// A point of the sphere of radius R seen from infinitely far above the centre (φ0, λ0):
//   cos c = sin φ0 sin φ + cos φ0 cos φ cos Δλ,
//   x = R cos φ sin Δλ,   y = R (cos φ0 sin φ − sin φ0 cos φ cos Δλ)
// with c the angular distance from the centre and Δλ = λ − λ0 brought into (-180, 180] degrees. y is
// taken as R (sin(φ − φ0) + 2 sin φ0 cos φ sin²(Δλ/2)), the same value without the difference of two
// near products that loses digits for points close to the centre; the cosines of the latitudes come from
// their complements next to a pole.
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395 (1987),
// chapters 5 (angular distance) and 20 (orthographic).
#include "kernels/sphere_view.h"

#include "formula/constants.h"
#include "formula/validators.h"

namespace telvar::model {

namespace {

// The point may come as near a pole as a float allows, the centre may be one.
constexpr int k_pole_deg = 90;
// Beyond this longitude difference 1 − cos Δλ loses nothing to cancellation (cos Δλ ≤ 1/2).
constexpr int k_half_angle_limit_deg = 60;

}  // namespace

V orv_sphere_view(const V& lat, const V& lon, const V& lat0, const V& lon0, const V& R) {
  orv_check_latitude_within(lat, lon, k_pole_deg);
  orv_check_latitude("lat0", lat0, true);
  orv_check_longitude("lon0", lon0);
  orv_check_radius(R);

  const V phi = radians(lat);
  const V phi0 = radians(lat0);
  const V dlam = orv_wrap_longitude(lon - lon0);
  const auto [sin_dlam, cos_dlam] = orv_sin_cos_degrees(dlam);
  const V cos_phi = orv_cos_degrees(lat);
  const V cos_c = sin(phi0) * sin(phi) + (orv_cos_degrees(lat0) * cos_phi) * cos_dlam;
  const V x = (R * cos_phi) * sin_dlam;
  // 1 − cos Δλ from the half angle near the centre, where the difference would cancel; from the cosine
  // itself further out, where it is exact at a quarter turn (2 sin² 45° is 1 − 2e-16).
  const auto versine_of = [&] {
    if (!(abs(dlam) <= V(k_half_angle_limit_deg))) return 1 - cos_dlam;
    const V half = orv_sin_cos_degrees(dlam / 2)[0];
    return 2 * (half * half);
  };
  const V versine = versine_of();
  const V y = R * (sin(radians(lat - lat0)) + (sin(phi0) * cos_phi) * versine);
  return tuple_of(cos_c, x, y);
}

}  // namespace telvar::model
