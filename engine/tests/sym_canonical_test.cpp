/*
 * Checks that building an expression through the symbolic constructors already simplifies it into
 * one canonical form. The helpers add, mul, pw and fn go through those constructors, while raw and
 * sym_func_node build nodes as written, so an expected tree can be stated apart from the rules
 * under test. Tables of pairs go to expect_all, which compares structure, so argument order counts
 * as well as value. The rest covers the ordering of expressions, the size limit on exact powers,
 * the splitting of integers, and the walks for symbols and constants.
 */
#include <gtest/gtest.h>

#include "symbolic/sym.h"
#include "sym_test_builders.h"
#include "test_timing.h"

namespace telvar {
namespace {

using sym_test::n;
using sym_test::s;
ExprRef pi() { return sym_atom(SymKind::Pi); }
ExprRef zoo() { return sym_atom(SymKind::ComplexInfinity); }
ExprRef nan() { return sym_atom(SymKind::NaN); }
ExprRef pw(ExprRef b, ExprRef e) { return sym_pow(std::move(b), std::move(e)); }
ExprRef mul(ExprRef a, ExprRef b) { return sym_mul2(std::move(a), std::move(b)); }
ExprRef add(ExprRef a, ExprRef b) { return sym_add({std::move(a), std::move(b)}); }
ExprRef fn(SymFuncKind k, ExprRef x) { return sym_func(k, std::move(x)); }
// A plain node, to state the expected structure without the constructors.
ExprRef raw(SymKind k, std::vector<ExprRef> args) { return sym_node(k, std::move(args)); }

struct Case {
  const char* what;
  ExprRef got;
  ExprRef want;
};

void expect_all(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_TRUE(sym_expr_eq(*c.got, *c.want)) << c.what << ": got " << sym_expr_str(*c.got) << ", want "
                                              << sym_expr_str(*c.want);
}

// Kind decides first and content only within one kind: the symbol zz sorts before a sum that holds
// a. Numbers then compare by value, names by bytes (X is 0x58, a is 0x61), and a list that is a
// prefix of another comes first. For functions the function kind outranks the argument, so sin(y)
// precedes cos(x).
TEST(SymCanonicalOrder, KindsNumbersNamesAndLists) {
  EXPECT_TRUE(sym_expr_cmp(*n(5), *pi()) < 0);
  EXPECT_TRUE(sym_expr_cmp(*pi(), *sym_atom(SymKind::E)) < 0);
  EXPECT_TRUE(sym_expr_cmp(*s("zz"), *raw(SymKind::Add, {n(1), s("a")})) < 0);
  EXPECT_TRUE(sym_expr_cmp(*fn(SymFuncKind::Sin, s("x")), *zoo()) < 0);
  EXPECT_TRUE(sym_expr_cmp(*zoo(), *nan()) < 0);
  EXPECT_TRUE(sym_expr_cmp(*n(-1, 2), *n(1, 3)) < 0);
  EXPECT_TRUE(sym_expr_cmp(*s("X"), *s("a")) < 0);
  EXPECT_TRUE(sym_expr_cmp(*s("a"), *s("ab")) < 0);
  EXPECT_TRUE(sym_expr_cmp(*s("ab"), *s("b")) < 0);
  EXPECT_TRUE(sym_expr_cmp(*s("b"), *s("\xc3\xa9")) < 0);  // bytes compare unsigned
  EXPECT_TRUE(sym_expr_cmp(*raw(SymKind::Mul, {s("x"), s("y")}), *raw(SymKind::Mul, {s("x"), s("y"), s("z")})) < 0);
  EXPECT_TRUE(sym_expr_cmp(*fn(SymFuncKind::Sin, s("y")), *fn(SymFuncKind::Cos, s("x"))) < 0);
  // Unlike a floating-point NaN, the NaN node equals itself; an ordering used for sorting needs
  // that.
  EXPECT_TRUE(sym_expr_cmp(*nan(), *nan()) == 0);
}

TEST(SymCanonicalSum, CombinesOrdersAndPropagates) {
  const ExprRef x = s("x"), y = s("y");
  // Like terms merge by adding their coefficients, so 2xy + xy becomes 3xy, and the collected
  // number goes first. Nested sums are opened before merging, which lets the 1 and -1 of two inner
  // sums cancel. Two zoo terms give nan, while zoo with a finite term stays zoo.
  expect_all({
      {"empty", sym_add({}), n(0)},
      {"x + x", add(x, x), mul(n(2), x)},
      {"x - x", add(x, sym_neg(x)), n(0)},
      {"x + 0", add(x, n(0)), x},
      {"1/2 + 1/3", add(n(1, 2), n(1, 3)), n(5, 6)},
      {"2xy + xy", add(sym_mul({n(2), x, y}), mul(x, y)), sym_mul({n(3), x, y})},
      {"x + 1/2 + 1/3", sym_add({x, n(1, 2), n(1, 3)}), raw(SymKind::Add, {n(5, 6), x})},
      {"x + x**2 + 2y", sym_add({x, pw(x, n(2)), mul(n(2), y)}),
       raw(SymKind::Add, {x, raw(SymKind::Mul, {n(2), y}), raw(SymKind::Pow, {x, n(2)})})},
      {"nan + zoo", add(nan(), zoo()), nan()},
      {"zoo + zoo", add(zoo(), zoo()), nan()},
      {"zoo + x", add(zoo(), x), zoo()},
      {"flattened", add(add(x, n(1)), add(y, n(-1))), raw(SymKind::Add, {x, y})},
  });
}

TEST(SymCanonicalProduct, CombinesBasesAndDistributesALoneSum) {
  const ExprRef x = s("x"), y = s("y"), z = s("z");
  // Equal bases merge by adding exponents, so sqrt2*sqrt2 has exponent 1/2 + 1/2 = 1 and gives 2.
  // A number is spread over a sum only when the two are the whole product: 2*(x + y) opens, 2*x*(y
  // + z) and (x + y)*z do not. A plain coefficient does not join a power of the same base either,
  // so 2*2**x stays. Zero removes x but not zoo, where the result is nan.
  expect_all({
      {"empty", sym_mul({}), n(1)},
      {"x*x", mul(x, x), raw(SymKind::Pow, {x, n(2)})},
      {"x**2*x**3", mul(pw(x, n(2)), pw(x, n(3))), raw(SymKind::Pow, {x, n(5)})},
      {"x*x**-1", mul(x, pw(x, n(-1))), n(1)},
      {"2**x*2**y", mul(pw(n(2), x), pw(n(2), y)), raw(SymKind::Pow, {n(2), raw(SymKind::Add, {x, y})})},
      {"E*exp(x)", mul(sym_atom(SymKind::E), fn(SymFuncKind::Exp, x)),
       sym_func_node(SymFuncKind::Exp, raw(SymKind::Add, {n(1), x}))},
      {"exp(x)*exp(y)", mul(fn(SymFuncKind::Exp, x), fn(SymFuncKind::Exp, y)),
       sym_func_node(SymFuncKind::Exp, raw(SymKind::Add, {x, y}))},
      {"sqrt2*sqrt2", mul(pw(n(2), n(1, 2)), pw(n(2), n(1, 2))), n(2)},
      {"2*(x + y)", mul(n(2), add(x, y)), raw(SymKind::Add, {raw(SymKind::Mul, {n(2), x}), raw(SymKind::Mul, {n(2), y})})},
      {"(x + y)*z", mul(add(x, y), z), raw(SymKind::Mul, {z, raw(SymKind::Add, {x, y})})},
      {"2*x*(y + z)", sym_mul({n(2), x, add(y, z)}), raw(SymKind::Mul, {n(2), x, raw(SymKind::Add, {y, z})})},
      {"2*2**x", mul(n(2), pw(n(2), x)), raw(SymKind::Mul, {n(2), raw(SymKind::Pow, {n(2), x})})},
      {"3*(1/3)", mul(n(3), n(1, 3)), n(1)},
      {"0*x", mul(n(0), x), n(0)},
      {"0*zoo", mul(n(0), zoo()), nan()},
      {"2*zoo", mul(n(2), zoo()), zoo()},
      {"x*zoo", mul(x, zoo()), zoo()},
      {"zoo*zoo", mul(zoo(), zoo()), zoo()},
      {"x/0", sym_div(x, n(0)), zoo()},
      {"0/0", sym_div(n(0), n(0)), nan()},
      {"x/zoo", sym_div(x, zoo()), n(0)},
      {"-zoo", sym_neg(zoo()), zoo()},
  });
}

TEST(SymCanonicalPower, RulesInOrder) {
  const ExprRef x = s("x");
  // Several rules fit some rows, and the expected value shows which one wins: nan beats a zero
  // exponent, while a zero exponent beats both zoo and a zero base. Taking the root of x**2 gives
  // Abs(x), since x = -3 leads to 9 and then 3; x**4 gives x**2, which needs no Abs. An integer
  // outer exponent goes into a product, so (2x)**2 is 4*x**2, but 1/2 leaves (2x) whole.
  expect_all({
      {"zoo**0", pw(zoo(), n(0)), n(1)},
      {"nan**0", pw(nan(), n(0)), nan()},
      {"1**zoo", pw(n(1), zoo()), n(1)},
      {"0**0", pw(n(0), n(0)), n(1)},
      {"0**2", pw(n(0), n(2)), n(0)},
      {"0**-1", pw(n(0), n(-1)), zoo()},
      {"0**(-1/2)", pw(n(0), n(-1, 2)), zoo()},
      {"zoo**-2", pw(zoo(), n(-2)), n(0)},
      {"zoo**x", pw(zoo(), x), nan()},
      {"E**zoo", pw(sym_atom(SymKind::E), zoo()), nan()},
      {"E**2", pw(sym_atom(SymKind::E), n(2)), sym_func_node(SymFuncKind::Exp, n(2))},
      {"(x**2)**(1/2)", pw(pw(x, n(2)), n(1, 2)), sym_func_node(SymFuncKind::Abs, x)},
      {"(x**4)**(1/2)", pw(pw(x, n(4)), n(1, 2)), raw(SymKind::Pow, {x, n(2)})},
      {"(x**(1/2))**2", pw(pw(x, n(1, 2)), n(2)), x},
      {"(2x)**2", pw(mul(n(2), x), n(2)), raw(SymKind::Mul, {n(4), raw(SymKind::Pow, {x, n(2)})})},
      {"exp(x)**2", pw(fn(SymFuncKind::Exp, x), n(2)), sym_func_node(SymFuncKind::Exp, raw(SymKind::Mul, {n(2), x}))},
      {"(pi**2)**(1/2)", pw(pw(pi(), n(2)), n(1, 2)), raw(SymKind::Pow, {raw(SymKind::Pow, {pi(), n(2)}), n(1, 2)})},
      {"(2x)**(1/2)", pw(mul(n(2), x), n(1, 2)), raw(SymKind::Pow, {raw(SymKind::Mul, {n(2), x}), n(1, 2)})},
  });
}

TEST(SymCanonicalPower, ExactPowersOfNumbers) {
  const ExprRef sqrt2 = raw(SymKind::Pow, {n(2), n(1, 2)});
  // Square factors leave the root: 12 is 2**2 * 3, so its root is 2 * 3**(1/2). An integer base
  // with a negative exponent is rationalized, 2**(-1/2) becoming 1/2 * 2**(1/2), whereas the
  // denominator of a fraction keeps its negative exponent: 9/8 gives 3/2 * 2**(-1/2). Negative
  // bases under a fractional exponent stay as powers, so (-8)**(1/3) is not turned into -2.
  expect_all({
      {"4**(1/2)", pw(n(4), n(1, 2)), n(2)},
      {"8**(1/2)", pw(n(8), n(1, 2)), raw(SymKind::Mul, {n(2), sqrt2})},
      {"12**(1/2)", pw(n(12), n(1, 2)), raw(SymKind::Mul, {n(2), raw(SymKind::Pow, {n(3), n(1, 2)})})},
      {"2**(3/2)", pw(n(2), n(3, 2)), raw(SymKind::Mul, {n(2), sqrt2})},
      {"2**(-1/2)", pw(n(2), n(-1, 2)), raw(SymKind::Mul, {n(1, 2), sqrt2})},
      {"(1/8)**(1/3)", pw(n(1, 8), n(1, 3)), n(1, 2)},
      {"(9/8)**(1/2)", pw(n(9, 8), n(1, 2)), raw(SymKind::Mul, {n(3, 2), raw(SymKind::Pow, {n(2), n(-1, 2)})})},
      {"(3/2)**(1/2)", pw(n(3, 2), n(1, 2)),
       raw(SymKind::Mul, {raw(SymKind::Pow, {n(3), n(1, 2)}), raw(SymKind::Pow, {n(2), n(-1, 2)})})},
      {"2**(1/3)", pw(n(2), n(1, 3)), raw(SymKind::Pow, {n(2), n(1, 3)})},
      {"(-8)**(1/3)", pw(n(-8), n(1, 3)), raw(SymKind::Pow, {n(-8), n(1, 3)})},
      {"(-4)**(1/2)", pw(n(-4), n(1, 2)), raw(SymKind::Pow, {n(-4), n(1, 2)})},
      {"(2/3)**-2", pw(n(2, 3), n(-2)), n(9, 4)},
  });
  // A prime past the trial divisors: its square is found by the final root, 2*p**2 is not.
  const std::int64_t p = 100003;
  EXPECT_TRUE(sym_expr_eq(*pw(n(p * p), n(1, 2)), *n(p)));
  EXPECT_TRUE(sym_expr_eq(*pw(n(2 * p * p), n(1, 2)), *raw(SymKind::Pow, {n(2 * p * p), n(1, 2)})));
  // Exponents out of range stay powers.
  mpz_t big, one;
  // 10**20 does not fit in a signed 64-bit integer, so it is read from a string.
  mpz_init_set_str(big, "100000000000000000000", 10);
  mpz_init_set_ui(one, 1);
  const ExprRef huge = sym_number(ExactRational(big, one));
  EXPECT_EQ(pw(n(2), huge)->kind, SymKind::Pow);
  EXPECT_EQ(pw(n(2), sym_number(ExactRational(one, big)))->kind, SymKind::Pow);
  // mpz_t has no destructor, so both values are released by hand. The checks above use EXPECT,
  // which does not return on failure, so these lines are still reached.
  mpz_clear(big);
  mpz_clear(one);
}

// Refused before any of the power is made: a hundred times the exponent costs about as much.
TEST(SymCanonicalPower, ResultsPastTheIntegerLimitStayPowers) {
  // Written out, 2**(10**18) would take about 10**18 bits. The checks cover a negative exponent
  // and a half-integer one as well, since the whole part of 1000000000000000001/2 alone is about 5
  // * 10**17.
  const ExprRef e18 = n(1000000000000000000);
  EXPECT_EQ(pw(n(2), e18)->kind, SymKind::Pow);
  EXPECT_EQ(pw(n(3, 2), n(-1000000000000000000))->kind, SymKind::Pow);
  EXPECT_EQ(pw(n(2), sym_number(ExactRational(1000000000000000001, 2)))->kind, SymKind::Pow);
  const ExprRef e16 = n(10000000000000000);
  EXPECT_LT(test::cpu_time_ratio([&] { (void)pw(n(3, 2), e16); }, [&] { (void)pw(n(3, 2), e18); }),
            test::k_linear_growth);
  // Just inside the limit the power is exact, and a base of 1 or -1 never grows.
  EXPECT_EQ(pw(n(2), n(4194303))->kind, SymKind::Number);
  EXPECT_TRUE(sym_expr_eq(*pw(n(-1), e18), *n(1)));
}

TEST(SymCanonicalSplitPower, TakesOutQthPowers) {
  // The pair satisfies number = a**q * c: 72 is 6**2 * 2, so a is 6 and c is 2. For 1 both parts
  // are 1.
  const auto [a, c] = sym_split_power(Mpz(std::int64_t{72}), 2);
  EXPECT_EQ(mpz_cmp_ui(a.get(), 6), 0);
  EXPECT_EQ(mpz_cmp_ui(c.get(), 2), 0);
  const auto [a3, c3] = sym_split_power(Mpz(std::int64_t{1}), 3);
  EXPECT_EQ(mpz_cmp_ui(a3.get(), 1), 0);
  EXPECT_EQ(mpz_cmp_ui(c3.get(), 1), 0);
}

TEST(SymCanonicalFunc, ExactValuesSignsAndInverses) {
  using K = SymFuncKind;
  const ExprRef x = s("x");
  const auto pi_times = [](std::int64_t p, std::int64_t q) { return mul(n(p, q), pi()); };
  const ExprRef sqrt3 = raw(SymKind::Pow, {n(3), n(1, 2)});
  // Angles are reduced to the first quadrant with a sign: 7pi/6 is pi + pi/6, so its sine is -1/2.
  // Multiples of pi/5 have no exact value here and stay as nodes, yet the sign rules still apply:
  // sin and asin move a minus outside, cos, cosh and Abs drop it, and acos(-1/2) keeps it because
  // acos is neither odd nor even. Poles such as csc(0) give zoo.
  expect_all({
      {"sin(0)", fn(K::Sin, n(0)), n(0)},
      {"cos(0)", fn(K::Cos, n(0)), n(1)},
      {"tan(0)", fn(K::Tan, n(0)), n(0)},
      {"sec(0)", fn(K::Sec, n(0)), n(1)},
      {"csc(0)", fn(K::Csc, n(0)), zoo()},
      {"cot(0)", fn(K::Cot, n(0)), zoo()},
      {"sin(pi)", fn(K::Sin, pi()), n(0)},
      {"cos(pi)", fn(K::Cos, pi()), n(-1)},
      {"cos(pi/3)", fn(K::Cos, pi_times(1, 3)), n(1, 2)},
      {"sin(pi/6)", fn(K::Sin, pi_times(1, 6)), n(1, 2)},
      {"cos(pi/6)", fn(K::Cos, pi_times(1, 6)), raw(SymKind::Mul, {n(1, 2), sqrt3})},
      {"sin(-pi/4)", fn(K::Sin, pi_times(-1, 4)), raw(SymKind::Mul, {n(-1, 2), raw(SymKind::Pow, {n(2), n(1, 2)})})},
      {"sin(3pi/2)", fn(K::Sin, pi_times(3, 2)), n(-1)},
      {"sin(7pi/6)", fn(K::Sin, pi_times(7, 6)), n(-1, 2)},
      {"tan(pi/2)", fn(K::Tan, pi_times(1, 2)), zoo()},
      {"tan(pi/6)", fn(K::Tan, pi_times(1, 6)), raw(SymKind::Mul, {n(1, 3), sqrt3})},
      {"sin(pi/5)", fn(K::Sin, pi_times(1, 5)), sym_func_node(K::Sin, pi_times(1, 5))},
      {"sin(-pi/5)", fn(K::Sin, pi_times(-1, 5)), sym_neg(sym_func_node(K::Sin, pi_times(1, 5)))},
      {"cos(-pi/5)", fn(K::Cos, pi_times(-1, 5)), sym_func_node(K::Cos, pi_times(1, 5))},
      {"sin(-x)", fn(K::Sin, sym_neg(x)), sym_neg(sym_func_node(K::Sin, x))},
      {"cos(-x)", fn(K::Cos, sym_neg(x)), sym_func_node(K::Cos, x)},
      {"sin(zoo)", fn(K::Sin, zoo()), nan()},
      {"log(zoo)", fn(K::Log, zoo()), zoo()},
      {"asin(1)", fn(K::Asin, n(1)), pi_times(1, 2)},
      {"asin(1/2)", fn(K::Asin, n(1, 2)), sym_func_node(K::Asin, n(1, 2))},
      {"asin(-1/2)", fn(K::Asin, n(-1, 2)), sym_neg(sym_func_node(K::Asin, n(1, 2)))},
      {"acos(-1)", fn(K::Acos, n(-1)), pi()},
      {"acos(-1/2)", fn(K::Acos, n(-1, 2)), sym_func_node(K::Acos, n(-1, 2))},
      {"atan(-1)", fn(K::Atan, n(-1)), pi_times(-1, 4)},
      {"cosh(-x)", fn(K::Cosh, sym_neg(x)), sym_func_node(K::Cosh, x)},
      {"exp(1)", fn(K::Exp, n(1)), sym_atom(SymKind::E)},
      {"exp(-1)", fn(K::Exp, n(-1)), sym_func_node(K::Exp, n(-1))},
      {"exp(log(x))", fn(K::Exp, fn(K::Log, x)), x},
      {"log(exp(x))", fn(K::Log, fn(K::Exp, x)), x},
      {"log(0)", fn(K::Log, n(0)), zoo()},
      {"log(1/2)", fn(K::Log, n(1, 2)), sym_func_node(K::Log, n(1, 2))},
      {"Abs(-3/2)", fn(K::Abs, n(-3, 2)), n(3, 2)},
      {"Abs(-x)", fn(K::Abs, sym_neg(x)), sym_func_node(K::Abs, x)},
      {"Abs(x**2)", fn(K::Abs, pw(x, n(2))), raw(SymKind::Pow, {x, n(2)})},
      {"Abs(Abs(x))", fn(K::Abs, fn(K::Abs, x)), sym_func_node(K::Abs, x)},
      {"Abs(x**3)", fn(K::Abs, pw(x, n(3))), sym_func_node(K::Abs, raw(SymKind::Pow, {x, n(3)}))},
  });
}

TEST(SymCanonicalFunc, BothNegativeReadingsAgreeOnOneArgument) {
  // 1 - x and x - 1: only x - 1 reads as positive, so both land on cos(x - 1).
  const ExprRef x = s("x");
  // Cosine is even, so either sign of the argument is correct, but one has to be chosen the same
  // way for both; otherwise two equal cosines would differ in structure and fail this comparison.
  const ExprRef a = fn(SymFuncKind::Cos, add(n(1), sym_neg(x)));
  const ExprRef b = fn(SymFuncKind::Cos, add(x, n(-1)));
  EXPECT_TRUE(sym_expr_eq(*a, *b)) << sym_expr_str(*a) << " vs " << sym_expr_str(*b);
  // -x - y reads negative and its negation does not.
  EXPECT_TRUE(sym_is_negative(*add(sym_neg(x), sym_neg(s("y")))));
  EXPECT_FALSE(sym_is_negative(*add(x, s("y"))));
}

TEST(SymCanonicalWalks, FreeSymbolsAndConstants) {
  const ExprRef e = add(mul(s("b"), pw(s("a"), s("b"))), fn(SymFuncKind::Sin, s("c")));
  std::vector<PyValue> names;
  sym_free_symbols(*e, names);
  std::vector<std::string> got;
  for (const PyValue& v : names) got.emplace_back(v.str_view());
  // Names come in the order the walk first meets them, not sorted, and b is listed once although
  // it is both a factor and an exponent.
  EXPECT_EQ(got, (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_TRUE(sym_is_constant(*pw(pi(), n(2))));
  EXPECT_FALSE(sym_is_constant(*e));
}

}  // namespace
}  // namespace telvar
