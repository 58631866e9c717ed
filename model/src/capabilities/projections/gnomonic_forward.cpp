#include "capabilities/projections/projections_perspective.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/sphere_view.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The gnomonic projection of the sphere of radius R from its centre onto the plane tangent at
// (lat0, lon0), in which every great circle is a straight line: the orthographic coordinates divided by
// cos c, the cosine of the angular distance from the centre,
//   x = R cos φ sin Δλ / cos c,   y = R (cos φ0 sin φ − sin φ0 cos φ cos Δλ) / cos c
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395 (1987),
// chapter 22 (gnomonic). The map grows without bound towards c = 90°: points are kept to cos c >= 0.1,
// within about 84.26° of the centre.
namespace {

constexpr double k_min_cos_c = 0.1;

}  // namespace

V orv_gnomonic_forward_compute(const V& lat, const V& lon, const V& lat0, const V& lon0, const V& R) {
  const auto [cos_c, x, y] = unpack<3>(orv_sphere_view(lat, lon, lat0, lon0, R));
  orv_require(V(k_min_cos_c) <= cos_c, "the point must lie within about 84 degrees of the centre");
  return orv_round_outputs(dict_of({{"x", x / cos_c}, {"y", y / cos_c}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_gnomonic_forward_compute>("orv_gnomonic_forward");

}  // namespace telvar::model
