/*
 * Differentiates expressions with respect to x and compares the printed text of each result with a
 * literal. Because the comparison is on text, a case fixes both the derivative and the printer's
 * term order and spelling, so a change to either one shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "symbolic/sym.h"
#include "sym_test_builders.h"

namespace telvar {
namespace {

using namespace sym_test;

TEST(SymDiff, DerivativeTable) {
  const ExprRef x = s("x");
  const ExprRef y = s("y");
  struct Case {
    ExprRef e;
    const char* want;
  } cases[] = {
      {pw(x, n(2)), "2*x"},
      {pw(x, n(3)), "3*x**2"},
      {mul({n(3), x}), "3"},
      {y, "0"},
      {sym_atom(SymKind::Pi), "0"},
      {sym_atom(SymKind::ComplexInfinity), "nan"},
      {sym_atom(SymKind::NaN), "nan"},
      {pw(n(2), x), "2**x*log(2)"},
      {fn(SymFuncKind::Sin, mul({n(2), x})), "2*cos(2*x)"},
      {fn(SymFuncKind::Exp, pw(x, n(2))), "2*x*exp(x**2)"},
      {fn(SymFuncKind::Log, x), "1/x"},
      {fn(SymFuncKind::Abs, x), "x/Abs(x)"},
      {mul({y, fn(SymFuncKind::Sin, x)}), "y*cos(x)"},
      {fn(SymFuncKind::Sin, y), "0"},
      {fn(SymFuncKind::Cos, x), "-sin(x)"},
      {fn(SymFuncKind::Tan, x), "tan(x)**2 + 1"},
      {fn(SymFuncKind::Sec, x), "tan(x)*sec(x)"},
      {fn(SymFuncKind::Csc, x), "-csc(x)*cot(x)"},
      {fn(SymFuncKind::Cot, x), "-cot(x)**2 - 1"},
      {fn(SymFuncKind::Asin, x), "1/sqrt(-x**2 + 1)"},
      {fn(SymFuncKind::Acos, x), "-1/sqrt(-x**2 + 1)"},
      {fn(SymFuncKind::Atan, x), "1/(x**2 + 1)"},
      {fn(SymFuncKind::Sinh, x), "cosh(x)"},
      {fn(SymFuncKind::Cosh, x), "sinh(x)"},
      {fn(SymFuncKind::Tanh, x), "-tanh(x)**2 + 1"},
      {pw(x, x), "(log(x) + 1)*x**x"},
  };
  // sym_diff takes the variable by name, so y counts as a constant: y alone gives 0, and y*sin(x)
  // keeps y as a factor. The input is printed on failure because the rows have no names.
  for (const Case& c : cases) EXPECT_EQ(sym_expr_str(*sym_diff(*c.e, "x")), c.want) << sym_expr_str(*c.e);
}

}  // namespace
}  // namespace telvar
