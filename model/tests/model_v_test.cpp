/*
 * Checks that formulas written with C++ operators on V give the same results, errors and work
 * counts as the runtime's own steps. Expressions mostly run inside run_guarded, which hands back a
 * PyResult whether the step yields a value or raises, and outcome turns that into text so both
 * compare as strings. Expected text is a literal or the outcome of the matching py_ function on
 * the same operands. The work counter and its limit outlive a single step, so counts are compared
 * as differences and a lowered limit is lifted again before the next case.
 */
#include "formula/v.h"

#include <gtest/gtest.h>

#include "runtime/builtins.h"
#include "runtime/meter.h"
#include "runtime/text.h"

namespace telvar::model {
namespace {

// The repr keeps the kind visible: an Int 2 reads "2" and a Float 2.0 reads "2.0", so a wrong
// result kind fails the comparison too.
std::string outcome(const PyResult& r) {
  if (r) return py_repr(*r);
  return py_error_debug_fmt(r.error());
}

TEST(ModelV, OperatorsAreRuntimeStepsInOrder) {
  // Both operands are plain C++ doubles, so this division happens before any V exists.
  const V f = 1 / 298.257223563;
  struct Case {
    PyResult got;
    const char* expected;
  };
  const Case cases[] = {
      {run_guarded([&] { return 1 - f; }), "0.9966471893352525"},
      {run_guarded([&] { return pow(V(2), 10); }), "1024"},          // an exact Int power
      {run_guarded([&] { return floordiv(-7, 2); }), "-4"},
      {run_guarded([&] { return V(-7) % 2; }), "1"},
      {run_guarded([&] { return -V(0.0); }), "-0.0"},
      {run_guarded([&] { return V(1) / 0; }), "ZeroDivision"},
      {run_guarded([&] { return sqrt(-1.0); }), "Value(\"math domain error\")"},
      {run_guarded([&] { return tuple_of(1, 2.5, V::str("x")); }), "(1, 2.5, 'x')"},
      {run_guarded([&] { return round(V(2.5)); }), "2"},
      {run_guarded([&] { return max(V(1), V(1.0)); }), "1"},  // the first of equals wins
      {run_guarded([&] { return atan2(V(1), V(1)) * 4; }), "3.141592653589793"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.got), c.expected);
  // A failing step raises the runtime's own error, its Type text included.
  EXPECT_EQ(outcome(run_guarded([&] { return V::str("a") + 1; })),
            outcome(py_add(py_str_new("a"), PyValue::make_int(1))));
}

TEST(ModelV, SubscriptsUnpackAndComparisons) {
  const V d = dict_of({{"a", V(1.5)}, {"b", V(2)}});
  EXPECT_EQ(outcome(run_guarded([&] { return d["a"] * d["b"]; })), "3.0");
  EXPECT_EQ(outcome(run_guarded([&] { return d["zz"]; })), "Key(\"'zz'\")");
  EXPECT_EQ(outcome(run_guarded([&] { return tuple_of(1, 2)[-1]; })), "2");
  EXPECT_EQ(outcome(run_guarded([&] { return tuple_of(1, 2)[2]; })), "Index");
  EXPECT_EQ(outcome(run_guarded([&] {
              auto [x, y] = unpack<2>(list_of(3, 4));
              return x + y;
            })),
            "7");
  // The error comes from unpack, as two items cannot fill three names; the [0] is never reached.
  EXPECT_EQ(outcome(run_guarded([&] { return unpack<3>(tuple_of(1, 2))[0]; })), "Value(\"unpack\")");
  // 0.0 and -0.0 compare equal, so the last comparison is false and its negation true.
  EXPECT_EQ(outcome(run_guarded([&] { return V::boolean(V(1) < V(1.5) && V(2) >= 2 && !(V(0.0) > V(-0.0))); })),
            "True");
  EXPECT_TRUE(V(1) == V(1.0));
  EXPECT_FALSE(V(0.0 / 0.0) == V(0.0 / 0.0));
  // Only the kind is compared, through its first four letters; the message after it is left open.
  EXPECT_EQ(outcome(run_guarded([&] { return V::boolean(V::str("a") < 1); })).substr(0, 4), "Type");
}

TEST(ModelV, ComparisonsCountWork) {
  // Both comparisons hold, so && evaluates the two of them: 2 units. A false first one would
  // short-circuit and leave 1.
  const std::uint64_t before = py_work_count();
  (void)run_guarded([&] { return V::boolean(V(1.0) < V(2.0) && V(1.0) <= V(2.0)); });
  EXPECT_EQ(py_work_count() - before, 2u);
}

// Each of + - * / < <= is one unit of work and the runtime's own result, whether the pair takes
// the inline path (two Ints, two Floats) or the rules (mixed kinds, an Int overflow, a zero
// divisor); at the work limit the step fails before computing anything.
TEST(ModelV, ArithmeticMatchesTheRuntimeAndCountsWork) {
  using Op = V (*)(const V&, const V&);
  using PyOp = PyResult (*)(const PyValue&, const PyValue&);
  struct Case {
    Op op;
    PyOp py_op;
    V a, b;
  };
  // Wrapping the bool in a V gives comparisons the same signature as the arithmetic, and without
  // captures the lambda converts to the Op pointer.
  const auto lt = [](const V& a, const V& b) { return V::boolean(a < b); };
  const auto le = [](const V& a, const V& b) { return V::boolean(a <= b); };
  const V big = V(INT64_MAX);
  const Case cases[] = {
      {[](const V& a, const V& b) { return a + b; }, py_add, V(2), V(3)},
      {[](const V& a, const V& b) { return a + b; }, py_add, big, V(1)},
      {[](const V& a, const V& b) { return a - b; }, py_sub, V(0.1), V(0.3)},
      {[](const V& a, const V& b) { return a - b; }, py_sub, V(2), V(0.5)},
      {[](const V& a, const V& b) { return a * b; }, py_mul, big, big},
      {[](const V& a, const V& b) { return a * b; }, py_mul, V(1.1), V(3)},
      {[](const V& a, const V& b) { return a * b; }, py_mul, V(1.1), V(1.1)},
      {[](const V& a, const V& b) { return a / b; }, py_truediv, V(1), V(3)},
      {[](const V& a, const V& b) { return a / b; }, py_truediv, V(1.0), V(0.0)},
      {[](const V& a, const V& b) { return a / b; }, py_truediv, V(7), V(0.5)},
      {lt, py_lt, V(1), V(2)},
      {lt, py_lt, V(2.5), V(2)},
      {lt, py_lt, V::str("a"), V(2)},
      {le, py_le, V(2.0), V(2.0)},
      {le, py_le, big, V(1e300)},
  };
  for (const Case& c : cases) {
    const std::uint64_t before = py_work_count();
    const std::string got = outcome(run_guarded([&] { return c.op(c.a, c.b); }));
    // The count is read before py_op runs below, so work done for the expected value cannot enter
    // the difference.
    EXPECT_EQ(py_work_count() - before, 1u) << got;
    EXPECT_EQ(got, outcome(c.py_op(c.a.py(), c.b.py()))) << got;

    // With the limit equal to the work already done, the very next step has no unit left.
    py_work_set_limit(py_work_count());
    EXPECT_EQ(outcome(run_guarded([&] { return c.op(c.a, c.b); })), "Unsupported(\"work limit\")");
    // Without this the next case would start at the limit and fail its first comparison.
    py_work_set_limit(UINT64_MAX);
    (void)py_work_take_limit_hit();
  }
}

TEST(ModelV, FunctionsCatchInsideTheirBody) {
  const V k = 0.5;
  // k is captured by value, so the function keeps its own copy. At 0.0 the sine is 0 and the
  // result sqrt(1 + 0.5 * 0) = 1.0.
  const V g = make_function([k](std::span<const PyValue> args) { return sqrt(1 + k * pow(sin(arg(args, 0)), 2)); });
  EXPECT_EQ(outcome(run_guarded([&] { return g(0.0); })), "1.0");
  // Without an argument sigma is None: the sine fails with the runtime's Type error, as a value.
  const PyResult r = py_call(g.py(), {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, PyErrorKind::Type);
}

}  // namespace
}  // namespace telvar::model
