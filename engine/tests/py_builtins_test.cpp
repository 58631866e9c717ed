// Built-in functions over runtime values. Expected texts are CPython 3.11's where the runtime
// follows it; the deliberate departures (compensated sum(), lists for lazy iterators, message
// wording) say so in the rows.
#include "runtime/builtins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/bigint.h"
#include "runtime/text.h"
#include "py_test_builders.h"
#include "evaluator/pyeval.h"

namespace telvar {
namespace {

// --- Helpers ---

using namespace test_support;

// Returns its first argument unchanged, so as a key function it orders items by their own value.
// It reads args[0] without a check and must be called with at least one argument.
PyValue identity_fn() {
  return py_function_new([](std::span<const PyValue> args) -> PyResult { return args[0]; });
}
// Fails whatever it is given, which shows that a callee's error comes back unchanged through the
// built-in that called it.
PyValue failing_fn() {
  return py_function_new([](std::span<const PyValue>) -> PyResult { return py_value_error("boom"); });
}

// --- Calls and subscripts ---

TEST(PyBuiltinsCall, CallsFunctionsOnly) {
  PyValue add = py_function_new([](std::span<const PyValue> args) -> PyResult {
    return py_int(args[0].as_int() + args[1].as_int());
  });
  PyValue args[] = {I(2), I(3)};
  check_rows({
      {py_call(add, args), "5"},
      {py_call(I(1), args), "Type(\"object is not callable\")"},
      {py_call(failing_fn(), {}), "Value(\"boom\")"},
  });
}

// Negative indexes count from the end, so -3 on a two-item list lands at -1 and is out of range.
// True serves as index 1, but 1.0 is refused on a list although it finds the key 1 in a dict.
// Missing keys are reported by their repr, hence the inner quotes in the Key rows.
TEST(PyBuiltinsGetItem, IndexesStrListTupleDict) {
  PyValue list = L({I(1), I(2)});
  PyValue dict = D({{S("a"), I(1)}, {I(1), S("one")}});
  check_rows({
      {py_getitem(S("abc"), I(-1)), "'c'"},
      {py_getitem(S("abc"), I(3)), "Index"},
      {py_getitem(S("h\xC3\xA9llo"), I(1)), "'\xC3\xA9'"},  // characters, not bytes
      {py_getitem(S("h\xC3\xA9llo"), I(-1)), "'o'"},
      {py_getitem(list, I(-3)), "Index"},
      {py_getitem(list, B(true)), "2"},
      {py_getitem(list, pow2(70)), "Unsupported(\"an integer beyond 64 bits\")"},
      {py_getitem(list, F(1.0)), "Type(\"an integer is required\")"},
      {py_getitem(T({I(7), S("x")}), I(1)), "'x'"},
      {py_getitem(dict, S("a")), "1"},
      {py_getitem(dict, F(1.0)), "'one'"},  // found by Python equality
      {py_getitem(dict, S("b")), "Key(\"'b'\")"},
      {py_getitem(dict, T({I(1), S("z")})), "Key(\"(1, 'z')\")"},
      {py_getitem(I(5), I(0)), "Type(\"object is not subscriptable\")"},
      {py_getitem(py_set_new({I(1)}), I(0)), "Type(\"object is not subscriptable\")"},
  });
}

// --- Reductions ---

TEST(PyBuiltinsMinMaxKey, PicksByKeyKeepingTheEarlierTie) {
  // Negating the key reverses the order: for 3, 1, 2 the keys are -3, -1, -2, so the minimum picks
  // 3 and the maximum picks 1. The result is the item, not its key.
  PyValue neg = py_function_new([](std::span<const PyValue> args) -> PyResult { return py_int(-args[0].as_int()); });
  // The last argument selects the maximum when true. Ties show in the printed kind: 1 and 1.0
  // compare equal, and "1" rather than "1.0" proves the earlier item was kept. The empty check
  // comes before the key is looked at, so an empty list with the uncallable key 0 reports the
  // empty sequence.
  check_rows({
      {py_min_max_key(L({I(3), I(1), F(1.0)}), identity_fn(), false), "1"},
      {py_min_max_key(L({I(1), F(1.0), I(0)}), identity_fn(), true), "1"},
      {py_min_max_key(L({I(3), I(1), I(2)}), neg, false), "3"},
      {py_min_max_key(L({I(3), I(1), I(2)}), neg, true), "1"},
      {py_min_max_key(S("bca"), identity_fn(), true), "'c'"},
      {py_min_max_key(L({}), identity_fn(), true), "Value(\"min() arg is an empty sequence\")"},
      {py_min_max_key(L({}), I(0), false), "Value(\"min() arg is an empty sequence\")"},
      {py_min_max_key(L({I(1)}), I(0), false), "Type(\"object is not callable\")"},
      {py_min_max_key(L({I(1), S("a")}), identity_fn(), false), "Type(\"'<' not supported\")"},
      {py_min_max_key(L({I(1)}), failing_fn(), false), "Value(\"boom\")"},
      {py_min_max_key(I(4), identity_fn(), false), "Type(\"'int' object is not iterable\")"},
  });
}

// Key functions may have side effects or be costly, so the best key so far has to be kept rather
// than computed again at each comparison. Four items must give exactly four calls.
TEST(PyBuiltinsMinMaxKey, CallsTheKeyOncePerItem) {
  int calls = 0;
  PyValue counting = py_function_new([&calls](std::span<const PyValue> args) -> PyResult {
    ++calls;
    return args[0];
  });
  ASSERT_TRUE(py_min_max_key(L({I(4), I(2), I(9), I(1)}), counting, false));
  EXPECT_EQ(calls, 4);
}

TEST(PyBuiltinsSum, IntegerFloatAndGeneralPhases) {
  std::vector<PyValue> tenths(10, F(0.1));
  // In plain double arithmetic 1e16 + 1.0 rounds back to 1e16, and subtracting 1e16 leaves 0.0;
  // carrying the lost part along gives 1.0. Integers are added exactly until a float joins in, at
  // which point the running total must fit a double: 2^64 does, 2^1100 does not and overflows.
  check_rows({
      {py_sum(L({})), "0"},
      {py_sum(L({I(1), I(2), I(3)})), "6"},
      {py_sum(L({B(true), B(true)})), "2"},
      {py_sum(py_list_new(tenths)), "1.0"},                      // compensated (CPython 3.11: 0.9999999999999999)
      {py_sum(L({F(1e16), F(1.0), F(-1e16)})), "1.0"},           // compensated (CPython 3.11: 0.0)
      {py_sum(L({I(1), F(2.5)})), "3.5"},
      {py_sum(L({I(1), I(2)}), B(true)), "4.0"},                 // a Bool start goes to the float phase
      {py_sum(L({pow2(64), I(-1)})), "18446744073709551615"},  // exact through big integers
      {py_sum(L({pow2(64), F(1.5)})), "1.8446744073709552e+19"},
      {py_sum(L({pow2(1100), F(1.0)})), "Overflow"},
      {py_sum(L({L({I(1)}), L({I(2)})}), L({})), "[1, 2]"},
      {py_sum(L({S("a"), S("b")}), S("")), "Type(\"sum() can't sum strings [use ''.join(seq) instead]\")"},
      {py_sum(L({Fr(1, 3), Fr(1, 6)})), "Fraction(1, 2)"},
      {py_sum(L({I(1), S("a")})), "Type(\"unsupported operand for +\")"},
      {py_sum(I(3)), "Type(\"'int' object is not iterable\")"},
  });
}

TEST(PyBuiltinsSum, KeepsTheIntKind) {
  PyResult r = py_sum(T({I(1), I(2)}));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->is_int());
  // The total is 2^64 - 2^64 = 0. The printed text could not tell a small Int from a big integer
  // holding the same number, so the kind is checked directly.
  PyResult big = py_sum(L({pow2(64), pow2(64, true)}));  // back inside 64 bits: an Int again
  ASSERT_TRUE(big);
  EXPECT_TRUE(big->is_int());
}

TEST(PyBuiltinsFsum, CorrectlyRounded) {
  std::vector<PyValue> tenths(10, F(0.1));
  // The half-way row adds 2^-53 to 1, exactly midway between 1 and the next double, 1 + 2^-52.
  // Rounding to even alone would give 1.0; the tiny 2^-106 puts the exact sum above the midpoint,
  // so it must round up. Likewise 0.1 + 0.2 + 0.3 added step by step gives 0.6000000000000001,
  // while a single final rounding gives 0.6.
  check_rows({
      {py_fsum(L({F(1e100), F(1.0), F(-1e100), F(1e-100), F(1e50), F(-1.0), F(-1e50)})), "1e-100"},
      {py_fsum(py_list_new(tenths)), "1.0"},
      {py_fsum(L({})), "0.0"},
      {py_fsum(L({F(0.1), F(0.2), F(0.3)})), "0.6"},
      {py_fsum(L({I(1), F(std::ldexp(1.0, -53)), F(std::ldexp(1.0, -106))})), "1.0000000000000002"},  // half-way
      {py_fsum(L({F(1.0), F(1e-16), F(1e-16)})), "1.0000000000000002"},
      {py_fsum(L({F(INFINITY), F(-INFINITY)})), "nan"},
      {py_fsum(L({F(INFINITY), F(1.0)})), "inf"},  // a lone infinity is the sum
      {py_fsum(L({F(1.0), F(-INFINITY), F(2.0)})), "-inf"},
      {py_fsum(L({F(NAN), F(1.0)})), "nan"},
      {py_fsum(L({I(1), S("a")})), "Type(\"a number is required\")"},
      {py_fsum(I(1)), "Type(\"'int' object is not iterable\")"},
      {py_fsum(T({F(0.1), F(0.2), F(0.3)})), "0.6"},
      {py_fsum(S("ab")), "Type(\"a number is required\")"},  // collected, then converted
  });
  // More partials than the stack holds: 41 non-overlapping powers of two, then the top 20 taken
  // back, leave 1 + 2^-50 + 2^-100 + ...
  std::vector<PyValue> spread;
  // Exponents run from -1000 to 1000 in steps of 50, which keeps each term and the running sum
  // inside the range of a double.
  for (int k = -20; k <= 20; ++k) spread.push_back(F(std::ldexp(1.0, 50 * k)));
  // Taking 2^1000 down to 2^50 away again leaves 1 as the largest term. Of the rest, 2^-50 is four
  // steps of 2^-52 above 1 and shows as 1.0000000000000009, while 2^-100 and below are too small
  // to change the rounding.
  for (int k = 20; k >= 1; --k) spread.push_back(F(-std::ldexp(1.0, 50 * k)));
  EXPECT_EQ(show(py_fsum(py_list_new(spread))), "1.0000000000000009");
}

// --- Sequences built from iterables ---

TEST(PyBuiltinsSequences, MapZipReversedEnumerate) {
  PyValue twice = py_function_new([](std::span<const PyValue> args) -> PyResult {
    return py_int(2 * args[0].as_int());
  });
  // The string is one item shorter than the list, so zip must stop after two tuples and leave the
  // 3 unused.
  PyValue zip_args[] = {L({I(1), I(2), I(3)}), S("ab")};
  PyValue zip_bad[] = {L({I(1)}), I(5)};
  // The iterable is examined before the function: mapping the uncallable 0 over 1 complains about
  // the iterable. Reversing a dict gives its keys, last inserted first. Enumerating from INT64_MAX
  // needs 2^63 as its second index, so the counter has to move on to big integers instead of
  // wrapping to a negative number.
  check_rows({
      {py_map_list(twice, L({I(1), I(2)})), "[2, 4]"},
      {py_map_list(I(0), L({})), "[]"},  // not called, so not checked
      {py_map_list(I(0), L({I(1)})), "Type(\"object is not callable\")"},
      {py_map_list(I(0), I(1)), "Type(\"'int' object is not iterable\")"},
      {py_map_list(failing_fn(), L({I(1)})), "Value(\"boom\")"},
      {py_zip({}), "[]"},
      {py_zip(zip_args), "[(1, 'a'), (2, 'b')]"},
      {py_zip(std::span(zip_args, 1)), "[(1,), (2,), (3,)]"},
      {py_zip(zip_bad), "Type(\"'int' object is not iterable\")"},
      {py_reversed(S("ab")), "['b', 'a']"},
      {py_reversed(D({{I(1), I(2)}, {I(3), I(4)}})), "[3, 1]"},
      {py_reversed(I(1)), "Type(\"'int' object is not iterable\")"},
      {py_enumerate(L({S("a"), S("b")})), "[(0, 'a'), (1, 'b')]"},
      {py_enumerate(S("xy"), -1), "[(-1, 'x'), (0, 'y')]"},
      {py_enumerate(L({I(0), I(0)}), INT64_MAX), "[(9223372036854775807, 0), (9223372036854775808, 0)]"},
  });
}

TEST(PyBuiltinsDict, FromPairsDictsAndKeywords) {
  PyPair kw_a2[] = {{S("a"), I(2)}};
  // The order matters: keywords missing from the source are appended as listed, so 'z' comes
  // before 'a' in the result.
  PyPair kw_new[] = {{S("z"), I(0)}, {S("a"), I(9)}};
  // An element may be any two-item sequence, which is why the string "bc" works as the pair 'b',
  // 'c' and "abc" fails on its length. A keyword that repeats an existing key replaces the value.
  check_rows({
      {py_dict_ctor(L({T({S("a"), I(1)}), S("bc")})), "{'a': 1, 'b': 'c'}"},
      {py_dict_ctor(L({T({I(1), I(2)}), L({F(1.0), I(3)})})), "{1: 3}"},  // equal key: first key, last value
      {py_dict_ctor(D({{S("a"), I(1)}}), kw_a2), "{'a': 2}"},
      {py_dict_ctor(L({}), kw_new), "{'z': 0, 'a': 9}"},
      {py_dict_ctor(L({T({I(1), I(2), I(3)})})), "Value(\"dictionary update sequence element #0 has length 3; 2 is required\")"},
      {py_dict_ctor(L({S("abc")})), "Value(\"dictionary update sequence element #0 has length 3; 2 is required\")"},
      {py_dict_ctor(L({I(5)})), "Type(\"cannot convert dictionary update sequence element #0 to a sequence\")"},
      {py_dict_ctor(I(5)), "Type(\"'int' object is not iterable\")"},
  });
}

TEST(PyBuiltinsDict, NewDictSharesNothingWithItsSource) {
  PyValue src = D({{S("a"), I(1)}});
  PyResult copy = py_dict_ctor(src);
  ASSERT_TRUE(copy);
  PyPair kw[] = {{S("b"), I(2)}};
  // The keyword goes into a third dict. Had either construction shared storage with its source,
  // 'b' could turn up in src.
  ASSERT_TRUE(py_dict_ctor(*copy, kw));
  EXPECT_EQ(py_repr(src), "{'a': 1}");
  EXPECT_FALSE(copy->same_object(src));
}

TEST(PyBuiltinsCombinations, OrderAndArguments) {
  // Packs the two values into an array because py_combinations takes its arguments as one span;
  // the array lives until the call has returned.
  auto comb = [](PyValue pool, PyValue r) {
    PyValue args[] = {std::move(pool), std::move(r)};
    return py_combinations(args);
  };
  PyValue one[] = {L({I(1)})};
  // Tuples follow the positions of the pool, with the last position moving fastest. Choosing none
  // gives one empty tuple, even from an empty pool, while choosing more than the pool holds gives
  // an empty list.
  check_rows({
      {comb(L({I(1), I(2), I(3)}), I(2)), "[(1, 2), (1, 3), (2, 3)]"},
      {comb(S("abcd"), I(3)), "[('a', 'b', 'c'), ('a', 'b', 'd'), ('a', 'c', 'd'), ('b', 'c', 'd')]"},
      {comb(L({I(1), I(2), I(3)}), I(0)), "[()]"},
      {comb(L({}), I(0)), "[()]"},
      {comb(L({I(1), I(2), I(3)}), I(4)), "[]"},
      {comb(L({I(1), I(2)}), B(true)), "[(1,), (2,)]"},
      {comb(L({I(1)}), I(-1)), "Value(\"r must be non-negative\")"},
      {comb(L({I(1)}), py_none()), "Type(\"unsupported operand for combinations\")"},
      {comb(L({I(1)}), F(1.0)), "Type(\"an integer is required\")"},
      {comb(L({I(1)}), pow2(70)), "Unsupported(\"an integer beyond 64 bits\")"},
      {comb(I(3), py_none()), "Type(\"'int' object is not iterable\")"},  // the iterable is looked at first
      {py_combinations(one), "Type(\"combinations() missing an argument\")"},
  });
}

TEST(PyBuiltinsCombinations, RefusesHugeResultsBeforeBuilding) {
  std::vector<PyValue> forty;
  for (int i = 0; i < 40; ++i) forty.push_back(I(i));
  // About 1.4e11 tuples could not be held in memory, so this test can finish only if the count is
  // worked out before any tuple is made.
  PyValue args[] = {py_list_new(forty), I(20)};  // C(40, 20) = 137846528820
  EXPECT_EQ(show(py_combinations(args)), "Unsupported(\"an integer beyond 64 bits\")");
  // C(24, 12) = 2704156 fits, C(25, 12) = 5200300 fits, C(26, 13) = 10400600 does not.
  std::vector<PyValue> twenty_six(26, I(0));
  PyValue over[] = {py_list_new(twenty_six), I(13)};
  EXPECT_EQ(show(py_combinations(over)), "Unsupported(\"an integer beyond 64 bits\")");
  // Few tuples but each holding almost every item: 17000 * 16999 items.
  std::vector<PyValue> many(17000, I(0));
  // Leaving out one item at a time gives just 17000 tuples, far below the counts accepted above,
  // but they would hold 288983000 items together. The size is therefore limited separately from
  // the count, and with a different error.
  PyValue wide[] = {py_list_new(many), I(16999)};
  EXPECT_EQ(show(py_combinations(wide)), "Memory");
}

TEST(PyBuiltinsCombinations, CountsLargeResults) {
  // The twenty items are equal on purpose: combinations are chosen by position, so equal tuples
  // must not be merged and the full count remains.
  std::vector<PyValue> pool(20, I(0));
  PyValue args[] = {py_list_new(pool), I(10)};
  PyResult r = py_combinations(args);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->items_read().size(), 184756u);  // C(20, 10)
}

