#include "capabilities/coordinates/frames.h"

#include "kernels/ellipsoid.h"
#include "kernels/frames.h"
#include "kernels/statistics.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Local east-north-up coordinates of a point: its ECEF offset from the origin rotated into the
// origin's frame,  [e n u]ᵀ = R(φ0, λ0) (X − X0),  with the rows of R east, north and up.
// Source: B. Hofmann-Wellenhof, H. Lichtenegger, E. Wasle, "GNSS – Global Navigation Satellite
// Systems" (Springer, 2008), ch. 2 (local-level systems). The offset and its rotation are taken at 30
// digits (see orv_enu_offset), and the slant range comes from the ECEF offset.

V orv_geodetic_to_enu_compute(const V& lat0, const V& lon0, const V& h0, const V& lat, const V& lon, const V& h,
                              const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_geodetic_point(lat0, lon0, h0, "the origin's ");
  orv_check_geodetic_point(lat, lon, h, "");
  // At a pole east and north have no direction.
  orv_require(abs(lat0) < V(90), "the origin must not be a pole");
  if (const auto fast = orv_enu_on_doubles(E, lat0, lon0, h0, lat, lon, h)) {
    const auto& [e, n, u, slant_range] = *fast;
    return orv_round_outputs(dict_of({{"e", V(e)}, {"n", V(n)}, {"u", V(u)}, {"slant_range", V(slant_range)}}));
  }

  const auto [e, n, u, d] = unpack<4>(orv_enu_offset(E, lat0, lon0, h0, lat, lon, h));
  const auto [dx, dy, dz] = unpack<3>(d);
  // Squared after a power-of-two scale (exact), so that an offset of 1e-200 m is not lost to underflow
  // in its squares and taken for no separation at all.
  const V scale(orv_unit_scale({&d}));
  const V xs = dx * scale;
  const V ys = dy * scale;
  const V zs = dz * scale;
  const V slant_range = sqrt(fsum(list_of(xs * xs, ys * ys, zs * zs))) / scale;
  return orv_round_outputs(dict_of({{"e", e}, {"n", n}, {"u", u}, {"slant_range", slant_range}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_geodetic_to_enu_compute>("orv_geodetic_to_enu");

}  // namespace telvar::model
