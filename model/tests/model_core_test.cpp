// The model's shared helpers and its ellipsoid kernels against values worked out with CPython from
// the same formulas in the same order: every value is compared to the last digit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include "formula/constants.h"
#include "kernels/ellipsoid.h"
#include "kernels/geodesic_direct.h"
#include "kernels/geodesic_inverse.h"
#include "kernels/geodesic_line.h"
#include "kernels/latitudes.h"
#include "kernels/quadrature.h"
#include "kernels/radii.h"
#include "formula/range_ints.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runtime/builtins.h"
#include "runtime/text.h"

namespace telvar::model {
namespace {

// The repr of the value, or the error as Kind("message").
template <class F>
std::string run(F body) {
  // The body's error becomes part of the returned text, so one string comparison covers both
  // values and failures.
  const PyResult r = run_guarded(body);
  if (r) return py_repr(*r);
  return py_error_debug_fmt(r.error());
}

// The message of a Value error, or "passed", or the other outcome.
template <class F>
std::string check(F body) {
  // The body's own result is dropped: a validator is judged only by whether it raises, and V()
  // stands in as the value run_guarded hands back.
  const PyResult r = run_guarded([&] {
    body();
    return V();
  });
  if (r) return "passed";
  // A Value error gives its bare message, while other kinds keep their name in front. A table row
  // can so tell "x must be a finite number" from Type("'int' object is not iterable").
  if (r.error().kind == PyErrorKind::Value) return r.error().message;
  return py_error_debug_fmt(r.error());
}

// The ellipsoid's dict as the kernels take it. EXPECT_TRUE is used because gtest's ASSERT macros
// return without a value and cannot stand in a function that returns V. On a failure the caller
// goes on with None, and its own comparisons then fail too.
V E(const char* name) {
  const PyResult r = run_guarded([&] { return orv_ellipsoid(V::str(name)); });
  EXPECT_TRUE(r);
  return r ? V(*r) : V();
}

// --- Ellipsoid ---

TEST(ModelEllipsoid, BothEllipsoidsBitForBit) {
  // The repr holds enough digits to give back the same double, so equal text means equal bits. The
  // order of the keys is compared as well.
  EXPECT_EQ(run([] { return orv_ellipsoid(V::str("WGS84")); }),
            "{'a': 6378137.0, 'f': 0.0033528106647474805, 'b': 6356752.314245179, 'e2': 0.0066943799901413165, "
            "'e': 0.08181919084262149, 'ep2': 0.006739496742276434, 'n': 0.0016792203863837047}");
  // The same a as WGS84, but f differs from the eleventh decimal on, which makes b about 0.0001 m
  // shorter. Mixing up the two ellipsoids shows only in the late digits, here and in the kernel
  // tables below.
  EXPECT_EQ(run([] { return orv_ellipsoid(V::str("GRS80")); }),
            "{'a': 6378137.0, 'f': 0.003352810681182319, 'b': 6356752.314140356, 'e2': 0.006694380022900787, "
            "'e': 0.08181919104281579, 'ep2': 0.006739496775478957, 'n': 0.0016792203946287448}");
}

TEST(ModelEllipsoid, RefusesOtherNames) {
  // The name must match exactly: lower case, a trailing space, the empty text, a number and None
  // get the same message, with no Type error for the last two.
  for (const V& name : {V::str("wgs84"), V::str("WGS84 "), V::str(""), V(84), V()})
    EXPECT_EQ(check([&] { orv_ellipsoid(name); }), "the ellipsoid must be WGS84 or GRS80") << py_repr(name.py());
}

TEST(ModelEllipsoid, EachCallGivesItsOwnDict) {
  EXPECT_EQ(run([] {
              const V first = orv_ellipsoid(V::str("WGS84"));
              // Writes into the first dict and then reads from a second call. Were both calls to
              // hand out one shared dict, the answer would be 1.0 and later kernels would compute
              // with a wrong axis.
              setitem(first, "a", V(1.0));
              return orv_ellipsoid(V::str("WGS84"))["a"];
            }),
            "6378137.0");
}

// --- Module constants ---

TEST(ModelConstants, PerThreadSlots) {
  EXPECT_EQ(run([] { return 180 * orv_deg(); }), "3.141592653589793");
  // Read twice in one thread: the same object; in another thread: an object of its own.
  const PyHeap* here = orv_gl16_nodes().py().heap();
  EXPECT_EQ(orv_gl16_nodes().py().heap(), here);
  // The other thread only fills these locals; the comparisons wait until join, after which this
  // thread can read them.
  std::string there_repr;
  const PyHeap* there = nullptr;
  std::thread([&] {
    there = orv_gl16_nodes().py().heap();
    there_repr = py_repr(orv_ellipsoid_table().py());
  }).join();
  // The object behind here still exists while the other thread makes its own, so the two addresses
  // cannot coincide. The pointer there is compared only and not read through, since its thread has
  // ended.
  EXPECT_NE(there, here);
  EXPECT_EQ(there_repr, "{'WGS84': (6378137.0, 0.0033528106647474805), 'GRS80': (6378137.0, 0.003352810681182319)}");
}

TEST(ModelConstants, WrapLongitude) {
  // The result lies above -180 and up to 180 inclusive, so both ends of the turn give 180.0: -180
  // and -540 do not stay negative. 190 becomes 190 - 360 = -170.
  const double in[] = {180, -180, 540, -540, 190, -190, 360, -360, 179.5, -179.5};
  const char* out[] = {"180.0", "180.0", "180.0", "180.0", "-170.0", "170.0", "0.0", "0.0", "179.5", "-179.5"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(run([&] { return orv_wrap_longitude(in[i]); }), out[i]) << in[i];
  EXPECT_EQ(run([] { return orv_wrap_longitude(V(-360)); }), "0.0");  // an Int, and no -0.0
  EXPECT_EQ(run([] { return orv_wrap_longitude(V::str("x")); }).substr(0, 4), "Type");
  // An infinite longitude gives nan and no error; refusing it is left to the validators, such as
  // orv_check_longitude.
  EXPECT_EQ(run([] { return orv_wrap_longitude(INFINITY); }), "nan");
}

TEST(ModelRangeInts, Ranges) {
  // The stop is left out, as in Python's range.
  EXPECT_EQ(run([] { return orv_range_ints(0, 3); }), "[0, 1, 2]");
  EXPECT_EQ(run([] { return orv_range_ints(2, 2); }), "[]");
  EXPECT_EQ(run([] { return orv_range_ints(3, 0); }), "[]");
  // With a negative step the list ends before it reaches or passes the stop: after -1 would come
  // -4, which is below -2.
  EXPECT_EQ(run([] { return orv_range_ints(5, -2, -3); }), "[5, 2, -1]");
  // A step of 0 gives an empty list, where Python's range raises an error.
  EXPECT_EQ(run([] { return orv_range_ints(0, 5, 0); }), "[]");
  // A count too large to hold ends as a Memory error; the test expects that outcome, not a list.
  EXPECT_EQ(run([] { return orv_range_ints(0, INT64_MAX); }), "Memory");
}

// --- Rounding ---

TEST(ModelRounding, Round12) {
  struct Case {
    V value;
    const char* expected;
  };
  // Twelve significant digits, not twelve decimals: 6378137.123456789 keeps seven digits before
  // the point and five after it, and 3.33e-21 keeps its twelve far behind the point. Negative zero
  // loses its sign. Bools, integers, texts and None come back as they are, so the text '0123' does
  // not turn into a number.
  const Case cases[] = {
      {0.30000000000000004, "0.3"},
      {1.0 / 3, "0.333333333333"},
      {12.345678901234567, "12.3456789012"},
      {3.3333333333333333e-21, "3.33333333333e-21"},
      {-0.0, "0.0"},
      {6378137.123456789, "6378137.12346"},
      {NAN, "nan"},
      {INFINITY, "inf"},
      {V::boolean(true), "True"},
      {7, "7"},
      {V::str("0123"), "'0123'"},
      {V(), "None"},
  };
  for (const Case& c : cases) EXPECT_EQ(run([&] { return orv_round12(c.value); }), c.expected) << c.expected;
  // Sequences are rounded item by item at each depth shown, and the outer tuple comes back as a
  // list.
  EXPECT_EQ(run([] { return orv_round12(tuple_of(1.23456789012345, list_of(2, V::str("x")))); }),
            "[1.23456789012, [2, 'x']]");
  // A dict inside a list is refused with a Type error; a dict of outputs goes through
  // orv_round_outputs instead.
  EXPECT_EQ(run([] { return orv_round12(list_of(1.5, dict_of({}))); }).substr(0, 4), "Type");
}

TEST(ModelRounding, RoundOutputsKeepsOrderAndArgument) {
  const V d = dict_of({{"x", 0.30000000000000004}, {"n", 3}, {"label", V::str("ok")}});
  EXPECT_EQ(run([&] { return orv_round_outputs(d); }), "{'x': 0.3, 'n': 3, 'label': 'ok'}");
  // The argument must still hold its unrounded value: the rounding makes a new dict, so a caller
  // can go on computing with the full digits.
  EXPECT_EQ(py_repr(d.py()), "{'x': 0.30000000000000004, 'n': 3, 'label': 'ok'}");
}

// --- Validators ---

TEST(ModelValidators, Messages) {
  struct Case {
    // std::function gives the rows one type although each lambda has its own.
    std::function<void()> body;
    const char* expected;
  };
  // A bool is no number here: the first row fails because of its True, while integers and floats
  // pass together. An empty list passes, having no item to refuse. The last argument of
  // orv_check_latitude says whether the poles themselves are allowed. Longitudes of exactly 540
  // and -540 pass. In orv_check_latitude_within the limit itself passes (85.06 against 85.06), but
  // a latitude of 90 fails the strict pole check even with a limit of 90.
  const Case cases[] = {
      {[] { orv_check_finite("x", list_of(1, 2.5, V::boolean(true))); }, "x must be a finite number"},
      {[] { orv_check_finite("x", list_of()); }, "passed"},
      {[] { orv_check_finite("x", tuple_of(NAN)); }, "x must be a finite number"},
      {[] { orv_check_finite("x", tuple_of(-INFINITY)); }, "x must be a finite number"},
      {[] { orv_check_finite("x", tuple_of(1e308, 12)); }, "passed"},
      {[] { orv_check_finite("x", V(3)); }, "Type(\"'int' object is not iterable\")"},
      {[] { orv_check_positive("d", tuple_of(0)); }, "d must be a positive number"},
      {[] { orv_check_positive("d", tuple_of(-0.0)); }, "d must be a positive number"},
      {[] { orv_check_positive("d", tuple_of(5e-324)); }, "passed"},
      {[] { orv_check_nonnegative("w", list_of(0, -0.0)); }, "passed"},
      {[] { orv_check_nonnegative("w", list_of(-1e-300)); }, "w must be zero or positive"},
      {[] { orv_check_radius(V::str("6371")); }, "the radius R must be a positive number"},
      {[] { orv_check_latitude("lat", 90, false); }, "lat must lie strictly between -90 and 90 degrees"},
      {[] { orv_check_latitude("lat", -90, false); }, "lat must lie strictly between -90 and 90 degrees"},
      {[] { orv_check_latitude("lat", 89.999999, false); }, "passed"},
      {[] { orv_check_latitude("lat_ts", -90, true); }, "passed"},
      {[] { orv_check_latitude("lat_ts", 90.0000001, true); }, "lat_ts must lie between -90 and 90 degrees"},
      {[] { orv_check_longitude("lon", 540); }, "passed"},
      {[] { orv_check_longitude("lon", -540); }, "passed"},
      {[] { orv_check_longitude("lon", 540.0001); }, "lon must be a longitude in degrees (-540 to 540)"},
      {[] { orv_check_longitude("lon", NAN); }, "lon must be a finite number"},
      {[] { orv_check_latitude_within(85.06, 10, 85.06); }, "passed"},
      {[] { orv_check_latitude_within(90, 10, 90); }, "lat must lie strictly between -90 and 90 degrees"},
      {[] { orv_check_latitude_within(10, 541, 90); }, "lon must be a longitude in degrees (-540 to 540)"},
      {[] { orv_check_latitude_within(85.1, 0, 85.0511); }, "the latitude must lie within 85.0511 degrees of the equator"},
      {[] { orv_check_latitude_within(-89.95, 0, 89.9); }, "the latitude must lie within 89.9 degrees of the equator"},
      {[] { orv_check_latitude_within(89.6, 0, 89.5); }, "the latitude must lie within 89.5 degrees of the equator"},
      {[] { orv_check_latitude_within(89.6, 0, 89); }, "the latitude must lie within 89 degrees of the equator"},
      {[] { orv_require(V(0), V::str("zero")); }, "zero"},
      {[] { orv_require(list_of(), V::str("empty")); }, "empty"},
      {[] { orv_require(V(), V(12)); }, "12"},
      {[] { orv_require(V::str("t"), V::str("text")); }, "passed"},
      {[] { orv_require(list_of(0), V::str("list")); }, "passed"},
  };
  // orv_require goes by Python's truth value: 0, an empty list and None fail, while [0] passes
  // because it has an item. A message that is not text is turned into text, 12 into "12".
  for (const Case& c : cases) EXPECT_EQ(check(c.body), c.expected) << c.expected;
}

// --- Radii and latitudes ---

struct KernelCase {
  const char* ellipsoid;
  // The first argument is the ellipsoid's dict, the second the kernel's one number. A kernel with
  // another signature needs a test of its own.
  V (*kernel)(const V&, const V&);
  // The unit depends on the kernel: radians for the radii, meridian distance, isometric latitude
  // and authalic q, degrees for orv_mercator_k0, metres for the inverse meridian distance, and a
  // tangent for the two tau kernels.
  double x;
  const char* expected;
};

// 1.5707963267948966 is the double nearest π/2 and lies just below it, so the pole is not hit
// exactly: orv_mercator_k0 at 90 gives 6.1e-17 instead of 0, and the isometric latitude stays
// finite at about 38.02. At the pole both radii equal a²/b and differ here only in the last digit.
// Negative inputs check that the sign is carried through.
const KernelCase kKernelCases[] = {
    {"WGS84", orv_prime_vertical_radius, 0.0, "6378137.0"},
    {"WGS84", orv_prime_vertical_radius, 0.7, "6387015.622565551"},
    {"WGS84", orv_meridional_radius, 0.0, "6335439.3272928195"},
    {"WGS84", orv_meridional_radius, -1.2, "6391108.347667869"},
    {"WGS84", orv_prime_vertical_radius, 1.5707963267948966, "6399593.625758493"},
    {"WGS84", orv_meridional_radius, 1.5707963267948966, "6399593.625758492"},
    {"WGS84", orv_meridian_distance, 0.7, "4441414.915912448"},
    {"WGS84", orv_meridian_distance, -1.2, "-7630088.767407937"},
    {"WGS84", orv_meridian_distance, 1.5707963267948966, "10001965.729312722"},
    {"WGS84", orv_latitude_from_meridian_distance, 0.0, "0.0"},
    {"WGS84", orv_latitude_from_meridian_distance, 5715077.735814834, "0.9"},
    {"WGS84", orv_latitude_from_meridian_distance, -5000000.0, "-0.7877626270224867"},
    {"WGS84", orv_latitude_from_meridian_distance, 9000000.0, "1.4142163689001497"},
    {"WGS84", orv_mercator_k0, 0.0, "1.0"},
    {"WGS84", orv_mercator_k0, 45.0, "0.7082931706937201"},
    {"WGS84", orv_mercator_k0, 90.0, "6.143833104893281e-17"},
    {"WGS84", orv_conformal_tau, 1.0, "0.9933093395352243"},
    {"WGS84", orv_conformal_tau, -2.5, "-2.483280113719738"},
    {"WGS84", orv_tau_from_conformal_tau, 0.0, "0.0"},
    {"WGS84", orv_tau_from_conformal_tau, 1.0, "1.0067357015514289"},
    {"WGS84", orv_tau_from_conformal_tau, 1000.0, "1006.731936831139"},
    {"WGS84", orv_isometric_latitude, 0.8, "0.8973689183881193"},
    {"WGS84", orv_isometric_latitude, 1.5707963267948966, "38.01829399530781"},
    {"WGS84", orv_authalic_q, -1.3, "-1.9221918459741767"},
    {"WGS84", orv_authalic_q, 1.5707963267948966, "1.9955310875028367"},
    {"GRS80", orv_meridional_radius, 0.7, "6361933.731360439"},
    {"GRS80", orv_prime_vertical_radius, -1.2, "6396763.948819787"},
    {"GRS80", orv_meridian_distance, 1.5707963267948966, "10001965.729230464"},
    {"GRS80", orv_latitude_from_meridian_distance, 5715077.735691069, "0.9"},
    {"GRS80", orv_latitude_from_meridian_distance, 9000000.0, "1.4142163689155254"},
    {"GRS80", orv_mercator_k0, -60.0, "0.5012599426703161"},
    {"GRS80", orv_conformal_tau, 1000.0, "993.313079065182"},
    {"GRS80", orv_tau_from_conformal_tau, -2.5, "-2.5168324309653527"},
    {"GRS80", orv_isometric_latitude, -1.3, "-1.986934481117093"},
    {"GRS80", orv_authalic_q, 0.8, "1.4283907814565067"},
};

TEST(ModelKernels, RadiiAndLatitudesMatchCPython) {
  for (const KernelCase& c : kKernelCases) {
    // A dict made anew for each row, so no row depends on what an earlier kernel did with it.
    const V e = E(c.ellipsoid);
    EXPECT_EQ(run([&] { return c.kernel(e, c.x); }), c.expected) << c.ellipsoid << " " << c.x;
  }
}

TEST(ModelKernels, MissingKeyAndDomainErrorsPassThrough) {
  // The dict has e2 but no a, so the lookup itself fails. The kernel lets this Key error through
  // instead of putting in a default.
  EXPECT_EQ(run([] { return orv_prime_vertical_radius(dict_of({{"e2", 0.0}}), 0.5); }), "Key(\"'a'\")");
  const V e = E("WGS84");
  // An infinite latitude ends in the math error and not in a nan that would travel on into later
  // results.
  EXPECT_EQ(run([&] { return orv_meridian_distance(e, INFINITY); }), "Value(\"math domain error\")");
}

// --- Quadrature and line constants ---

TEST(ModelQuadrature, PanelsAndExactness) {
  // Counts the integrand's calls. The lambda holds it by reference, so it must outlive square and
  // be set back to 0 before a new count.
  int calls = 0;
  const V square = make_function([&calls](std::span<const PyValue> args) {
    ++calls;
    return pow(arg(args, 0), 2);
  });
  // One double above the nearest to 1/3. The rule is exact for a square in real numbers, so the
  // difference is rounding in the sum; adding the terms in another order could change this digit.
  EXPECT_EQ(run([&] { return orv_gauss_legendre_integrate(square, 0.0, 1.0); }), "0.33333333333333337");
  EXPECT_EQ(calls, 32);  // 1 is past π/4: two panels
  calls = 0;
  (void)run([&] { return orv_gauss_legendre_integrate(square, 0.0, 0.78); });
  // 0.78 is below π/4, about 0.7854, so one panel of 16 points is enough.
  EXPECT_EQ(calls, 16);
  calls = 0;
  EXPECT_EQ(run([&] { return orv_gauss_legendre_integrate(square, 0.5, 0.5); }), "0.0");
  // With equal limits the integrand is not called, so it need not be defined there.
  EXPECT_EQ(calls, 0);
  (void)run([&] { return orv_gauss_legendre_integrate(square, 0.0, 3.141592653589793 / 4 + 1e-12); });
  // The count was still 0 after the empty interval, so 32 is this call alone. A length only 1e-12
  // past π/4 already takes a second panel: the bound has no tolerance.
  EXPECT_EQ(calls, 32);
  calls = 0;
  calls = 0;
  (void)run([&] { return orv_gauss_legendre_integrate(square, 0.0, 3.141592653589793); });
  // π is exactly four times π/4, giving 4 panels of 16 points; a rounding up to five would show as
  // 80.
  EXPECT_EQ(calls, 64);
  const V cosine = make_function([](std::span<const PyValue> args) { return cos(arg(args, 0)); });
  // Limits in falling order give the negative integral: sin(-0.5) - sin(3) = -0.4794 - 0.1411 =
  // -0.6205.
  EXPECT_EQ(run([&] { return orv_gauss_legendre_integrate(cosine, 3.0, -0.5); }), "-0.6205455466640704");
  // A failing integrand fails the quadrature with its own error.
  const V bad = make_function([](std::span<const PyValue>) { return V(1) / 0; });
  EXPECT_EQ(run([&] { return orv_gauss_legendre_integrate(bad, 0.0, 1.0); }), "ZeroDivision");
  // The last weight and the last node are checked as a pair: the smallest weight belongs to a node
  // nearest the end of the interval. Reordering one table alone would break the quadrature.
  EXPECT_EQ(run([] { return orv_gl16_weights()[15]; }), "0.027152459411754058");
  EXPECT_EQ(run([] { return orv_gl16_nodes()[15]; }), "-0.9894009349916499");
}

TEST(ModelGeodesicLine, PiecesMatchCPython) {
  const V e = E("WGS84");
  // Takes degrees and gives the sine and cosine of the reduced latitude, not the angle. The sine
  // is slightly below sin 37.5° = 0.6088 because the flattening pulls the angle towards the
  // equator.
  EXPECT_EQ(run([&] { return orv_reduced_latitude(e, 37.5); }), "(0.6074743686577224, 0.794339279794158)");
  EXPECT_EQ(run([&] { return orv_reduced_latitude(e, 90); }), "(1.0, 6.143833104893281e-17)");
  EXPECT_EQ(run([&] { return orv_reduced_latitude(e, 0); }), "(0.0, 1.0)");
  EXPECT_EQ(run([&] {
              // The pair goes on into the line constants, together with the sine and cosine of an
              // azimuth of 0.6 radians. The first constant can be checked by hand: sin 0.6 ×
              // 0.79434 = 0.44852. The four come in the order sa0, ca0, s1, k2 that the inverse's
              // dict also uses.
              const auto [sb, cb] = unpack<2>(orv_reduced_latitude(e, 37.5));
              return orv_geodesic_line_constants(e, sb, cb, sin(V(0.6)), cos(V(0.6)));
            }),
            "(0.4485176956578044, 0.8937739516688844, 0.747317271187813, 0.005383724830523651)");
  EXPECT_EQ(run([&] { return orv_central_angle(10, 20, -30, 140); }), "120.88111189521935");
  // The short way across the 180° meridian, 20 degrees and not 340.
  EXPECT_EQ(run([&] { return orv_central_angle(0, 170, 0, -170); }), "19.999999999999993");
  EXPECT_EQ(run([&] { return orv_central_angle(0, 0, 0, 180); }), "180.0");
  EXPECT_EQ(run([&] { return orv_central_angle(5, 5, 5, 5); }), "0.0");
  // The result lies from 0 up to but not including 360: 725.5 loses two turns and gives 5.5. The
  // last input is the edge case: -1e-14 + 360 rounds to 360.0 itself, which must come out as 0.0.
  const V in[] = {-90, 360, 725.5, -0.0, -1e-14};
  const char* out[] = {"270.0", "0.0", "5.5", "0.0", "0.0"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(run([&] { return orv_normalize_azimuth(in[i]); }), out[i]) << out[i];
}

// --- Geodesic inverse ---

struct InverseCase {
  const char* ellipsoid;
  // Degrees, with the latitude before the longitude for each point, in the order of the kernel's
  // arguments.
  double lat1, lon1, lat2, lon2;
  // The repr of the whole dict, or of the error for points that the kernel refuses: a nearly
  // antipodal pair, and a pair whose longitudes 10 and 370 name the same place.
  const char* expected;
};

// The azimuth's sine and cosine come from the two sides of its angle: along the equator ca0 is 0 exactly
// (the first Python model had the 6e-17 of cos(π/2)); elsewhere they differ from it in the last bit.
const InverseCase kInverseCases[] = {
    {"WGS84", 52.2, 0.12, 48.85, 2.35,
     "{'s': 404764.70346612367, 'az1': 156.13964639005738, 'az2': 157.86181311300933, 'sa0': 0.24844608173109153, "
     "'ca0': 0.9686457270191551, 's1': 2.1893792022302776, 'k2': 0.0063234982358331, 'sig': 0.06354764433598457}"},
    {"WGS84", 0, 0, 0, 90,
     "{'s': 10018754.171394622, 'az1': 90.0, 'az2': 90.0, 'sa0': 1.0, 'ca0': 0.0, 's1': 0.0, "
     "'k2': 0.0, 'sig': 1.5760806267286944}"},
    {"WGS84", 10, 20, -30, 140,
     "{'s': 13449485.310919227, 'az1': 119.04720321826633, 'az2': 83.41076391137773, 'sa0': 0.861025540853546, "
     "'ca0': 0.508561715033543, 's1': 2.79431514681572, 'k2': 0.0017430698612351748, 'sig': 2.1149139181147802}"},
    // Over the pole: ω's sine at a half turn is 0 exactly, so the line leaves due north (GeodSolve -i: azi1
    // 0, azi2 180; the first Python model had 3.6e-15 from sin π).
    {"WGS84", 80, 0, 80, 180,
     "{'s': 2233651.714751699, 'az1': 0.0, 'az2': 180.0, 'sa0': 0.0, "
     "'ca0': 1.0, 's1': 1.395688166769212, 'k2': 0.006739496742276434, 'sig': 0.35021632005136905}"},
    {"GRS80", -45.5, 170.0, 30.25, -120.75,
     "{'s': 10913594.283264099, 'az1': 54.89509448001773, 'az2': 41.63388607392953, 'sa0': 0.5743931209546284, "
     "'ca0': 0.8185795884335265, 's1': -1.0549753284215166, 'k2': 0.0045159517401896975, 'sig': 1.7159453234519724}"},
    {"GRS80", 52.2, 0.12, 48.85, 2.35,
     "{'s': 404764.7034654971, 'az1': 156.13964638978206, 'az2': 157.86181311273404, 'sa0': 0.24844608173634186, "
     "'ca0': 0.9686457270178085, 's1': 2.189379202237064, 'k2': 0.006323498266968601, 'sig': 0.06354764433631141}"},
    {"WGS84", 0, 0, 0, 179.5, "Value(\"the geodesic iteration did not converge (points nearly antipodal)\")"},
    {"WGS84", 10, 10, 10, 370, "Value(\"the two points must be distinct\")"},
};

TEST(ModelGeodesicInverse, MatchesCPython) {
  for (const InverseCase& c : kInverseCases) {
    const V e = E(c.ellipsoid);
    EXPECT_EQ(run([&] { return orv_geodesic_inverse(e, c.lat1, c.lon1, c.lat2, c.lon2); }), c.expected)
        << c.ellipsoid << " " << c.lat1 << " " << c.lon1 << " " << c.lat2 << " " << c.lon2;
  }
}

TEST(ModelGeodesicInverse, AlongAMeridianIsTheMeridianDistance) {
  const V e = E("GRS80");
  // The key is read inside the guarded body, so a missing "s" would fail the assertion below
  // instead of escaping from the test.
  const PyResult s = run_guarded([&] { return orv_geodesic_inverse(e, 0, 7, 60, 7)["s"]; });
  // The meridian distance takes radians and counts from the equator, so the geodesic must start at
  // latitude 0 for the two lengths to be the same.
  const PyResult m = run_guarded([&] { return orv_meridian_distance(e, 60 * orv_deg()); });
  // Both results are dereferenced next, so the test has to stop here if either one failed.
  ASSERT_TRUE(s && m);
  EXPECT_NEAR(s->as_float(), m->as_float(), 1e-6);
}

TEST(ModelGeodesicInverse, EndpointCheck) {
  struct Case {
    double lat1, lon1, lat2, lon2;
    const char* expected;
  };
  // The limit of 150 degrees is inclusive, and 150.0000001 is refused. Distinct means not the same
  // place, with no tolerance: a latitude of 1e-300 against 0 passes, but longitudes 10 and 370 do
  // not. The messages name the argument at fault, lat1 or lon2, so a swapped check would show.
  const Case cases[] = {
      {90, 0, 0, 10, "lat1 must lie strictly between -90 and 90 degrees"},
      {0, 0, -95, 10, "lat2 must lie strictly between -90 and 90 degrees"},
      {0, 600, 0, 10, "lon1 must be a longitude in degrees (-540 to 540)"},
      {0, 0, 0, NAN, "lon2 must be a finite number"},
      {0, 0, 0, 150, "passed"},
      {0, 0, 0, 150.0000001,
       "the points must be at most 150 degrees apart (the iteration converges slowly towards antipodes)"},
      {10, 20, 10, 20, "the two points must be distinct"},
      {0, 0, 0, 1e-9, "passed"},
      {0, 0, 1e-300, 0, "passed"},
      {10, 10, 10, 370, "the two points must be distinct"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(check([&] { orv_check_geodesic_endpoints(c.lat1, c.lon1, c.lat2, c.lon2); }), c.expected)
        << c.expected;
}

// --- Geodesic direct and the area integrand ---

struct DirectCase {
  const char* ellipsoid;
  // The angles are in degrees and s is in metres along the geodesic.
  double lat1, lon1, azimuth1, s;
  // Latitude, longitude and azimuth at the far end, in degrees. The longitude is wrapped (179.9
  // plus 50 km east gives -179.65) and the azimuth -30 comes back as 330. A distance of 0 still
  // goes through the calculation, so its latitude is 39.99999999999999 and not 40.
  const char* expected;
};

// Due east along the equator stays on it (the azimuth's sine and cosine are exact at the quarter
// turns); the other rows differ from the first Python model in the last bits only, within 6e-14 degrees
// of GeodSolve -E (exact) -p 17.
const DirectCase kDirectCases[] = {
    {"WGS84", 52.2, 0.12, 45, 100000.0, "(52.830836466769355, 1.1691459505331045, 45.83253655400003)"},
    {"GRS80", 52.2, 0.12, 45, 100000.0, "(52.830836466770606, 1.1691459505221733, 45.83253655399137)"},
    {"WGS84", 0, 0, 90, 1000000.0, "(0.0, 8.983152841195214, 90.0)"},
    {"WGS84", -33.9, 151.2, 250, 15000000.0, "(11.202227910112697, 14.086165425984603, 307.26592685478073)"},
    {"GRS80", -33.9, 151.2, 250, 15000000.0, "(11.202227911046492, 14.086165426227439, 307.2659268542013)"},
    {"WGS84", 0, 179.9, 90, 50000.0, "(0.0, -179.65084235794023, 90.0)"},
    {"WGS84", 40, -75, -30, 0.0, "(39.99999999999999, -75.0, 330.0)"},
    {"GRS80", 10, 5, 0, 2000000.0, "(28.06689303871817, 5.0, 0.0)"},
};

TEST(ModelGeodesicDirect, MatchesCPython) {
  for (const DirectCase& c : kDirectCases) {
    const V e = E(c.ellipsoid);
    EXPECT_EQ(run([&] { return orv_geodesic_direct(e, c.lat1, c.lon1, c.azimuth1, c.s); }), c.expected)
        << c.ellipsoid << " " << c.lat1 << " " << c.lon1 << " " << c.azimuth1 << " " << c.s;
  }
}

TEST(ModelGeodesicDirect, SphericalLongitudeFollowsTheArc) {
  // The arguments are the equatorial azimuth's sine and the arc in radians. With a sine of 1 the
  // longitude equals the arc up to rounding; 4.0 is past π and must not be folded back to 4 - 2π.
  EXPECT_EQ(run([] { return orv_spherical_longitude(1.0, 4.0); }), "3.9999999999999996");
  // A negative sine turns the line westwards. The arctangent of the two sides, 0.4233 and 0.7087,
  // gives 0.5385 alone; the turn already made takes off 2π, which leaves -5.7447.
  EXPECT_EQ(run([] { return orv_spherical_longitude(-0.6, 5.5); }), "-5.7447162966778285");
  EXPECT_EQ(run([] { return orv_spherical_longitude(0.3, -2.0); }), "-2.561352347721667");
  // On a meridian: no turn before the pole, half a turn past it (onto the opposite meridian).
  EXPECT_EQ(run([] { return orv_spherical_longitude(0, 1.0); }), "0.0");
  EXPECT_EQ(run([] { return orv_spherical_longitude(0, 2.0); }), "3.141592653589793");
  // Half a turn again, with the sign of the arc, so that running backwards over a pole mirrors
  // running forwards.
  EXPECT_EQ(run([] { return orv_spherical_longitude(0, -2.0); }), "-3.141592653589793");
  // A nan arc raises an error and does not come back as nan: the step that turns a float into a
  // whole number refuses it.
  EXPECT_EQ(run([] { return orv_spherical_longitude(0.5, NAN); }), "Value(\"cannot convert float NaN to integer\")");
}

TEST(ModelGeodesicDirect, PolygonAreaIntegrand) {
  const V e = E("WGS84");
  // The area rate 0.3 past the start and its integral over the edge: mpmath at 60 digits on the same line
  // gives -5189003963116.0917 and -39853483892593.268.
  EXPECT_EQ(run([&] {
              // The inverse supplies what describes the edge's line: ca0, sa0 and s1 go into the
              // integrand, and sig is the edge's length as an arc in radians.
              const V inv = orv_geodesic_inverse(e, 10, 20, -30, 140);
              const V h =
                  orv_polygon_area_integrand(inv["ca0"], inv["sa0"], e["f"], pow(e["a"], 2), e, inv["s1"]);
              // h is a callable value, called here directly and then by the quadrature from 0 to
              // sig = 2.115, which is between two and three times π/4 and so takes three panels.
              // The results differ from the 60-digit figures by 0.003 and 0.018, a few steps of a
              // double of that size.
              return tuple_of(h(0.3), orv_gauss_legendre_integrate(h, 0.0, inv["sig"]));
            }),
            "(-5189003963116.089, -39853483892593.25)");
  // Along the equator the latitude stays that of the start: the integrand is 0 for every τ.
  EXPECT_EQ(run([&] { return orv_polygon_area_integrand(0.0, 1.0, e["f"], pow(e["a"], 2), e, 0.0)(0.7); }),
            "0.0");
  // Without an argument τ is None and the division refuses it.
  EXPECT_EQ(run([&] { return orv_polygon_area_integrand(0.5, 0.5, 0.003, 1.0, e, 0.0)(); }).substr(0, 4),
            "Type");
}

}  // namespace
}  // namespace telvar::model
