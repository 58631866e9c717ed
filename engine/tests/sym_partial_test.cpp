/*
 * Checks mixed partial derivatives of expressions, evaluated at a point as doubles. The partial
 * helper turns C strings into Python strings and calls sym_partial_derivative, which returns a
 * number or a Python error. The tests cover the list of index tuples for a total order, values
 * against references, and the inputs that are refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "symbolic/numeric.h"
#include "sym_test_builders.h"

namespace telvar {
namespace {

using namespace sym_test;

std::vector<PyValue> names_of(std::vector<const char*> names) {
  std::vector<PyValue> out;
  for (const char* n : names) out.push_back(py_str_new(n));
  return out;
}

// names, point and orders run in parallel: orders[i] says how many times to differentiate by
// names[i], and point[i] is that name's value.
Result<double, PyError> partial(const ExprRef& e, std::vector<const char*> names, std::vector<double> point,
                                std::vector<std::uint64_t> orders) {
  return sym_partial_derivative(*e, names_of(names), point, orders);
}

TEST(SymPartial, MultiIndices) {
  using Indices = std::vector<std::vector<std::uint64_t>>;
  // The arguments are the number of parameters and the total order. The result lists each tuple of
  // that length with that sum, in ascending lexicographic order.
  EXPECT_EQ(sym_multi_indices(2, 2), (Indices{{0, 2}, {1, 1}, {2, 0}}));
  EXPECT_EQ(sym_multi_indices(1, 4), (Indices{{4}}));
  EXPECT_EQ(sym_multi_indices(3, 1), (Indices{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}));
  // The count is (total + parameters - 1 choose parameters - 1), here (6 choose 2) = 15.
  EXPECT_EQ(sym_multi_indices(3, 4).size(), 15u);
}

// Reference: mpmath 1.2.1 diff at 200 bits, rounded to doubles.
TEST(SymPartial, DerivativesAgainstReferences) {
  const ExprRef w = s("w"), x = s("x"), y = s("y"), z = s("z");
  // For example, exp(x)*y with orders {3, 0} at (0, 2) gives e**0 * 2 = 2, and x**2*y**2 with {1,
  // 1} at (1, 1) gives 4*x*y = 4.
  struct Case {
    ExprRef e;
    std::vector<const char*> names;
    std::vector<double> point;
    std::vector<std::uint64_t> orders;
    double want;
    double tolerance;
  } cases[] = {
      {mul({x, y}), {"x", "y"}, {3, 4}, {0, 0}, 12.0, 0},
      {mul({fn(SymFuncKind::Exp, x), y}), {"x", "y"}, {0, 2}, {3, 0}, 2.0, 0},
      {mul({x, y}), {"x", "y"}, {3, 4}, {1, 1}, 1.0, 0},
      {mul({pw(x, n(2)), pw(y, n(2))}), {"x", "y"}, {1, 1}, {1, 1}, 4.0, 1e-13},
      {mul({fn(SymFuncKind::Sin, x), fn(SymFuncKind::Exp, y)}), {"x", "y"}, {0.5, 0.3}, {2, 1}, -0.6471567858617525, 1e-12},
      {mul({x, y, z, fn(SymFuncKind::Exp, mul({x, y}))}), {"x", "y", "z"}, {0.25, 0.5, 0.75}, {1, 1, 1},
       1.5757845675460553, 1e-12},
      {mul({fn(SymFuncKind::Sin, mul({w, x})), y, pw(z, n(2))}), {"w", "x", "y", "z"}, {0.25, 0.5, 0.75, 1}, {1, 1, 1, 1},
       1.9532266511123513, 1e-11},
  };
  for (const Case& c : cases) {
    const auto got = partial(c.e, c.names, c.point, c.orders);
    ASSERT_TRUE(got) << sym_expr_str(*c.e);
    // A tolerance of 0 asks for exact equality. The other rows are mixed derivatives that may
    // carry rounding error.
    if (c.tolerance == 0)
      EXPECT_EQ(*got, c.want) << sym_expr_str(*c.e);
    else
      EXPECT_NEAR(*got, c.want, c.tolerance) << sym_expr_str(*c.e);
  }
}

TEST(SymPartial, Failures) {
  // log(x) fails in two ways: at -1 it is not real, and its derivative at 0 divides by zero, which
  // gives an error with an empty message. A symbol missing from the names, such as q, is an error
  // even when the orders are all zero.
  const ExprRef x = s("x"), y = s("y");
  struct Case {
    ExprRef e;
    std::vector<double> point;
    std::vector<std::uint64_t> orders;
    PyErrorKind kind;
    const char* message;
  } cases[] = {
      {mul({fn(SymFuncKind::Log, x), y}), {-1, 1}, {1, 1}, PyErrorKind::Value, "the expression is not real there"},
      {mul({fn(SymFuncKind::Log, x), y}), {0, 1}, {1, 0}, PyErrorKind::ZeroDivision, ""},
      {mul({x, s("q")}), {1, 1}, {0, 0}, PyErrorKind::Value, "the expression is not defined there (ValueError)"},
      // (500 + 1 choose 1) = 501 derivatives to fit.
      {mul({x, y}), {1, 1}, {250, 250}, PyErrorKind::Unsupported, "mpmath.diff of too many variables"},
  };
  for (const Case& c : cases) {
    const auto got = partial(c.e, {"x", "y"}, c.point, c.orders);
    ASSERT_FALSE(got) << sym_expr_str(*c.e);
    EXPECT_EQ(got.error().kind, c.kind) << sym_expr_str(*c.e);
    EXPECT_EQ(got.error().message, c.message) << sym_expr_str(*c.e);
  }
  // Seven parameters with an order are refused before any direction is tried.
  const std::vector<const char*> seven = {"a", "b", "c", "d", "e", "f", "g"};
  // The orders sum to 7 over seven parameters, which makes (13 choose 6) = 1716 index tuples. The
  // expression is just a, so the refusal comes from the request and not from the formula.
  const auto many = partial(s("a"), seven, std::vector<double>(7, 1.0), std::vector<std::uint64_t>(7, 1));
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error().message, "mpmath.diff of too many variables");
}

}  // namespace
}  // namespace telvar