// --- Numbers ---

TEST(PyBuiltinsAbs, ByKind) {
  // An infinite part makes the magnitude infinite even when the other part is NaN. For 1e308 in
  // both parts the squares would overflow although the result, about 1.41e308, fits, so the
  // magnitude cannot come from squaring directly. With 1.5e308 the result would be about 2.12e308,
  // past the largest double, and is an error rather than infinity.
  check_rows({
      {py_abs(B(true)), "1"},
      {py_abs(I(-7)), "7"},
      {py_abs(I(INT64_MIN)), "9223372036854775808"},
      {py_abs(pow2(70, true)), "1180591620717411303424"},
      {py_abs(pow2(70)), "1180591620717411303424"},
      {py_abs(F(-0.0)), "0.0"},
      {py_abs(F(-NAN)), "nan"},
      {py_abs(F(-2.5)), "2.5"},
      {py_abs(py_complex(3, 4)), "5.0"},
      {py_abs(py_complex(INFINITY, NAN)), "inf"},
      {py_abs(py_complex(NAN, -INFINITY)), "inf"},
      {py_abs(py_complex(NAN, 1.0)), "nan"},
      {py_abs(py_complex(1e308, 1e308)), "1.4142135623730951e+308"},
      {py_abs(py_complex(1.5e308, 1.5e308)), "Overflow"},
      {py_abs(Fr(-3, 4)), "Fraction(3, 4)"},
      {py_abs(S("x")), "Type(\"unsupported operand for abs\")"},
      {py_abs(py_none()), "Type(\"unsupported operand for abs\")"},
  });
  // The magnitude of INT64_MIN is 2^63, one more than the largest 64-bit integer, so negating in
  // place would overflow; the result has to change kind.
  PyResult big = py_abs(I(INT64_MIN));
  ASSERT_TRUE(big);
  EXPECT_TRUE(big->is_bigint());
  // The text "nan" hides the sign, so the sign bit is read from the value itself.
  PyResult sign = py_abs(F(-NAN));
  ASSERT_TRUE(sign);
  EXPECT_FALSE(std::signbit(sign->as_float()));
}

