// Expansion of expressions and integration in one or more variables, indefinite and definite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/methods.h"
#include "runtime/text.h"
#include "symbolic/sym.h"
#include "symbolic/symparse.h"
#include "sym_test_builders.h"

namespace telvar {
namespace {

using namespace sym_test;

ExprRef typed(std::string_view text) { return *symparse_read(text); }

TEST(SymExpand, MultipliesOutProductsAndPowersOfSums) {
  const ExprRef x = s("x");
  struct Case {
    ExprRef e;
    const char* want;
  } cases[] = {
      {typed("(x + 1)*(x - 1)"), "x**2 - 1"},
      {typed("(x + y)**2"), "2*x*y + x**2 + y**2"},
      {typed("2*(x + 1)"), "2*x + 2"},
      {typed("sin((x + 1)**2)"), "sin(x**2 + 2*x + 1)"},
      {typed("(x + 1)**2*(x - 1)"), "x**3 + x**2 - x - 1"},
      {typed("(x + 1)**(-2)"), "(x + 1)**(-2)"},
      {typed("sqrt(x + 1)"), "sqrt(x + 1)"},
      {typed("x**2 + y"), "x**2 + y"},
      {pw(add({x, n(1)}), n(65)), "(x + 1)**65"},
  };
  for (const Case& c : cases) EXPECT_EQ(sym_expr_str(**sym_expand(*c.e)), c.want) << sym_expr_str(*c.e);
  // The largest power multiplied out: 65 terms, the middle coefficient C(64, 32).
  const ExprRef big = *sym_expand(*pw(add({x, n(1)}), n(64)));
  ASSERT_EQ(big->kind, SymKind::Add);
  EXPECT_EQ(big->args.size(), 65u);
  EXPECT_NE(sym_expr_str(*big).find("1832624140942590534*x**32"), std::string::npos);
}

TEST(SymExpand, RefusesAnExpansionOfMoreThanAHundredThousandTermProducts) {
  // (x+y+z+t)**64 would form millions of term products and run for a minute: refused instead.
  const auto refused = sym_expand(*typed("(x + y + z + t)**64"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "sympy.expand of more than 100000 term products");
  const PyResult r = py_expr_method(sym_value(typed("(x + y + z + t)**64 + x")), "integrate", std::vector<PyValue>{py_str_new("x")});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "sympy.expand of more than 100000 term products");
  // Well inside the bound: 165 terms of degree 8.
  const auto fine = sym_expand(*typed("(x + y + z + t)**8"));
  ASSERT_TRUE(fine);
  EXPECT_EQ((*fine)->args.size(), 165u);
}

// The integral's text, or "error: " and its message.
std::string integral(std::string_view text, std::vector<PyValue> args) {
  const PyResult r = py_expr_method(sym_value(typed(text)), "integrate", args);
  if (!r) return "error: " + r.error().message;
  return py_repr(*r);
}

TEST(SymIntegrate, PolynomialAndElementaryTerms) {
  const PyValue x = py_str_new("x");
  const PyValue y = py_str_new("y");
  // The values agree with an independent computer-algebra system; the texts are this printer's.
  struct Case {
    std::string_view text;
    std::vector<PyValue> args;
    const char* want;
  } cases[] = {
      {"x**2", {x}, "x**3/3"},
      {"2*x + 1", {py_tuple_new({x, py_int(0), py_int(1)})}, "2"},
      {"x**2", {py_tuple_new({x, sym_value(s("y")), py_int(2)})}, "-y**3/3 + 8/3"},
      {"x", {x, x}, "x**3/6"},
      {"y", {x}, "x*y"},
      {"5", {x}, "5*x"},
      {"x*y", {x, sym_value(s("y"))}, "x**2*y**2/4"},
      {"sin(2*x)", {x}, "-cos(2*x)/2"},
      {"3*exp(x)", {x}, "3*exp(x)"},
      {"e**(2*x)", {x}, "exp(2*x)/2"},
      {"sin(x) + x", {x}, "x**2/2 - cos(x)"},
      {"y*cos(3*x + 1)", {x}, "y*sin(3*x + 1)/3"},
      {"(x + 1)**2*y + exp(2*x + y)", {x}, "y*x**3/3 + y*x**2 + x*y + exp(y + 2*x)/2"},
      {"x*sin(x)", {x}, "error: integrate of a non-polynomial"},
      {"sin(x**2)", {x}, "error: integrate of a non-polynomial"},
      {"1/x", {x}, "error: integrate of a non-polynomial"},
      {"sin(x)**2", {x}, "error: integrate of a non-polynomial"},
      {"tan(x)", {x}, "error: integrate of a non-polynomial"},
      {"exp(x) + 1/x", {x}, "error: integrate of a non-polynomial"},
      {"x", {}, "error: integrate without a variable"},
      {"x", {py_int(1)}, "error: a variable is expected"},
      {"x", {py_tuple_new({x, py_str_new("a"), py_int(1)})}, "error: cannot use str as an expression"},
  };
  for (const Case& c : cases) EXPECT_EQ(integral(c.text, c.args), c.want) << c.text;
}

TEST(SymIntegrate, ExpOfASymbolicSlopeDividesByIt) {
  // exp(k*x) in x: the slope k may be any expression free of x.
  const ExprRef k = s("k");
  const ExprRef e = fn(SymFuncKind::Exp, mul({k, s("x")}));
  const PyResult r = py_expr_method(sym_value(e), "integrate", std::vector<PyValue>{py_str_new("x")});
  ASSERT_TRUE(r);
  EXPECT_TRUE(sym_expr_eq(py_as_expr(*r), *mul({e, pw(k, n(-1))})));
}

}  // namespace
}  // namespace telvar
