// The table of kind operations: the runtime's own operations on Mpf, Expr and Poly values reach the
// layers that registered them at start-up (arithmetic, order, equality, dict keys, text, truth,
// conversions, methods), and the start-up registers once however often and wherever it is called.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/result.h"
#include "mp_test_support.h"
#include "py_test_builders.h"
#include "runtime/arith.h"
#include "runtime/builtins.h"
#include "runtime/compare.h"
#include "runtime/convert.h"
#include "runtime/key_index.h"
#include "runtime/kind_ops.h"
#include "runtime/methods.h"
#include "runtime/text.h"
#include "solve/engine_start.h"
#include "sym_test_builders.h"

namespace telvar {
namespace {

using namespace sym_test;
using namespace test_support;

// Mpf values exist only above 53 bits; every test puts the default back.
class KindsTable : public test_support::MpDefaultPrecision {
 protected:
  void SetUp() override { mp_prec_set(100); }
};

PyValue expr(ExprRef e) { return sym_value(std::move(e)); }
std::string show_f64(const Result<double, PyError>& r) { return r ? std::to_string(*r) : py_error_debug_fmt(r.error()); }

TEST_F(KindsTable, MixedArithmeticReachesTheOwningLayer) {
  const Row rows[] = {
      {py_add(I(1), mpf_of(0.5)), "mpf('1.5')"},
      {py_mul(mpf_of(2.0), F(0.25)), "mpf('0.5')"},
      {py_truediv(B(true), mpf_of(4.0)), "mpf('0.25')"},
      {py_pow(mpf_of(2.0), I(10)), "mpf('1024.0')"},
      {py_neg(mpf_of(2.0)), "mpf('-2.0')"},
      {py_truediv(mpf_of(1.0), I(0)), "ZeroDivision"},
      // A Complex is the runtime's: the mpf meets it as a double.
      {py_sub(mpf_of(1.0), C(1.0, 1.0)), "-1j"},
      // The mpf's rules see a pair before the symbolic ones.
      {py_add(mpf_of(1.0), expr(s("x"))), "Type(\"unsupported operand type(s) for +\")"},
      {py_add(expr(s("x")), I(1)), "x + 1"},
      {py_mul(I(2), expr(s("x"))), "2*x"},
      {py_pow(expr(s("x")), Fr(1, 2)), "sqrt(x)"},
      {py_neg(expr(n(1, 3))), "-1/3"},
      {py_neg(poly({1, 2})), "Poly(-2*x - 1, x, domain='QQ')"},
      {py_add(poly({1}), poly({0, 1})), "Poly(x + 1, x, domain='QQ')"},
  };
  for (const Row& r : rows) EXPECT_EQ(show(r.got), r.expected);
}

TEST_F(KindsTable, ComparisonsAndKeysUseTheLayersEquality) {
  EXPECT_TRUE(py_eq(mpf_of(3.0), I(3)));
  EXPECT_TRUE(py_eq(I(3), mpf_of(3.0)));
  EXPECT_FALSE(py_eq(mpf_of(3.0), S("3")));
  EXPECT_TRUE(py_eq(I(3), expr(n(3))));
  EXPECT_FALSE(py_eq(expr(s("x")), expr(s("y"))));
  EXPECT_TRUE(py_eq(poly({1, 2}), poly({1, 2})));
  EXPECT_FALSE(py_eq(poly({1}), I(1)));  // a Poly equals only a Poly
  EXPECT_FALSE(py_eq(mpf_of(1.0), poly({1})));
  EXPECT_EQ(show(py_lt(I(2), mpf_of(2.5))), "True");
  EXPECT_EQ(show(py_le(mpf_of(2.5), F(2.5))), "True");
  EXPECT_EQ(py_compare_mpf(mpf_of(2.0), Fr(7, 3)), PyOrdering::Less);
  EXPECT_EQ(py_compare(expr(n(1, 2)), I(1)).value(), PyOrdering::Less);  // through its double
  EXPECT_EQ(show(py_lt(expr(s("x")), I(1))), "Type(\"Cannot convert expression to float\")");

  // An mpf is no indexed key, yet a dict past the index's threshold finds it equal to an Int.
  EXPECT_FALSE(py_key_hash(mpf_of(3.0)));
  EXPECT_FALSE(py_key_hash(expr(s("x"))));
  std::vector<PyPair> pairs;
  for (std::int64_t i = 0; i < 40; ++i) pairs.emplace_back(I(i), I(100 + i));
  pairs.emplace_back(mpf_of(0.5), S("half"));
  const PyValue d = D(std::move(pairs));
  EXPECT_EQ(show(py_getitem(d, mpf_of(3.0))), "103");
  EXPECT_EQ(show(py_getitem(d, F(0.5))), "'half'");
  EXPECT_EQ(show(py_getitem(d, expr(n(7)))), "107");
}

TEST_F(KindsTable, TextTruthAndConversions) {
  EXPECT_EQ(py_repr(mpf_of(0.1)), "mpf('0.1')");
  EXPECT_EQ(py_str(mpf_of(0.1)), "mpf('0.1')");
  EXPECT_EQ(py_str(expr(add({pw(s("x"), n(2)), n(1)}))), "x**2 + 1");
  EXPECT_EQ(py_repr(poly({0, 1}, "t")), "Poly(t, t, domain='QQ')");
  EXPECT_EQ(py_repr(L({mpf_of(1.0), expr(s("x"))})), "[mpf('1.0'), x]");

  EXPECT_FALSE(py_truthy(mpf_of(0.0)));
  EXPECT_TRUE(py_truthy(mpf_of(1e-300)));
  EXPECT_FALSE(py_truthy(expr(n(0))));
  EXPECT_TRUE(py_truthy(expr(s("x"))));
  EXPECT_FALSE(py_truthy(poly({})));

  EXPECT_EQ(show_f64(py_to_f64(mpf_of(0.5))), "0.500000");
  EXPECT_EQ(show_f64(py_to_f64(expr(fn(SymFuncKind::Cos, n(0))))), "1.000000");
  EXPECT_EQ(show_f64(py_to_f64(expr(s("x")))), "Type(\"Cannot convert expression to float\")");
  EXPECT_EQ(show_f64(py_to_f64(poly({1}))), "Type(\"a number is required\")");
  EXPECT_EQ(py_to_complex(expr(n(1, 2))), (std::pair{0.5, 0.0}));
  EXPECT_EQ(py_to_complex(mpf_of(-2.0)), (std::pair{-2.0, 0.0}));
  EXPECT_FALSE(py_to_complex(poly({1})));

  const Row ints[] = {
      {py_int(mpf_of(-2.75)), "-2"},
      {py_int(expr(n(7, 2))), "3"},
      {py_int(expr(fn(SymFuncKind::Exp, n(1)))), "2"},
      {py_int(expr(s("x"))), "Type(\"Cannot convert expression to float\")"},
      {py_int(poly({1})), "Type(\"unsupported operand for int\")"},
  };
  for (const Row& r : ints) EXPECT_EQ(show(r.got), r.expected);
}

TEST_F(KindsTable, MethodsOfTheLayersKinds) {
  const PyValue x_plus_1 = expr(add({s("x"), n(1)}));
  const std::vector<PyValue> subs = {S("x"), I(2)};
  const Row rows[] = {
      {py_call_method(x_plus_1, "subs", subs), "3"},
      {py_call_method(x_plus_1, "nope", {}), "Unsupported(\"expression method .nope\")"},
      {py_call_method(poly({1, 0, 3}), "degree", {}), "2"},
      {py_call_method(mpf_of(1.0), "conjugate", {}), "Unsupported(\"method .conjugate\")"},
  };
  for (const Row& r : rows) EXPECT_EQ(show(r.got), r.expected);
}

// The start-up's registrations run once: later calls, also from many threads at once, find the
// table filled and leave it as it was.
TEST_F(KindsTable, StartUpIsIdempotent) {
  for (PyKind kind : {PyKind::Mpf, PyKind::Expr, PyKind::Poly}) EXPECT_TRUE(py_kind_registered(kind));
  const auto mpf_binop = py_kind_ops(PyKind::Mpf).binop;
  const auto expr_repr = py_kind_ops(PyKind::Expr).repr;
  const auto diff = py_function_calculus().diff;

  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([] { engine_start(); });
  for (std::thread& t : threads) t.join();
  engine_start();

  EXPECT_EQ(py_kind_ops(PyKind::Mpf).binop, mpf_binop);
  EXPECT_EQ(py_kind_ops(PyKind::Expr).repr, expr_repr);
  EXPECT_EQ(py_function_calculus().diff, diff);
  EXPECT_EQ(show(py_add(I(1), mpf_of(0.5))), "mpf('1.5')");

  // Only the table kinds have a slot; asking for another is our own bug.
  EXPECT_FALSE(py_kind_registered(PyKind::Int));
  EXPECT_THROW((void)py_kind_ops(PyKind::Str), Defect);
}

}  // namespace
}  // namespace telvar