// The é takes two bytes in UTF-8, so the string has six bytes but five characters, and five is the
// length expected.
TEST(PyBuiltinsLen, CountsCharactersAndItems) {
  check_rows({
      {py_len(S("h\xC3\xA9llo")), "5"},
      {py_len(S("")), "0"},
      {py_len(L({I(1), I(2)})), "2"},
      {py_len(T({})), "0"},
      {py_len(D({{I(1), I(2)}})), "1"},
      {py_len(py_set_new({I(1), I(2), I(3)})), "3"},
      {py_len(I(3)), "Type(\"object has no len()\")"},
      {py_len(py_none()), "Type(\"object has no len()\")"},
  });
}

// Real numbers give a zero of their own family as the imaginary part: 0 for bools and integers,
// 0.0 for floats. The parts of a complex number are floats even when built from whole numbers.
TEST(PyBuiltinsAttr, RealAndImag) {
  check_rows({
      {py_attr_real(B(true)), "1"},
      {py_attr_imag(B(true)), "0"},
      {py_attr_real(pow2(70)), "1180591620717411303424"},
      {py_attr_imag(pow2(70)), "0"},
      {py_attr_real(F(2.5)), "2.5"},
      {py_attr_imag(F(2.5)), "0.0"},
      {py_attr_real(py_complex(1, -2)), "1.0"},
      {py_attr_imag(py_complex(1, -2)), "-2.0"},
      {py_attr_real(S("a")), "Type(\"object has no attribute 'real'\")"},
      {py_attr_imag(Fr(1, 2)), "Type(\"object has no attribute 'imag'\")"},
  });
}

