// ECEF and ENU on doubles against the 30-digit path: wherever the double path answers, its outputs
// rounded to 12 digits are those of the precise path; it answers the documented examples, and declines
// where a sine or cosine must vanish to 30 digits (multiples of 90 degrees) or the offset is below its
// error bound (a point on the origin's vertical).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#include "formula/rounding.h"
#include "kernels/ellipsoid.h"
#include "kernels/frames.h"
#include "kernels/statistics.h"
#include "runtime/text.h"

namespace telvar::model {
namespace {

std::string rounded(double x) { return py_repr(orv_round12(V(x)).py()); }

struct Point {
  double lat, lon, h;
};

// Ordinary places, the documented examples, multiples of 90 degrees and points a hair apart.
constexpr Point k_points[] = {
    {45.0, 10.0, 100.0},   {46.017, 7.75, 1673.0}, {45.976, 7.658, 4531.0}, {52.2, 0.12, 100.0},
    {-33.9, 151.2, -20.5}, {0.0, 0.0, 0.0},        {90.0, 0.0, 0.0},        {0.0, 90.0, 0.0},
    {-90.0, 180.0, 5.0},   {45.0, -180.0, 1e5},    {89.999999, 45.0, 0.0},  {1e-300, 1e-300, 0.0},
    {12.5, -77.25, -99999.0}, {45.0000000001, 10.0, 0.0}, {45.0, 10.0, 1e-300}, {30.0, 60.0, 3.3e7},
};

TEST(PerfRuntimeFrames, EcefOnDoublesRoundsAsThePrecisePath) {
  const V E = orv_ellipsoid(V::str("WGS84"));
  int answered = 0;
  for (const Point& p : k_points) {
    const auto fast = orv_ecef_on_doubles(E, V(p.lat), V(p.lon), V(p.h));
    if (!fast) continue;
    ++answered;
    const auto [X, Y, Z] = unpack<3>(orv_ecef_from_geodetic(E, V(p.lat), V(p.lon), V(p.h)));
    const std::array<V, 3> precise = {X, Y, Z};
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(rounded((*fast)[i]), py_repr(orv_round12(precise[i]).py())) << p.lat << " " << p.lon << " " << i;
  }
  EXPECT_GE(answered, 6);  // half the table is there to be declined
  EXPECT_TRUE(orv_ecef_on_doubles(E, V(45.0), V(10.0), V(100.0)));  // the documented example
  for (const Point& p : {Point{90.0, 0.0, 0.0}, Point{0.0, 90.0, 0.0}, Point{-90.0, 180.0, 5.0}})
    EXPECT_FALSE(orv_ecef_on_doubles(E, V(p.lat), V(p.lon), V(p.h))) << p.lat << " " << p.lon;
}

TEST(PerfRuntimeFrames, EnuOnDoublesRoundsAsThePrecisePath) {
  const V E = orv_ellipsoid(V::str("WGS84"));
  int answered = 0;
  for (const Point& o : k_points) {
    if (std::abs(o.lat) >= 90) continue;
    for (const Point& p : k_points) {
      const V args[6] = {V(o.lat), V(o.lon), V(o.h), V(p.lat), V(p.lon), V(p.h)};
      const auto fast = orv_enu_on_doubles(E, args[0], args[1], args[2], args[3], args[4], args[5]);
      if (!fast) continue;
      ++answered;
      const auto [e, n, u, d] = unpack<4>(orv_enu_offset(E, args[0], args[1], args[2], args[3], args[4], args[5]));
      const auto [dx, dy, dz] = unpack<3>(d);
      const V range = sqrt(fsum(list_of(dx * dx, dy * dy, dz * dz)));
      const std::array<V, 4> precise = {e, n, u, range};
      for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(rounded((*fast)[i]), py_repr(orv_round12(precise[i]).py()))
            << o.lat << " " << o.lon << " -> " << p.lat << " " << p.lon << " " << i;
    }
  }
  EXPECT_GE(answered, 100);
  // The documented example answers; a point on the origin's vertical declines.
  EXPECT_TRUE(orv_enu_on_doubles(E, V(46.017), V(7.75), V(1673.0), V(45.976), V(7.658), V(4531.0)));
  EXPECT_FALSE(orv_enu_on_doubles(E, V(45.0), V(10.0), V(0.0), V(45.0), V(10.0), V(1e-300)));
}

}  // namespace
}  // namespace telvar::model
