// The geodesic direct problem on doubles against the same steps on runtime values: the same doubles,
// the same errors and the same work counted, also where the double path is left midway and where the
// work limit stops it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "formula/v.h"
#include "kernels/ellipsoid.h"
#include "kernels/geodesic_direct.h"
#include "runtime/meter.h"
#include "runtime/text.h"

namespace telvar::model {
namespace {

std::string outcome(const PyResult& r) {
  if (!r) return py_error_debug_fmt(r.error());
  std::string out;
  for (const PyValue& item : r->tuple_items())
    out += item.is_float() ? std::to_string(std::bit_cast<std::uint64_t>(item.as_float())) + " " : py_repr(item);
  return out;
}

template <class F>
std::pair<std::string, std::uint64_t> counted(F&& body) {
  const std::uint64_t before = py_work_count();
  std::string out = outcome(run_guarded(body));
  return {out, py_work_count() - before};
}

struct DirectCase {
  double lat1;
  int lon1;  // whole, so that the Int of the same value sends the steps down the runtime values' path
  double azimuth;
  double distance;
};

// Starts on the equator, near a pole and near the antimeridian, every quadrant of azimuth, long and
// zero distances; a NaN latitude and an infinite azimuth leave the double path midway (hypot, sin).
constexpr DirectCase k_cases[] = {
    {52.2, 0, 45.0, 100000.0},     {0.0, 10, 90.0, 5000000.0},   {-33.9, 151, 200.5, 14999999.0},
    {89.9, -180, 359.9, 2500.0},   {-60.0, 179, -30.0, 800000.0}, {12.5, 180, 0.0, 0.0},
    {0.0, -5, 180.0, 12345678.9},  {45.0, 0, 270.0, -1000.0},     {NAN, 0, 45.0, 1000.0},
    {10.0, 0, INFINITY, 1000.0},
};

TEST(SolveSpeedGeo, DirectOnDoublesMatchesTheSteps) {
  for (const char* name : {"WGS84", "GRS80"}) {
    const V E = orv_ellipsoid(V::str(name));
    for (const DirectCase& c : k_cases) {
      const V lat1(c.lat1), azimuth(c.azimuth), s(c.distance);
      EXPECT_EQ(counted([&] { return orv_geodesic_direct(E, lat1, V(static_cast<double>(c.lon1)), azimuth, s); }),
                counted([&] { return orv_geodesic_direct(E, lat1, V(c.lon1), azimuth, s); }))
          << name << " " << c.lat1 << " " << c.lon1 << " " << c.azimuth << " " << c.distance;
    }
  }
}

// The work limit stops both paths at the same step, with the same error.
TEST(SolveSpeedGeo, DirectStopsAtTheWorkLimitAsTheSteps) {
  const V E = orv_ellipsoid(V::str("WGS84"));
  const V lat1(52.2), azimuth(45.0), s(100000.0);
  for (const std::uint64_t room : {0, 1, 7, 20, 150, 400, 700}) {
    const auto limited = [&](const V& lon1) {
      py_work_set_limit(py_work_count() + room);
      auto r = counted([&] { return orv_geodesic_direct(E, lat1, lon1, azimuth, s); });
      py_work_set_limit(UINT64_MAX);
      const bool hit = py_work_take_limit_hit();
      return std::make_pair(r, hit);
    };
    EXPECT_EQ(limited(V(3.0)), limited(V(3))) << room;
  }
}

}  // namespace
}  // namespace telvar::model
