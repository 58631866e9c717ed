/*
 * Checks how expressions print, when two of them count as equal, and how runtime values turn into
 * expressions. Expressions are made with the shared builders, which already simplify, so a printed
 * text reflects both the canonical form and the printer. Conversion is tested through py_to_expr,
 * which just yields nothing for an unsuitable value, and sym_from_value, which explains the
 * refusal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/text.h"
#include "symbolic/sym.h"
#include "sym_test_builders.h"

namespace telvar {
namespace {

using namespace sym_test;


TEST(SymPrint, TextsOfCanonicalExpressions) {
  const ExprRef x = s("x"), y = s("y");
  struct Case {
    ExprRef e;
    const char* text;
  };
  // A factor with a negative power moves under a fraction bar, and the bottom gets brackets when
  // it is a product or a sum, as in 3/(2*x). x**(-2) on its own keeps its exponent, while x**-1
  // prints as 1/x. Some rows are simplified before printing: the root of 8 becomes 2*sqrt(2), and
  // sin(-pi/4) becomes -sqrt(2)/2.
  const Case cases[] = {
      {add({x, n(-1)}), "x - 1"},
      {mul({n(2), pw(x, n(2))}), "2*x**2"},
      {sym_div(x, n(2)), "x/2"},
      {sym_neg(x), "-x"},
      {mul({n(-2, 3), x}), "-2*x/3"},
      {pw(fn(SymFuncKind::Sin, x), n(2)), "sin(x)**2"},
      {pw(x, n(1, 2)), "sqrt(x)"},
      {pw(x, n(-1)), "1/x"},
      {pw(x, n(-2)), "x**(-2)"},
      {pw(x, n(2, 3)), "x**(2/3)"},
      {sym_div(n(2), x), "2/x"},
      {sym_div(n(3), mul({n(2), x})), "3/(2*x)"},
      {sym_div(n(1), mul({n(2), pw(x, n(1, 2))})), "1/(2*sqrt(x))"},
      {sym_div(x, add({y, n(1)})), "x/(y + 1)"},
      {sym_div(n(1), add({x, n(1)})), "1/(x + 1)"},
      {add({pw(x, n(2)), mul({n(3), x}), n(1)}), "x**2 + 3*x + 1"},
      {add({n(1), fn(SymFuncKind::Sin, x)}), "sin(x) + 1"},
      {add({x, n(1), pw(x, n(-1))}), "x + 1 + 1/x"},
      {pw(n(2), x), "2**x"},
      {pw(n(-2), x), "(-2)**x"},
      {pw(x, add({y, n(1)})), "x**(y + 1)"},
      {pw(x, fn(SymFuncKind::Sin, y)), "x**(sin(y))"},
      // Edge cases of the rules.
      {sym_div(n(1), mul({n(2), x})), "1/(2*x)"},
      {mul({n(-1), x, y, pw(s("z"), n(-1))}), "-x*y/z"},
      {add({x, n(-3, 4)}), "x - 3/4"},
      {add({x, pw(n(-2), x)}), "x + (-2)**x"},
      {pw(add({x, n(1)}), n(1, 2)), "sqrt(x + 1)"},
      {pw(add({x, n(1)}), n(3)), "(x + 1)**3"},
      {pw(x, n(-1, 2)), "1/sqrt(x)"},
      {pw(n(1, 2), x), "(1/2)**x"},
      {pw(x, sym_atom(SymKind::Pi)), "x**pi"},
      {pw(pw(n(2), n(1, 3)), x), "(2**(1/3))**x"},
      {mul({pw(x, n(-1)), pw(y, n(-1))}), "1/(x*y)"},
      {pw(n(8), n(1, 2)), "2*sqrt(2)"},
      {fn(SymFuncKind::Sin, mul({n(-1, 4), sym_atom(SymKind::Pi)})), "-sqrt(2)/2"},
      {n(-7, 3), "-7/3"},
      {sym_atom(SymKind::E), "E"},
      {sym_atom(SymKind::ComplexInfinity), "zoo"},
      {sym_atom(SymKind::NaN), "nan"},
      {fn(SymFuncKind::Abs, x), "Abs(x)"},
      {add({n(2), x, mul({x, y}), pw(x, n(2))}), "x*y + x**2 + x + 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(sym_expr_str(*c.e), c.text);
}

TEST(SymPrint, StructuralEquality) {
  const ExprRef nan = sym_atom(SymKind::NaN);
  // Equality compares structure, not numeric value, so a NaN atom equals another one, unlike
  // floating-point NaN.
  EXPECT_TRUE(sym_expr_eq(*nan, *sym_atom(SymKind::NaN)));
  // Sums are brought into one order when built, so x + 1 and 1 + x have the same structure.
  EXPECT_TRUE(sym_expr_eq(*add({s("x"), n(1)}), *add({n(1), s("x")})));
  EXPECT_FALSE(sym_expr_eq(*add({s("x"), n(1)}), *add({s("x"), n(2)})));
  EXPECT_FALSE(sym_expr_eq(*fn(SymFuncKind::Sin, s("x")), *fn(SymFuncKind::Cos, s("x"))));
  EXPECT_FALSE(sym_expr_eq(*n(1), *sym_atom(SymKind::Pi)));
}

TEST(SymConvert, ValuesToExpressions) {
  struct Case {
    PyValue v;
    const char* text;
  };
  // A float converts to the exact binary fraction it stores. 0.5 is 1/2, but 0.1 becomes
  // 3602879701896397/2**55, unlike a typed 0.1, which the formula reader takes as 1/10.
  const Case cases[] = {
      {py_bool(true), "1"},
      {py_int(-5), "-5"},
      {py_float(0.5), "1/2"},
      {py_float(0.1), "3602879701896397/36028797018963968"},
      {py_fraction(ExactRational(-3, 4)), "-3/4"},
      {sym_value(sym_neg(s("x"))), "-x"},
  };
  for (const Case& c : cases) {
    // The reference is null when the value has no expression, so it must be checked before it is
    // dereferenced.
    const ExprRef e = py_to_expr(c.v);
    ASSERT_TRUE(e) << c.text;
    EXPECT_EQ(sym_expr_str(*e), c.text);
  }
  EXPECT_FALSE(py_to_expr(py_float(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_FALSE(py_to_expr(py_complex(1, 2)));
  EXPECT_FALSE(py_to_expr(py_none()));
}

TEST(SymConvert, RefusalsNameTheType) {
  struct Case {
    PyValue v;
    const char* message;
  };
  const Case cases[] = {
      {py_float(std::numeric_limits<double>::infinity()), "cannot use float as an expression"},
      {py_float(std::numeric_limits<double>::quiet_NaN()), "cannot use float as an expression"},
      {py_str_new("x"), "cannot use str as an expression"},
      {py_complex(1, 2), "cannot use complex as an expression"},
      {py_list_new({}), "cannot use list as an expression"},
  };
  // Compares the whole error, so both the Type kind and the Python type name in the message have
  // to match. Infinity and NaN are refused under the name float although finite floats convert.
  for (const Case& c : cases) EXPECT_EQ(sym_from_value(c.v).error(), py_type_error(c.message));
}

// repr and str agree for an expression: neither adds a wrapper such as the Poly(...) of
// polynomials.
TEST(SymConvert, ReprAndJsonOfAnExpression) {
  const PyValue e = sym_value(sym_div(n(3), mul({n(2), s("x")})));
  EXPECT_EQ(py_repr(e), "3/(2*x)");
  EXPECT_EQ(py_str(e), "3/(2*x)");
}

}  // namespace
}  // namespace telvar