// --- In-place operations ---

TEST(PyBuiltinsIadd, ExtendsSharedListsInPlace) {
  PyValue x = L({I(1)});
  // Both handles refer to one list, so y shows whether the change was made in place or on a new
  // list.
  PyValue y = x;
  PyResult r = py_iadd(x, T({I(2), I(3)}));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->same_object(x));
  EXPECT_EQ(py_repr(y), "[1, 2, 3]");
  // Source and target are the same list here. Exactly the three items present at the start must be
  // appended; reading the list while it grows would never reach its end or would use moved
  // storage.
  ASSERT_TRUE(py_iadd(x, x));
  EXPECT_EQ(py_repr(y), "[1, 2, 3, 1, 2, 3]");

  // Other pairs are plain additions and leave the target alone.
  PyValue t = T({I(1)});
  check_rows({
      {py_iadd(t, T({I(2)})), "(1, 2)"},
      {py_iadd(I(1), I(2)), "3"},
      {py_iadd(x, S("ab")), "Type(\"unsupported operand for +\")"},
  });
  EXPECT_EQ(py_repr(t), "(1,)");
  EXPECT_EQ(py_repr(x), "[1, 2, 3, 1, 2, 3]");
}

TEST(PyBuiltinsHeapq, PushPopHeapify) {
  PyValue h = L({});
  for (int v : {5, 1, 3, 7, 2, 9, 4}) {
    // The array holds another handle to the same list, so the push shows in h while the call
    // itself returns None.
    PyValue args[] = {h, I(v)};
    ASSERT_EQ(show(py_heapq_call("heappush", args)), "None");
  }
  // Each new value goes to the end and moves up while smaller than its parent. Pushing 2 onto [1,
  // 5, 3, 7] puts it at index 4; it swaps with the 5 at index 1 and stops below the 1.
  EXPECT_EQ(py_repr(h), "[1, 2, 3, 7, 5, 9, 4]");
  std::string popped;
  // Popping until the list is empty must give ascending order, whatever the layout between pops.
  for (int i = 0; i < 7; ++i) popped += show(py_heapq_call("heappop", std::span(&h, 1))) + " ";
  EXPECT_EQ(popped, "1 2 3 4 5 7 9 ");

  // CPython's positions after heapify, push and pop.
  PyValue g = L({I(3), I(1), I(4), I(1), I(5), I(9), I(2), I(6), I(5), I(3), I(5)});
  ASSERT_TRUE(py_heapq_call("heapify", std::span(&g, 1)));
  EXPECT_EQ(py_repr(g), "[1, 1, 2, 3, 3, 9, 4, 6, 5, 5, 5]");
  // The 0 starts at index 11 and passes the 9 at index 5, the 2 at index 2 and the 1 at the root,
  // each of which drops one place along that path.
  PyValue push0[] = {g, I(0)};
  ASSERT_TRUE(py_heapq_call("heappush", push0));
  EXPECT_EQ(py_repr(g), "[0, 1, 1, 3, 3, 2, 4, 6, 5, 5, 5, 9]");
  // The last item, 9, refills the root. Its two children are both 1, and the expected layout needs
  // the right one to move up on such a tie; taking the left one would still give a valid heap but
  // other positions.
  EXPECT_EQ(show(py_heapq_call("heappop", std::span(&g, 1))), "0");
  EXPECT_EQ(py_repr(g), "[1, 1, 2, 3, 3, 9, 4, 6, 5, 5, 5]");

  PyValue desc = L({I(9), I(8), I(7), I(6), I(5), I(4), I(3), I(2), I(1)});
  ASSERT_TRUE(py_heapq_call("heapify", std::span(&desc, 1)));
  EXPECT_EQ(py_repr(desc), "[1, 2, 3, 6, 5, 4, 7, 8, 9]");
}

