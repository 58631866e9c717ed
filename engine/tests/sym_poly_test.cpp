/*
 * Exercises polynomials in one generator, from collecting coefficients out of an expression to
 * printing, methods and arithmetic. A polynomial holds either rational coefficients or, when some
 * are not rational, expressions in expr_coeffs, and the print test covers both forms. The helpers
 * turn results into text so that the tables can compare strings. Coefficient lists on the C++ side
 * run from the constant term upwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/methods.h"
#include "runtime/text.h"
#include "symbolic/sym.h"
#include "sym_test_builders.h"

namespace telvar {
namespace {

using namespace sym_test;


// The collected coefficients as texts, or "none".
std::string collected(const ExprRef& e) {
  // An empty result means that the expression is no polynomial in x within the size limit. Other
  // symbols are allowed and end up inside the coefficients.
  const auto c = sym_to_poly(*e, "x");
  if (!c) return "none";
  std::string out;
  for (const ExprRef& k : *c) out += (out.empty() ? "" : ", ") + sym_expr_str(*k);
  return "[" + out + "]";
}

// An empty list is the zero polynomial.
PyValue poly(std::vector<ExactRational> coeffs, const char* gen = "x") {
  return sym_poly_value(sym_poly_from_coeffs(std::move(coeffs), py_str_new(gen)));
}

std::vector<ExactRational> q(std::initializer_list<std::int64_t> ks) {
  std::vector<ExactRational> out;
  for (std::int64_t k : ks) out.emplace_back(k);
  return out;
}

// Calls a method by name and gives the repr of its result or the error's message, so failures fit
// in the same tables.
std::string call(const PyValue& p, const char* method, std::vector<PyValue> args = {}) {
  const PyResult r = py_poly_method(p, method, args);
  if (!r) return "error: " + r.error().message;
  return py_repr(*r);
}

TEST(SymCollect, CoefficientsByAscendingPower) {
  const ExprRef x = s("x"), y = s("y");
  struct Case {
    const char* what;
    ExprRef e;
    // A null text marks the x**512 row, whose 513 coefficients are checked by count instead of
    // being written out.
    const char* want;
  };
  // Degree 512 is the highest collected. The generator may not appear in an exponent, inside a
  // function or under a negative or fractional power. Terms that cancel shorten the list: x - 1 -
  // x gives [-1] with no trailing zero, while zero itself keeps one entry.
  const Case cases[] = {
      {"x**512", pw(x, n(512)), nullptr},
      {"x**513", pw(x, n(513)), "none"},
      {"x**-1", pw(x, n(-1)), "none"},
      {"x**(1/2)", pw(x, n(1, 2)), "none"},
      {"2**x", pw(n(2), x), "none"},
      {"sin(x)", sym_func(SymFuncKind::Sin, x), "none"},
      {"x**y", pw(x, y), "none"},
      {"sin(y)", sym_func(SymFuncKind::Sin, y), "[sin(y)]"},
      {"(x + 1)*(x - 1)", mul({add({x, n(1)}), add({x, n(-1)})}), "[-1, 0, 1]"},
      {"(x**2 + 1)**2", pw(add({pw(x, n(2)), n(1)}), n(2)), "[1, 0, 2, 0, 1]"},
      {"a*x**2 + 1", add({mul({s("a"), pw(x, n(2))}), n(1)}), "[1, 0, a]"},
      {"x*(y + 1)", mul({x, add({y, n(1)})}), "[0, y + 1]"},
      {"0*x + 0", add({mul({n(0), x})}), "[0]"},
      {"x - 1 - x", add({x, n(-1), mul({n(-1), x})}), "[-1]"},
  };
  for (const Case& c : cases) {
    if (c.want) {
      EXPECT_EQ(collected(c.e), c.want) << c.what;
    } else {
      const auto k = sym_to_poly(*c.e, "x");
      ASSERT_TRUE(k) << c.what;
      EXPECT_EQ(k->size(), 513u);
      // The list ascends, so the last entry is the leading coefficient, 1 for x**512.
      EXPECT_TRUE(sym_is_one(*k->back()));
    }
  }
}

TEST(SymPolyPrint, ReprOfBothForms) {
  EXPECT_EQ(py_repr(poly(q({1, 0, 1}))), "Poly(x**2 + 1, x, domain='QQ')");
  EXPECT_EQ(py_repr(poly({})), "Poly(0, x, domain='QQ')");
  EXPECT_EQ(py_repr(poly({ExactRational(0), ExactRational(-2, 3)})), "Poly(-2*x/3, x, domain='QQ')");
  // Setting expr_coeffs selects the form with expressions as coefficients, here a*x + 1. Printing,
  // as_expr and degree work on it, but monic refuses it. PolyRef::adopt takes over the raw
  // pointer.
  auto* irr = new SymPoly();
  irr->gen = py_str_new("x");
  irr->expr_coeffs = std::vector<ExprRef>{n(1), s("a")};
  const PyValue p = sym_poly_value(PolyRef::adopt(irr));
  EXPECT_EQ(py_repr(p), "Poly(a*x + 1, x, domain='QQ')");
  EXPECT_EQ(call(p, "as_expr"), "a*x + 1");
  EXPECT_EQ(call(p, "degree"), "1");
  EXPECT_EQ(call(p, "monic"), "error: method .monic of a polynomial with irrational coefficients");
}

TEST(SymPolyMethods, ResultsOfTheMethods) {
  const PyValue zero = poly({});
  struct Case {
    PyValue p;
    const char* method;
    const char* want;
  };
  // all_coeffs lists from the highest power down, the reverse of the input: {1, 0, 1/2} gives
  // [1/2, 0, 1]. sqf_list splits off the leading coefficient and groups factors by multiplicity,
  // so 2*x**2 + 4*x + 2 is 2 with (x + 1, 2). It does not factor further: x**2 - 1 has no repeated
  // root and stays whole.
  const Case cases[] = {
      {zero, "degree", "-inf"},
      {zero, "all_coeffs", "[0]"},
      {zero, "sqf_list", "(0, [])"},
      {zero, "monic", "Poly(0, x, domain='QQ')"},
      {poly(q({3})), "sqf_part", "Poly(1, x, domain='QQ')"},
      {poly(q({3})), "sqf_list", "(3, [])"},
      {poly(q({0, 0, -1, 1})), "sqf_list", "(1, [(Poly(x - 1, x, domain='QQ'), 1), (Poly(x, x, domain='QQ'), 2)])"},
      {poly(q({2, 4, 2})), "sqf_list", "(2, [(Poly(x + 1, x, domain='QQ'), 2)])"},
      {poly(q({1, 3, 3, 1})), "sqf_list", "(1, [(Poly(x + 1, x, domain='QQ'), 3)])"},
      {poly(q({-1, 0, 1})), "sqf_list", "(1, [(Poly(x**2 - 1, x, domain='QQ'), 1)])"},
      {poly({ExactRational(1), ExactRational(0), ExactRational(1, 2)}), "all_coeffs", "[Fraction(1, 2), 0, 1]"},
      {poly({ExactRational(0), ExactRational(1, 2), ExactRational(2)}), "as_expr", "2*x**2 + x/2"},
      {poly(q({1, 0, 1})), "integrate", "Poly(x**3/3 + x, x, domain='QQ')"},
  };
  for (const Case& c : cases) EXPECT_EQ(call(c.p, c.method), c.want) << c.method;
}

TEST(SymPolyArithmetic, SumsProductsPowersAndDivision) {
  const PyValue gen = py_str_new("x");
  const PolyRef a = sym_poly_from_coeffs(q({1, 1}), gen);   // x + 1
  const PolyRef b = sym_poly_from_coeffs(q({-1, 1}), gen);  // x - 1
  const PolyRef zero = sym_poly_from_coeffs({}, gen);
  // Converts to an expression first, so the texts carry no Poly(...) wrapper.
  const auto text = [](const PolyRef& p) { return sym_expr_str(*sym_poly_as_expr(*p)); };
  EXPECT_EQ(text(sym_poly_add(*a, *b)), "2*x");
  EXPECT_EQ(text(sym_poly_add(*a, *sym_poly_neg(*a))), "0");
  EXPECT_EQ(text(sym_poly_mul(*a, *b)), "x**2 - 1");
  EXPECT_EQ(text(sym_poly_mul(*a, *zero)), "0");
  EXPECT_EQ(text(sym_poly_pow(*a, 3)), "x**3 + 3*x**2 + 3*x + 1");
  // The empty product: even the zero polynomial to the power 0 is 1.
  EXPECT_EQ(text(sym_poly_pow(*zero, 0)), "1");
  // (x + 1)**2 = (x - 1)*(x + 3) + 4, which gives the quotient and remainder below.
  const auto [quo, rem] = sym_poly_divmod(*sym_poly_pow(*a, 2), *b);
  EXPECT_EQ(text(quo), "x + 3");
  EXPECT_EQ(text(rem), "4");
  EXPECT_EQ(text(sym_poly_gcd(*sym_poly_mul(*a, *b), *sym_poly_pow(*a, 2))), "x + 1");
  // The gcd with zero is the other polynomial, scaled to leading coefficient 1: 4*x + 2 becomes x
  // + 1/2.
  EXPECT_EQ(text(sym_poly_gcd(*zero, *sym_poly_from_coeffs(q({2, 4}), gen))), "x + 1/2");
}

}  // namespace
}  // namespace telvar
