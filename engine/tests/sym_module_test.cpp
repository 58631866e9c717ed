// The symbolic module's functions and the expression methods routed to them, through the expression
// evaluator (where the module is named sympy) and through `telvar-engine eval`.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "evaluator/pyeval.h"
#include "platform/platform_process.h"
#include "runtime/methods.h"
#include "symbolic/sym.h"
#include "test_paths.h"

namespace telvar {
namespace {

// One line of source and the text it must produce. Errors are text too, so rows that succeed and
// rows that fail share a table.
struct Line {
  const char* source;
  const char* want;
};

// Each source is evaluated by its own call, and a mismatch does not stop the loop, so one run
// reports all failing rows along with their source.
void expect_lines(std::initializer_list<Line> lines) {
  for (const Line& l : lines) EXPECT_EQ(pyeval::pyeval_line(l.source), l.want) << l.source;
}

// S reads text into an exact expression, taking ^ as a power and 2x as a product, and 0.5 becomes
// 1/2, so adding 1 gives 3/2. N goes the other way, to a float: a free variable gives nan and
// sqrt(-1) a complex nan. S accepts strings, while N and sign refuse them. Asking evalf for 50
// digits still gives a result of double length.
TEST(SymModule, ReadingAndNumericValues) {
  expect_lines({
      {R"s(sympy.S("x^2 + 2x + 1"))s", "x**2 + 2*x + 1"},
      {R"s(sympy.S("1/(2-2)"))s", "ValueError: division by zero in the expression"},
      {R"s(sympy.S(" "))s", "ValueError: the expression is missing or too long"},
      {R"s(sympy.S(Fraction(1, 2)))s", "1/2"},
      {R"s(sympy.S(0.5) + 1)s", "3/2"},
      {R"s(sympy.S(sympy.Poly(sympy.S("x"), "x")))s", "Poly(x, x, domain='QQ')"},
      {R"s(sympy.S([1]))s", "TypeError: cannot use list as an expression"},
      {"sympy.S()", "TypeError: sympy.S() missing an argument"},
      {"sympy.N(2)", "2.0"},
      {"sympy.N(True)", "1.0"},
      {R"s(sympy.N(sympy.S("x")))s", "nan"},
      {R"s(sympy.N(sympy.S("sqrt(-1)")))s", "(nan+nanj)"},
      {R"s(sympy.N(sympy.S("2*pi")))s", "6.283185307179586"},
      {R"s(sympy.S("pi/3").evalf(50))s", "1.0471975511965976"},
      {R"s(sympy.N("x"))s", "TypeError: cannot use str as an expression"},
      {R"s(sympy.sign(sympy.S("x")))s", "Unsupported: sign"},
      {"sympy.sign(Fraction(-3, 4))", "-1"},
      {R"s(sympy.sign(sympy.S("pi - 3")))s", "1"},
      {R"s(sympy.sign("x"))s", "TypeError: sign() of this value"},
      {"sympy.foo(1)", "Unsupported: sympy.foo"},
      {"sympy.S(x=1)", "Unsupported: keyword argument x of S()"},
  });
}

// Arguments with a known exact value are simplified: sin(0) is 0 and sqrt(8) is 2*sqrt(2). The
// product starts from the expression 1, and 2, x and 1/2 collapse to x. A nested list passes the
// iteration and fails only when it is multiplied, so the error names the operator.
TEST(SymModule, FunctionsAndProducts) {
  expect_lines({
      {"sympy.sin(0)", "0"},
      {R"s(sympy.cos(sympy.S("x")))s", "cos(x)"},
      {R"s(sympy.Abs(sympy.S("-x")))s", "Abs(x)"},
      {"sympy.sqrt(8)", "2*sqrt(2)"},
      {"sympy.log(1)", "0"},
      {"sympy.exp()", "TypeError: sympy.exp() missing an argument"},
      {"sympy.tan('a')", "TypeError: cannot use str as an expression"},
      {"sympy.prod([])", "1"},
      {R"s(sympy.prod([]).diff("x"))s", "0"},  // the expression 1, not the integer
      {R"s(sympy.prod([2, sympy.S("x"), Fraction(1, 2)]))s", "x"},
      {"sympy.prod(5)", "TypeError: 'int' object is not iterable"},
      {"sympy.prod([[1]])", "TypeError: unsupported operand for *"},
  });
}

// A number after a variable is the count for that variable, and a variable without one counts
// once. Fractions are cut off, so 2.7 acts as 2, and zero, negative and nan counts leave the
// expression unchanged. The bound also covers later counts: with "y", 1, "x", 10001 the derivative
// by y is already 0, yet the call is refused. 10000 itself is allowed, and as a multiple of 4 it
// brings sin(x) back to sin(x).
TEST(SymModule, DerivativesWithCountsAndTheirBound) {
  expect_lines({
      {R"s(sympy.diff(sympy.S("x**3"), "x", 2))s", "6*x"},
      {R"s(sympy.diff(sympy.S("x**2*y"), "x", "y"))s", "2*x"},
      {R"s(sympy.diff(sympy.S("x**2"), "x", 0))s", "x**2"},
      {R"s(sympy.diff(sympy.S("x**3"), "x", 2.7))s", "6*x"},
      {R"s(sympy.diff(sympy.S("x**3"), "x", -1))s", "x**3"},
      {R"s(sympy.diff(sympy.S("x**3"), "x", float("nan")))s", "x**3"},
      {R"s(sympy.diff(sympy.S("x**3"), sympy.S("x")))s", "3*x**2"},
      {R"s(sympy.S("sin(x)").diff("x", 3))s", "-cos(x)"},
      {R"s(sympy.diff(sympy.S("x")))s", "TypeError: diff() needs a variable"},
      {R"s(sympy.diff(sympy.S("x"), 2))s", "TypeError: a variable is expected"},
      {R"s(sympy.diff(sympy.S("x"), sympy.S("2*x")))s", "TypeError: a variable is expected"},
      // A count above 10000 is refused before any work; a zero derivative ends the work early.
      {R"s(sympy.diff(sympy.S("sin(x)"), "x", 10**18))s", "Unsupported: sympy.diff order above 10000"},
      {R"s(sympy.diff(sympy.S("sin(x)"), "x", 10**30))s", "Unsupported: sympy.diff order above 10000"},
      {R"s(sympy.diff(sympy.S("x"), "y", 1, "x", 10001))s", "Unsupported: sympy.diff order above 10000"},
      {R"s(sympy.diff(sympy.S("x"), "x", 1e300))s", "Unsupported: sympy.diff order above 10000"},
      {R"s(sympy.diff(sympy.S("x**3"), "x", 10000))s", "0"},
      {R"s(sympy.diff(sympy.S("sin(x)"), "x", 10000))s", "sin(x)"},
      {R"s(sympy.diff(sympy.S("x"), "x", -10**30))s", "x"},
  });
}

// Coefficients run from the highest power down with gaps filled by zero: x**2/2 + 1 gives 1/2, 0,
// 1. They may contain other variables, as y does in y*x + 1. Reading a polynomial again with a new
// generator depends on them: with rational coefficients the generator is simply replaced, so x + 1
// becomes y + 1, while y*x + 1 read in y keeps x as a coefficient.
TEST(SymModule, PolynomialsOfExpressionsAndOfPolynomials) {
  expect_lines({
      {R"s(sympy.Poly(sympy.S("x**2/2 + 1"), "x").all_coeffs())s", "[Fraction(1, 2), 0, 1]"},
      {R"s(sympy.Poly(sympy.S("sin(x)"), "x"))s", "PolynomialError"},
      {R"s(sympy.Poly(sympy.S("x")))s", "Unsupported: Poly without a generator"},
      {"sympy.Poly()", "TypeError: sympy.Poly() missing an argument"},
      {R"s(sympy.Poly(sympy.S("x"), 1))s", "TypeError: a variable is expected"},
      {R"s(sympy.Poly(sympy.Poly(sympy.S("x + 1"), "x"), "y"))s", "Poly(y + 1, y, domain='QQ')"},
      {R"s(sympy.Poly(sympy.S("y*x + 1"), "x").all_coeffs())s", "[y, 1]"},
      {R"s(sympy.Poly(sympy.S("y*x**2 + x"), "x").degree())s", "2"},
      // A polynomial with irrational coefficients is read through its expression.
      {R"s(sympy.Poly(sympy.Poly(sympy.S("y*x + 1"), "x"), "y").all_coeffs())s", "[x, 1]"},
      {R"s(sympy.Poly(sympy.Poly(sympy.S("y*x + 1"), "x"), "x").all_coeffs())s", "[y, 1]"},
      {R"s(sympy.Poly(3, "x").all_coeffs())s", "[3]"},
  });
}

// The pairs of a dict are substituted at the same time: swapping x and y in x + 2*y gives y + 2*x,
// where one after the other would give 3*x. A key may be a string but a replacement may not. has()
// is true if at least one argument occurs, so with no arguments it is False, and it does not find
// the 1 in x + 1.
TEST(SymModule, SubstitutionAndContainment) {
  expect_lines({
      {R"s(sympy.S("x + 2*y").subs({"x": sympy.S("y"), "y": sympy.S("x")}))s", "y + 2*x"},
      {R"s(sympy.S("x**2 + x").subs("x", 3))s", "12"},
      {R"s(sympy.S("sin(x)*y").subs(sympy.S("x"), sympy.S("pi/2")))s", "y"},
      {R"s(sympy.S("x").subs("x", sympy.S("x + 1"), "ignored"))s", "x + 1"},
      {R"s(sympy.S("x").subs({1: 2}))s", "TypeError: a variable is expected"},
      {R"s(sympy.S("x").subs({"x": "y"}))s", "TypeError: cannot use str as an expression"},
      {R"s(sympy.S("x").subs(3))s", "TypeError: subs() arguments"},
      {R"s(sympy.S("x*sin(y)").has(sympy.S("y")))s", "True"},
      {R"s(sympy.S("x*sin(y)").has(sympy.S("z"), sympy.S("sin(y)")))s", "True"},
      {R"s(sympy.S("x + 1").has(1))s", "False"},
      {R"s(sympy.S("x").has())s", "False"},
  });
}

// Sends the sources to a separate driver process in one input and compares the whole output, so
// the order of the results is checked as well as their text.
TEST(SymModule, DriverPrintsTheModuleResults) {
  const std::filesystem::path driver = std::filesystem::path(telvar::test::k_bin_dir) / "telvar-engine";
  if (!std::filesystem::exists(driver)) GTEST_SKIP() << "telvar-engine is not built";
  auto child = platform::process_spawn(driver, {"eval"});
  ASSERT_TRUE(child) << child.error().message;
  // The bytes \xcf\x80 are the UTF-8 form of the letter pi. It is read as the name pi and joins
  // the x after it, hence the unknown name 'pix' in the expected output.
  auto out = child->communicate(
      "sympy.S(\"x^2 + 2x + 1\")\n"
      "sympy.S(\"1/(2-2)\")\n"
      "sympy.S(\"x**65\")\n"
      "sympy.S(\"2\xcf\x80x\")\n"
      "sympy.diff(sympy.S(\"x**3\"), \"x\", 2)\n"
      "sympy.S(\"(x+1)*(x-1)\").expand()\n"
      "sympy.S(\"x*sin(x)\").integrate(\"x\")\n"
      "sympy.Poly(sympy.S(\"sin(x)\"), \"x\")\n"
      "sympy.N(sympy.S(\"x\"))\n"
      "sympy.Poly(sympy.S(\"x**2/2 + 1\"), \"x\").all_coeffs()\n");
  ASSERT_TRUE(out) << out.error().message;
  // Each input line yields one output line, errors included, and a failed line does not stop the
  // ones after it.
  EXPECT_EQ(out->out,
            "x**2 + 2*x + 1\n"
            "ValueError: division by zero in the expression\n"
            "ValueError: exponents are limited to 64 in size\n"
            "ValueError: unknown name 'pix' (this capability uses x, y, z, t)\n"
            "6*x\n"
            "x**2 - 1\n"
            "Unsupported: integrate of a non-polynomial\n"
            "PolynomialError\n"
            "nan\n"
            "[Fraction(1, 2), 0, 1]\n");
  // The status is 0 even though some lines gave errors: a failed expression counts as a result,
  // not as a failure of the driver.
  EXPECT_EQ(out->status, 0);
}

}  // namespace
}  // namespace telvar
