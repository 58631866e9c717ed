/*
 * Applies binary operators to symbolic expressions and polynomials and compares the kind and
 * printed text of what comes back. The op helper folds the outcomes of sym_binop into one string,
 * so each table row is two operands, an operator and a text. The first two tests cover expressions
 * and polynomials, the third the largest power that is still expanded, and the last goes through
 * the runtime's own operators and float conversion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/arith.h"
#include "runtime/convert.h"
#include "runtime/text.h"
#include "symbolic/sym.h"
#include "sym_test_builders.h"

namespace telvar {
namespace {

using namespace sym_test;

PyValue ex(ExprRef e) { return sym_value(std::move(e)); }
PyValue x() { return ex(s("x")); }
// Coefficients run from the constant term upwards, so {1, 0, 1} is x**2 + 1 and {0, 1} is x.
PyValue poly_x(std::vector<std::int64_t> ks, const char* gen = "x") {
  std::vector<ExactRational> c;
  for (std::int64_t k : ks) c.emplace_back(k);
  return sym_poly_value(sym_poly_from_coeffs(std::move(c), py_str_new(gen)));
}

// The result's kind and text, or the error's message.
std::string op(const PyValue& a, const char* o, const PyValue& b) {
  // The result has two layers. The outer one is empty when sym_binop does not take the operands,
  // as for 1 + 2; the inner one holds a value or an error, so the outer layer has to be tested
  // first.
  const auto r = sym_binop(a, b, o);
  if (!r) return "not handled";
  if (!*r) return "error: " + r->error().message;
  return std::string((*r)->is_poly() ? "Poly " : "Expr ") + py_str(**r);
}

struct OpCase {
  PyValue a;
  const char* o;
  PyValue b;
  const char* want;
};

TEST(SymOperators, ExpressionRules) {
  const OpCase cases[] = {
      {x(), "/", py_int(0), "Expr zoo"},
      {x(), "/", py_float(0.0), "Expr zoo"},
      {ex(n(1)), "/", py_int(0), "Expr zoo"},
      {ex(n(0)), "/", py_int(0), "Expr zoo"},
      {py_int(1), "+", x(), "Expr x + 1"},
      {x(), "+", py_int(1), "Expr x + 1"},
      {x(), "-", x(), "Expr 0"},
      {py_int(2), "*", x(), "Expr 2*x"},
      {x(), "**", py_int(2), "Expr x**2"},
      {x(), "/", py_int(2), "Expr x/2"},
      {x(), "+", py_str_new("a"), "error: unsupported operand for +"},
      {py_float(NAN), "*", x(), "error: unsupported operand for *"},
      {py_int(1), "+", py_int(2), "not handled"},
  };
  for (const OpCase& c : cases) EXPECT_EQ(op(c.a, c.o, c.b), c.want) << py_str(c.a) << c.o << py_str(c.b);
}

TEST(SymOperators, PolynomialRules) {
  const PyValue p = poly_x({0, 1});
  // Builds pi*x with its coefficients in expr_coeffs, since pi is not an ExactRational.
  // PolyRef::adopt takes over the raw pointer, so nothing here deletes it.
  const PyValue irrational = [] {
    auto* q = new SymPoly();
    q->gen = py_str_new("x");
    q->expr_coeffs.emplace();
    q->expr_coeffs->push_back(n(0));
    q->expr_coeffs->push_back(sym_atom(SymKind::Pi));
    return sym_poly_value(PolyRef::adopt(q));
  }();
  // The result stays a Poly for +, - and * when the other side is a rational number or an
  // expression in the same generator. A division, another generator, an exponent of -1 or 1/2, or
  // an irrational coefficient gives a plain expression instead.
  const OpCase cases[] = {
      {poly_x({1, 0, 1}), "+", py_int(1), "Poly Poly(x**2 + 2, x, domain='QQ')"},
      {py_int(2), "*", p, "Poly Poly(2*x, x, domain='QQ')"},
      {p, "-", x(), "Poly Poly(0, x, domain='QQ')"},
      {p, "/", py_int(2), "Expr x/2"},
      {p, "+", ex(s("y")), "Expr x + y"},
      {p, "+", poly_x({0, 1}, "y"), "Expr x + y"},
      {p, "**", py_int(-1), "Expr 1/x"},
      {p, "**", py_fraction(ExactRational(1, 2)), "Expr sqrt(x)"},
      {py_int(2), "**", p, "Expr 2**x"},
      {irrational, "+", py_int(1), "Expr pi*x + 1"},
      {p, "+", py_str_new("a"), "error: cannot use str as an expression"},
  };
  for (const OpCase& c : cases) EXPECT_EQ(op(c.a, c.o, c.b), c.want) << py_str(c.a) << c.o << py_str(c.b);
}

TEST(SymOperators, PolynomialPowerLimit) {
  // (x + 1)**512 is expanded to 513 coefficients. At 513 there is no error: the result is an
  // expression that keeps the power unexpanded.
  const PyValue p = poly_x({1, 1});
  const auto at512 = sym_binop(p, py_int(512), "**");
  ASSERT_TRUE(at512 && *at512);
  ASSERT_TRUE((*at512)->is_poly());
  EXPECT_EQ(py_as_poly(**at512).coeffs.size(), 513u);
  const auto at513 = sym_binop(p, py_int(513), "**");
  ASSERT_TRUE(at513 && *at513);
  ASSERT_TRUE((*at513)->is_expr());
  EXPECT_EQ(py_as_expr(**at513).kind, SymKind::Pow);
}

TEST(SymOperators, RuntimeOperatorsReachThem) {
  const PyResult q = py_truediv(x(), py_int(0));
  ASSERT_TRUE(q);
  EXPECT_EQ(py_str(*q), "zoo");
  const PyResult neg = py_neg(x());
  ASSERT_TRUE(neg);
  EXPECT_EQ(py_str(*neg), "-x");
  EXPECT_EQ(py_to_f64(ex(n(1, 2))).value(), 0.5);
}

}  // namespace
}  // namespace telvar
