// The geodesic inverse and the polygon-area integrand on doubles against the same steps on V: the
// same doubles and the same work, on ordinary edges and hard ones (along the equator or a meridian,
// across the antimeridian, a hair long, next to a pole); and a whole polygon gives the same answer
// whether its vertices take the double path (Floats) or not (Ints).
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "capabilities/geodesy/geodesics.h"
#include "formula/float_function.h"
#include "kernels/ellipsoid.h"
#include "kernels/geodesic_direct.h"
#include "kernels/geodesic_inverse.h"
#include "runtime/meter.h"
#include "runtime/text.h"

namespace telvar::model {
namespace {

// Equality of bit patterns is stricter than == on doubles: 0.0 and -0.0 differ here, and a NaN
// equals a NaN of the same bits.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

struct Edge {
  double lat1, lon1, lat2, lon2;
};

// Both tests over this table demand the double path for each row, so an edge that path declines
// fails them instead of being skipped. Longitudes may jump in sign: 179 to -179 is a step of 2
// degrees across the antimeridian, not 358.
constexpr Edge k_edges[] = {
    {0, 0, 0, 1},          {0, 1, 1, 1},         {1, 1, 1, 0},           {48, 2, 49.5, 4.5},
    {10, 179, 10, -179},   {0, 179.5, 1, -179.5}, {45, 10, 45.000001, 10}, {0, 0, 1e-6, 1e-6},
    {87.9, 0, 87.9, 120},  {-87.99, 10, -87.99, -170}, {0, 0, 45, 45},  {-30, -70, -31, -69},
    {60, -179.9999, 60, 179.9999}, {0, 0, 60, 45},
};

TEST(PerfGeodesicDoublePath, InverseOnDoublesIsTheStepsOnV) {
  for (const char* name : {"WGS84", "GRS80"}) {
    const V E = orv_ellipsoid(V::str(name));
    const FloatEllipsoid fE = *orv_float_ellipsoid(E);
    for (const Edge& e : k_edges) {
      // The counter is only ever read as differences. With a start of 100 and 40 steps on V, a
      // reading of 180 after both runs leaves 180 - 100 - 40 = 40 for the doubles, which must
      // equal the first 40.
      const std::uint64_t start = py_work_count();
      const V inv = orv_geodesic_inverse(E, V(e.lat1), V(e.lon1), V(e.lat2), V(e.lon2));
      const std::uint64_t on_value = py_work_count() - start;
      // The second callable is the fallback for when the double path is left. It throws, so that
      // leaving the path fails the test and no fallback result gets compared in its place.
      const GeodesicInverseParts<VFloat> p = with_float_path(
          [&] { return orv_geodesic_inverse(fE, VFloat(e.lat1), VFloat(e.lon1), VFloat(e.lat2), VFloat(e.lon2)); },
          []() -> GeodesicInverseParts<VFloat> { throw std::logic_error("left the double path"); });
      EXPECT_EQ(py_work_count() - start - on_value, on_value) << name << " " << e.lat1 << " " << e.lon1;
      // Pairs each key of the V result with its struct field by hand, since the names differ in
      // places: "s1" is sigma1 and "sig" is sigma.
      const std::array<std::pair<const char*, VFloat>, 8> parts = {{{"s", p.s},
                                                                    {"az1", p.az1},
                                                                    {"az2", p.az2},
                                                                    {"sa0", p.sa0},
                                                                    {"ca0", p.ca0},
                                                                    {"s1", p.sigma1},
                                                                    {"k2", p.k2},
                                                                    {"sig", p.sigma}}};
      for (const auto& [key, value] : parts)
        EXPECT_EQ(bits(value.value()), bits(inv[key].py().as_float()))
            << name << " " << e.lat1 << " " << e.lon1 << " -> " << e.lat2 << " " << e.lon2 << " " << key;
    }
  }
}

TEST(PerfGeodesicDoublePath, AreaIntegrandOnDoublesIsTheStepsOnV) {
  const V E = orv_ellipsoid(V::str("WGS84"));
  for (const Edge& e : k_edges) {
    const V inv = orv_geodesic_inverse(E, V(e.lat1), V(e.lon1), V(e.lat2), V(e.lon2));
    const V g = orv_polygon_area_integrand(inv["ca0"], inv["sa0"], E["f"], pow(E["a"], 2), E, inv["s1"]);
    // Takes the double form back out of the V that holds the integrand; it is null when there is
    // none, and the assertion stops the test before f is dereferenced.
    const FloatFunction* f = float_function_of(g);
    ASSERT_NE(f, nullptr);
    const double sig = inv["sig"].py().as_float();
    // Fractions of the edge's arc sig, so 0.0 and 1.0 sample its two ends and the others its
    // inside.
    for (double t : {0.0, 0.013, 0.5, 0.987, 1.0}) {
      const double x = t * sig;
      double fast = 0.0;
      const std::uint64_t start = py_work_count();
      ASSERT_TRUE(float_function_double_at(*f, x, fast)) << e.lat1 << " " << e.lon1 << " " << t;
      const std::uint64_t on_double = py_work_count() - start;
      // Goes through the same FloatFunction as the call on doubles, so both results come from one
      // integrand with the same captured values.
      const V slow = f->on_value(*f, V(x));
      EXPECT_EQ(py_work_count() - start - on_double, on_double);
      EXPECT_EQ(bits(fast), bits(slow.py().as_float())) << e.lat1 << " " << e.lon1 << " " << t;
    }
  }
}

// Int vertices keep the polygon on V; the same numbers as Floats take the double path.
TEST(PerfGeodesicDoublePath, PolygonAnswersAlikeOnEitherPath) {
  // Only the first n entries are vertices; the triangles leave a fourth entry of 0 that the loop
  // never reads.
  struct Ring {
    std::array<int, 4> lats, lons;
    int n;
  };
  const Ring rings[] = {{{0, 0, 1, 1}, {0, 1, 1, 0}, 4},    {{10, 10, -10, -10}, {179, -179, -179, 179}, 4},
                        {{87, 87, 86, 0}, {0, 90, 45, 0}, 3}, {{-45, 45, 45, -45}, {0, 0, 1, 1}, 4},
                        {{0, 45, 0, 0}, {0, 45, 90, 0}, 3}};
  for (const Ring& r : rings) {
    const V int_lats = list_of(), int_lons = list_of(), float_lats = list_of(), float_lons = list_of();
    for (int i = 0; i < r.n; ++i) {
      int_lats.method("append", V(r.lats[i]));
      int_lons.method("append", V(r.lons[i]));
      // An int converts to double exactly, so the two polygons differ in the type of their numbers
      // and not in value.
      float_lats.method("append", V(static_cast<double>(r.lats[i])));
      float_lons.method("append", V(static_cast<double>(r.lons[i])));
    }
    const V on_value = orv_geodesic_polygon_area_compute(int_lats, int_lons, V::str("WGS84"));
    const V on_double = orv_geodesic_polygon_area_compute(float_lats, float_lons, V::str("WGS84"));
    // Comparing the printed form covers the whole answer at once, whatever outputs it holds.
    EXPECT_EQ(py_repr(on_double.py()), py_repr(on_value.py())) << r.lats[0] << " " << r.lons[0];
  }
}

}  // namespace
}  // namespace telvar::model
