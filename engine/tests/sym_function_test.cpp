/*
 * Turns expressions into callable runtime values and checks what calls to them return, how the
 * expression is found again from the value, and which error a failed evaluation becomes. Functions
 * are built from a body and its parameter names, called through the runtime, and the result or
 * error is flattened to text for the tables. Two pieces of state lie outside the functions: a
 * bounded lookup table for each thread, and the working precision, which changes what later calls
 * return.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "mp_test_support.h"
#include "runtime/builtins.h"
#include "runtime/text.h"
#include "symbolic/numeric.h"
#include "sym_test_builders.h"

namespace telvar {
namespace {

using namespace sym_test;
using test_support::MpDefaultPrecision;

std::vector<PyValue> names_of(std::vector<const char*> names) {
  std::vector<PyValue> out;
  for (const char* n : names) out.push_back(py_str_new(n));
  return out;
}

// The result is unwrapped without a check, so a body that sym_make_function refuses must not come
// through here; the refusal test calls that function directly.
PyValue make(const ExprRef& e, std::vector<const char*> names) { return sym_make_function(e, names_of(names)).value(); }

// The result's repr, or the error's kind name and message.
std::string outcome(const PyResult& r) {
  if (r) return py_repr(*r);
  return std::string(py_error_kind_name(r.error().kind)) + ": " + r.error().message;
}

using SymFunction = MpDefaultPrecision;

TEST_F(SymFunction, LookupFindsOnlyLiveExpressionFunctions) {
  EXPECT_FALSE(sym_lambda_expr(py_int(3)));
  EXPECT_FALSE(sym_lambda_expr(py_str_new("x")));
  // Being callable is not enough: a function that was not made from an expression is not found.
  EXPECT_FALSE(sym_lambda_expr(test_support::fn([](double x) { return x; })));

  const ExprRef body = add({pw(s("x"), n(2)), s("y")});
  PyValue f = make(body, {"x", "y"});
  const auto found = sym_lambda_expr(f);
  ASSERT_TRUE(found);
  EXPECT_TRUE(sym_expr_eq(*found->expr, *body));
  ASSERT_EQ(found->names.size(), 2u);
  EXPECT_EQ(found->names[0].str_view(), "x");
  EXPECT_EQ(found->names[1].str_view(), "y");

  // The second handle must be taken before f is overwritten, or no handle would be left to keep
  // the function alive.
  const PyValue alias = f;
  f = py_none();
  EXPECT_TRUE(sym_lambda_expr(alias)) << "a second handle keeps the function alive";
}

// The refusal comes when the function is made, before any call. Only x is declared as a parameter,
// so y in x*y is a stray variable.
TEST_F(SymFunction, MakingRefusesStrayVariablesAndSpecialValues) {
  const auto cases = {
      std::pair{mul({s("x"), s("y")}), "unexpected variable y"},
      std::pair{add({s("x"), sym_atom(SymKind::NaN)}), "cannot evaluate NaN"},
      std::pair{mul({s("x"), sym_atom(SymKind::ComplexInfinity)}), "cannot evaluate ComplexInfinity"},
  };
  for (const auto& [e, message] : cases) {
    const auto r = sym_make_function(e, names_of({"x"}));
    ASSERT_FALSE(r) << sym_expr_str(*e);
    EXPECT_EQ(r.error().kind, PyErrorKind::Value);
    EXPECT_EQ(r.error().message, message);
  }
}

// With the table full of live functions the next one works but is not registered; a release
// makes room at the next registration. A fresh thread starts with an empty table.
TEST(SymFunctionTable, HoldsAtMost4096LiveFunctions) {
  std::thread([] {
    std::vector<PyValue> live;
    // Each handle is kept in live, because a dropped one would give up its slot and the table
    // would never fill. The loop fills it exactly, so the first and the last function are both
    // still found.
    for (std::size_t i = 0; i < k_lambda_table_max; ++i) live.push_back(make(mul({n(2), s("x")}), {"x"}));
    EXPECT_TRUE(sym_lambda_expr(live.front()));
    EXPECT_TRUE(sym_lambda_expr(live.back()));

    // Calling does not depend on the table: 3*x at 2.0 gives 6.0 although the lookup finds
    // nothing.
    const PyValue extra = make(mul({n(3), s("x")}), {"x"});
    EXPECT_FALSE(sym_lambda_expr(extra));
    const PyValue arg = py_float(2.0);
    EXPECT_EQ(outcome(py_call(extra, std::span(&arg, 1))), "6.0");

    // Dropping one handle makes room for the next function. The neighbour at index 11 is looked up
    // to show that reclaiming a slot leaves the other entries in place.
    live[10] = py_none();
    const PyValue next = make(s("x"), {"x"});
    EXPECT_TRUE(sym_lambda_expr(next));
    EXPECT_TRUE(sym_lambda_expr(live[11]));
  }).join();
}

TEST_F(SymFunction, CallsAt53Bits) {
  const ExprRef x = s("x");
  const ExprRef y = s("y");
  struct Case {
    ExprRef body;
    std::vector<const char*> names;
    std::vector<PyValue> args;
    std::string want;
  } cases[] = {
      {add({pw(x, n(2)), y}), {"x", "y"}, {py_int(3), py_float(0.5)}, "9.5"},
      {add({pw(x, n(2)), y}), {"x", "y"}, {py_int(3)}, "Value: the expression is not defined there (ValueError)"},
      {fn(SymFuncKind::Csc, x), {"x"}, {py_float(0.0)}, "Value: the expression is not defined there (ZeroDivisionError)"},
      {fn(SymFuncKind::Log, x), {"x"}, {py_float(-1.0)}, "Value: the expression is not real there"},
      {fn(SymFuncKind::Log, x), {"x"}, {py_float(0.0)}, "-inf"},
      {pw(x, n(1000)), {"x"}, {py_int(10)}, "inf"},
      {x, {"x"}, {py_int(1), py_int(2)}, "1.0"},
      {x, {"x"}, {py_int(1), py_str_new("a")}, outcome(py_to_f64(py_str_new("a")).error())},
      {x, {"x"}, {py_complex(1, 1)}, "Type: a number is required"},
  };
  // A missing argument only shows during evaluation, as a ValueError for the unbound y. A surplus
  // one is ignored if it is a number, so x called with 1 and 2 gives 1.0, but a string there fails
  // with the same error that py_to_f64 reports.
  for (const Case& c : cases) {
    const PyValue f = make(c.body, c.names);
    EXPECT_EQ(outcome(py_call(f, c.args)), c.want) << sym_expr_str(*c.body);
  }
}

// The error a call maps a division by zero to differs from what mpmath.taylor reports.
TEST(SymFunctionErrors, TwoMappings) {
  struct Case {
    SymEvalError kind;
    PyErrorKind plain_kind;
    const char* plain;
    const char* call;
  } cases[] = {
      {SymEvalError::ZeroDivision, PyErrorKind::ZeroDivision, "", "the expression is not defined there (ZeroDivisionError)"},
      {SymEvalError::Overflow, PyErrorKind::Value, "the expression is not defined there (OverflowError)",
       "the expression is not defined there (OverflowError)"},
      {SymEvalError::Value, PyErrorKind::Value, "the expression is not defined there (ValueError)",
       "the expression is not defined there (ValueError)"},
      {SymEvalError::NotReal, PyErrorKind::Value, "the expression is not real there",
       "the expression is not real there"},
  };
  // Only ZeroDivision differs: the plain mapping keeps that kind with an empty message, while a
  // call reports a Value error that names ZeroDivisionError in its text. The other rows have the
  // same text in both mappings.
  for (const Case& c : cases) {
    EXPECT_EQ(sym_eval_error(c.kind).kind, c.plain_kind);
    EXPECT_EQ(sym_eval_error(c.kind).message, c.plain);
    EXPECT_EQ(sym_call_eval_error(c.kind).kind, PyErrorKind::Value);
    EXPECT_EQ(sym_call_eval_error(c.kind).message, c.call);
  }
}

// Above 53 bits the literals are read at the precision the function was made at, and the result
// is an mpf rounded to the working precision.
TEST_F(SymFunction, CallsAboveFiftyThreeBitsUseTheStoredPrecision) {
  const ExprRef body = mul({n(1, 3), s("x")});
  const PyValue made_at_53 = make(body, {"x"});
  // The first function has to be made before this line, since the precision at making is what it
  // keeps. From here both functions are called at 200 bits and differ only in how 1/3 was read.
  mp_prec_set(200);
  const PyValue made_at_200 = make(body, {"x"});
  const PyValue three = py_int(3);

  const auto low = py_call(made_at_53, std::span(&three, 1));
  ASSERT_TRUE(low && low->kind() == PyKind::Mpf);
  // The expected value repeats the steps by hand: 1/3 as a 53-bit double, widened to 200 bits,
  // then multiplied by 3. That double is slightly below 1/3, so the product is 1 - 2**-54 and not
  // 1, which is also why the function made at 200 bits must differ.
  MpFloat want(200);
  mpfr_set_d(want.raw(), 1.0 / 3.0, MPFR_RNDN);
  mpfr_mul_ui(want.raw(), want.get(), 3, MPFR_RNDN);
  EXPECT_EQ(test_support::bits(py_as_mpf(*low).value), test_support::bits(want));

  const auto high = py_call(made_at_200, std::span(&three, 1));
  ASSERT_TRUE(high);
  EXPECT_NE(test_support::bits(py_as_mpf(*high).value), test_support::bits(want));

  // Lowering the precision does not rebuild the function: the result is the earlier 200-bit one
  // rounded to 100 bits.
  mp_prec_set(100);
  const auto rounded = py_call(made_at_200, std::span(&three, 1));
  ASSERT_TRUE(rounded);
  EXPECT_EQ(test_support::bits(py_as_mpf(*rounded).value),
            test_support::bits(mp_round_to_prec(py_as_mpf(*high).value, 100)));

  // The working precision is still 100 here, so these two calls show that the errors above 53 bits
  // read the same as those at 53.
  const PyValue z = py_complex(1, 1);
  EXPECT_EQ(outcome(py_call(made_at_200, std::span(&z, 1))), "Type: a number is required");
  const PyValue zero = py_int(0);
  EXPECT_EQ(outcome(py_call(make(fn(SymFuncKind::Csc, s("x")), {"x"}), std::span(&zero, 1))),
            "Value: the expression is not defined there (ZeroDivisionError)");
}

}  // namespace
}  // namespace telvar
