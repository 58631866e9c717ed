// Equality, identity, ordering, sorting and the container operations built on equality. Rows
// marked "differs from CPython" follow the runtime's own rules on purpose.
#include "runtime/compare.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "runtime/convert.h"
#include "runtime/meter.h"
#include "runtime/payloads.h"
#include "runtime/text.h"
#include "py_test_builders.h"
#include "evaluator/pyeval.h"
#include "symbolic/sym.h"

namespace telvar {
namespace {

// --- Builders ---

using namespace test_support;
using test_support::show;

// Called twice within one row, so a symbol is compared with a second value built the same way, not
// with the same C++ variable.
PyValue sym_x() { return sym_value(sym_symbol("x")); }
// The tests use this value purely as an operand of equality and identity; they don't call it, so
// what its body returns plays no part.
PyValue fn() {
  return py_function_new([](std::span<const PyValue>) -> PyResult { return py_none(); });
}

// Shared by the tables below. A row such as {F(nan), F(nan)} builds two floats from the same NaN,
// so "not equal" has to come from the numeric rule, since the bits give no difference to find.
const double nan = std::nan("");

// Joins the show overloads of the test helpers, so the tables can check answers and errors through
// one text column. The using-declaration above puts those helpers in this scope; with just the
// using-directive, this definition would hide them from the calls below.
std::string show(const Result<PyOrdering, PyError>& r) {
  if (!r) return py_error_debug_fmt(r.error());
  switch (*r) {
    case PyOrdering::Less: return "Less";
    case PyOrdering::Equal: return "Equal";
    case PyOrdering::Greater: return "Greater";
    case PyOrdering::Unordered: return "Unordered";
  }
  // A value that none of the cases names falls through to here, so the function still returns text
  // rather than running off its end.
  return "?";
}

// One table row: two operands in the order they are passed, and the expected text. The equality
// and identity tables write it as "1" or "0", while the ordering and membership tables hold what
// show prints for the answer or the error.
struct Pair {
  PyValue a, b;
  const char* expected;
};

// --- Equality ---

TEST(PyEq, FollowsTheRules) {
  // Made once and used on both sides of its row, so the row compares one function with itself
  // rather than with a second function.
  const PyValue f = fn();
  // The large numbers sit where rounding shows. 9007199254740993 is 2^53 + 1, halfway between two
  // doubles, and rounds to the even one, 2^53, so as doubles the two sides are equal.
  // 18446744073709551617 is 2^64 + 1 and would round to 2^64 as well, but against a BigInt no
  // rounding takes place and the answer is "0". Likewise Fr(1, 3) is not equal to 1.0 / 3, because
  // the double is merely near a third.
  const Pair rows[] = {
      {I(1), F(1.0), "1"},
      {py_bool(true), I(1), "1"},
      {F(nan), F(nan), "0"},
      {L({I(1), I(2)}), T({I(1), I(2)}), "0"},
      {L({I(1), L({F(2.0)})}), L({I(1), L({I(2)})}), "1"},
      {L({I(1)}), L({I(1), I(2)}), "0"},
      {Set({I(1), I(2)}), Set({I(2), I(1)}), "1"},
      {Set({I(1), I(2)}), Set({I(1), I(3)}), "0"},
      {D({{S("a"), I(1)}, {S("b"), I(2)}}), D({{S("b"), I(2)}, {S("a"), F(1.0)}}), "1"},
      {D({{S("a"), I(1)}}), D({{S("a"), I(2)}}), "0"},
      {D({{S("a"), I(1)}}), D({{S("a"), I(1)}, {S("b"), I(1)}}), "0"},
      {f, f, "0"},  // functions equal nothing, themselves included
      {py_none(), py_none(), "1"},
      {py_none(), I(0), "0"},
      {S("ab"), S("ab"), "1"},
      {S("ab"), S("abc"), "0"},
      {S("1"), I(1), "0"},
      {I(9007199254740993), F(9007199254740992.0), "1"},  // differs from CPython: compared as doubles
      {big("18446744073709551616"), F(18446744073709551616.0), "1"},
      {big("18446744073709551617"), F(18446744073709551616.0), "0"},  // exact against a BigInt
      {big("18446744073709551617"), big("18446744073709551617"), "1"},
      {Fr(1, 2), F(0.5), "1"},
      {Fr(1, 3), F(1.0 / 3), "0"},
      {Fr(2, 1), I(2), "1"},
      {Fr(1, 2), Fr(2, 4), "1"},
      {Fr(1, 2), Fr(1, 3), "0"},
      {Fr(1, 2), F(nan), "0"},
      {Fr(1, 2), S("x"), "0"},
      {py_complex(1, 0), I(1), "1"},
      {py_complex(1, 0), Fr(1, 1), "1"},
      {py_complex(0, 1), py_complex(0, 1), "1"},
      {py_complex(nan, 0), py_complex(nan, 0), "0"},
      {py_complex(1, 0), S("1"), "0"},
      {mpf_of(0.5), F(0.5), "1"},
      {mpf_of(0.5), Fr(1, 2), "1"},
      {mpf_of(0.5), S("0.5"), "0"},
      {mpf_of(nan), mpf_of(nan), "0"},
      {sym_x(), sym_x(), "1"},
      {sym_value(sym_number(ExactRational(2))), I(2), "1"},
      {sym_x(), py_complex(1, 0), "0"},
      {poly({1, 2}), poly({1, 2}), "1"},
      {poly({1, 2}), poly({1, 2}, "y"), "0"},
      {poly({1, 2}), poly({1, 3}), "0"},
      {poly({1}), I(1), "0"},
  };
  // Equality has to be symmetric, also between kinds handled by different rules, so a row is
  // listed once and checked in both directions.
  for (const Pair& row : rows) {
    // Wrapping the expected text in std::string makes the macro compare characters; two plain C
    // strings would be compared by address.
    EXPECT_EQ(py_eq(row.a, row.b) ? "1" : "0", std::string(row.expected)) << py_repr(row.a) << " == " << py_repr(row.b);
    EXPECT_EQ(py_eq(row.b, row.a) ? "1" : "0", std::string(row.expected)) << py_repr(row.b) << " == " << py_repr(row.a);
  }
}

// Tuples nested deeper than the comparison follows are not equal, at the innermost level too, where the
// items are plain ones compared without a level of their own.
TEST(PyEq, NestedTuplesEqualUpToTheDepthLimit) {
  // The depth counts tuple levels. nested(1) is the plain pair (1, 'x') and a turn of the loop
  // wraps one more tuple around it, so nested(3) is (((1, 'x'), 1), 2).
  const auto nested = [](int depth) {
    PyValue t = T({I(1), S("x")});
    for (int level = 1; level < depth; ++level) t = T({t, I(level)});
    return t;
  };
  // 1000 levels are still followed and 1001 are not. Both operands have the same contents in every
  // row, so a false result can come from nothing but the depth.
  const std::pair<int, bool> rows[] = {{1, true}, {999, true}, {1000, true}, {1001, false}, {1002, false}};
  for (const auto& [depth, equal] : rows) {
    // The two calls build separate nests, so the answer depends on walking both of them down to
    // the innermost pair.
    EXPECT_EQ(py_eq(nested(depth), nested(depth)), equal) << depth;
    EXPECT_TRUE(py_eq(I(1), I(1)));  // the guard is reset once the comparison ends
  }
}

// A container that holds itself must not overflow the stack: equality gives up ("not equal") and
// the ordering fails as CPython's does.
TEST(PyEq, SelfContainingContainersEnd) {
  const PyValue a = L({I(1)});
  // The pushed copy refers to the same list, which turns a into [1, a]. Such a value can't be
  // written as a literal, hence the push after construction.
  a.items_write()->push_back(a);
  const PyValue b = L({I(1)});
  b.items_write()->push_back(b);
  EXPECT_FALSE(py_eq(a, a));
  // Two different objects of the same shape. The first items are equal and the second items lead
  // back to a and b, so the walk finds no difference and no end by itself; the depth guard has to
  // stop it.
  EXPECT_FALSE(py_eq(a, b));
  EXPECT_EQ(show(py_compare(a, b)), "Other(\"RecursionError: maximum recursion depth exceeded in comparison\")");
  const PyValue d = D({});
  // A dict can hold itself as a value, so the walk through dict values needs the same guard as the
  // walk through list items.
  py_setitem(d, S("self"), d).value();
  EXPECT_FALSE(py_eq(d, d));
  // Two members that both lead back to the set: without giving up at once the walk would branch
  // at every level.
  const PyValue s = Set({});
  // The lists go straight into the item storage, because a list is unhashable and so is no
  // ordinary set member. The py_contains check below shows that error for just such a list.
  s.items_write()->push_back(L({s, I(1)}));
  s.items_write()->push_back(L({s, I(2)}));
  EXPECT_FALSE(py_eq(s, s));
  EXPECT_EQ(show(py_contains(s, L({s, I(2)}))), "Type(\"unhashable type: 'list'\")");
  // Guard state is per call: a plain comparison afterwards works.
  EXPECT_TRUE(py_eq(L({I(1)}), L({I(1)})));
  // The values count references to their payloads, and a container that refers to itself keeps its
  // own count above zero. Emptying it drops that reference, so the payload can go when the local
  // variable does.
  a.items_write()->clear();  // break the cycles so the lists are freed
  b.items_write()->clear();
  d.dict_write()->clear();
  s.items_write()->clear();
}

// Identity goes by value for Ints from -5 to 256 and by shared payload for lists and strings. The
// rows take both ends of the small range and the first value outside each: 256 and -5 are
// identical to themselves, 257 and -6 are not.
TEST(PyIs, SmallIntsAndSharedPayloads) {
  // The named list and string stand on both sides of their rows and so share one payload. The rows
  // with L({}) or S("s") written twice build two payloads with equal contents, which must not
  // count as identical.
  const PyValue list = L({});
  const PyValue str = S("s");
  const Pair rows[] = {
      {I(256), I(256), "1"},
      {I(257), I(257), "0"},
      {I(-5), I(-5), "1"},
      {I(-6), I(-6), "0"},
      {py_bool(true), py_bool(true), "1"},
      {py_bool(true), I(1), "0"},
      {py_none(), py_none(), "1"},
      {list, list, "1"},
      {L({}), L({}), "0"},
      {str, str, "1"},
      {S("s"), S("s"), "0"},
      {F(1.5), F(1.5), "0"},
      {big("18446744073709551617"), big("18446744073709551617"), "0"},
  };
  for (const Pair& row : rows)
    EXPECT_EQ(py_is(row.a, row.b) ? "1" : "0", std::string(row.expected)) << py_repr(row.a) << " is " << py_repr(row.b);
  const PyValue f = fn();
  // The identity counterpart of the equality rule for functions: even one and the same function
  // value is not identical to itself.
  EXPECT_FALSE(py_is(f, f));
}

// --- Ordering ---

TEST(PyLt, FollowsTheRules) {
  // Sequences are decided at the first unequal pair of items, or by length if there is none. [1,
  // 2] < [1, 2, 0] is True because the shorter list is a prefix of the longer one. For (1, 'a') <
  // (1, 2) the first items tie, so 'a' meets 2 and the type error of that pair becomes the result.
  // Sets follow the proper subset rule instead, so a set is not less than an equal set.
  const Pair rows[] = {
      {I(2), F(2.5), "True"},
      {I(3), I(3), "False"},
      {py_bool(false), I(1), "True"},
      {I(1), S("a"), "Type(\"'<' not supported\")"},
      {Fr(1, 2), S("a"), "Type(\"unsupported operand for <\")"},
      {Fr(1, 2), F(nan), "Unsupported(\"nan\")"},
      {F(1.0), F(nan), "False"},
      {I(1), F(nan), "False"},
      {mpf_of(1.0), F(nan), "False"},
      {mpf_of(1.0), F(2.0), "True"},
      {mpf_of(1.0), S("a"), "False"},
      {L({I(1), I(2)}), L({I(1), I(3)}), "True"},
      {L({I(1), I(2)}), L({I(1), I(2), I(0)}), "True"},
      {L({I(1), I(2)}), L({I(1), I(2)}), "False"},
      {T({I(1), S("a")}), T({I(1), I(2)}), "Type(\"'<' not supported\")"},
      {L({I(1)}), T({I(2)}), "Type(\"'<' not supported\")"},
      {Set({I(1)}), Set({I(1), I(2)}), "True"},
      {Set({I(1), I(2)}), Set({I(1), I(2)}), "False"},
      {Set({I(1)}), L({I(1)}), "Type(\"unsupported operand for <\")"},
      {Fr(1, 3), F(1.0 / 3), "False"},  // exact: the double 1/3 is a little below a third
      {F(1.0 / 3), Fr(1, 3), "True"},
      {Fr(1, 3), F(INFINITY), "True"},
      {Fr(1, 3), Fr(1, 2), "True"},
      {Fr(-1, 2), py_bool(false), "True"},
      {Fr(7, 2), I(3), "False"},
      {Fr(1, 2), big("18446744073709551617"), "True"},
      {big("-18446744073709551617"), Fr(-7, 2), "True"},
      {F(-INFINITY), big("-18446744073709551617"), "True"},
      {big("18446744073709551617"), big("18446744073709551618"), "True"},
      {big("-18446744073709551617"), I(INT64_MIN), "True"},
      {I(INT64_MAX), big("18446744073709551617"), "True"},
      {big("18446744073709551617"), F(1.8446744073709552e19), "False"},
      {S("abc"), S("abd"), "True"},
      {S("ab"), S("abc"), "True"},
      {S("\u00e9"), S("\u20ac"), "True"},  // code-point order
      {S("\u20ac"), S("\U0001F600"), "True"},
      {sym_value(sym_number(ExactRational(1, 2))), I(1), "True"},
      {sym_x(), I(1), "Type(\"Cannot convert expression to float\")"},
      {sym_value(sym_number(ExactRational(1))), S("a"), "Type(\"a number is required\")"},
      {py_complex(1, 0), I(2), "Type(\"'<' not supported\")"},
      {py_none(), py_none(), "Type(\"'<' not supported\")"},
  };
  // NaN is handled by kind, as the rows show. A Float, Int or mpf against NaN gives a plain False,
  // while a Fraction against NaN is an error. An mpf against a string is False too, although an
  // Int against a string is a type error.
  for (const Pair& row : rows) EXPECT_EQ(show(py_lt(row.a, row.b)), row.expected) << py_repr(row.a) << " < " << py_repr(row.b);
}

TEST(PyLe, FollowsTheRules) {
  // The answer can't be had by negating "greater than". NaN <= NaN is False although neither is
  // greater, and {1, 3} <= {2, 1} is False because neither set contains the other. For equal
  // lists, sets and numbers the result is True, which is where this table parts from the one for
  // <.
  const Pair rows[] = {
      {I(2), I(2), "True"},
      {I(2), F(2.0), "True"},
      {F(nan), F(nan), "False"},
      {mpf_of(2.0), F(2.0), "True"},
      {mpf_of(1.0), F(nan), "False"},
      {Set({I(1), I(2)}), Set({I(2), I(1)}), "True"},
      {Set({I(1), I(3)}), Set({I(2), I(1)}), "False"},
      {Set({I(1)}), T({I(1)}), "Type(\"unsupported operand for <=\")"},
      {L({I(1), I(2)}), L({I(1), I(2)}), "True"},
      {Fr(1, 2), Fr(1, 2), "True"},
      {S("b"), S("a"), "False"},
      {I(1), S("a"), "Type(\"'<' not supported\")"},
  };
  // The error texts differ by operand kind: an Int against a string reports '<' even for this
  // operator, while a set against a tuple names '<='.
  for (const Pair& row : rows) EXPECT_EQ(show(py_le(row.a, row.b)), row.expected) << py_repr(row.a) << " <= " << py_repr(row.b);
}

TEST(PyCompare, ThreeWayAndItsErrors) {
  // A three-way answer leaves no room for "neither", so NaN becomes an error here where < just
  // says False. The mpf rows show the contrast: mpf_of(1.0) against NaN or a string is False in
  // the < table and Unsupported in this one. () against (0,) is Less, since an empty sequence is a
  // prefix of any other.
  const Pair rows[] = {
      {I(1), F(1.0), "Equal"},
      {F(2.0), I(1), "Greater"},
      {mpf_of(1.0), F(nan), "Unsupported(\"nan or not a number\")"},
      {mpf_of(1.0), S("a"), "Unsupported(\"nan or not a number\")"},
      {mpf_of(1.0), big("18446744073709551617"), "Less"},
      {F(1.0), F(nan), "Unsupported(\"nan\")"},
      {Fr(1, 2), F(nan), "Unsupported(\"nan\")"},
      {F(nan), Fr(1, 2), "Unsupported(\"nan\")"},
      {Fr(3, 2), I(1), "Greater"},
      {T({I(1), I(2)}), T({I(1), I(2)}), "Equal"},
      {T({}), T({I(0)}), "Less"},
      {L({F(nan)}), L({F(1.0)}), "Unsupported(\"nan\")"},
      {S(""), S(""), "Equal"},
      {D({}), D({}), "Type(\"'<' not supported\")"},
  };
  for (const Pair& row : rows) EXPECT_EQ(show(py_compare(row.a, row.b)), row.expected) << py_repr(row.a) << " cmp " << py_repr(row.b);
}

TEST(PyCompareExact, InfinitiesNanAndMissingRatios) {
  // Unlike py_compare, this function has an answer for NaN, namely Unordered, and keeps errors for
  // operands without an exact ratio. The order of its checks shows in two rows: a string against
  // infinity is Less, but NaN against a string is a type error, so a NaN on the left does not
  // settle the result before the right side is examined.
  const Pair rows[] = {
      {S("x"), F(INFINITY), "Less"},  // the right-hand infinity decides before anything is read
      {F(INFINITY), Fr(1, 2), "Greater"},
      {F(-INFINITY), Fr(1, 2), "Less"},
      {F(nan), Fr(1, 2), "Unordered"},
      {F(nan), S("x"), "Type(\"unsupported operand for <\")"},
      {Fr(1, 2), py_complex(1, 0), "Type(\"unsupported operand for <\")"},
      {Fr(1, 2), F(0.5), "Equal"},
      {Fr(-1, 2), py_bool(false), "Less"},
  };
  for (const Pair& row : rows) EXPECT_EQ(show(py_compare_exact(row.a, row.b)), row.expected) << py_repr(row.a) << " vs " << py_repr(row.b);
  EXPECT_EQ(py_compare_mpf(mpf_of(1.0), Fr(1, 3)), PyOrdering::Greater);
  // No type error comes from this door: a string operand gives Unordered, the same outcome that
  // lets < answer False for an mpf against a string.
  EXPECT_EQ(py_compare_mpf(py_str_new("1"), mpf_of(1.0)), PyOrdering::Unordered);
}

TEST(PyLt, CountsWorkOnceButCompareDoesNot) {
  // The meter may already hold counts from earlier work, so the checks below use the difference
  // from this starting value.
  const std::uint64_t before = py_work_count();
  // The result converts to true if there is an answer at all, so these assertions check that the
  // comparison did not fail, not what it answered.
  ASSERT_TRUE(py_lt(I(1), I(2)));
  ASSERT_TRUE(py_le(S("a"), S("b")));
  EXPECT_EQ(py_work_count() - before, 2u);
  ASSERT_TRUE(py_compare(I(1), I(2)));
  ASSERT_TRUE(py_sorted(L({I(3), I(1), I(2)}), false));
  // Still 2: neither the three-way comparison nor the comparisons made inside the sort of three
  // items were added to the meter.
  EXPECT_EQ(py_work_count() - before, 2u);

  // Setting the limit to the present count leaves no allowance, so the next counted operation is
  // refused. Both operators must report that as an error instead of giving an answer.
  py_work_set_limit(py_work_count());
  EXPECT_EQ(show(py_lt(I(1), I(2))), "Unsupported(\"work limit\")");
  EXPECT_EQ(show(py_le(I(1), I(2))), "Unsupported(\"work limit\")");
  // The limit outlives this test, so it is lifted here; otherwise later calls to py_lt and py_le
  // would fail with the same error.
  py_work_set_limit(UINT64_MAX);
  // The refusals above left a mark that is still there after the limit has been raised.
  EXPECT_TRUE(py_work_take_limit_hit());
}

// --- Sorting ---

TEST(PySorted, OrdersAndReports) {
  struct Row {
    PyValue iterable;
    bool reverse;
    const char* expected;
  };
  // Strings are split by code point and dicts give their keys, so the four characters of the
  // non-ASCII row become four items. The reversed row with 1 and 1.0 shows how reverse works: the
  // ascending order keeps the tie as [1, 1.0], and turning the whole result round gives [1.0, 1].
  // A descending sort that kept ties in place would give [1, 1.0].
  const Row rows[] = {
      {L({I(3), I(1), I(2)}), false, "[1, 2, 3]"},
      {L({I(3), I(1), I(2)}), true, "[3, 2, 1]"},
      {L({I(1), S("a")}), false, "Type(\"'<' not supported\")"},
      {L({I(1), F(1.0)}), true, "[1.0, 1]"},  // differs from CPython: equal items end reversed
      {L({I(1), F(1.0), Fr(1, 1)}), false, "[1, 1.0, Fraction(1, 1)]"},
      {S("b\u20aca\u00e9"), false, "['a', 'b', '\u00e9', '\u20ac']"},
      {T({}), false, "[]"},
      {D({{I(2), I(0)}, {I(1), I(0)}}), false, "[1, 2]"},
      {Set({F(2.5), I(-1)}), false, "[-1, 2.5]"},
      {L({L({I(2)}), L({I(1), I(5)}), L({I(1)})}), false, "[[1], [1, 5], [2]]"},
      {L({F(1.0), F(nan)}), false, "Unsupported(\"nan\")"},
      {I(5), false, "Type(\"'int' object is not iterable\")"},
  };
  for (const Row& row : rows) EXPECT_EQ(show(py_sorted(row.iterable, row.reverse)), row.expected) << py_repr(row.iterable);
}

// Many equal keys across the insertion runs and merges: the order of equal items must be kept.
TEST(PySorted, StableLikeAStableSort) {
  // The fixed seed gives the same keys on every run, so a failure can be repeated.
  std::mt19937 rng(11);
  // The sizes straddle 16 and pass just over 32 and 4096. The odd ones can't be split into equal
  // halves, so merges of unequal parts are covered as well as very short inputs.
  for (const int n : {2, 15, 16, 17, 33, 100, 1000, 4099}) {
    std::vector<std::pair<int, int>> keyed;  // (key, position)
    std::vector<PyValue> keys;
    for (int i = 0; i < n; ++i) {
      // Twenty possible keys for up to 4099 items make ties plentiful: at the largest size a key
      // occurs about 200 times.
      const int key = static_cast<int>(rng() % 20);
      keyed.emplace_back(key, i);
      // Equal keys alternate between Int and Float, so the kinds show whether the order was kept.
      keys.push_back(i % 2 ? F(key) : I(key));
    }
    const auto sorted = py_sorted(py_list_new(keys), false);
    ASSERT_TRUE(sorted);
    // The comparator looks at the key alone. Adding the position would be wrong in spirit, as it
    // is the stable sort itself that must leave equal keys in their input order.
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    const auto got = sorted->items_read();
    ASSERT_EQ(got.size(), keyed.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(py_to_f64(got[i]).value(), keyed[i].first) << n << " at " << i;
      // Items at odd positions were built as Floats, so the kind found at a place tells whether
      // its item came from an odd or an even position. The value check above can't see this, since
      // 3 and 3.0 convert to the same double.
      EXPECT_EQ(got[i].is_float(), keyed[i].second % 2 == 1) << n << " at " << i;
    }
  }
}

// Lists of Ints only, Floats only or Strs only take shorter paths; the order must stay the general one.
TEST(PySorted, UniformListsKeepTheGeneralOrder) {
  // In the first row 0.0, -0.0 and 0.0 are equal and must follow -1.5 in input order, so a path
  // that orders floats by their bits has to treat both zeros as one key. The smallest subnormals,
  // ±5e-324, stand right next to the zeros and must still be separated from them. INT64_MIN beside
  // INT64_MAX rules out ordering Ints by subtraction, which would overflow.
  const std::pair<PyValue, const char*> rows[] = {
      {L({F(0.0), F(-0.0), F(-1.5), F(0.0)}), "[-1.5, 0.0, -0.0, 0.0]"},  // equal floats keep their order
      {L({F(HUGE_VAL), F(-HUGE_VAL), F(-0.0), F(5e-324), F(-5e-324), F(0.0), F(-2.5), F(1e308), F(0.0), F(-0.0)}),
       "[-inf, -2.5, -5e-324, -0.0, 0.0, 0.0, -0.0, 5e-324, 1e+308, inf]"},
      {L({F(2.0), F(1.0), F(nan)}), "Unsupported(\"nan\")"},
      {L({I(1), py_bool(true), I(0)}), "[0, 1, True]"},  // a Bool among Ints: stable by the general path
      {L({py_bool(true), I(1), I(0)}), "[0, True, 1]"},
      {L({I(INT64_MAX), I(-3), I(INT64_MIN), I(-3)}), "[-9223372036854775808, -3, -3, 9223372036854775807]"},
      {L({I(2), F(1.5), I(1)}), "[1, 1.5, 2]"},
      {L({S("b"), S("\u00e9"), S("ab"), S("a"), S("")}), "['', 'a', 'ab', 'b', '\u00e9']"},
      {L({S("b"), S("a"), I(1)}), "Type(\"'<' not supported\")"},
  };
  for (const auto& [list, expected] : rows) EXPECT_EQ(show(py_sorted(list, false)), expected) << py_repr(list);

  // Two equal strings print alike, so the text of the result can't show their order. The check
  // goes by object instead: 'a' takes place 0, then first must be at 1 and second at 2.
  const PyValue first = S("b"), second = S("b");  // equal texts, two objects: kept in order
  const auto texts = py_sorted(L({first, S("a"), second}), false);
  ASSERT_TRUE(texts);
  EXPECT_TRUE(texts->items_read()[1].same_object(first));
  EXPECT_TRUE(texts->items_read()[2].same_object(second));

  // Random Ints of every magnitude, and Floats of both signs across every exponent, against std::sort.
  const auto expect_std_order = [](auto values, auto make, auto read) {
    // make wraps a plain value and read unwraps it, so one body serves Ints and Floats. The values
    // arrive by copy and are sorted here as the reference. An unstable std::sort is enough,
    // because equal numbers compare equal below whichever of them comes first.
    std::vector<PyValue> items;
    for (const auto& v : values) items.push_back(make(v));
    const auto sorted = py_sorted(py_list_new(items), false);
    ASSERT_TRUE(sorted);
    std::sort(values.begin(), values.end());
    const auto got = sorted->items_read();
    ASSERT_EQ(got.size(), values.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(read(got[i]), values[i]) << i;
  };
  std::mt19937_64 rng(5);
  std::vector<std::int64_t> ints(3000);
  // The shift of 0 to 63 bits spreads the magnitudes. Without it nearly all values would be close
  // to the 64-bit limits; a shift of 63 leaves just 0 or -1.
  for (std::int64_t& v : ints) v = static_cast<std::int64_t>(rng()) >> (rng() % 64);
  expect_std_order(ints, [](std::int64_t v) { return I(v); }, [](const PyValue& v) { return v.as_int(); });
  std::vector<double> floats(3000);
  // Shifting right by 11 leaves an integer between -2^52 and 2^52 - 1, which a double holds
  // exactly. The exponents run from -1100 to 999, so the results reach from zero and the
  // subnormals up to values that overflow to infinity. NaN can't arise, which matters because a
  // NaN makes the sort fail.
  for (double& x : floats)
    x = std::ldexp(static_cast<double>(static_cast<std::int64_t>(rng()) >> 11), static_cast<int>(rng() % 2100) - 1100);
  expect_std_order(floats, [](double x) { return F(x); }, [](const PyValue& v) { return v.as_float(); });
}

TEST(PyListSort, InPlaceOrUnchangedOnError) {
  const PyValue list = L({I(2), I(1)});
  // A second reference to the same list. Seeing the sorted order through it shows that the list
  // itself was changed and not replaced by a new one.
  const PyValue alias = list;
  EXPECT_EQ(show(py_list_sort(list)), "None");
  EXPECT_EQ(py_repr(alias), "[1, 2]");
  const PyValue mixed = L({I(2), S("a"), I(1)});
  EXPECT_EQ(show(py_list_sort(mixed)), "Type(\"'<' not supported\")");
  // The sort stops at the pair it can't compare, and the list must then read as it did before the
  // call, not half sorted.
  EXPECT_EQ(py_repr(mixed), "[2, 'a', 1]");
  EXPECT_EQ(show(py_list_sort(T({I(2), I(1)}))), "Type(\"sort of a non-list\")");
}

// --- Containers ---

TEST(PyContains, ByContainerKind) {
  // The container is the first operand and the item the second, the reverse of the Python
  // expression; the failure text prints them in Python's order. Membership goes by equality, so
  // 1.0 is found in [1, 2]. A dict looks at its keys alone, which is why the stored value 'x' is
  // not found. For strings the test is for a substring: 'ac' is not in 'abc'.
  const Pair rows[] = {
      {S("abc"), S("b"), "True"},
      {S("abc"), S(""), "True"},
      {S("abc"), S("ac"), "False"},
      {S("abc"), I(1), "Type(\"'in <string>' requires string as left operand, not int\")"},
      {L({I(1), I(2)}), F(1.0), "True"},
      {T({I(1), I(2)}), I(3), "False"},
      {Set({S("a")}), S("a"), "True"},
      {D({{I(2), S("x")}}), I(2), "True"},
      {D({{I(2), S("x")}}), S("x"), "False"},
      {I(7), I(5), "Type(\"argument of type 'int' is not iterable\")"},
  };
  for (const Pair& row : rows) EXPECT_EQ(show(py_contains(row.a, row.b)), row.expected) << py_repr(row.b) << " in " << py_repr(row.a);
}

TEST(PySetitem, ListsAndDicts) {
  struct Row {
    PyValue key;
    const char* expected;
  };
  // For a list of two the valid indexes are -2 to 1, negative ones counting from the end, so -1
  // writes the last item. 2 and -3 are the first values outside on either side. True counts as 1,
  // whereas 1.0 is refused although it is a whole number.
  const Row rows[] = {
      {I(-1), "[1, 9]"},
      {I(0), "[9, 2]"},
      {py_bool(true), "[1, 9]"},
      {I(2), "Index"},
      {I(-3), "Index"},
      {big("18446744073709551616"), "Unsupported(\"an integer beyond 64 bits\")"},
      {F(1.0), "Type(\"an integer is required\")"},
  };
  for (const Row& row : rows) {
    // A fresh list for each row, since a successful store changes it and would spoil the rows that
    // follow.
    const PyValue list = L({I(1), I(2)});
    const auto r = py_setitem(list, row.key, I(9));
    // Success is judged by the list afterwards and failure by the error text, so one column serves
    // both.
    EXPECT_EQ(r ? py_repr(list) : show(r), row.expected) << py_repr(row.key);
  }
  const PyValue dict = D({{I(1), S("a")}, {S("k"), S("b")}});
  ASSERT_TRUE(py_setitem(dict, F(1.0), S("c")));  // the stored key and its place stay
  // The empty tuple is a usable key. It is new to the dict, so its entry goes to the end.
  ASSERT_TRUE(py_setitem(dict, T({}), S("d")));
  EXPECT_EQ(py_repr(dict), "{1: 'c', 'k': 'b', (): 'd'}");
  EXPECT_EQ(show(py_setitem(T({I(1)}), I(0), I(2))), "Type(\"object does not support item assignment\")");
  EXPECT_EQ(show(py_setitem(S("ab"), I(0), I(2))), "Type(\"object does not support item assignment\")");
}

TEST(PyDictUpdate, FromMappingsAndPairs) {
  const PyValue d = D({});
  // Any iterable of length two serves as a pair: the string 'bc' gives the key 'b' and the value
  // 'c'.
  EXPECT_EQ(show(py_dict_update(d, L({T({S("a"), I(1)}), S("bc")}))), "None");
  EXPECT_EQ(py_repr(d), "{'a': 1, 'b': 'c'}");

  const PyValue e = D({});
  EXPECT_EQ(show(py_dict_update(e, L({T({S("a"), I(1)}), T({I(1), I(2), I(3)})}))),
            "Value(\"dictionary update sequence element has length 3; 2 is required\")");
  EXPECT_EQ(py_repr(e), "{'a': 1}");  // pairs stored before the failing item stay
  // An item of the sequence that can't be iterated gives a different error from an argument that
  // can't be iterated itself, which the next check covers.
  EXPECT_EQ(show(py_dict_update(e, T({I(5)}))), "Type(\"'int' object is not iterable\")");
  EXPECT_EQ(show(py_dict_update(e, I(5))), "Type(\"'object' is not a mapping\")");

  const PyValue f = D({{I(1), S("x")}});
  // 1.0 equals the stored key 1, so the value is replaced and the Int key stays, just as in a
  // single py_setitem.
  ASSERT_TRUE(py_dict_update(f, D({{F(1.0), S("y")}, {I(2), S("z")}})));
  EXPECT_EQ(py_repr(f), "{1: 'y', 2: 'z'}");
  ASSERT_TRUE(py_dict_update(f, f));  // from itself: the pairs are copied before any store
  EXPECT_EQ(py_repr(f), "{1: 'y', 2: 'z'}");
}

TEST(PySetFromIterable, FirstOfEqualItemsKept) {
  // 1, 1.0 and True are all equal, so the later two add nothing and the Int stays. Strings are
  // taken character by character, and the second 'a' is dropped in the same way.
  EXPECT_EQ(show(py_set_from_iterable(L({I(1), F(1.0), py_bool(true)}))), "{1}");
  EXPECT_EQ(show(py_set_from_iterable(S("abca"))), "{'a', 'b', 'c'}");
  EXPECT_EQ(show(py_set_from_iterable(L({}))), "set()");
  EXPECT_EQ(show(py_set_from_iterable(I(3))), "Type(\"'int' object is not iterable\")");
  const PyValue s = *py_set_from_iterable(L({F(2.0), I(2), I(3)}));
  EXPECT_TRUE(s.is_set());
  // Items keep the order of insertion, so place 0 holds the first of the two equal items, and its
  // kind shows that 2.0 was kept rather than replaced by 2.
  EXPECT_TRUE(s.items_read()[0].is_float());
}


// --- Through the expression evaluator (lines as CPython 3.11 prints them) ---

struct EvalRow {
  // One Python expression and the line it prints. An error prints as the exception name, a colon
  // and the message.
  const char* source;
  const char* expected;
};

const EvalRow kCompareLines[] = {
    {"1 == 1.0", "True"},
    {"[1, 2] == (1, 2)", "False"},
    {"{'a': 1} == {'a': 1.0}", "True"},
    {"{1, 2} == {2, 1}", "True"},
    {"2 < 2.5", "True"},
    {"[1, 2] < [1, 2, 0]", "True"},
    {"{1} < {1, 2}", "True"},
    {"{1, 2} <= {1, 2}", "True"},
    {"3 > 2.5", "True"},
    {"2 >= 2", "True"},
    {"'b' in 'abc'", "True"},
    {"1.0 in [1, 2]", "True"},
    {"2 in {2: 'x'}", "True"},
    {"5 in 7", "TypeError: argument of type 'int' is not iterable"},
    {"1 in 'abc'", "TypeError: 'in <string>' requires string as left operand, not int"},
    {"'\\u00e9' < '\\u20ac'", "True"},
    {"sorted([3, 1, 2])", "[1, 2, 3]"},
    {"sorted('bca')", "['a', 'b', 'c']"},
    {"sorted([1, 1.0], reverse=True)", "[1.0, 1]"},  // differs from CPython: equal items reversed
    {"sorted([[2], [1, 5], [1]])", "[[1], [1, 5], [2]]"},
    {"set([1, 1.0, True])", "{1}"},
    {"256 is 256", "True"},
};

// The source text is attached to the failure message because the table is long and the bare True
// or False would not tell which row failed.
TEST(PyCompareEval, OperatorsAndBuiltinsMatchCPython) {
  for (const EvalRow& row : kCompareLines) EXPECT_EQ(pyeval::pyeval_line(row.source), row.expected) << row.source;
}

}  // namespace
}  // namespace telvar