TEST(PyBuiltinsHeapq, Errors) {
  PyValue empty = L({});
  PyValue h = L({I(1), I(2)});
  PyValue push_bad[] = {h, S("x")};
  PyValue two[] = {h, I(1)};
  // The rows run in order and share h, so the push that changes it comes last. A wrong number of
  // arguments is answered like an unknown function, with the name in the message. The last push
  // appends 'x' at index 2 and then fails to compare it with the parent 1, leaving it where it was
  // added.
  check_rows({
      {py_heapq_call("heappop", std::span(&empty, 1)), "Other(\"IndexError: index out of range\")"},
      {py_heapq_call("heapreplace", two), "Unsupported(\"heapq.heapreplace\")"},
      {py_heapq_call("heappop", two), "Unsupported(\"heapq.heappop\")"},
      {py_heapq_call("heappush", {}), "Unsupported(\"heapq.heappush\")"},
      {py_heapq_call("heapify", std::span(&push_bad[1], 1)), "Type(\"heap argument must be a list\")"},
      {py_heapq_call("heappush", push_bad), "Type(\"'<' not supported\")"},
  });
  // A failed comparison loses no item.
  EXPECT_EQ(py_repr(h), "[1, 2, 'x']");
}

TEST(PyBuiltinsHeapq, HeapHoldingItselfDoesNotCrash) {
  // CPython: h = []; heappush(h, h); heappush(h, []) -> [[], [...]]; heappop(h) -> [], h = [[...]]
  PyValue h = L({});
  PyValue self_push[] = {h, h};
  ASSERT_TRUE(py_heapq_call("heappush", self_push));
  // The new empty list is compared with h, which by now holds itself. An empty list is less than
  // any non-empty one without looking at the items, so the comparison ends at once and the new
  // list moves to the root.
  PyValue empty_push[] = {h, L({})};
  ASSERT_TRUE(py_heapq_call("heappush", empty_push));
  EXPECT_EQ(py_repr(h), "[[], [...]]");
  EXPECT_EQ(show(py_heapq_call("heappop", std::span(&h, 1))), "[]");
  EXPECT_EQ(py_repr(h), "[[...]]");
  // With a single item there is nothing to compare, so the cycle is not followed.
  ASSERT_TRUE(py_heapq_call("heapify", std::span(&h, 1)));
  // Break the cycle so the list is freed.
  h.items_write()->clear();
}


