// mpmath.diff and mpmath.taylor through the module's entry point, on plain function values and on
// expression functions made in C++.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mp_test_support.h"
#include "runtime/arith.h"
#include "runtime/text.h"
#include "evaluator/pyeval.h"
#include "symbolic/numeric.h"
#include "sym_test_builders.h"

namespace telvar {
namespace {

using namespace sym_test;
using test_support::call;
using SymMpmathDiff = test_support::MpDefaultPrecision;

std::string shown(const PyResult& r) {
  if (r) return py_repr(*r);
  return std::string(py_error_kind_name(r.error().kind)) + ": " + r.error().message;
}

PyValue expr_fn(const ExprRef& e, std::vector<const char*> names) {
  std::vector<PyValue> ns;
  for (const char* n : names) ns.push_back(py_str_new(n));
  return sym_make_function(e, ns).value();
}

// x**3 with the runtime's own power, so it works on mpf arguments too.
PyValue cube() {
  return py_function_new([](std::span<const PyValue> args) { return py_pow(args[0], py_int(3)); });
}

PyValue failing() {
  return py_function_new([](std::span<const PyValue>) -> PyResult { return py_value_error("no"); });
}

PyValue F(double v) { return py_float(v); }
PyValue I(std::int64_t v) { return py_int(v); }
PyValue L(std::vector<PyValue> items) { return py_list_new(std::move(items)); }

TEST_F(SymMpmathDiff, PlainFunctionsAt53Bits) {
  const PyValue f = cube();
  struct Case {
    PyResult got;
    std::string want;
  } cases[] = {
      // Ridders' steps run in CPython give these digits.
      {call("diff", {f, F(2.0)}), "11.999999999999986"},
      {call("diff", {test_support::fn([](double x) { return std::sin(x); }), F(1.0)}), "0.5403023058681388"},
      {call("diff", {f, F(2.0), I(0)}), "8.0"},
      {call("diff", {f, F(2.0)}, {{"n", L({I(0)})}}), "8.0"},
      {call("diff", {f, L({F(2.0)})}), "11.999999999999986"},
      {call("diff", {f, F(2.0), F(-3)}), "8.0"},
      {call("diff", {f}), "Type: diff() needs a point"},
      {call("diff", {f, F(2.0), I(2)}), "Unsupported: mpmath.diff of higher order of a function with no expression"},
      {call("diff", {f, F(2.0), I(1000000000)}),
       "Unsupported: mpmath.diff of higher order of a function with no expression"},
      {call("diff", {f, L({F(1.0), F(2.0)})}),
       "Unsupported: mpmath.diff of higher order of a function with no expression"},
      {call("diff", {f, L({F(1.0), F(2.0)}), I(1)}), "Type: diff(): the orders do not match the point"},
      {call("diff", {f, py_str_new("a")}), shown(py_to_f64(py_str_new("a")).error())},
      {call("diff", {I(3), F(2.0)}), "Type: object is not callable"},
      {call("diff", {failing(), F(2.0)}), "Value: no"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.got), c.want);
}

TEST_F(SymMpmathDiff, ExpressionFunctionsAt53Bits) {
  const ExprRef x = s("x"), y = s("y");
  const PyValue f = expr_fn(pw(x, n(3)), {"x"});
  const PyValue g = expr_fn(mul({pw(x, n(2)), y}), {"x", "y"});
  struct Case {
    PyResult got;
    std::string want;
  } cases[] = {
      {call("diff", {f, F(2.0)}), "12.0"},
      {call("diff", {f, F(2.0), I(0)}), "8.0"},
      {call("diff", {f, F(2.0)}, {{"n", L({I(0)})}}), "8.0"},
      {call("diff", {f, F(2.0), F(2.7)}), "12.0"},
      {call("diff", {f, F(2.0), I(4)}), "0.0"},
      {call("diff", {g, L({F(1.0), F(2.0)})}), "4.0"},
      {call("diff", {g, L({F(1.0), F(2.0)}), L({I(1), I(1)})}), "2.0"},
      // Two names against one coordinate: no expression.
      {call("diff", {g, F(1.0), I(2)}), "Unsupported: mpmath.diff of higher order of a function with no expression"},
      {call("diff", {f, F(2.0), I(1000000000)}), "Unsupported: mpmath.diff order above 1000"},
      {call("diff", {expr_fn(fn(SymFuncKind::Log, x), {"x"}), F(-1.0)}), "Value: the expression is not real there"},
      {call("taylor", {expr_fn(fn(SymFuncKind::Exp, x), {"x"}), I(0), I(3)}), "[1.0, 1.0, 0.5, 0.16666666666666666]"},
      {call("taylor", {f, I(0)}, {{"n", I(3)}}), "Type: taylor() needs an order"},
      {call("taylor", {f, py_str_new("a")}), "Type: taylor() needs an order"},
      {call("taylor", {g, I(0), I(3)}), "Unsupported: mpmath.taylor of several variables"},
      {call("taylor", {f, I(0), I(1000000000)}), "Unsupported: mpmath.taylor order above 1000"},
      {call("taylor", {expr_fn(fn(SymFuncKind::Log, x), {"x"}), I(0), I(2)}), "ZeroDivision: "},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.got), c.want);
}

// Above 53 bits: the plain path's central difference at 2p + 40 bits puts the working precision
// back whatever happens; the expression path differentiates exactly.
TEST_F(SymMpmathDiff, AboveFiftyThreeBits) {
  mp_prec_set(100);
  const auto cubed = call("diff", {cube(), I(2)});
  ASSERT_TRUE(cubed && cubed->is_mpf()) << shown(cubed);
  EXPECT_EQ(mpfr_cmp_ui(py_as_mpf(*cubed).value.get(), 12), 0);
  EXPECT_EQ(mp_prec_get(), 100u);

  // mpmath 1.2.1 at prec 100: diff(exp, 1) equals e at that precision.
  const PyValue exp_fn = py_function_new([](std::span<const PyValue> args) { return call("exp", {args[0]}); });
  const auto e = call("diff", {exp_fn, L({I(1)})});
  ASSERT_TRUE(e && e->is_mpf()) << shown(e);
  MpFloat want(100);
  mpfr_set_ui(want.raw(), 1, MPFR_RNDN);
  mpfr_exp(want.raw(), want.get(), MPFR_RNDN);
  EXPECT_EQ(test_support::bits(py_as_mpf(*e).value), test_support::bits(want));

  EXPECT_EQ(shown(call("diff", {failing(), I(2)})), "Value: no");
  EXPECT_EQ(mp_prec_get(), 100u);

  // The step 2**(-10 - p) has no double from p = 1065 bits on; it is made at the raised precision.
  mp_prec_set(1100);
  const auto fine = call("diff", {cube(), I(2)});
  ASSERT_TRUE(fine && fine->is_mpf()) << shown(fine);
  EXPECT_EQ(mpfr_cmp_ui(py_as_mpf(*fine).value.get(), 12), 0);
  EXPECT_EQ(mp_prec_get(), 1100u);
  mp_prec_set(100);

  const ExprRef x = s("x"), y = s("y");
  const auto second = call("diff", {expr_fn(fn(SymFuncKind::Exp, mul({n(2), x})), {"x"}), I(0), I(2)});
  ASSERT_TRUE(second && second->is_mpf()) << shown(second);
  EXPECT_EQ(mpfr_cmp_ui(py_as_mpf(*second).value.get(), 4), 0);
  const auto mixed = call("diff", {expr_fn(mul({x, pw(y, n(2))}), {"x", "y"}), L({I(1), I(3)}), L({I(1), I(1)})});
  ASSERT_TRUE(mixed) << shown(mixed);
  EXPECT_EQ(mpfr_cmp_ui(py_as_mpf(*mixed).value.get(), 6), 0);
  // The exact derivatives reach 0 after four steps; the rest is not computed.
  EXPECT_EQ(shown(call("diff", {expr_fn(pw(x, n(3)), {"x"}), I(2), I(1000)})), "mpf('0.0')");
}

// Through the expression evaluator; the first digits are those of the Ridders steps run in CPython.
TEST_F(SymMpmathDiff, EvaluatorLines) {
  struct Row {
    const char* source;
    const char* expected;
  } rows[] = {
      {"mpmath.diff(lambda x: x**3, 2.0)", "11.999999999999986"},
      {"mpmath.diff(lambda x: x**3, 2.0, 0)", "8.0"},
      {"mpmath.diff(lambda x: x**3, 2.0, 2)", "Unsupported: mpmath.diff of higher order of a function with no expression"},
  };
  for (const Row& r : rows) EXPECT_EQ(pyeval::pyeval_line(r.source), r.expected) << r.source;
}

}  // namespace
}  // namespace telvar
