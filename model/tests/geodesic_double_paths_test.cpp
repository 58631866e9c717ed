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
#include "kernels/geodesic_line.h"
#include "kernels/quadrature.h"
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

TEST(GeodesicDoublePath, DirectOnDoublesMatchesTheSteps) {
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
TEST(GeodesicDoublePath, DirectStopsAtTheWorkLimitAsTheSteps) {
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

// A quadrature over the values another one kept gives the value and the work of the quadrature of the
// composition; it serves nothing (counting nothing) for other ends, past four panels, under a work limit,
// or where the outer function leaves its double path at a kept value.
TEST(GeodesicDoublePath, KeptValuesIntegrateTheComposition) {
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  const auto kept_and_whole = [&](const FloatFunction& g, const FloatFunction& h, const FloatFunction& h_of_g,
                                  double a, double b) {
    QuadratureKeep keep;
    (void)orv_gauss_legendre_integrate(g, VFloat(a), VFloat(b), keep);
    std::uint64_t before = py_work_count();
    const std::optional<VFloat> kept = orv_gauss_legendre_integrate_kept(h, keep, VFloat(a), VFloat(b));
    const std::uint64_t kept_work = py_work_count() - before;
    before = py_work_count();
    const double whole = orv_gauss_legendre_integrate(h_of_g, VFloat(a), VFloat(b)).value();
    return std::make_tuple(kept ? bits(kept->value()) : 0, kept_work, bits(whole), py_work_count() - before);
  };
  const V flattening(1 / 298.257223563);
  const auto g = orv_geodesic_distance_integrand(VFloat(0.006739496742276434));
  const auto h_of_g = orv_geodesic_longitude_integrand(VFloat(flattening.py().as_float()), VFloat(0.006739496742276434));
  const detail::FloatFunctionOf<GeodesicLongitudeOfRate> h(h_of_g.body.of_rate);
  for (const auto& [a, b] : {std::pair{0.3, 0.31}, {-1.0, 2.0}, {2.5, -0.5}, {0.0, 3.1}}) {
    const auto [kept, kept_work, whole, whole_work] = kept_and_whole(g, h, h_of_g, a, b);
    EXPECT_EQ(kept, whole) << a << " " << b;
    EXPECT_EQ(kept_work, whole_work) << a << " " << b;
  }

  // Nothing served, and nothing counted.
  const auto refused = [](const FloatFunction& outer, const QuadratureKeep& keep, double a, double b) {
    const std::uint64_t before = py_work_count();
    const bool served = orv_gauss_legendre_integrate_kept(outer, keep, VFloat(a), VFloat(b)).has_value();
    return !served && py_work_count() == before;
  };
  QuadratureKeep keep;
  (void)orv_gauss_legendre_integrate(g, VFloat(0.2), VFloat(1.4), keep);
  EXPECT_TRUE(refused(h, keep, 0.2, 1.4000000000000001));
  EXPECT_TRUE(refused(h, keep, 0.2000000000000001, 1.4));
  py_work_set_limit(py_work_count() + 100000);
  EXPECT_TRUE(refused(h, keep, 0.2, 1.4));
  py_work_set_limit(UINT64_MAX);
  (void)orv_gauss_legendre_integrate(g, VFloat(0.0), VFloat(4.0), keep);  // six panels
  EXPECT_TRUE(refused(h, keep, 0.0, 4.0));
  // 1/(x − 1) divides by zero at the kept values of x·0 + 1.
  const detail::FloatFunctionOf one([](const auto& x) { return x * V(0.0) + V(1.0); });
  const detail::FloatFunctionOf pole([](const auto& x) { return V(1.0) / (x - V(1.0)); });
  (void)orv_gauss_legendre_integrate(one, VFloat(0.0), VFloat(3.0), keep);
  EXPECT_TRUE(refused(pole, keep, 0.0, 3.0));
}

}  // namespace
}  // namespace telvar::model
