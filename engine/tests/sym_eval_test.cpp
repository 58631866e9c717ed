/*
 * Evaluates expressions to doubles with two evaluators and compares them on the same inputs: the
 * strict one gives a value or nothing, the lenient one a value or an error code. Both outcomes are
 * turned into text, so a table row can hold a number, an infinity or a failure for each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "symbolic/sym.h"
#include "sym_test_builders.h"

namespace telvar {
namespace {

using namespace sym_test;

// "none" or the value for the strict evaluator; the error code or the value for the lenient one.
std::string strict_at(const ExprRef& e, double x) {
  // Only x is bound, so x*y has no value here and gives "none", and "error 2" from the lenient
  // evaluator.
  const SymBinding b[] = {{"x", x}};
  const auto v = sym_expr_eval_f64(*e, b);
  return v ? std::to_string(*v) : "none";
}
// The error is printed as its integer, so renumbering the enumerators changes the expected texts.
std::string lenient_at(const ExprRef& e, double x) {
  const SymBinding b[] = {{"x", x}};
  const auto v = sym_expr_eval_f64_lenient(*e, b);
  return v ? std::to_string(*v) : "error " + std::to_string(static_cast<int>(v.error()));
}

// Codes: 0 ZeroDivision, 2 Value, 3 NotReal.
TEST(SymEval, StrictAndLenientTable) {
  const ExprRef x = s("x");
  struct Case {
    ExprRef e;
    double at;
    const char* strict;
    const char* lenient;
  } cases[] = {
      {add({pw(x, n(2)), n(1)}), 3, "10.000000", "10.000000"},
      {sym_sqrt(x), -1, "none", "error 3"},
      {sym_sqrt(x), 4, "2.000000", "2.000000"},
      {pw(x, n(1, 3)), -8, "none", "error 3"},
      {pw(x, n(-1)), 0, "none", "error 0"},
      {fn(SymFuncKind::Log, x), 0, "none", "-inf"},
      {fn(SymFuncKind::Log, x), -1, "none", "error 3"},
      {fn(SymFuncKind::Csc, x), 0, "none", "error 0"},
      {fn(SymFuncKind::Cot, x), 0, "none", "error 0"},
      {fn(SymFuncKind::Sec, x), 2, "-2.402998", "-2.402998"},
      {fn(SymFuncKind::Asin, x), 2, "none", "error 3"},
      {pw(x, n(1000)), 10, "inf", "inf"},
      {mul({x, s("y")}), 1, "none", "error 2"},
      {sym_atom(SymKind::ComplexInfinity), 1, "none", "error 2"},
      {pw(x, n(3000000000LL)), 1, "none", "1.000000"},
      {pw(x, n(-3000000000LL)), 0, "none", "error 0"},
  };
  // The evaluators part on two rows where the lenient one still has a value: log(0) is -inf, and
  // x**3000000000 at 1 is 1. Overflow is no failure in either: 10**1000 through x gives inf.
  for (const Case& c : cases) {
    EXPECT_EQ(strict_at(c.e, c.at), c.strict) << sym_expr_str(*c.e);
    EXPECT_EQ(lenient_at(c.e, c.at), c.lenient) << sym_expr_str(*c.e);
  }
}

TEST(SymEval, NumbersAndConstants) {
  // 10**400 has no double: the strict evaluator has no value while x**1000 overflows to inf.
  EXPECT_FALSE(sym_expr_eval_f64(*pw(n(10), n(400))));
  EXPECT_EQ(sym_expr_eval_f64(*n(1, 3)), 1.0 / 3.0);
  EXPECT_EQ(sym_expr_eval_f64(*sym_atom(SymKind::Pi)), 3.141592653589793);
  EXPECT_EQ(sym_expr_eval_f64_lenient(*sym_atom(SymKind::E)).value(), 2.718281828459045);
}

}  // namespace
}  // namespace telvar
