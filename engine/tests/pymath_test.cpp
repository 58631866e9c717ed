// The math and cmath modules. Expected values and texts are CPython 3.11's unless a row says
// otherwise; values of the C runtime's functions carry a tolerance (the last bits may differ from
// platform to platform), exact results and errors are compared as texts.
#include "runtime/modules/pymath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/bigint.h"
#include "runtime/text.h"
#include "py_test_builders.h"
#include "evaluator/pyeval.h"

namespace telvar {
namespace {

// --- Helpers ---

using namespace test_support;

// Within a few units in the last place; zeros and non-finite values must match exactly (sign too).
void expect_close(double got, double expected, const std::string& what) {
  // Zero and the non-finite values leave this function before the tolerance is used: a tolerance
  // relative to zero is zero, and one relative to infinity or NaN means nothing.
  if (expected == 0.0 || !std::isfinite(expected)) {
    if (std::isnan(expected)) {
      // NaN is unequal even to itself, so an equality check would fail on the right answer.
      EXPECT_TRUE(std::isnan(got)) << what;
      return;
    }
    EXPECT_EQ(got, expected) << what;
    // Equality holds between 0.0 and -0.0, so the sign needs a check of its own. Many complex rows
    // depend on it, because the sign of a zero tells on which side of a branch cut a result lies.
    EXPECT_EQ(std::signbit(got), std::signbit(expected)) << what;
    return;
  }
  // The tolerance is relative: 2e-15 is about 9 to 18 units in the last place, depending on the
  // leading digits. For a subnormal such as 1e-321 the product underflows to zero, so those values
  // must match exactly.
  EXPECT_NEAR(got, expected, 2e-15 * std::fabs(expected)) << what;
}

// --- One-argument functions: exact results and errors ---

TEST(PyMathCall1, DomainsRangesAndExactResults) {
  const double inf = INFINITY, nan = NAN;
  // Overflow is reported when a finite argument leads past the double range, as exp of 1000 does.
  // An infinite argument just passes its infinity on (exp of inf is inf), and underflow is silent
  // (exp of -1000 is 0.0). The trigonometric functions have no limit at infinity and give a domain
  // error there. Even isfinite converts first, so 10**400 overflows instead of answering True.
  check_rows({
      {pymath_call1("sqrt", F(-0.0)), "-0.0"},
      {pymath_call1("sqrt", I(-1)), "Value(\"math domain error\")"},
      {pymath_call1("sqrt", I(16)), "4.0"},
      {pymath_call1("sqrt", Fr(9, 4)), "1.5"},
      {pymath_call1("log", I(0)), "Value(\"math domain error\")"},
      {pymath_call1("log", F(-1.0)), "Value(\"math domain error\")"},
      {pymath_call1("log", F(nan)), "nan"},
      {pymath_call1("log2", F(-0.0)), "Value(\"math domain error\")"},
      {pymath_call1("log10", I(1000)), "3.0"},
      {pymath_call1("log1p", I(-1)), "Value(\"math domain error\")"},
      {pymath_call1("asin", F(nan)), "Value(\"math domain error\")"},
      {pymath_call1("acos", F(nan)), "Value(\"math domain error\")"},
      {pymath_call1("asin", F(1.0000000000000002)), "Value(\"math domain error\")"},
      {pymath_call1("acosh", F(nan)), "nan"},
      {pymath_call1("acosh", F(0.5)), "Value(\"math domain error\")"},
      {pymath_call1("atanh", F(nan)), "nan"},
      {pymath_call1("atanh", I(1)), "Value(\"math domain error\")"},
      {pymath_call1("atanh", I(-1)), "Value(\"math domain error\")"},
      {pymath_call1("sin", F(inf)), "Value(\"math domain error\")"},
      {pymath_call1("cos", F(-inf)), "Value(\"math domain error\")"},
      {pymath_call1("tan", F(inf)), "Value(\"math domain error\")"},
      {pymath_call1("sin", F(nan)), "nan"},
      {pymath_call1("exp", I(1000)), "Overflow"},
      {pymath_call1("cosh", I(1000)), "Overflow"},
      {pymath_call1("sinh", I(-1000)), "Overflow"},
      {pymath_call1("expm1", I(1000)), "Overflow"},
      {pymath_call1("exp", F(-inf)), "0.0"},
      {pymath_call1("exp", F(inf)), "inf"},
      {pymath_call1("exp", F(nan)), "nan"},
      {pymath_call1("exp", I(-1000)), "0.0"},
      {pymath_call1("expm1", F(-inf)), "-1.0"},
      {pymath_call1("cosh", F(-inf)), "inf"},
      {pymath_call1("tanh", F(-inf)), "-1.0"},
      {pymath_call1("fabs", I(-3)), "3.0"},
      {pymath_call1("erf", F(inf)), "1.0"},
      {pymath_call1("erfc", F(inf)), "0.0"},
      {pymath_call1("isnan", F(nan)), "True"},
      {pymath_call1("isnan", I(1)), "False"},
      {pymath_call1("isinf", F(-inf)), "True"},
      {pymath_call1("isfinite", F(inf)), "False"},
      {pymath_call1("isfinite", F(nan)), "False"},
      {pymath_call1("isfinite", pow_int(10, 400)), "Overflow"},  // converted like float()
      {pymath_call1("isfinite", I(7)), "True"},
      {pymath_call1("radians", I(180)), "3.141592653589793"},
      {pymath_call1("degrees", I(1)), "57.29577951308232"},
      {pymath_call1("sqrt", py_bool(true)), "1.0"},
  });
}

TEST(PyMathCall1, ArgumentsAndUnknownNames) {
  // The names are near misses that a loose lookup would let through: another case, the empty name,
  // a known name with a letter too many and a known name cut short. The error repeats the name
  // exactly as it was given.
  check_rows({
      {pymath_call1("cbrt", I(8)), "Unsupported(\"math.cbrt\")"},
      {pymath_call1("Sqrt", F(4.0)), "Unsupported(\"math.Sqrt\")"},
      {pymath_call1("", F(4.0)), "Unsupported(\"math.\")"},
      {pymath_call1("isfinitex", F(4.0)), "Unsupported(\"math.isfinitex\")"},
      {pymath_call1("si", F(4.0)), "Unsupported(\"math.si\")"},
      // The conversion comes before the name is looked at.
      {pymath_call1("cbrt", S("8")), "Type(\"a number is required\")"},
      {pymath_call1("sqrt", S("4")), "Type(\"a number is required\")"},
      {pymath_call1("sqrt", py_complex(4.0, 0.0)), "Type(\"a number is required\")"},
      {pymath_call1("cos", py_none()), "Type(\"a number is required\")"},
      {pymath_call1("sqrt", pow_int(10, 400)), "Overflow"},
  });
  // A known name but for NUL bytes is unknown.
  for (const std::string_view name : {std::string_view("sin\0", 4), std::string_view("\0sin", 4)}) {
    // The views carry an explicit length of 4, so the NUL is part of the name. Built from a plain
    // C string, the first would end at the NUL and become the valid "sin", and the second would be
    // empty.
    const PyResult r = pymath_call1(name, F(4.0));
    // The error may be read only when there is no value, so the test stops here if the call
    // succeeded.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, PyErrorKind::Unsupported);
    // The message is compared as a string of known length, so the NUL inside it counts too.
    EXPECT_EQ(r.error().message, "math." + std::string(name));
  }
}

// Every name reaches the function its identity does, for each kind of argument.
TEST(PyMathCall1, NamesAndIdentitiesAgree) {
  // The pairs are written by hand: a function added to the enumeration is compared with its name
  // only once it has a row here.
  const std::pair<const char*, PyMath1> names[] = {
      {"exp", PyMath1::Exp},       {"log", PyMath1::Log},         {"sin", PyMath1::Sin},
      {"cos", PyMath1::Cos},       {"tan", PyMath1::Tan},         {"erf", PyMath1::Erf},
      {"sqrt", PyMath1::Sqrt},     {"log2", PyMath1::Log2},       {"asin", PyMath1::Asin},
      {"acos", PyMath1::Acos},     {"atan", PyMath1::Atan},       {"sinh", PyMath1::Sinh},
      {"cosh", PyMath1::Cosh},     {"tanh", PyMath1::Tanh},       {"fabs", PyMath1::Fabs},
      {"ceil", PyMath1::Ceil},     {"erfc", PyMath1::Erfc},       {"expm1", PyMath1::Expm1},
      {"log10", PyMath1::Log10},   {"log1p", PyMath1::Log1p},     {"asinh", PyMath1::Asinh},
      {"acosh", PyMath1::Acosh},   {"atanh", PyMath1::Atanh},     {"isnan", PyMath1::Isnan},
      {"isinf", PyMath1::Isinf},   {"floor", PyMath1::Floor},     {"trunc", PyMath1::Trunc},
      {"gamma", PyMath1::Gamma},   {"lgamma", PyMath1::Lgamma},   {"radians", PyMath1::Radians},
      {"degrees", PyMath1::Degrees}, {"isfinite", PyMath1::Isfinite},
  };
  // sin(0.25) and friends differ from function to function, so a crossed name shows.
  const PyValue args[] = {F(0.25), F(-0.75), I(3), Fr(7, 2), pow_int(10, 400), S("x")};
  // Both calls are compared as printed text, so errors take part as well: 10**400 and the string
  // must fail in the same way by name and by identity. It also lets two NaN results agree, which a
  // comparison of doubles would not.
  for (const auto& [name, fn] : names)
    for (const PyValue& x : args)
      EXPECT_EQ(show(pymath_call1(fn, x)), show(pymath_call1(name, x))) << name << " of " << show(x);
  // Agreement alone would also hold if both ways led to the same wrong function. These two fixed
  // values rule that out for a pair with similar names and close results at 0.25.
  EXPECT_EQ(show(pymath_call1(PyMath1::Atan, F(0.25))), "0.24497866312686414");
  EXPECT_EQ(show(pymath_call1(PyMath1::Asin, F(0.25))), "0.25268025514207865");
}

TEST(PyMathCall1, IntegerRounding) {
  // Big enough that no double can hold it, so a rounding that went through float would end in
  // Overflow.
  const PyValue huge = pow_int(10, 400);
  // Floor goes down, ceil goes up and trunc goes toward zero: -2.5 gives -3, -2 and -2, and -7/2
  // gives -4, -3 and -3. The results are integers, not floats, and may pass 64 bits: 1e20 and
  // -9.3e18 both lie outside the signed range, so a plain cast to a 64-bit integer would not do.
  // Integers and booleans come back as integers of the same value.
  check_rows({
      {pymath_call1("floor", F(2.5)), "2"},
      {pymath_call1("floor", F(-2.5)), "-3"},
      {pymath_call1("ceil", F(-2.5)), "-2"},
      {pymath_call1("trunc", F(-2.5)), "-2"},
      {pymath_call1("ceil", Fr(7, 2)), "4"},
      {pymath_call1("floor", Fr(-7, 2)), "-4"},
      {pymath_call1("trunc", Fr(-7, 2)), "-3"},
      {pymath_call1("ceil", Fr(-7, 2)), "-3"},
      {pymath_call1("floor", F(1e20)), "100000000000000000000"},
      {pymath_call1("ceil", F(-9.3e18)), "-9300000000000000000"},
      {pymath_call1("floor", F(NAN)), "Value(\"cannot convert float NaN to integer\")"},
      {pymath_call1("floor", F(INFINITY)), "Overflow"},
      {pymath_call1("trunc", F(-INFINITY)), "Overflow"},
      {pymath_call1("floor", I(-7)), "-7"},
      {pymath_call1("ceil", py_bool(true)), "1"},
      {pymath_call1("floor", S("1")), "Type(\"a number is required\")"},
  });
  // A big integer is its own floor: the same object comes back.
  for (const char* name : {"floor", "ceil", "trunc"}) {
    const auto r = pymath_call1(name, huge);
    ASSERT_TRUE(r) << name;
    // Identity is checked, not just equality, so a version that builds an equal new integer fails
    // here.
    EXPECT_TRUE(r->same_object(huge)) << name;
  }
}

// Logarithms of integers beyond the double range come from the bit length.
TEST(PyMathCall1, LogarithmsOfHugeIntegers) {
  // 10**400 does not fit a double, yet its logarithm is small, so these functions must not convert
  // first as sqrt does. The powers come out exactly, as 400.0 and 2000.0. A huge negative integer
  // is a domain error and not Overflow, so its sign has to be looked at before its size.
  check_rows({
      {pymath_call1("log10", pow_int(10, 400)), "400.0"},
      {pymath_call1("log2", pow2(2000)), "2000.0"},
      {pymath_call1("log", pow_int(10, 400, true)), "Value(\"math domain error\")"},
      {pymath_call1("log2", pow_int(10, 400, true)), "Value(\"math domain error\")"},
  });
  // The argument is a runtime value here and not a double, as these integers are at or past the
  // end of the double range.
  struct Case {
    const char* name;
    PyValue arg;
    double expected;
  };
  // The first row is 400 * ln(10) = 921.034. The last two arguments lie on either side of the
  // point where conversion to a double stops working. They are so close together that both
  // logarithms round to the same double, so a step between the two ways of computing would show.
  const Case cases[] = {
      {"log", pow_int(10, 400), 921.0340371976182},
      {"log2", big("114813069527425452423283320117768198402231770208869520047764273682576626139237031385665948631650626991844596463898746277344711896086305533142593135616665318539129989145312280000688779148240044871428926990063486244781615463646388363947317026040466353970904996558162398808944629605623311649536164221970332681344168908984458505602379484807914058900934776500429002716706625830522008132236281291761267883317206598995396418127021779858404042159853183251540889433902091920554957783589672039160081957216630582755380425583726015528348786419432054508915275783882625175435528800822842770817965453762184851149029376"), 2000.0},
      // The largest integer below the range's end and the first one beyond it.
      {"log", big("179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368"), 709.782712893384},
      {"log", big("179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792"), 709.782712893384},
  };
  for (const Case& c : cases) {
    const auto r = pymath_call1(c.name, c.arg);
    // Reading the float needs a value, so a failed call stops the test here with the function's
    // name.
    ASSERT_TRUE(r) << c.name;
    expect_close(r->as_float(), c.expected, c.name);
  }
}

// --- One-argument functions: values of the C runtime ---

TEST(PyMathCall1, ValuesMatchCPython) {
  struct Case {
    const char* name;
    double x;
    double expected;
  };
  // Some arguments are chosen to catch shortcuts. For 1e-10, exp(x) - 1 and log(1 + x) keep only
  // about six correct digits, far outside the tolerance. Likewise 1 - erf(3) loses digits that
  // erfc(3) must have. And cosh(710) fits a double although e^710 does not, so halving the sum of
  // two exponentials would overflow on the way.
  const Case cases[] = {
      {"exp", 1.5, 4.4816890703380645},     {"expm1", 1e-10, 1.00000000005e-10},
      {"sinh", 2.0, 3.626860407847019},     {"cosh", 2.0, 3.7621956910836314},
      {"tanh", 0.5, 0.46211715726000974},   {"erf", 0.5, 0.5204998778130465},
      {"erfc", 3.0, 2.2090496998585438e-05}, {"atan", 2.0, 1.1071487177940904},
      {"asin", 0.5, 0.5235987755982989},    {"acos", 0.5, 1.0471975511965979},
      {"asinh", 2.0, 1.4436354751788103},   {"acosh", 2.0, 1.3169578969248166},
      {"atanh", 0.5, 0.5493061443340548},   {"log1p", 1e-10, 9.999999999500001e-11},
      {"sin", 1.0, 0.8414709848078965},     {"cos", 1.0, 0.5403023058681398},
      {"tan", 1.0, 1.5574077246549023},     {"log", 2.0, 0.6931471805599453},
      {"log2", 10.0, 3.321928094887362},    {"log10", 7.0, 0.8450980400142568},
      {"cosh", 710.0, 1.1169973830808557e+308},
  };
  for (const Case& c : cases) {
    const auto r = pymath_call1(c.name, F(c.x));
    ASSERT_TRUE(r) << c.name;
    // The argument in the message has six decimals, so 1e-10 appears as 0.000000; the function
    // name tells such rows apart.
    expect_close(r->as_float(), c.expected, std::string(c.name) + "(" + std::to_string(c.x) + ")");
  }
}

// --- Gamma and log-gamma ---

TEST(PyMathGamma, PolesRangesAndTable) {
  // Zero of either sign and the negative integers are poles and give a domain error in both
  // functions. At minus infinity they differ: gamma fails, lgamma is inf. Near zero gamma(x) is
  // about 1/x, so 1e-310 overflows. Far to the left the result underflows but keeps its sign,
  // which changes from one unit interval to the next: -200.5 gives -0.0 and -201.5 gives 0.0.
  // Small integers are exact factorials, compared as text: gamma(5) is 4! = 24.
  check_rows({
      {pymath_call1("gamma", I(5)), "24.0"},
      {pymath_call1("gamma", I(23)), "1.1240007277776077e+21"},
      {pymath_call1("gamma", I(0)), "Value(\"math domain error\")"},
      {pymath_call1("gamma", F(-0.0)), "Value(\"math domain error\")"},
      {pymath_call1("gamma", I(-2)), "Value(\"math domain error\")"},
      {pymath_call1("gamma", F(-INFINITY)), "Value(\"math domain error\")"},
      {pymath_call1("gamma", F(INFINITY)), "inf"},
      {pymath_call1("gamma", F(NAN)), "nan"},
      {pymath_call1("gamma", F(171.7)), "Overflow"},
      {pymath_call1("gamma", F(1e-310)), "Overflow"},
      {pymath_call1("gamma", F(-200.5)), "-0.0"},
      {pymath_call1("gamma", F(-201.5)), "0.0"},
      {pymath_call1("lgamma", I(1)), "0.0"},
      {pymath_call1("lgamma", I(2)), "0.0"},
      {pymath_call1("lgamma", I(0)), "Value(\"math domain error\")"},
      {pymath_call1("lgamma", F(-0.0)), "Value(\"math domain error\")"},
      {pymath_call1("lgamma", I(-3)), "Value(\"math domain error\")"},
      {pymath_call1("lgamma", F(-INFINITY)), "inf"},
      {pymath_call1("lgamma", F(NAN)), "nan"},
      {pymath_call1("lgamma", F(1e308)), "Overflow"},
  });
}

TEST(PyMathGamma, LanczosValuesMatchCPython) {
  // Chooses the function under test: true for log-gamma, false for gamma.
  struct Case {
    bool log;
    double x;
    double expected;
  };
  // The rows can be checked against each other: gamma(-0.5) is gamma(0.5) / -0.5 = -3.5449, and
  // lgamma(3) is ln(2). For negative arguments lgamma is the logarithm of the absolute value:
  // gamma(-2.5) is about -0.945, and the row expects -0.0562. At 1e300 the result is still finite,
  // while 1e308 in the test above overflows.
  const Case cases[] = {
      {false, 0.5, 1.7724538509055159},      {false, -0.5, -3.544907701811032},
      {false, 150.3, 1.7112969992195767e+261}, {false, -150.3, -1.5097598047749159e-263},
      {false, 1e-25, 9.999999999999999e+24},  {false, -1e-25, -9.999999999999999e+24},
      {false, 24.0, 2.585201673888497e+22},   {false, 7.25, 1155.3810139199893},
      {false, -3.75, 0.2678661288614166},     {true, 0.5, 0.5723649429247004},
      {true, -2.5, -0.05624371649767457},     {true, 1e300, 6.897755278982137e+302},
      {true, 100.5, 361.4355404677776},       {true, -100.5, -364.90096830942736},
      {true, 1e-25, 57.564627324851145},      {true, 3.0, 0.693147180559945},
  };
  for (const Case& c : cases) {
    // These two take a plain double and give a plain double, so no runtime value is built or
    // unwrapped on the way.
    const auto r = c.log ? pymath_lgamma(c.x) : pymath_gamma(c.x);
    ASSERT_TRUE(r) << c.x;
    expect_close(*r, c.expected, (c.log ? "lgamma " : "gamma ") + std::to_string(c.x));
  }
}

TEST(PyMathGamma, SinpiIsExactAtIntegersAndHalves) {
  // sin(pi * x) with a rounded pi would give about 1.2e-16 at x = 1, where these rows want exactly
  // zero. A zero result takes the sign of the argument: -1 gives -0.0. The function is odd, so
  // -3.5 gives 1.0 because 3.5 would give -1.0. At 1e300, an even integer, the argument has to be
  // reduced before the multiplication by pi for any digit to be right.
  const double cases[][2] = {
      {0.0, 0.0}, {1.0, 0.0}, {-1.0, -0.0}, {2.0, 0.0}, {0.5, 1.0}, {1.5, -1.0},
      {-0.5, -1.0}, {2.5, 1.0}, {-3.5, 1.0}, {1e300, 0.0},
  };
  for (const auto& c : cases) {
    const double r = pymath_sinpi(c[0]);
    EXPECT_EQ(r, c[1]) << c[0];
    // The zeros of opposite sign compare equal above, so this line is what tells the row for -1.0
    // from the one for 1.0.
    EXPECT_EQ(std::signbit(r), std::signbit(c[1])) << c[0];
  }
  // The tolerance is about two units in the last place at this value. The second argument is the
  // first less a whole turn, 0.25 - 2 = -1.75, so both must give the same sine.
  EXPECT_NEAR(pymath_sinpi(0.25), 0.7071067811865476, 2.3e-16);
  EXPECT_NEAR(pymath_sinpi(-1.75), 0.7071067811865476, 2.3e-16);
}

// --- Two-argument functions ---

TEST(PyMathTwoArguments, Atan2FmodHypot) {
  // In atan2 the sign of a zero picks the half turn: 0.0 over -0.0 is pi, -0.0 over -1 is -pi. In
  // fmod the result has the sign of the first operand, so -7 and 3 give -1.0, where Python's %
  // gives 2; both operands are converted before the divisor is tested for zero. In hypot an
  // infinity wins over NaN, and neither squares that overflow (1e308) nor squares that underflow
  // (3e-310) may spoil the result. Two sides of 5e-324 give 1.41 of the smallest step, which
  // rounds to one.
  check_rows({
      {pymath_atan2(F(0.0), F(-0.0)), "3.141592653589793"},
      {pymath_atan2(F(-0.0), I(-1)), "-3.141592653589793"},
      {pymath_atan2(I(1), F(-INFINITY)), "3.141592653589793"},
      {pymath_atan2(S("a"), py_none()), "Type(\"a number is required\")"},
      {pymath_atan2(I(1), pow_int(10, 400)), "Overflow"},
      {pymath_fmod(I(5), I(0)), "Value(\"math domain error\")"},
      {pymath_fmod(I(5), F(-0.0)), "Value(\"math domain error\")"},
      {pymath_fmod(I(5), F(INFINITY)), "5.0"},
      {pymath_fmod(I(-7), I(3)), "-1.0"},
      {pymath_fmod(F(-5.5), I(-2)), "-1.5"},
      // No error for these two (CPython refuses an infinite x with "math domain error").
      {pymath_fmod(F(INFINITY), I(2)), "nan"},
      {pymath_fmod(I(5), F(NAN)), "nan"},
      {pymath_fmod(S("5"), I(0)), "Type(\"a number is required\")"},
      {pymath_hypot(I(3), I(4)), "5.0"},
      {pymath_hypot(I(-3), F(-4.0)), "5.0"},
      {pymath_hypot(F(INFINITY), F(NAN)), "inf"},
      {pymath_hypot(F(NAN), F(-INFINITY)), "inf"},
      {pymath_hypot(F(NAN), I(1)), "nan"},
      {pymath_hypot(F(1e308), F(1e308)), "1.4142135623730951e+308"},
      {pymath_hypot(F(5e-324), F(5e-324)), "5e-324"},
      {pymath_hypot(F(3e-310), F(4e-310)), "5e-310"},
      {pymath_hypot(F(1.0), F(1e-300)), "1.0"},
      {pymath_hypot(I(0), F(-0.0)), "0.0"},
      {pymath_hypot(S("a"), I(1)), "Type(\"a number is required\")"},
      {pymath_hypot(I(1), S("a")), "Type(\"a number is required\")"},
  });
}

// --- Binomial coefficient ---

TEST(PyMathComb, SmallBigAndRefused) {
  // Kinds are checked before values and n before k, so with both negative the message is about n;
  // k above n is no error but 0. comb(62, 31) fits a signed 64-bit integer, comb(67, 33) passes it
  // but would fit an unsigned one, and comb(70, 35) passes both. With k = INT64_MAX - 1 the answer
  // comes at once only by symmetry, as k = 1. The row with 2^40 has exactly 200000 factors, which
  // is allowed, but at some 40 bits each they make about 8 million bits.
  check_rows({
      {pymath_comb(I(5), I(2)), "10"},
      {pymath_comb(I(5), I(7)), "0"},
      {pymath_comb(I(0), I(0)), "1"},
      {pymath_comb(I(5), I(0)), "1"},
      {pymath_comb(py_bool(true), py_bool(true)), "1"},
      {pymath_comb(I(-1), I(2)), "Value(\"n must be a non-negative integer\")"},
      {pymath_comb(I(5), I(-1)), "Value(\"k must be a non-negative integer\")"},
      {pymath_comb(I(-1), I(-1)), "Value(\"n must be a non-negative integer\")"},
      {pymath_comb(F(5.0), I(2)), "Type(\"an integer is required\")"},
      {pymath_comb(I(-1), F(2.0)), "Type(\"an integer is required\")"},  // kinds before values
      {pymath_comb(pow2(70), I(1)), "Unsupported(\"an integer beyond 64 bits\")"},
      {pymath_comb(I(5), pow2(70)), "Unsupported(\"an integer beyond 64 bits\")"},
      {pymath_comb(I(62), I(31)), "465428353255261088"},
      {pymath_comb(I(67), I(33)), "14226520737620288370"},
      {pymath_comb(I(70), I(35)), "112186277816662845432"},
      {pymath_comb(I(INT64_MAX), I(1)), "9223372036854775807"},
      {pymath_comb(I(INT64_MAX), I(INT64_MAX - 1)), "9223372036854775807"},
      {pymath_comb(I(INT64_MAX), I(2)), "42535295865117307919086767873688862721"},
      // More than 200000 factors on the small side, or a numerator past 4194304 bits.
      {pymath_comb(I(1000000), I(300000)), "Unsupported(\"an integer beyond 64 bits\")"},
      {pymath_comb(I(INT64_C(1) << 40), I(200000)), "Unsupported(\"an integer beyond 64 bits\")"},
  });
  const auto r = pymath_comb(I(3000), I(1000));
  ASSERT_TRUE(r);
  // The value must be a big integer before its number can be read as one below.
  ASSERT_TRUE(r->is_bigint());
  // A result of more than 800 digits is checked by its remainder and its bit length instead of its
  // text. One wrong decimal digit would already change the remainder, as the modulus shares no
  // factor with 10 and is larger than any digit.
  EXPECT_EQ(mpz_fdiv_ui(r->as_mpz(), 1000000007), 459897557u);
  EXPECT_EQ(mpz_sizeinbase(r->as_mpz(), 2), 2749u);
}

TEST(PyMathComb, RangeProduct) {
  // Wraps the product in a runtime integer just to print it, so that products beyond 64 bits can
  // be compared as decimal text.
  const auto text = [](std::int64_t a, std::int64_t b) {
    Mpz p = pymath_range_product(a, b);
    return show(py_int_from_bigint(p.get()));
  };
  EXPECT_EQ(text(1, 25), "15511210043330985984000000");  // split into halves
  // A range whose start lies above its end is the empty product, 1 and not 0, so that multiplying
  // by it changes nothing.
  EXPECT_EQ(text(5, 4), "1");
  EXPECT_EQ(text(7, 7), "7");
  // Negative bounds work too: -3 * -2 * -1 = -6. In the next row the range runs through zero,
  // which makes the whole product zero.
  EXPECT_EQ(text(-3, -1), "-6");
  EXPECT_EQ(text(-2, 30), "0");
  // Two factors whose product needs 126 bits. The upper bound is the largest 64-bit integer, so a
  // counter that is stepped past the end before it is compared would overflow.
  EXPECT_EQ(text(INT64_MAX - 1, INT64_MAX), "85070591730234615838173535747377725442");
}

// --- Rounding ---

TEST(PyMathRound, TiesToEvenAndExactFractions) {
  // Exact halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2. Other values go to the
  // nearest integer on either side of zero: -7/3 to -2, -8/3 to -3. The result is an integer, so
  // -0.5 gives a plain 0 without a sign. The value 2.5000000001 is just past the tie and must go
  // up. NaN and infinity fail with the same errors as floor.
  check_rows({
      {py_round(F(2.5)), "2"},
      {py_round(F(3.5)), "4"},
      {py_round(F(-2.5)), "-2"},
      {py_round(F(-0.5)), "0"},
      {py_round(F(2.5000000001)), "3"},
      {py_round(F(1e20)), "100000000000000000000"},
      {py_round(Fr(5, 2)), "2"},
      {py_round(Fr(7, 2)), "4"},
      {py_round(Fr(-5, 2)), "-2"},
      {py_round(Fr(-7, 3)), "-2"},
      {py_round(Fr(-8, 3)), "-3"},
      {py_round(Fr(4, 1)), "4"},
      {py_round(I(-7)), "-7"},
      {py_round(py_bool(true)), "1"},
      {py_round(pow2(100)), "1267650600228229401496703205376"},
      {py_round(F(NAN)), "Value(\"cannot convert float NaN to integer\")"},
      {py_round(F(-INFINITY)), "Overflow"},
      {py_round(S("1")), "Type(\"a number is required\")"},
  });
}

TEST(PyMathRound, RoundRational) {
  // Prints the rounded number through a runtime integer, as the range product test does, so that
  // the last case can pass 64 bits.
  const auto text = [](const ExactRational& q) {
    Mpz r = pymath_round_rational(q);
    return show(py_int_from_bigint(r.get()));
  };
  // The cases sit on a tie or close beside it: 1/2 is a tie and goes to the even 0, 49/100 lies
  // just below and 51/100 just above. A rule that rounds halves away from zero would fail the
  // first and the fourth.
  EXPECT_EQ(text(ExactRational(1, 2)), "0");
  EXPECT_EQ(text(ExactRational(3, 2)), "2");
  EXPECT_EQ(text(ExactRational(-3, 2)), "-2");
  EXPECT_EQ(text(ExactRational(-1, 2)), "0");
  EXPECT_EQ(text(ExactRational(49, 100)), "0");
  EXPECT_EQ(text(ExactRational(51, 100)), "1");
  EXPECT_EQ(text(ExactRational(0)), "0");
  // (10**30 + 1) / 2, a tie above 64 bits whose floor is even.
  Mpz n;
  mpz_ui_pow_ui(n.raw(), 10, 30);
  mpz_add_ui(n.raw(), n.get(), 1);
  // The temporary that holds the 2 lives until the end of the whole statement, so its pointer is
  // still valid while the fraction is built and rounded. The sum is odd, so half of it is 5 *
  // 10^29 and one half, and the tie goes down to the even 5 * 10^29.
  EXPECT_EQ(text(ExactRational(n.get(), Mpz(2).get())), "500000000000000000000000000000");
}

// --- cmath ---

TEST(PyCmath, ValuesMatchCPython) {
  struct Case {
    const char* name;
    // The argument and the result as pairs of real and imaginary part. On a row that expects an
    // error the second pair is not read.
    ComplexParts z, expected;
    // The error's printed text, or null when the row expects a value.
    const char* error;
  };
  // Sixteen functions at the same thirteen points. The pair -3 with imaginary part -0.0 and 0.0
  // lies on the two sides of a branch cut: log gives -pi and pi. Parts of 1e308 and 1e-320 break
  // formulas that square them. At 710 + 0.5i exp overflows, while cosh, about half as large, still
  // fits. A huge imaginary part is just an angle to exp and cosh, yet makes cos and sin overflow;
  // tan and tanh never do, as they tend to a limit.
  const Case cases[] = {
    {"exp", {0.5, 0.25}, {1.5974665191199127, 0.4079001700783598}, nullptr},
    {"exp", {-2.0, 3.0}, {-0.13398091492954262, 0.019098516261135196}, nullptr},
    {"exp", {-3.0, -0.0}, {0.049787068367863944, -0.0}, nullptr},
    {"exp", {-3.0, 0.0}, {0.049787068367863944, 0.0}, nullptr},
    {"exp", {1e-320, -1e-321}, {1.0, -1e-321}, nullptr},
    {"exp", {1e+308, 1e+308}, {0, 0}, "Overflow"},
    {"exp", {-1e+308, 2.0}, {-0.0, 0.0}, nullptr},
    {"exp", {2.0, -1e+308}, {-6.585931742047774, -3.350172103374963}, nullptr},
    {"exp", {0.0, 2.0}, {-0.4161468365471424, 0.9092974268256817}, nullptr},
    {"exp", {1.0, 1e-200}, {2.718281828459045, 2.718281828459045e-200}, nullptr},
    {"exp", {0.9, 0.3}, {2.349748600855098, 0.7268624197139755}, nullptr},
    {"exp", {710.0, 0.5}, {0, 0}, "Overflow"},
    {"exp", {-20.0, 1.0}, {1.113646054952022e-09, 1.7344009685137367e-09}, nullptr},
    {"log", {0.5, 0.25}, {-0.5815754049028404, 0.4636476090008061}, nullptr},
    {"log", {-2.0, 3.0}, {1.2824746787307684, 2.158798930342464}, nullptr},
    {"log", {-3.0, -0.0}, {1.0986122886681098, -3.141592653589793}, nullptr},
    {"log", {-3.0, 0.0}, {1.0986122886681098, 3.141592653589793}, nullptr},
    {"log", {1e-320, -1e-321}, {-736.8222852737684, -0.09947297692375433}, nullptr},
    {"log", {1e+308, 1e+308}, {709.542782232446, 0.7853981633974483}, nullptr},
    {"log", {-1e+308, 2.0}, {709.196208642166, 3.141592653589793}, nullptr},
    {"log", {2.0, -1e+308}, {709.196208642166, -1.5707963267948966}, nullptr},
    {"log", {0.0, 2.0}, {0.6931471805599453, 1.5707963267948966}, nullptr},
    {"log", {1.0, 1e-200}, {0.0, 1e-200}, nullptr},
    {"log", {0.9, 0.3}, {-0.05268025782891312, 0.3217505543966422}, nullptr},
    {"log", {710.0, 0.5}, {6.565265218001973, 0.0007042252356964322}, nullptr},
    {"log", {-20.0, 1.0}, {2.9969807136532847, 3.0916342578678506}, nullptr},
    {"log10", {0.5, 0.25}, {-0.25257498915995297, 0.20135959813668655}, nullptr},
    {"log10", {-2.0, 3.0}, {0.5569716761534184, 0.9375544629863746}, nullptr},
    {"log10", {-3.0, -0.0}, {0.47712125471966244, -1.3643763538418412}, nullptr},
    {"log10", {-3.0, 0.0}, {0.47712125471966244, 1.3643763538418412}, nullptr},
    {"log10", {1e-320, -1e-321}, {-319.99785263774123, -0.04320056497647601}, nullptr},
    {"log10", {1e+308, 1e+308}, {308.150514997832, 0.3410940884604603}, nullptr},
    {"log10", {-1e+308, 2.0}, {307.99999999999994, 1.3643763538418412}, nullptr},
    {"log10", {2.0, -1e+308}, {307.99999999999994, -0.6821881769209206}, nullptr},
    {"log10", {0.0, 2.0}, {0.30102999566398114, 0.6821881769209206}, nullptr},
    {"log10", {1.0, 1e-200}, {0.0, 4.3429448190325175e-201}, nullptr},
    {"log10", {0.9, 0.3}, {-0.022878745280337547, 0.13973449032377375}, nullptr},
    {"log10", {710.0, 0.5}, {2.851258456409606, 0.00030584113387997736}, nullptr},
    {"log10", {-20.0, 1.0}, {1.301572186310091, 1.3426796982550626}, nullptr},
    {"sqrt", {0.5, 0.25}, {0.7276733451126774, 0.17178037486125622}, nullptr},
    {"sqrt", {-2.0, 3.0}, {0.8959774761298381, 1.6741492280355401}, nullptr},
    {"sqrt", {-3.0, -0.0}, {0.0, -1.7320508075688772}, nullptr},
    {"sqrt", {-3.0, 0.0}, {0.0, 1.7320508075688772}, nullptr},
    {"sqrt", {1e-320, -1e-321}, {1.0012356355133176e-160, -4.983904733313116e-162}, nullptr},
    {"sqrt", {1e+308, 1e+308}, {1.09868411346781e+154, 4.5508986056222734e+153}, nullptr},
    {"sqrt", {-1e+308, 2.0}, {1e-154, 1e+154}, nullptr},
    {"sqrt", {2.0, -1e+308}, {7.071067811865475e+153, -7.071067811865475e+153}, nullptr},
    {"sqrt", {0.0, 2.0}, {1.0, 1.0}, nullptr},
    {"sqrt", {1.0, 1e-200}, {1.0, 5e-201}, nullptr},
    {"sqrt", {0.9, 0.3}, {0.9614268817883432, 0.15601810479959335}, nullptr},
    {"sqrt", {710.0, 0.5}, {26.645826840767356, 0.009382332231383681}, nullptr},
    {"sqrt", {-20.0, 1.0}, {0.11176849847069104, 4.473532407086194}, nullptr},
    {"cos", {0.5, 0.25}, {0.9051501505596068, -0.12110879604381165}, nullptr},
    {"cos", {-2.0, 3.0}, {-4.189625690968807, 9.109227893755337}, nullptr},
    {"cos", {-3.0, -0.0}, {-0.9899924966004454, -0.0}, nullptr},
    {"cos", {-3.0, 0.0}, {-0.9899924966004454, 0.0}, nullptr},
    {"cos", {1e-320, -1e-321}, {1.0, 0.0}, nullptr},
    {"cos", {1e+308, 1e+308}, {0, 0}, "Overflow"},
    {"cos", {-1e+308, 2.0}, {-3.3532786447904863, 1.644405780457218}, nullptr},
    {"cos", {2.0, -1e+308}, {0, 0}, "Overflow"},
    {"cos", {0.0, 2.0}, {3.7621956910836314, -0.0}, nullptr},
    {"cos", {1.0, 1e-200}, {0.5403023058681398, -8.414709848078964e-201}, nullptr},
    {"cos", {0.9, 0.3}, {0.6497928405997444, -0.2385389403848046}, nullptr},
    {"cos", {710.0, 0.5}, {1.1276259631570738, -3.141616203127456e-05}, nullptr},
    {"cos", {-20.0, 1.0}, {0.6297035269997224, 1.0728943483865476}, nullptr},
    {"sin", {0.5, 0.25}, {0.494485780933195, 0.22168816414957482}, nullptr},
    {"sin", {-2.0, 3.0}, {-9.15449914691143, -4.168906959966565}, nullptr},
    {"sin", {-3.0, -0.0}, {-0.1411200080598672, 0.0}, nullptr},
    {"sin", {-3.0, 0.0}, {-0.1411200080598672, -0.0}, nullptr},
    {"sin", {1e-320, -1e-321}, {1e-320, -1e-321}, nullptr},
    {"sin", {1e+308, 1e+308}, {0, 0}, "Overflow"},
    {"sin", {-1e+308, 2.0}, {-1.7057663229177449, -3.2326530972572876}, nullptr},
    {"sin", {2.0, -1e+308}, {0, 0}, "Overflow"},
    {"sin", {0.0, 2.0}, {0.0, 3.626860407847019}, nullptr},
    {"sin", {1.0, 1e-200}, {0.8414709848078965, 5.4030230586813976e-201}, nullptr},
    {"sin", {0.9, 0.3}, {0.8188417877871457, 0.1892928499474517}, nullptr},
    {"sin", {710.0, 0.5}, {6.798311107414321e-05, 0.5210953045467275}, nullptr},
    {"sin", {-20.0, 1.0}, {-1.4087481370443495, 0.4795785261477218}, nullptr},
    {"tan", {0.5, 0.25}, {0.504500702698564, 0.31242069250258875}, nullptr},
    {"tan", {-2.0, 3.0}, {0.003764025641504249, 1.00323862735361}, nullptr},
    {"tan", {-3.0, -0.0}, {0.1425465430742778, -0.0}, nullptr},
    {"tan", {-3.0, 0.0}, {0.1425465430742778, 0.0}, nullptr},
    {"tan", {1e-320, -1e-321}, {1e-320, -1e-321}, nullptr},
    {"tan", {1e+308, 1e+308}, {-0.0, 1.0}, nullptr},
    {"tan", {-1e+308, 2.0}, {0.028971929058804295, 0.978235050632822}, nullptr},
    {"tan", {2.0, -1e+308}, {-0.0, -1.0}, nullptr},
    {"tan", {0.0, 2.0}, {0.0, 0.9640275800758169}, nullptr},
    {"tan", {1.0, 1e-200}, {1.5574077246549023, 3.42551882081476e-200}, nullptr},
    {"tan", {0.9, 0.3}, {1.0162632860912912, 0.6643828469473254}, nullptr},
    {"tan", {710.0, 0.5}, {4.741391675041044e-05, 0.4621171585809825}, nullptr},
    {"tan", {-20.0, 1.0}, {-0.2407273479901684, 1.1717475060430786}, nullptr},
    {"cosh", {0.5, 0.25}, {1.0925708047319176, 0.12892104172809826}, nullptr},
    {"cosh", {-2.0, 3.0}, {-3.7245455049153224, -0.5118225699873846}, nullptr},
    {"cosh", {-3.0, -0.0}, {10.067661995777765, 0.0}, nullptr},
    {"cosh", {-3.0, 0.0}, {10.067661995777765, -0.0}, nullptr},
    {"cosh", {1e-320, -1e-321}, {1.0, -0.0}, nullptr},
    {"cosh", {1e+308, 1e+308}, {0, 0}, "Overflow"},
    {"cosh", {-1e+308, 2.0}, {0, 0}, "Overflow"},
    {"cosh", {2.0, -1e+308}, {-3.3532786447904863, -1.644405780457218}, nullptr},
    {"cosh", {0.0, 2.0}, {-0.4161468365471424, 0.0}, nullptr},
    {"cosh", {1.0, 1e-200}, {1.5430806348152437, 1.1752011936438013e-200}, nullptr},
    {"cosh", {0.9, 0.3}, {1.3690797160883372, 0.30335643492260156}, nullptr},
    {"cosh", {710.0, 0.5}, {9.802574250689392e+307, 5.355170720030244e+307}, nullptr},
    {"cosh", {-20.0, 1.0}, {131067936.90343815, -204126217.3879959}, nullptr},
    {"sinh", {0.5, 0.25}, {0.504895714387995, 0.2789791283502615}, nullptr},
    {"sinh", {-2.0, 3.0}, {3.59056458998578, 0.5309210862485197}, nullptr},
    {"sinh", {-3.0, -0.0}, {-10.017874927409903, -0.0}, nullptr},
    {"sinh", {-3.0, 0.0}, {-10.017874927409903, 0.0}, nullptr},
    {"sinh", {1e-320, -1e-321}, {1e-320, -1e-321}, nullptr},
    {"sinh", {1e+308, 1e+308}, {0, 0}, "Overflow"},
    {"sinh", {-1e+308, 2.0}, {0, 0}, "Overflow"},
    {"sinh", {2.0, -1e+308}, {-3.2326530972572876, -1.7057663229177449}, nullptr},
    {"sinh", {0.0, 2.0}, {-0.0, 0.9092974268256817}, nullptr},
    {"sinh", {1.0, 1e-200}, {1.1752011936438014, 1.5430806348152437e-200}, nullptr},
    {"sinh", {0.9, 0.3}, {0.9806688847667608, 0.42350598479137397}, nullptr},
    {"sinh", {710.0, 0.5}, {9.802574250689392e+307, 5.355170720030244e+307}, nullptr},
    {"sinh", {-20.0, 1.0}, {-131067936.90343815, 204126217.3879959}, nullptr},
    {"tanh", {0.5, 0.25}, {0.4854872810241353, 0.19805544995134958}, nullptr},
    {"tanh", {-2.0, 3.0}, {-0.965385879022133, -0.009884375038322495}, nullptr},
    {"tanh", {-3.0, -0.0}, {-0.9950547536867305, -0.0}, nullptr},
    {"tanh", {-3.0, 0.0}, {-0.9950547536867305, 0.0}, nullptr},
    {"tanh", {1e-320, -1e-321}, {1e-320, -1e-321}, nullptr},
    {"tanh", {1e+308, 1e+308}, {1.0, -0.0}, nullptr},
    {"tanh", {-1e+308, 2.0}, {-1.0, -0.0}, nullptr},
    {"tanh", {2.0, -1e+308}, {0.978235050632822, 0.028971929058804295}, nullptr},
    {"tanh", {0.0, 2.0}, {0.0, -2.185039863261519}, nullptr},
    {"tanh", {1.0, 1e-200}, {0.7615941559557649, 4.1997434161402614e-201}, nullptr},
    {"tanh", {0.9, 0.3}, {0.7481101788266167, 0.14357231774262788}, nullptr},
    {"tanh", {710.0, 0.5}, {1.0, 0.0}, nullptr},
    {"tanh", {-20.0, 1.0}, {-1.0, 7.726035185161155e-18}, nullptr},
    {"acos", {0.5, 0.25}, {1.069187473519396, -0.28139605624529274}, nullptr},
    {"acos", {-2.0, 3.0}, {2.141449111115996, -1.9833870299165355}, nullptr},
    {"acos", {-3.0, -0.0}, {3.141592653589793, 1.762747174039086}, nullptr},
    {"acos", {-3.0, 0.0}, {3.141592653589793, -1.762747174039086}, nullptr},
    {"acos", {1e-320, -1e-321}, {1.5707963267948966, 1e-321}, nullptr},
    {"acos", {1e+308, 1e+308}, {0.7853981633974483, -710.235929413006}, nullptr},
    {"acos", {-1e+308, 2.0}, {3.141592653589793, -709.889355822726}, nullptr},
    {"acos", {2.0, -1e+308}, {1.5707963267948966, 709.889355822726}, nullptr},
    {"acos", {0.0, 2.0}, {1.5707963267948966, -1.4436354751788103}, nullptr},
    {"acos", {1.0, 1e-200}, {9.999999999999999e-101, -1e-100}, nullptr},
    {"acos", {0.9, 0.3}, {0.6373839239615983, -0.48489484567067836}, nullptr},
    {"acos", {710.0, 0.5}, {0.0007042259341944498, -7.25841190262894}, nullptr},
    {"acos", {-20.0, 1.0}, {3.091571953227991, -3.689506990060717}, nullptr},
    {"asin", {0.5, 0.25}, {0.5016088532755008, 0.28139605624529274}, nullptr},
    {"asin", {-2.0, 3.0}, {-0.5706527843210994, 1.9833870299165355}, nullptr},
    {"asin", {-3.0, -0.0}, {-1.5707963267948966, -1.762747174039086}, nullptr},
    {"asin", {-3.0, 0.0}, {-1.5707963267948966, 1.762747174039086}, nullptr},
    {"asin", {1e-320, -1e-321}, {1e-320, -1e-321}, nullptr},
    {"asin", {1e+308, 1e+308}, {0.7853981633974483, 710.235929413006}, nullptr},
    {"asin", {-1e+308, 2.0}, {-1.5707963267948966, 709.889355822726}, nullptr},
    {"asin", {2.0, -1e+308}, {2e-308, -709.889355822726}, nullptr},
    {"asin", {0.0, 2.0}, {0.0, 1.4436354751788103}, nullptr},
    {"asin", {1.0, 1e-200}, {1.5707963267948966, 1e-100}, nullptr},
    {"asin", {0.9, 0.3}, {0.9334124028332983, 0.48489484567067836}, nullptr},
    {"asin", {710.0, 0.5}, {1.5700921008607023, 7.25841190262894}, nullptr},
    {"asin", {-20.0, 1.0}, {-1.5207756264330943, 3.689506990060717}, nullptr},
    {"atan", {0.5, 0.25}, {0.4842544903299662, 0.20058661813123432}, nullptr},
    {"atan", {-2.0, 3.0}, {-1.4099210495965755, 0.22907268296853878}, nullptr},
    {"atan", {-3.0, -0.0}, {-1.2490457723982544, -0.0}, nullptr},
    {"atan", {-3.0, 0.0}, {-1.2490457723982544, 0.0}, nullptr},
    {"atan", {1e-320, -1e-321}, {1e-320, -1e-321}, nullptr},
    {"atan", {1e+308, 1e+308}, {1.5707963267948966, 5e-309}, nullptr},
    {"atan", {-1e+308, 2.0}, {-1.5707963267948966, 0.0}, nullptr},
    {"atan", {2.0, -1e+308}, {1.5707963267948966, -1e-308}, nullptr},
    {"atan", {0.0, 2.0}, {1.5707963267948966, 0.5493061443340549}, nullptr},
    {"atan", {1.0, 1e-200}, {0.7853981633974483, 5e-201}, nullptr},
    {"atan", {0.9, 0.3}, {0.75764891077459, 0.16348161685166598}, nullptr},
    {"atan", {710.0, 0.5}, {1.569387877720495, 9.918642336250025e-07}, nullptr},
    {"atan", {-20.0, 1.0}, {-1.5209620005493156, 0.002487582713292021}, nullptr},
    {"acosh", {0.5, 0.25}, {0.28139605624529274, 1.069187473519396}, nullptr},
    {"acosh", {-2.0, 3.0}, {1.9833870299165355, 2.141449111115996}, nullptr},
    {"acosh", {-3.0, -0.0}, {1.762747174039086, -3.141592653589793}, nullptr},
    {"acosh", {-3.0, 0.0}, {1.762747174039086, 3.141592653589793}, nullptr},
    {"acosh", {1e-320, -1e-321}, {1e-321, -1.5707963267948966}, nullptr},
    {"acosh", {1e+308, 1e+308}, {710.235929413006, 0.7853981633974483}, nullptr},
    {"acosh", {-1e+308, 2.0}, {709.889355822726, 3.141592653589793}, nullptr},
    {"acosh", {2.0, -1e+308}, {709.889355822726, -1.5707963267948966}, nullptr},
    {"acosh", {0.0, 2.0}, {1.4436354751788103, 1.5707963267948966}, nullptr},
    {"acosh", {1.0, 1e-200}, {1e-100, 9.999999999999999e-101}, nullptr},
    {"acosh", {0.9, 0.3}, {0.48489484567067836, 0.6373839239615983}, nullptr},
    {"acosh", {710.0, 0.5}, {7.25841190262894, 0.0007042259341944498}, nullptr},
    {"acosh", {-20.0, 1.0}, {3.689506990060717, 3.091571953227991}, nullptr},
    {"asinh", {0.5, 0.25}, {0.4926756834207706, 0.2243284526346675}, nullptr},
    {"asinh", {-2.0, 3.0}, {-1.9686379257930964, 0.9646585044076028}, nullptr},
    {"asinh", {-3.0, -0.0}, {-1.8184464592320668, -0.0}, nullptr},
    {"asinh", {-3.0, 0.0}, {-1.8184464592320668, 0.0}, nullptr},
    {"asinh", {1e-320, -1e-321}, {1e-320, -1e-321}, nullptr},
    {"asinh", {1e+308, 1e+308}, {710.235929413006, 0.7853981633974483}, nullptr},
    {"asinh", {-1e+308, 2.0}, {-709.889355822726, 2e-308}, nullptr},
    {"asinh", {2.0, -1e+308}, {709.889355822726, -1.5707963267948966}, nullptr},
    {"asinh", {0.0, 2.0}, {1.3169578969248166, 1.5707963267948966}, nullptr},
    {"asinh", {1.0, 1e-200}, {0.881373587019543, 7.071067811865475e-201}, nullptr},
    {"asinh", {0.9, 0.3}, {0.8256497577388225, 0.22230829868815763}, nullptr},
    {"asinh", {710.0, 0.5}, {7.258412894494158, 0.000704224537200493}, nullptr},
    {"asinh", {-20.0, 1.0}, {-3.6907476555303655, 0.04989632254882295}, nullptr},
    {"atanh", {0.5, 0.25}, {0.5003700000525311, 0.3143981432077165}, nullptr},
    {"atanh", {-2.0, 3.0}, {-0.14694666622552977, 1.3389725222944935}, nullptr},
    {"atanh", {-3.0, -0.0}, {-0.34657359027997264, -1.5707963267948966}, nullptr},
    {"atanh", {-3.0, 0.0}, {-0.34657359027997264, 1.5707963267948966}, nullptr},
    {"atanh", {1e-320, -1e-321}, {1e-320, -1e-321}, nullptr},
    {"atanh", {1e+308, 1e+308}, {5e-309, 1.5707963267948966}, nullptr},
    {"atanh", {-1e+308, 2.0}, {-1e-308, 1.5707963267948966}, nullptr},
    {"atanh", {2.0, -1e+308}, {0.0, -1.5707963267948966}, nullptr},
    {"atanh", {0.0, 2.0}, {0.0, 1.1071487177940904}, nullptr},
    {"atanh", {1.0, 1e-200}, {230.60508288968455, 0.7853981633974483}, nullptr},
    {"atanh", {0.9, 0.3}, {0.9027294781610562, 0.7028238246901349}, nullptr},
    {"atanh", {710.0, 0.5}, {0.0014084509370565928, 1.5707953349267278}, nullptr},
    {"atanh", {-20.0, 1.0}, {-0.04991641756298176, 1.5682963476279175}, nullptr},
  };
  for (const Case& c : cases) {
    // The argument is always built as a complex number, even where its imaginary part is zero, so
    // that the sign of that zero reaches the function.
    const auto r = pycmath_call1(c.name, py_complex(c.z.re, c.z.im));
    const std::string what = std::string(c.name) + "(" + py_repr(py_complex(c.z.re, c.z.im)) + ")";
    // Rows that expect an error end here. The error is compared as text; an unexpected value would
    // be printed by the same call and shown as the difference.
    if (c.error) {
      EXPECT_EQ(show(r), c.error) << what;
      continue;
    }
    // The printed result is part of the message, so a call that fails without cause shows its
    // error and not just that there was no value.
    ASSERT_TRUE(r) << what << " " << show(r);
    ASSERT_TRUE(r->is_complex()) << what;
    // Each part is compared relative to its own size. The square root of -1e308 + 2i has a real
    // part of 1e-154 beside an imaginary part of 1e154; measured against the size of the whole
    // number, any tiny real part would pass.
    expect_close(r->complex_re(), c.expected.re, what + " real");
    expect_close(r->complex_im(), c.expected.im, what + " imag");
  }
}

TEST(PyCmath, EdgesAndErrors) {
  // Gives both parts explicitly, signed zeros included. The rows without it pass integers,
  // fractions and floats, which the functions must accept as complex numbers with no imaginary
  // part.
  const auto z = [](double re, double im) { return py_complex(re, im); };
  // The refusals of infinite and NaN arguments name the function that does the work: cos reports
  // cosh, sin sinh, tan tanh, asin asinh, atan atanh and log10 log. The predicates, phase and
  // polar do accept such arguments, and in polar an infinite part makes the modulus infinite even
  // beside NaN. An argument that is no complex number is a type error even for the unknown rect,
  // so here too conversion comes before the name. An integer too large for a double is a type
  // error as well, where the math functions report Overflow.
  check_rows({
      {pycmath_call1("sqrt", I(-1)), "1j"},
      {pycmath_call1("sqrt", z(-1.0, -0.0)), "-1j"},
      {pycmath_call1("sqrt", z(0.0, -0.0)), "-0j"},
      {pycmath_call1("sqrt", z(-0.0, 0.0)), "0j"},
      {pycmath_call1("sqrt", I(4)), "(2+0j)"},
      {pycmath_call1("exp", z(1000.0, 0.0)), "Overflow"},
      {pycmath_call1("exp", z(710.0, 0.0)), "Overflow"},
      {pycmath_call1("cosh", z(710.0, 0.0)), "(1.1169973830808555e+308+0j)"},  // e·cosh(709)
      {pycmath_call1("log", I(0)), "Value(\"math domain error\")"},
      {pycmath_call1("log10", z(-0.0, 0.0)), "Value(\"math domain error\")"},
      {pycmath_call1("log", F(1e-320)), "(-736.8272408909739+0j)"},
      {pycmath_call1("atanh", I(1)), "Value(\"math domain error\")"},
      {pycmath_call1("atanh", I(-1)), "Value(\"math domain error\")"},
      {pycmath_call1("atan", z(0.0, 1.0)), "Value(\"math domain error\")"},
      {pycmath_call1("sqrt", F(INFINITY)), "Unsupported(\"cmath.sqrt of an infinite or nan argument\")"},
      {pycmath_call1("cos", z(NAN, 0.0)), "Unsupported(\"cmath.cosh of an infinite or nan argument\")"},
      {pycmath_call1("sin", z(0.0, INFINITY)), "Unsupported(\"cmath.sinh of an infinite or nan argument\")"},
      {pycmath_call1("tan", z(0.0, NAN)), "Unsupported(\"cmath.tanh of an infinite or nan argument\")"},
      {pycmath_call1("log10", F(NAN)), "Unsupported(\"cmath.log of an infinite or nan argument\")"},
      {pycmath_call1("asin", F(INFINITY)), "Unsupported(\"cmath.asinh of an infinite or nan argument\")"},
      {pycmath_call1("atan", F(-INFINITY)), "Unsupported(\"cmath.atanh of an infinite or nan argument\")"},
      {pycmath_call1("atanh", F(-INFINITY)), "Unsupported(\"cmath.atanh of an infinite or nan argument\")"},
      {pycmath_call1("acos", F(NAN)), "Unsupported(\"cmath.acos of an infinite or nan argument\")"},
      {pycmath_call1("exp", z(-INFINITY, 0.0)), "Unsupported(\"cmath.exp of an infinite or nan argument\")"},
      {pycmath_call1("isnan", z(1.0, NAN)), "True"},
      {pycmath_call1("isnan", I(1)), "False"},
      {pycmath_call1("isfinite", z(INFINITY, 0.0)), "False"},
      {pycmath_call1("isfinite", Fr(1, 3)), "True"},
      {pycmath_call1("phase", I(-1)), "3.141592653589793"},
      {pycmath_call1("phase", z(-1.0, -0.0)), "-3.141592653589793"},
      {pycmath_call1("phase", z(NAN, 1.0)), "nan"},
      {pycmath_call1("polar", z(3.0, 4.0)), "(5.0, 0.9272952180016122)"},
      {pycmath_call1("polar", F(INFINITY)), "(inf, 0.0)"},
      {pycmath_call1("polar", z(NAN, -INFINITY)), "(inf, nan)"},
      {pycmath_call1("polar", z(INFINITY, NAN)), "(inf, nan)"},
      {pycmath_call1("polar", z(NAN, 1.0)), "(nan, nan)"},
      {pycmath_call1("polar", z(1.7e308, 1.7e308)), "Overflow"},
      {pycmath_call1("exp", S("1")), "Type(\"unsupported operand for exp\")"},
      {pycmath_call1("rect", S("1")), "Type(\"unsupported operand for rect\")"},
      {pycmath_call1("sqrt", pow_int(10, 400)), "Type(\"unsupported operand for sqrt\")"},
      {pycmath_call1("rect", I(1)), "Unsupported(\"cmath.rect\")"},
      {pycmath_call1("Exp", I(1)), "Unsupported(\"cmath.Exp\")"},
  });
}

// --- Through the expression evaluator ---

struct EvalRow {
  // One line of Python, evaluated as a whole.
  const char* source;
  // The repr of the result, or the error as Python names it. Called directly a domain error prints
  // as Value("..."), while here it reads "ValueError: ...".
  const char* expected;
};

// These rows check what the direct calls cannot: lookup in the module, evaluation of the arguments
// and the final text. In 10**30 + 0.5 the sum is already a double, so ceil returns that double's
// exact value and not 10**30 + 1. Negating 1+0j makes the imaginary zero negative, so the phase is
// -pi. Adding 0.1 ten times in a plain loop gives 0.9999999999999999, where fsum must give 1.0. In
// the last row the argument itself fails, and its error wins over the unknown function.
const EvalRow kMathLines[] = {
    {"math.sqrt(2)", "1.4142135623730951"},
    {"math.floor(-2.5)", "-3"},
    {"math.ceil(10**30 + 0.5)", "1000000000000000019884624838656"},
    {"math.log10(10**400)", "400.0"},
    {"math.trunc(-7.9)", "-7"},
    {"round(2.5)", "2"},
    {"round(-3.5)", "-4"},
    {"round(7)", "7"},
    {"math.comb(70, 35)", "112186277816662845432"},
    {"math.comb(5, -1)", "ValueError: k must be a non-negative integer"},
    {"math.gamma(-2)", "ValueError: math domain error"},
    {"math.hypot(3, 4)", "5.0"},
    {"math.atan2(-0.0, -1)", "-3.141592653589793"},
    {"math.fmod(-7, 3)", "-1.0"},
    {"math.fmod(5, 0)", "ValueError: math domain error"},
    {"math.isfinite(1e308 * 10)", "False"},
    {"math.exp(-math.inf)", "0.0"},
    {"math.degrees(math.pi)", "180.0"},
    {"math.fsum([0.1] * 10)", "1.0"},
    {"cmath.sqrt(-1)", "1j"},
    {"cmath.log(-1)", "3.141592653589793j"},
    {"cmath.phase(-(1+0j))", "-3.141592653589793"},
    {"cmath.polar(3 + 4j)", "(5.0, 0.9272952180016122)"},
    {"cmath.atanh(1)", "ValueError: math domain error"},
    {"cmath.isnan(math.nan * 1j)", "True"},
    // Deliberately unlike CPython: range errors carry no message, and one message for a missing argument.
    {"math.exp(1000)", "OverflowError: math range error"},
    {"math.sqrt()", "TypeError: sqrt() missing an argument"},
    // An unknown function converts its argument first, as a known one does.
    {"math.cbrt('8')", "TypeError: a number is required"},
    {"math.cbrt(8)", "Unsupported: math.cbrt"},
    {"math.cbrt(1 / 0)", "ZeroDivisionError: division by zero"},
};

TEST(PyMathEval, MatchesCPythonLines) {
  // A failing row is reported with its source line and the loop goes on, so one run shows all the
  // rows that differ.
  for (const EvalRow& row : kMathLines) EXPECT_EQ(pyeval::pyeval_line(row.source), row.expected) << row.source;
}

}  // namespace
}  // namespace telvar
