/*
 * Checks Taylor expansion of symbolic expressions: each test builds an expression, binds the
 * symbol x to a straight line and compares the coefficients, or the error, with a table. The
 * tables go through series_at, which hands the line to the expansion by way of the bind_x
 * callback. Simple inputs are compared for exact equality, transcendental ones within a tolerance
 * against reference values, and the last test covers inputs that have no real series or would cost
 * too much. A result is tested for success before its coefficients are read in the table loops.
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

// x -> (value, slope); any other name is unknown.
struct Line {
  // The line is value + slope * t, and coefficient k of a result belongs to t to the power k. For
  // 3*x + pi with {0, 2}, the coefficient of t is therefore 3 * 2 = 6.
  double value, slope;
};
// The env pointer is untyped, so it must point to a Line, as series_at arranges. The nullopt for
// another name is what makes x * y end in SymEvalError::Value in the Failures test.
std::optional<std::pair<double, double>> bind_x(const void* env, std::string_view name) {
  if (name != "x") return std::nullopt;
  const auto& line = *static_cast<const Line*>(env);
  return std::pair{line.value, line.slope};
}

// The binder keeps the address of the by-value parameter, which stays alive for the whole call.
// The order n is the highest power wanted, so a successful result holds n + 1 coefficients.
Result<std::vector<double>, SymEvalError> series_at(const ExprRef& e, Line line, std::uint64_t n) {
  return sym_taylor_series(*e, SeriesBinder{bind_x, &line}, n);
}

// Vector equality also checks the length: order 0 must give exactly one coefficient, and x**0 must
// give its trailing zeros. The first row is (1 + t)**3 = 1 + 3t + 3t**2 + t**3.
TEST(SymSeries, ExactCases) {
  const ExprRef x = s("x");
  // Needed for 2**t = exp(t * ln2), whose coefficients are 1, ln2 and ln2**2 / 2.
  const double ln2 = std::log(2.0);
  struct Case {
    ExprRef e;
    Line at;
    std::uint64_t n;
    std::vector<double> want;
  } cases[] = {
      {pw(x, n(3)), {1, 1}, 3, {1, 3, 3, 1}},
      {fn(SymFuncKind::Log, x), {1, 1}, 3, {0, 1, -0.5, 1.0 / 3.0}},
      {fn(SymFuncKind::Exp, x), {1, 1}, 0, {std::exp(1.0)}},
      {pw(x, n(0)), {0, 1}, 3, {1, 0, 0, 0}},
      {pw(n(2), x), {0, 1}, 2, {1, ln2, ln2 * ln2 / 2}},
      {add({mul({n(3), x}), sym_atom(SymKind::Pi)}), {0, 2}, 2, {3.141592653589793, 6, 0}},
      {pw(x, n(-1)), {2, 1}, 2, {0.5, -0.25, 0.125}},
  };
  for (const Case& c : cases) {
    const auto got = series_at(c.e, c.at, c.n);
    ASSERT_TRUE(got) << sym_expr_str(*c.e);
    EXPECT_EQ(*got, c.want) << sym_expr_str(*c.e);
  }
}

// Reference: mpmath 1.2.1, taylor(f, 0.5, 4) at 200 bits, rounded to doubles; tolerance 4e-15
// relative to the larger of 1 and the coefficient.
TEST(SymSeries, FunctionsAgainstMpmath) {
  const ExprRef x = s("x");
  struct Case {
    ExprRef e;
    std::vector<double> want;
  } cases[] = {
      {fn(SymFuncKind::Sin, x), {0.479425538604203, 0.8775825618903728, -0.2397127693021015, -0.1462637603150621, 0.019976064108508457}},
      {fn(SymFuncKind::Cos, x), {0.8775825618903728, -0.479425538604203, -0.4387912809451864, 0.07990425643403383, 0.03656594007876553}},
      {fn(SymFuncKind::Tan, x), {0.5463024898437905, 1.2984464104095248, 0.7093445069354557, 0.8203321404323637, 0.6845976597955715}},
      {fn(SymFuncKind::Sec, x), {1.139493927324549, 0.6225083696592805, 0.9098248359557383, 0.7045423630907649, 0.7356471061140151}},
      {fn(SymFuncKind::Csc, x), {2.085829642933488, -3.818085550973618, 8.031873542971674, -15.97494108641461, 32.00613426320784}},
      {fn(SymFuncKind::Cot, x), {1.830487721712452, -4.350685299340043, 7.963876021476812, -16.028005707666864, 31.993692991913562}},
      {fn(SymFuncKind::Asin, x), {0.5235987755982989, 1.1547005383792515, 0.3849001794597505, 0.5132002392796673, 0.5987336124929452}},
      {fn(SymFuncKind::Acos, x), {1.0471975511965979, -1.1547005383792515, -0.3849001794597505, -0.5132002392796673, -0.5987336124929452}},
      {fn(SymFuncKind::Atan, x), {0.4636476090008061, 0.8, -0.32, -0.042666666666666665, 0.1536}},
      {fn(SymFuncKind::Sinh, x), {0.5210953054937474, 1.1276259652063807, 0.2605476527468737, 0.18793766086773014, 0.021712304395572805}},
      {fn(SymFuncKind::Cosh, x), {1.1276259652063807, 0.5210953054937474, 0.5638129826031903, 0.08684921758229122, 0.046984415216932536}},
      {fn(SymFuncKind::Tanh, x), {0.46211715726000974, 0.7864477329659274, -0.36343099069179363, -0.09420154804329506, 0.16467581515519095}},
      {fn(SymFuncKind::Exp, x), {1.6487212707001282, 1.6487212707001282, 0.8243606353500641, 0.27478687845002137, 0.06869671961250534}},
      {fn(SymFuncKind::Log, x), {-0.6931471805599453, 2.0, -2.0, 2.6666666666666665, -4.0}},
      {fn(SymFuncKind::Abs, x), {0.5, 1.0, 0.0, 0.0, 0.0}},
      {pw(x, n(3, 2)), {0.3535533905932738, 1.0606601717798212, 0.5303300858899106, -0.1767766952966369, 0.13258252147247765}},
      {pw(x, x), {0.7071067811865476, 0.21697770945227393, 0.7403968921370851, -0.25102175653720954, 0.7138574286998779}},
  };
  for (const Case& c : cases) {
    const auto got = series_at(c.e, {0.5, 1}, 4);
    ASSERT_TRUE(got) << sym_expr_str(*c.e);
    // Up to a size of 1 the bound is 4e-15; the coefficient 32.006 of Csc is allowed about
    // 1.28e-13.
    for (std::size_t i = 0; i < c.want.size(); ++i)
      EXPECT_NEAR((*got)[i], c.want[i], 4e-15 * std::max(1.0, std::fabs(c.want[i]))) << sym_expr_str(*c.e) << " c" << i;
  }
  // Along slope 2 and on the negative side of Abs (same reference).
  const auto sin2 = series_at(fn(SymFuncKind::Sin, x), {0.5, 2}, 3);
  // Slope 2 multiplies coefficient k of the Sin row above by 2**k: 0.87758 * 2 = 1.75517, -0.23971
  // * 4 = -0.95885 and -0.14626 * 8 = -1.17011.
  const double want2[] = {0.479425538604203, 1.7551651237807455, -0.958851077208406, -1.1701100825204969};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR((*sin2)[i], want2[i], 4e-15);
  // Near -0.5 the function is 0.5 - t. Zeros of either sign compare equal, so the sign of the last
  // coefficient is not tested.
  EXPECT_EQ(*series_at(fn(SymFuncKind::Abs, x), {-0.5, 1}, 2), (std::vector<double>{0.5, -1, -0}));
}

// The point decides the kind of error: Log at 0 is a ZeroDivision but at -1 NotReal, and the
// square root behaves the same way because its slope has no finite value at 0.
TEST(SymSeries, Failures) {
  const ExprRef x = s("x");
  struct Case {
    ExprRef e;
    double at;
    SymEvalError want;
  } cases[] = {
      {pw(x, n(-1)), 0, SymEvalError::ZeroDivision},
      {pw(x, n(1, 2)), 0, SymEvalError::ZeroDivision},
      {pw(x, n(1, 2)), -1, SymEvalError::NotReal},
      {pw(x, n(4294967296)), 1, SymEvalError::Overflow},
      {pw(x, n(-4294967296)), 1, SymEvalError::Overflow},
      // e * (n + 1)**2 = 1.6e9 products: refused like the exponents past 2**32.
      {pw(x, n(100000000)), 1, SymEvalError::Overflow},
      {fn(SymFuncKind::Asin, x), 1, SymEvalError::NotReal},
      {fn(SymFuncKind::Acos, x), -1, SymEvalError::NotReal},
      {fn(SymFuncKind::Abs, x), 0, SymEvalError::Value},
      {fn(SymFuncKind::Log, x), 0, SymEvalError::ZeroDivision},
      {fn(SymFuncKind::Log, x), -1, SymEvalError::NotReal},
      {pw(x, x), -1, SymEvalError::NotReal},
      {fn(SymFuncKind::Csc, x), 0, SymEvalError::ZeroDivision},
      {fn(SymFuncKind::Cot, x), 0, SymEvalError::ZeroDivision},
      {mul({x, s("y")}), 1, SymEvalError::Value},
      {add({x, sym_atom(SymKind::NaN)}), 1, SymEvalError::Value},
      {sym_atom(SymKind::ComplexInfinity), 1, SymEvalError::Value},
  };
  for (const Case& c : cases) {
    // Order 3 is part of the cases: it gives the factor (3 + 1)**2 = 16 that takes the exponent
    // 100000000 to 1.6e9 products.
    const auto got = series_at(c.e, {c.at, 1}, 3);
    ASSERT_FALSE(got) << sym_expr_str(*c.e);
    EXPECT_EQ(got.error(), c.want) << sym_expr_str(*c.e);
  }
  // An order whose series could not be stored is refused before anything is sized.
  const auto huge = series_at(x, {1, 1}, UINT64_MAX);
  // For this order the number of coefficients, n + 1, would wrap round to 0 in 64 bits.
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), SymEvalError::Overflow);
  // Within the work bound a large power is computed.
  EXPECT_EQ(*series_at(pw(x, n(1000)), {1, 0}, 3), (std::vector<double>{1, 0, 0, 0}));
  // A NaN constant term is no failure: it flows into the coefficients.
  const auto nan_log = series_at(fn(SymFuncKind::Log, x), {std::nan(""), 1}, 1);
  ASSERT_TRUE(nan_log);
  // NaN is unequal to itself, so an equality check could not confirm it.
  EXPECT_TRUE(std::isnan((*nan_log)[0]));
}

}  // namespace
}  // namespace telvar
