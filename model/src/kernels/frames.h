// Earth-centred, Earth-fixed (ECEF) and local east-north-up (ENU) frames: conversions from and to
// geodetic coordinates, the ENU rotation at an origin, and the check of a geodetic point.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "formula/v.h"

namespace telvar::model {

// Checks, in this order: prefix + "lat" a latitude from -90 to 90 (poles allowed), prefix + "lon" a
// longitude, prefix + "h" finite, and h from -100 km to 100000 km. Raises the first failure.
void orv_check_geodetic_point(const V& lat, const V& lon, const V& h, std::string_view prefix);

// (sin x, cos x) of x degrees, evaluated at 30 significant digits and rounded to Floats; the
// thread's working precision is restored on every exit.
V orv_sincos_degrees_precise(const V& x);

// (X, Y, Z) in metres of latitude and longitude (degrees) and ellipsoidal height h (metres).
V orv_ecef_from_geodetic(const V& E, const V& lat, const V& lon, const V& h);

// The same (X, Y, Z) on doubles, when E's a and e2 and the inputs are doubles and the error bound of
// that path settles each coordinate to the 12 digits the outputs keep (orv_round12_settled): then
// they round to what orv_ecef_from_geodetic's do. Nothing otherwise (near a multiple of 90 degrees, for
// one, where a cosine must vanish to 30 digits).
std::optional<std::array<double, 3>> orv_ecef_on_doubles(const V& E, const V& lat, const V& lon, const V& h);

// (latitude, longitude, h): degrees, degrees, metres. A point on the polar axis itself raises
// "the point lies on the polar axis: its longitude is undefined".
V orv_geodetic_from_ecef(const V& E, const V& X, const V& Y, const V& Z);

// The rows east, north, up (each a list of three Floats in ECEF axes) at the origin lat0, lon0.
V orv_enu_rotation(const V& lat0, const V& lon0);
// The tuple (e, n, u, (dx, dy, dz)) of the point (lat, lon, h) in the ENU frame of the origin (lat0, lon0,
// h0), with its ECEF offset: the offset and its rotation are taken at 30 digits, since the difference of
// two ECEF positions of some 6e6 m leaves nanometres of noise in the offset of close points, and each
// component is then rounded once to a double.
V orv_enu_offset(const V& E, const V& lat0, const V& lon0, const V& h0, const V& lat, const V& lon, const V& h);

// (e, n, u, slant range) on doubles, when E's a and e2 and the inputs are doubles and a running bound
// on the error of each settles it to the 12 digits the outputs keep (orv_round12_settled): then they
// round to what the 30-digit offset and its range give. The offset is taken from the half-angle
// differences of the sines and cosines, so close points lose nothing to cancellation. Nothing
// otherwise, nor for two points on one vertical.
std::optional<std::array<double, 4>> orv_enu_on_doubles(const V& E, const V& lat0, const V& lon0, const V& h0,
                                                        const V& lat, const V& lon, const V& h);

}  // namespace telvar::model