// --- Through the expression evaluator ---

struct EvalCase {
  // One expression per row. To show a heap after several calls, a row puts the calls and the list
  // in one tuple, which is evaluated left to right, and then picks out the list.
  const char* source;
  const char* expected;  // CPython 3.11's line
};

// Key functions, keyword arguments and heaps driven by lambdas, end to end.
const EvalCase kEvalCases[] = {
    {"min(['bb', 'a', 'ccc'], key=len)", "'a'"},
    {"max(['bb', 'a', 'ccc', 'ddd'], key=len)", "'ccc'"},
    {"max({'x': 3, 'y': 5}, key=lambda k: -len(k))", "'x'"},
    {"sum([1, 2], start=10)", "13"},
    {"list(map(lambda x: x * 2, 'ab'))", "['aa', 'bb']"},
    {"list(zip([1, 2, 3], 'ab', (True, None)))", "[(1, 'a', True), (2, 'b', None)]"},
    {"dict(zip('ab', [1, 2]), c=3)", "{'a': 1, 'b': 2, 'c': 3}"},
    {"(lambda h: (heapq.heappush(h, 3), heapq.heappush(h, 1), heapq.heappush(h, 2), h)[3])([])", "[1, 3, 2]"},
    {"(lambda h: (heapq.heapify(h), heapq.heappop(h), h)[1:])([5, 2, 8, 1])", "(1, [2, 5, 8])"},
    {"list(itertools.combinations('abc', 2))", "[('a', 'b'), ('a', 'c'), ('b', 'c')]"},
    {"{(1, 2): 'p'}[(1.0, 2)]", "'p'"},
};

// Whole lines are compared, so the evaluator's parsing, keyword passing and printing are tested
// along with the built-ins. The source is streamed to name the failing row.
TEST(PyBuiltinsEval, MatchesCPython) {
  for (const EvalCase& c : kEvalCases) EXPECT_EQ(pyeval::pyeval_line(c.source), c.expected) << c.source;
}

}  // namespace
}  // namespace telvar
