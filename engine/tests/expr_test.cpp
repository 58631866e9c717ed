/*
 * Reads expression trees from small JSON texts and checks what the engine makes of them: the
 * message for a malformed node, the complex value, the error radius, the base-10 magnitude, the
 * sign and the search for log1p. Text passes through the JSON parser, then the node reader, then
 * the function under test. Two helpers throw when a step fails that ought to succeed, and two
 * others turn the outcome into a string for comparison. Tables of rows carry most cases, with
 * single checks beside them where a row's tolerance or shape does not fit. The tests share no
 * mutable state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "solve/expr.h"
#include "base/json.h"

namespace {

using telvar::Bindings;
using telvar::ComplexPair;
using telvar::ExprNode;
using telvar::expr_eval;
using telvar::expr_from_json;

constexpr double k_inf = std::numeric_limits<double>::infinity();

// Throws instead of asserting, because a gtest ASSERT needs a void function and this one returns
// the tree. gtest reports the exception as a failure of the running test and leaves that test at
// once, so later rows of a table are not tried.
ExprNode read(const std::string& json_text) {
  auto json = telvar::json_parse(json_text);
  if (!json) throw std::runtime_error("bad JSON in test: " + json_text);
  auto node = expr_from_json(*json);
  if (!node) throw std::runtime_error(json_text + ": " + node.error().message);
  return std::move(*node);
}

// Success comes back as "ok", so one string comparison serves rows that must fail and rows that
// must be accepted. A typo in a row's JSON gives a text that no row expects, and so still fails
// the test.
std::string read_error(const std::string& json_text) {
  auto json = telvar::json_parse(json_text);
  if (!json) return "bad JSON in test";
  auto node = expr_from_json(*json);
  return node ? "ok" : node.error().message;
}

// Equal, or within `tol` (so infinities compare as equal values).
bool close(double got, double want, double tol) { return got == want || std::abs(got - want) <= tol; }

ComplexPair eval(const std::string& json_text, const Bindings& b = {}) {
  auto v = expr_eval(read(json_text), b);
  if (!v) throw std::runtime_error(json_text + ": " + v.error().message);
  return *v;
}

// The tree goes through read(), which throws on a malformed node. Any message returned here
// therefore comes from evaluation, not from reading.
std::string eval_error(const std::string& json_text, const Bindings& b = {}) {
  auto v = expr_eval(read(json_text), b);
  return v ? "ok" : v.error().message;
}

// Pins the exact wording of reader errors and which key decides the kind of a node that carries
// several. A "k" that is no string does not claim the node, so the "n" beside it is read; a "k"
// that is a string but names no constant is an error.
TEST(ExprRead, MessagesAndKeyOrder) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Some rows fix easily missed details. 1e400 is well-formed JSON but exceeds a double, so it is
  // refused as a number. A power of three items still has its first item read, and a bad one fails
  // the node, although evaluation uses the last two. A function name that is no string is reported
  // as an empty name, hence the message ending in a space.
  const Case cases[] = {
      {R"([1])", "an expression node must be an object"},
      {R"({"n": 1e400})", "bad number"},
      {R"({"n": "1"})", "bad number"},
      {R"({"k": 5})", "unknown expression node"},
      {R"({"k": "tau"})", "unknown constant tau"},
      {R"({"c": 3})", "bad complex"},
      {R"({"s": 3})", "bad symbol"},
      {R"({"+": 3})", "bad list"},
      {R"({"*": [{"n": 1}, 7]})", "an expression node must be an object"},
      {R"({"^": [{"n": 1}]})", "bad power"},
      {R"({"^": []})", "bad power"},
      {R"({"^": [{"x": 1}, {"n": 1}, {"n": 2}]})", "unknown expression node"},
      {R"({"f": "sin"})", "unknown expression node"},
      {R"({"f": 3, "a": []})", "unsupported function "},
      {R"({"f": "Sin", "a": [{"n": 1}]})", "unsupported function Sin"},
      {R"({"f": "sin", "a": {}})", "bad list"},
      {R"({"f": "sin", "a": []})", "no argument for sin"},
      {R"({"f": "LambertW", "a": []})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 0}, {"n": 0}]})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"s": "k"}]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 1}]})", "unsupported LambertW branch 1"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 0.5}]})", "unsupported LambertW branch 0.5"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 1e20}]})", "unsupported LambertW branch 100000000000000000000"},
      {R"({"zz": 1})", "unknown expression node"},
      {R"({"k": 5, "n": 2})", "ok"},
      {R"({"q": "x", "s": "y"})", "ok"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": -1.0}]})", "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error(c.json), c.message) << c.json;

  auto list = telvar::expr_list_from_json(*telvar::json_parse(R"([{"n": 1}, {"s": "x"}])"));
  // Stops the test before the next line dereferences a result that holds no list.
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 2u);
  EXPECT_EQ(telvar::expr_list_from_json(*telvar::json_parse("{}")).error().message, "bad list");
}

// Shows what stands in for a missing or unusable part. In a quotient, a numerator that is no
// number counts as 0 and such a denominator as 1, so ["x", 4] is 0/4 = 0 and [3, "y"] is 3/1 = 3.
// A complex leaf with one item has imaginary part 0.
TEST(ExprRead, ReadsLeavesWithTheirDefaults) {
  EXPECT_EQ(eval(R"({"k": 5, "n": 2})").re, 2.0);
  EXPECT_EQ(eval(R"({"k": "pi"})").re, 3.141592653589793);
  EXPECT_EQ(eval(R"({"k": "e"})").re, 2.718281828459045);
  EXPECT_EQ(eval(R"({"q": ["x", 4]})").re, 0.0);
  EXPECT_EQ(eval(R"({"q": [3, "y"]})").re, 3.0);
  EXPECT_EQ(eval(R"({"q": [1, 4]})").re, 0.25);
  EXPECT_EQ(eval(R"({"q": "x", "s": "y"})", {{"y", 7}}).re, 7.0);  // "q" that is not a list is passed over
  const ComplexPair c1 = eval(R"({"c": [1]})");
  EXPECT_EQ(c1.re, 1.0);
  EXPECT_EQ(c1.im, 0.0);
  const ComplexPair c2 = eval(R"({"c": [1.5, -2]})");
  EXPECT_EQ(c2.re, 1.5);
  EXPECT_EQ(c2.im, -2.0);
  EXPECT_EQ(eval(R"({"^": [{"n": 9}, {"n": 2}, {"n": 3}]})").re, 8.0);  // the last two items
  // Trees copy deeply and stay usable after the original goes.
  ExprNode copy = read(R"({"^": [{"s": "x"}, {"n": 2}]})");
  { ExprNode original = copy; copy = original; }
  EXPECT_EQ(expr_eval(copy, {{"x", 3}})->re, 9.0);
}

TEST(ExprEval, ArithmeticAndCalls) {
  const Bindings b{{"x", 2.0}, {"y", -0.5}};
  EXPECT_EQ(eval(R"({"+": [{"s": "x"}, {"s": "y"}, {"n": 1}]})", b).re, 2.5);
  // An empty sum is 0 and an empty product 1, the neutral element of each, so neither is an error.
  EXPECT_EQ(eval(R"({"+": []})").re, 0.0);
  EXPECT_EQ(eval(R"({"*": []})").re, 1.0);
  EXPECT_EQ(eval(R"({"*": [{"s": "x"}, {"s": "y"}]})", b).re, -1.0);
  const ComplexPair i2 = eval(R"({"*": [{"c": [0, 1]}, {"c": [0, 1]}]})");
  EXPECT_EQ(i2.re, -1.0);
  EXPECT_EQ(i2.im, 0.0);
  EXPECT_EQ(eval_error(R"({"s": "z"})", b), "no value for z");
  // The unbound symbol sits inside a call inside a sum, and its message must come up through both
  // unchanged.
  EXPECT_EQ(eval_error(R"({"+": [{"n": 1}, {"f": "sin", "a": [{"s": "w"}]}]})", b), "no value for w");

  // Complex results from the principal branches (values from CPython's cmath, except where noted).
  struct Case {
    const char* json;
    double re, im;
  };
  const Case cases[] = {
      {R"({"f": "sin", "a": [{"c": [1, 2]}]})", 3.165778513216168, 1.9596010414216063},
      {R"({"f": "cos", "a": [{"c": [1, 2]}]})", 2.0327230070196656, -3.0518977991518},
      {R"({"f": "exp", "a": [{"c": [1, 2]}]})", -1.1312043837568135, 2.4717266720048188},
      {R"({"f": "tan", "a": [{"c": [1, 1]}]})", 0.2717525853195118, 1.0839233273386946},
      {R"({"f": "tan", "a": [{"n": 1}]})", 1.5574077246549023, 0},
      {R"({"f": "log", "a": [{"n": -1}]})", 0, 3.141592653589793},
      // On the cut beyond 1 the log term takes the other side from cmath: the imaginary parts of asin(2)
      // and acos(2) have the opposite signs of CPython's (both are values of the inverse).
      {R"({"f": "acos", "a": [{"n": 2}]})", 0, 1.3169578969248166},
      {R"({"f": "asin", "a": [{"n": 2}]})", 1.5707963267948966, -1.3169578969248166},
      {R"({"f": "asin", "a": [{"n": 0.5}]})", 0.5235987755982989, 0},
      {R"({"f": "atan", "a": [{"n": 1}]})", 0.7853981633974483, 0},
      {R"({"f": "sinh", "a": [{"c": [1, 5]}]})", 1.1752011936438014, 0},
      {R"({"f": "Abs", "a": [{"c": [3, -4]}]})", 5, 0},
      {R"({"f": "expm1", "a": [{"n": 1e-10}]})", 1.00000000005e-10, 0},
      {R"({"f": "log1p", "a": [{"n": -2}]})", 0, 3.141592653589793},
      {R"({"f": "LambertW", "a": [{"n": 1}]})", 0.5671432904097838, 0},
      {R"({"f": "LambertW", "a": [{"n": -0.1}, {"n": -1}]})", -3.577152063957297, 0},
      // (-8)^(1/3) is the principal complex root, 8^(1/3) the exact real one.
      {R"({"^": [{"n": -8}, {"q": [1, 3]}]})", 1.0000000000000002, 1.7320508075688772},
      {R"({"^": [{"n": 8}, {"q": [1, 3]}]})", 2, 0},
      {R"({"^": [{"n": 8}, {"q": [-1, 3]}]})", 0.5, 0},
      {R"({"^": [{"n": 0}, {"n": -1}]})", k_inf, 0},
      {R"({"^": [{"n": 0}, {"n": -0.5}]})", k_inf, 0},
      {R"({"^": [{"n": 0}, {"n": 0.5}]})", 0, 0},
      {R"({"^": [{"n": -2}, {"n": 3}]})", -8, 0},
      {R"({"^": [{"n": 0}, {"c": [1, 1]}]})", 0, 0},
      // log(x^y) as y ln x: 1e200^3 would overflow.
      {R"({"f": "log", "a": [{"^": [{"n": 1e200}, {"n": 3}]}]})", 1381.5510557964276, 0},
  };
  for (const Case& c : cases) {
    const ComplexPair v = eval(c.json);
    // The tolerance is relative, 4e-16 of the expected part, with a floor of 1e-16 for parts near
    // zero. The floor takes over below 0.25, since 0.25 × 4e-16 = 1e-16; for an expected 2 the
    // allowance is 8e-16.
    EXPECT_TRUE(close(v.re, c.re, std::max(std::abs(c.re) * 4e-16, 1e-16))) << c.json << " re " << v.re;
    EXPECT_TRUE(close(v.im, c.im, std::max(std::abs(c.im) * 4e-16, 1e-16))) << c.json << " im " << v.im;
  }
  // NaN is unequal to everything, itself included, so this case cannot be a row compared through
  // close().
  EXPECT_TRUE(std::isnan(eval(R"({"^": [{"n": 0}, {"c": [-1, 1]}]})").re));
  // The same power is in the table, but there 2 may be off by 8e-16; here it must be 2 to the last
  // bit.
  EXPECT_EQ(eval(R"({"^": [{"n": 8}, {"q": [1, 3]}]})").re, 2.0);  // exactly

  // The smallest nonzero imaginary part is enough for refusal: 1e-300 is not rounded away to make
  // the argument real.
  EXPECT_EQ(eval_error(R"({"f": "atan", "a": [{"c": [1, 1e-300]}]})"), "complex atan");
  EXPECT_EQ(eval_error(R"({"f": "LambertW", "a": [{"c": [1, 1e-6]}]})"), "LambertW of a complex number");
  EXPECT_EQ(eval_error(R"({"f": "LambertW", "a": [{"n": -0.5}]})"), "LambertW below -1/e has no real value");
}

// Squaring the parts directly would fail here: (3e300)² overflows to infinity and (3e-310)²
// vanishes to 0. An infinite part gives infinity even beside a NaN, as hypot does. The last case
// is the smallest positive double, whose reciprocal overflows, so scaling by a reciprocal would
// lose it.
TEST(ComplexAbs, AvoidsOverflowAndUnderflow) {
  EXPECT_EQ(telvar::complex_abs({3e300, 4e300}), 5e300);
  EXPECT_DOUBLE_EQ(telvar::complex_abs({3e-310, 4e-310}), 5e-310);
  EXPECT_EQ(telvar::complex_abs({1e300, 1}), 1e300);
  EXPECT_EQ(telvar::complex_abs({-k_inf, std::nan("")}), k_inf);
  EXPECT_EQ(telvar::complex_abs({0, -2}), 2.0);
  EXPECT_EQ(telvar::complex_abs({5e-324, 0}), 5e-324);
}

TEST(LambertW, BranchesAndDomain) {
  struct Case {
    double x;
    bool lower;
    double w;  // from mpmath.lambertw at 30 digits
  };
  // For x between -1/e and 0 the equation w·e^w = x has two real solutions, and `lower` picks the
  // one below -1. Hence -0.1 and -0.36 each appear twice, -0.1 giving about -0.112 and -3.577.
  const Case cases[] = {
      {1, false, 0.5671432904097838},       {10, false, 1.7455280027406994},
      {-0.1, false, -0.11183255915896297},  {-0.1, true, -3.577152063957297},
      {1e300, false, 684.2472086297608},    {-1e-300, true, -697.3227762954601},
      {-0.36, false, -0.8060843159708176},  {-0.36, true, -1.2227701339785062},
      {2.5, false, 0.958586356728703},      {0, false, 0},
      {2.718281828459045, false, 1},        {k_inf, false, k_inf},
  };
  for (const Case& c : cases) {
    auto w = telvar::lambert_w(c.x, c.lower);
    // The message is streamed only when the assertion fails, so error() is not touched on a good
    // result.
    ASSERT_TRUE(w) << c.x << ": " << w.error().message;
    // A purely relative tolerance: for the row with w = 0 it is 0, so that result must be exact.
    EXPECT_TRUE(close(*w, c.w, std::abs(c.w) * 1e-15)) << c.x << (c.lower ? " lower" : "") << " gives " << *w;
  }
  // This double is -1/e as closely as a double can hold it, the point where both branches meet at
  // -1. Both must give exactly -1 rather than reject the argument as out of range.
  EXPECT_EQ(*telvar::lambert_w(-0.36787944117144233, false), -1.0);
  EXPECT_EQ(*telvar::lambert_w(-0.36787944117144233, true), -1.0);
  EXPECT_EQ(telvar::lambert_w(-0.5, false).error().message, "LambertW below -1/e has no real value");
  EXPECT_EQ(telvar::lambert_w(-0.5, true).error().message, "LambertW below -1/e has no real value");
  EXPECT_EQ(telvar::lambert_w(0.1, true).error().message,
            "the lower branch of LambertW is real only for -1/e <= x < 0");
  EXPECT_EQ(telvar::lambert_w(std::nan(""), false).error().message, "LambertW of NaN");
}

TEST(ExprEvalBounded, RadiiFollowTheRules) {
  const Bindings b{{"x", 3.0}};
  constexpr double eps = 2.220446049250313e-16;
  auto leaf = telvar::expr_eval_bounded(read(R"({"s": "x"})"), b);
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->radius, 3 * eps);
  // A zero factor contributes its radius times the other moduli, not an infinite relative error.
  auto zero = telvar::expr_eval_bounded(read(R"({"*": [{"+": [{"n": 1}, {"n": -1}]}, {"n": 4}]})"), b);
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->re, 0.0);
  EXPECT_TRUE(std::isfinite(zero->radius));
  // The leaves 1 and -1 bring eps each and the addition 2 eps more, so the sum is 0 with radius 4
  // eps. Times the modulus 4 that is 16 eps. The radius of the 4 itself adds nothing, being
  // multiplied by the zero.
  EXPECT_DOUBLE_EQ(zero->radius, (2 * eps + eps * 2) * 4);
  // A negative power of a base indistinguishable from zero has no bound.
  auto pole = telvar::expr_eval_bounded(read(R"({"^": [{"+": [{"n": 1}, {"n": -1}]}, {"n": -1}]})"), b);
  ASSERT_TRUE(pole);
  EXPECT_EQ(pole->radius, k_inf);
  // Calls take their value from plain evaluation: the cube-root rule applies inside a call.
  auto call = telvar::expr_eval_bounded(read(R"({"f": "Abs", "a": [{"^": [{"n": 8}, {"q": [1, 3]}]}]})"), b);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->re, 2.0);
  EXPECT_EQ(telvar::expr_eval_bounded(read(R"({"s": "q"})"), b).error().message, "no value for q");
  EXPECT_TRUE(telvar::expr_value_resolved(read(R"({"*": [{"s": "x"}, {"n": 2}]})"), b));
  // Doubles near 1e20 are 16384 apart, so the 1 is lost and the sum comes out as 0 instead of 1.
  // The terms' rounding error dwarfs what is left, and the value counts as unresolved.
  EXPECT_FALSE(telvar::expr_value_resolved(read(R"({"+": [{"n": 1e20}, {"n": 1}, {"n": -1e20}]})"), b));
}

// Magnitudes are found from the structure of the tree, since the values themselves exceed a
// double: 1e300 × 1e300 gives 300 + 300 = 600, and (1e200)^3 gives 3 × 200 = 600. In a sum a
// dominant term decides, but two overflowing terms of equal size yield no magnitude. Zero has none
// either, and so neither has the empty sum.
TEST(ExprMagnitude, StructureWhereTheValueOverflows) {
  const Bindings b;
  const auto m = [&](const char* json) { return telvar::expr_log10_magnitude(read(json), b); };
  EXPECT_NEAR(*m(R"({"*": [{"n": 1e300}, {"n": 1e300}]})"), 600, 1e-9);
  EXPECT_NEAR(*m(R"({"+": [{"*": [{"n": 1e300}, {"n": 1e300}]}, {"n": 1}]})"), 600, 1e-9);
  EXPECT_FALSE(m(R"({"+": [{"*": [{"n": 1e300}, {"n": 1e300}]}, {"*": [{"n": 1e300}, {"n": 1e300}]}]})"));
  EXPECT_NEAR(*m(R"({"f": "exp", "a": [{"n": 2000}]})"), 2000 / std::log(10.0), 1e-9);
  EXPECT_NEAR(*m(R"({"^": [{"n": 1e200}, {"n": 3}]})"), 600, 1e-9);
  EXPECT_NEAR(*m(R"({"n": 0.001})"), -3, 1e-12);
  EXPECT_FALSE(m(R"({"n": 0})"));
  EXPECT_FALSE(m(R"({"+": []})"));

  // The sign also survives overflow: a product takes it from its factors, a sum from its dominant
  // term, and a whole power of a negative base from whether the exponent is odd or even. Zero has
  // no sign, nor has (-2)^0.5, which is not real.
  const auto s = [&](const char* json) { return telvar::expr_sign(read(json), b); };
  EXPECT_EQ(s(R"({"n": -2})"), -1);
  EXPECT_EQ(s(R"({"n": 0})"), std::nullopt);
  EXPECT_EQ(s(R"({"*": [{"n": -1e300}, {"n": 1e300}]})"), -1);
  EXPECT_EQ(s(R"({"+": [{"*": [{"n": -1e300}, {"n": 1e300}]}, {"n": 1}]})"), -1);
  EXPECT_EQ(s(R"({"^": [{"n": -1e300}, {"n": 3}]})"), -1);
  EXPECT_EQ(s(R"({"^": [{"n": -1e300}, {"n": 2}]})"), 1);
  EXPECT_EQ(s(R"({"^": [{"n": -2}, {"n": 0.5}]})"), std::nullopt);
  EXPECT_EQ(s(R"({"f": "exp", "a": [{"n": 1e6}]})"), 1);

  EXPECT_TRUE(telvar::expr_magnitude_reliable(read(R"({"*": [{"n": 1e300}, {"n": 1e300}]})"), b));
  EXPECT_TRUE(telvar::expr_magnitude_reliable(read(R"({"f": "exp", "a": [{"n": 2000}]})"), b));
  EXPECT_TRUE(telvar::expr_magnitude_reliable(read(R"({"^": [{"n": 1e200}, {"n": 3}]})"), b));
  // Unlike the three trees above, this one cancels: its large terms remove each other, and the
  // size of what remains is rounding error.
  EXPECT_FALSE(telvar::expr_magnitude_reliable(read(R"({"+": [{"n": 1e20}, {"n": 1}, {"n": -1e20}]})"), b));
}

// The search must go through the exponent of a power and the arguments of a call to reach the
// nested log1p. A plain log does not count as a match.
TEST(ExprHasLog1p, FindsItAnywhere) {
  EXPECT_TRUE(telvar::expr_has_log1p(read(R"({"^": [{"n": 2}, {"f": "sin", "a": [{"f": "log1p", "a": [{"n": 1}]}]}]})")));
  EXPECT_FALSE(telvar::expr_has_log1p(read(R"({"+": [{"f": "log", "a": [{"n": 1}]}, {"*": [{"s": "x"}]}]})")));
}

}  // namespace
