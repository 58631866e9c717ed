// The inline fast paths of the runtime and the per-thread block pool: each fast branch must give
// what the general rules give, including at its edges (index bounds, kinds it does not take,
// borrowed cells), and pooled blocks must stay sound across sizes and threads.
//
// --- Subscripts ---
// --- Numbers ---
// --- Dict lookups by a Str key ---
// --- Method dispatch ---
// --- Texts built in place ---
// --- Block pool ---
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "runtime/arith.h"
#include "runtime/builtins.h"
#include "runtime/compare.h"
#include "runtime/key_index.h"
#include "runtime/memory.h"
#include "runtime/methods.h"
#include "runtime/pool.h"
#include "runtime/text.h"
#include "py_test_builders.h"
#include "runtime/modules/pyfmt.h"

namespace telvar {
namespace {

using namespace test_support;

// --- Subscripts ---

TEST(PyFastPathSubscript, IntIndexEdgesOfListsAndTuples) {
  struct Row {
    PyValue key;
    const char* expected;
  };
  const Row rows[] = {
      {I(0), "10"},
      {I(2), "30"},
      {I(-1), "30"},
      {I(-3), "10"},
      {I(3), "Index"},
      {I(-4), "Index"},
      {I(INT64_MAX), "Index"},
      {I(INT64_MIN), "Index"},
      {pow2(64), "Unsupported(\"an integer beyond 64 bits\")"},
      {F(0.0), "Type(\"an integer is required\")"},
      {S("0"), "Type(\"an integer is required\")"},
  };
  for (const PyValue& seq : {L({I(10), I(20), I(30)}), T({I(10), I(20), I(30)})}) {
    for (const Row& row : rows) EXPECT_EQ(show(py_getitem(seq, row.key)), row.expected) << py_repr(seq) << "[" << py_repr(row.key) << "]";
  }
  EXPECT_EQ(show(py_getitem(L({}), I(0))), "Index");
  EXPECT_EQ(show(py_getitem(T({}), I(-1))), "Index");
}

TEST(PyFastPathSubscript, SetItemEdges) {
  struct Row {
    PyValue key;
    const char* expected;
  };
  const Row rows[] = {
      {I(INT64_MAX), "Index"},
      {I(INT64_MIN), "Index"},
      {I(-2), "[9, 2]"},
      {pow2(64, true), "Unsupported(\"an integer beyond 64 bits\")"},
      {S("0"), "Type(\"an integer is required\")"},
  };
  for (const Row& row : rows) {
    const PyValue list = L({I(1), I(2)});
    const auto r = py_setitem(list, row.key, I(9));
    EXPECT_EQ(r ? py_repr(list) : show(r), row.expected) << py_repr(row.key);
  }
  EXPECT_EQ(show(py_setitem(L({}), I(0), I(1))), "Index");
}

TEST(PyFastPathSubscript, ReplacedItemIsReleasedAndStoredOneIsHeld) {
  const PyValue old_item = S("old"), new_item = S("new");
  const PyValue list = L({old_item});
  EXPECT_EQ(old_item.heap()->refs, 2u);
  ASSERT_TRUE(py_setitem(list, I(0), new_item));
  EXPECT_EQ(old_item.heap()->refs, 1u);
  EXPECT_EQ(new_item.heap()->refs, 2u);
  PyResult got = py_getitem(list, I(-1));
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->same_object(new_item));
  EXPECT_EQ(new_item.heap()->refs, 3u);
}

// A list that holds itself gives up that hold when the item is replaced; Int keys of a Dict and
// other containers still take the rules.
TEST(PyFastPathSubscript, SelfHoldingListAndOtherContainers) {
  const PyValue list = L({I(0)});
  ASSERT_TRUE(py_setitem(list, I(0), list));
  EXPECT_EQ(list.heap()->refs, 2u);
  ASSERT_TRUE(py_setitem(list, I(-1), I(7)));
  EXPECT_EQ(list.heap()->refs, 1u);
  EXPECT_EQ(py_repr(list), "[7]");
  const PyValue dict = py_dict_new({{I(1), S("one")}, {S("k"), I(2)}});
  check_rows({
      {py_getitem(dict, I(1)), "'one'"},
      {py_getitem(dict, F(1.0)), "'one'"},
      {py_getitem(dict, S("k")), "2"},
      {py_getitem(dict, I(2)), "Key(\"2\")"},
      {py_getitem(S("h\xC3\xA9"), I(-1)), "'\xC3\xA9'"},
      {py_getitem(I(3), I(0)), "Type(\"object is not subscriptable\")"},
  });
}

TEST(PyFastPathSubscript, BorrowConflictsStillAreDefects) {
  const PyValue list = L({I(1), I(2)});
  {
    auto writing = list.items_write();
    EXPECT_THROW((void)py_getitem(list, I(0)), Defect);
  }
  {
    auto reading = list.items_read();
    EXPECT_THROW((void)py_setitem(list, I(0), I(5)), Defect);
    EXPECT_EQ(show(py_getitem(list, I(1))), "2");  // readers share
  }
  EXPECT_EQ(py_repr(list), "[1, 2]");
}

TEST(PyFastPathEq, TextsAroundTheInlineLength) {
  const std::string sixteen = "abcdefghijklmnop", seventeen = sixteen + "q";
  struct Row {
    std::string a, b;
    bool equal;
  };
  const Row rows[] = {
      {"", "", true},
      {"k25", "k25", true},
      {"k25", "k15", false},
      {"k25", "k2", false},
      {sixteen, sixteen, true},
      {sixteen, "abcdefghijklmnoP", false},
      {seventeen, seventeen, true},
      {seventeen, sixteen + "Q", false},
      {"\xC3\xA9", "\xC3\xA8", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(py_eq(S(row.a), S(row.b)), row.equal) << row.a << " == " << row.b;
    EXPECT_EQ(py_eq(S(row.b), S(row.a)), row.equal) << row.b << " == " << row.a;
  }
}

// Texts compared by words up to 64 bytes and by memcmp past that: one differing byte at every
// position of every length, the last word overlapping the one before it.
TEST(PyFastPathEq, OneDifferentByteAtEveryPositionAndLength) {
  for (std::size_t n = 1; n <= 80; ++n) {
    std::string a;
    for (std::size_t i = 0; i < n; ++i) a += static_cast<char>('a' + i % 26);
    EXPECT_TRUE(py_eq(S(a), S(a))) << n;
    for (std::size_t at = 0; at < n; ++at) {
      std::string b = a;
      b[at] = '#';
      EXPECT_FALSE(py_eq(S(a), S(b))) << n << " at " << at;
    }
    EXPECT_FALSE(py_eq(S(a), S(a + "a"))) << n;
  }
}

// --- Numbers ---

// Two Ints and two Floats are ordered inline; the answers and the work counted stay CPython's and
// the rules' (a mixed pair goes to the rules).
TEST(PyFastPathNumbers, OrderOfTwoIntsAndOfTwoFloats) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Row {
    PyValue a, b;
    bool lt, le;
  };
  const Row rows[] = {
      {I(INT64_MIN), I(INT64_MAX), true, true},
      {I(-1), I(-1), false, true},
      {I(5), I(-5), false, false},
      {F(-0.0), F(0.0), false, true},
      {F(nan), F(nan), false, false},
      {F(1.0), F(nan), false, false},
      {F(-inf), F(inf), true, true},
      {F(2.5), F(2.5), false, true},
      {I(1), F(1.5), true, true},
      {F(0.5), I(1), true, true},
  };
  const std::uint64_t before = py_work_count();
  for (const Row& row : rows) {
    EXPECT_EQ(show(py_lt(row.a, row.b)), row.lt ? "True" : "False") << py_repr(row.a) << " < " << py_repr(row.b);
    EXPECT_EQ(show(py_le(row.a, row.b)), row.le ? "True" : "False") << py_repr(row.a) << " <= " << py_repr(row.b);
  }
  EXPECT_EQ(py_work_count() - before, 2 * std::size(rows));
}

// Fractions whose parts fit in 63 bits are computed in machine arithmetic: the results must stay
// exact and reduced at the edge, and go to big digits when a part passes it (values from CPython).
TEST(PyFastPathNumbers, SmallFractionsAtThe63BitEdge) {
  constexpr std::int64_t m = INT64_MAX;
  check_rows({
      {py_add(Fr(m, 2), Fr(1, 2)), "Fraction(4611686018427387904, 1)"},
      {py_add(Fr(m, 3), Fr(m, 3)), "Fraction(18446744073709551614, 3)"},
      {py_add(Fr(1, m), Fr(1, m - 1)), "Fraction(18446744073709551613, 85070591730234615838173535747377725442)"},
      {py_add(Fr(-m, 5), Fr(-m, 7)), "Fraction(-15811494920322472812, 5)"},
      {py_add(Fr(5, 6), Fr(7, 10)), "Fraction(23, 15)"},
      {py_add(Fr(1, 6), Fr(-1, 6)), "Fraction(0, 1)"},
      {py_sub(Fr(-m, 1), I(1)), "Fraction(-9223372036854775808, 1)"},
      {py_sub(Fr(1, 4), Fr(1, 12)), "Fraction(1, 6)"},
      {py_mul(Fr(m, 2), I(2)), "Fraction(9223372036854775807, 1)"},
      {py_mul(Fr(m, 2), I(3)), "Fraction(27670116110564327421, 2)"},
      {py_mul(Fr(std::int64_t{1} << 62, 3), Fr(3, std::int64_t{1} << 61)), "Fraction(2, 1)"},
      {py_mul(Fr(-4, 9), Fr(27, -8)), "Fraction(3, 2)"},
      {py_truediv(Fr(1, m), Fr(-2, 1)), "Fraction(-1, 18446744073709551614)"},
      {py_truediv(Fr(-3, 7), Fr(-9, 14)), "Fraction(2, 3)"},
      {py_truediv(I(1), Fr(-m, 2)), "Fraction(-2, 9223372036854775807)"},
      {py_truediv(Fr(1, 2), Fr(0, 1)), "ZeroDivision"},
      {py_add(Fr(1, 2), I(INT64_MIN)), "Fraction(-18446744073709551615, 2)"},
  });
}

// An Int with a Float is taken inline; a BigInt sum lands back in an Int when it fits.
TEST(PyFastPathNumbers, MixedIntFloatAndBigIntSums) {
  check_rows({
      {py_add(I((std::int64_t{1} << 53) + 1), F(0.5)), "9007199254740992.0"},
      {py_add(F(0.0), I(INT64_MAX)), "9.223372036854776e+18"},
      {py_mul(I((std::int64_t{1} << 53) + 1), F(1.0)), "9007199254740992.0"},
      {py_truediv(I(3), F(0.5)), "6.0"},
      {py_truediv(F(3.0), I(0)), "ZeroDivision"},
      {py_sub(I(1), F(0.25)), "0.75"},
      {py_add(pow2(64), py_sub(I(5), pow2(64)).value()), "5"},
      {py_sub(py_sub(pow2(64), I(1)).value(), pow2(64)), "-1"},
      {py_add(pow2(64), pow2(64)), "36893488147419103232"},
  });
}

// Comparisons with a Fraction whose parts fit in 63 bits cross-multiply in 128 bits; past the edge
// (a BigInt, INT64_MIN) GMP answers as before (values from CPython).
TEST(PyFastPathNumbers, SmallFractionComparisonsAtThe63BitEdge) {
  constexpr std::int64_t m = INT64_MAX;
  const auto truth = [](const PyResult& r) { return r && py_truthy(*r); };
  struct Row {
    PyResult result;
    bool expected;
  };
  const Row rows[] = {
      {py_lt(Fr(m, m - 1), Fr(m - 1, m - 2)), true},
      {py_lt(Fr(m - 1, m - 2), Fr(m, m - 1)), false},
      {py_le(Fr(m, 3), Fr(m, 3)), true},
      {py_lt(Fr(3, 7), Fr(3, 7)), false},
      {py_lt(Fr(-m, 2), Fr(-m + 1, 2)), true},
      {py_lt(Fr(1, m), Fr(1, m - 1)), true},
      {py_lt(Fr(m, 2), Fr(std::int64_t{1} << 62, 1)), true},
      {py_lt(Fr(-1, m), I(0)), true},
      {py_lt(Fr(m, 1), pow2(63)), true},
      {py_lt(Fr(-m, 1), I(-m)), false},
      {py_le(Fr(-m, 1), I(-m)), true},
      {py_lt(Fr(-m, 1), I(INT64_MIN)), false},
      {py_lt(Fr(7, 2), B(true)), false},
      {py_lt(Fr(1, 2), B(true)), true},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(truth(rows[i].result), rows[i].expected) << "row " << i;
  EXPECT_TRUE(py_eq(Fr(m, 1), I(m)));
  EXPECT_TRUE(py_eq(Fr(2, 2), B(true)));
  EXPECT_FALSE(py_eq(Fr(m, m - 1), Fr(m - 1, m - 2)));
  EXPECT_EQ(show(py_sorted(L({Fr(m, m - 1), Fr(1, m), Fr(-m, 2), Fr(m - 1, m - 2), Fr(0, 1), Fr(1, m - 1)}), false)),
            "[Fraction(-9223372036854775807, 2), Fraction(0, 1), Fraction(1, 9223372036854775807), "
            "Fraction(1, 9223372036854775806), Fraction(9223372036854775807, 9223372036854775806), "
            "Fraction(9223372036854775806, 9223372036854775805)]");
}

// --- Dict lookups by a Str key ---

// Past the index threshold a Str key is found through the index alone, by a hash the Str keeps:
// equal texts made apart (and built in place) find the same pair, appends are seen, other kinds on
// the same dict still answer, and a missing key is a KeyError.
TEST(PyFastPathDict, StrKeysThroughTheIndex) {
  std::vector<PyPair> pairs;
  for (int i = 0; i < 12; ++i) pairs.emplace_back(S("k" + std::to_string(i)), I(i));
  pairs.emplace_back(I(7), S("seven"));
  const PyValue d = D(std::move(pairs));
  for (int round = 0; round < 2; ++round) {  // the second round reads the hashes kept by the first
    EXPECT_EQ(show(py_getitem(d, S("k11"))), "11");
    EXPECT_EQ(show(py_getitem(d, py_add(S("k"), S("3")).value())), "3");
    EXPECT_EQ(show(py_getitem(d, I(7))), "'seven'");
    EXPECT_EQ(show(py_getitem(d, S("k12"))), "Key(\"'k12'\")");
    EXPECT_EQ(show(py_call_method(d, "get", std::vector<PyValue>{S("k0")})), "0");
  }
  EXPECT_EQ(py_key_hash(S("k5")), py_key_hash(py_add(S("k"), S("5")).value()));
  ASSERT_TRUE(py_setitem(d, S("new"), I(99)));
  EXPECT_EQ(show(py_getitem(d, S("new"))), "99");
  ASSERT_TRUE(py_setitem(d, S("k4"), I(-4)));
  EXPECT_EQ(show(py_getitem(d, S("k4"))), "-4");
  // A key the index leaves to the linear search (a function) sends Str lookups the long way, with one
  // answer.
  ASSERT_TRUE(py_setitem(d, py_function_new([](std::span<const PyValue>) -> PyResult { return py_none(); }), I(0)));
  EXPECT_EQ(show(py_getitem(d, S("k9"))), "9");
  EXPECT_EQ(show(py_getitem(d, S("zz"))), "Key(\"'zz'\")");
  ASSERT_TRUE(py_setitem(d, S("k9"), I(90)));
  EXPECT_EQ(show(py_getitem(d, S("k9"))), "90");
  {
    auto writing = d.dict_write_appending();
    EXPECT_THROW((void)py_getitem(d, S("k1")), Defect);
  }
  {
    auto reading = d.dict_read();
    EXPECT_THROW((void)py_setitem(d, S("k1"), I(1)), Defect);
  }
}

// Texts of every length from empty to past the inline comparison's 16 bytes, with keys that share
// all but their last byte, in dicts below and above the index threshold: d[k], d.get(k) and
// d[k] = v answer as the plain search does, and a replaced value keeps its key's place.
TEST(PyFastPathDict, StrKeysOfEveryLengthReadAndReplaced) {
  for (const int count : {3, 40}) {
    std::vector<PyPair> pairs;
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
      texts.push_back(std::string(static_cast<std::size_t>(i % 25), 'a') + static_cast<char>('A' + i / 25));
      pairs.emplace_back(S(texts.back()), I(i));
    }
    const PyValue d = D(std::move(pairs));
    for (int i = 0; i < count; ++i) {
      const PyValue key = S(texts[static_cast<std::size_t>(i)]);  // equal to the stored key, not the same
      const PyValue miss = S(texts[static_cast<std::size_t>(i)] + "!");
      EXPECT_EQ(show(py_getitem(d, key)), std::to_string(i)) << texts[static_cast<std::size_t>(i)];
      EXPECT_EQ(show(py_call_method(d, "get", std::vector<PyValue>{key})), std::to_string(i));
      EXPECT_EQ(show(py_call_method(d, "get", std::vector<PyValue>{miss, I(-1)})), "-1");
      EXPECT_EQ(show(py_call_method(d, "get", std::vector<PyValue>{miss})), "None");
      ASSERT_TRUE(py_setitem(d, key, I(100 + i)));
    }
    const auto items = d.dict_read();
    ASSERT_EQ(items.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(items[static_cast<std::size_t>(i)].first.str_view(), texts[static_cast<std::size_t>(i)]);
      EXPECT_EQ(py_repr(items[static_cast<std::size_t>(i)].second), std::to_string(100 + i));
    }
  }
}

// d.get(k) on a dict being written to reports the conflict, as the borrowed search did.
TEST(PyFastPathDict, GetOnADictBeingWrittenTo) {
  std::vector<PyPair> pairs;
  for (int i = 0; i < 12; ++i) pairs.emplace_back(S("k" + std::to_string(i)), I(i));
  const PyValue d = D(std::move(pairs));
  const std::vector<PyValue> k3{S("k3")};
  ASSERT_EQ(show(py_call_method(d, "get", k3)), "3");
  {
    auto writing = d.dict_write_appending();
    EXPECT_THROW((void)py_call_method(d, "get", k3), Defect);
  }
  auto reading = d.dict_read();
  EXPECT_EQ(show(py_call_method(d, "get", k3)), "3");
}

// list.append without a borrow while there is room: a borrowed list still reports the conflict, and
// under a byte bound the appends fill exactly the storage charged, the growth that would pass the
// bound fails with MemoryError, and the bytes charged are those of the storage.
TEST(PyFastPathDict, ListAppendBorrowsAndTheByteBound) {
  const PyValue list = L({I(1)});
  const PyValue one[] = {I(1)};
  {
    auto reading = list.items_read();
    EXPECT_THROW((void)py_call_method(list, "append", one), Defect);
  }
  {
    auto writing = list.items_write();
    EXPECT_THROW((void)py_call_method(list, "append", one), Defect);
  }
  EXPECT_EQ(py_repr(list), "[1]");

  const std::uint64_t saved = py_mem_limit();
  const std::int64_t before = py_mem_live();
  {
    py_mem_set_limit(static_cast<std::uint64_t>(before) + 5000);
    const PyValue grown = L({});
    PyResult r = py_none();
    std::size_t n = 0;
    while (r) {
      r = py_call_method(grown, "append", one);
      if (r) ++n;
    }
    py_mem_set_limit(saved);
    EXPECT_EQ(r.error(), py_memory_error());
    const auto items = grown.items_read();
    EXPECT_EQ(items.size(), n);
    EXPECT_EQ(n, 128u);  // storage of 1, 2, 4, ... items: 256 would take 6144 bytes
    EXPECT_EQ(grown.payload<PyList>().items.capacity(), n);
    EXPECT_EQ(py_mem_live() - before, 24 * 128);
  }
  py_mem_set_limit(saved);
  EXPECT_EQ(py_mem_live(), before);
}

// --- Method dispatch ---

TEST(PyFastPathMethods, ListAndTupleNamesAndMissingArguments) {
  const PyValue list = L({I(1), I(2)});
  const PyValue tuple = T({I(1), I(2), I(1)});
  const PyValue one[] = {I(1)};
  check_rows({
      {py_call_method(list, "append", {}), "Type(\"append() missing an argument\")"},
      {py_call_method(list, "appendleft", {}), "Type(\"appendleft() missing an argument\")"},
      {py_call_method(list, "appendleft", one), "None"},
      {py_call_method(list, "append", one), "None"},
      {py_call_method(list, "popleft", {}), "1"},
      {py_call_method(list, "pop", {}), "1"},
      {py_call_method(list, "reverse", {}), "None"},
      {py_call_method(list, "add", one), "None"},
      {py_call_method(list, "discard", one), "None"},
      {py_call_method(list, "remove", one), "Value(\"list.remove(x): x not in list\")"},
      {py_call_method(list, "appendx", one), "Unsupported(\"method .appendx\")"},
      {py_call_method(list, "", one), "Unsupported(\"method .\")"},
      {py_call_method(tuple, "count", one), "2"},
      {py_call_method(tuple, "index", one), "0"},
      {py_call_method(tuple, "append", one), "Unsupported(\"method .append\")"},
      {py_call_method(tuple, "copy", {}), "Unsupported(\"method .copy\")"},
      {py_call_method(D({{S("k"), I(1)}}), "get", {}), "Type(\"get() missing an argument\")"},
  });
  EXPECT_EQ(py_repr(list), "[2]");
}

// --- Texts built in place ---

TEST(PyFastPathText, OneByteReplaceAtEveryPositionAndLength) {
  const PyValue o = S("o"), zero = S("0");
  const PyValue args[] = {o, zero};
  for (std::size_t n = 0; n <= 19; ++n) {
    for (std::size_t at = 0; at < n; ++at) {
      std::string text(n, 'x');
      text[at] = 'o';
      if (n > 3) text[n - 1] = 'o';
      std::string expected = text;
      for (char& c : expected)
        if (c == 'o') c = '0';
      PyResult r = py_call_method(S(text), "replace", args);
      ASSERT_TRUE(r);
      EXPECT_EQ(r->str_view(), expected) << text;
    }
  }
  // Bytes with the high bit set are never taken for the pattern, and the character count stays.
  const PyValue e_acute[] = {S("e"), S("E")};
  PyResult r = py_call_method(S("\xC3\xA9t\xC3\xA9 e\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" "e"), "replace", e_acute);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->str_view(), "\xC3\xA9t\xC3\xA9 E\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" "E");
  EXPECT_EQ(show(py_len(*r)), "11");
}

TEST(PyFastPathText, SplitSizesItsListUpFront) {
  const PyValue comma[] = {S(",")};
  const PyValue dash2[] = {S("--")};
  check_rows({
      {py_call_method(S("  a  bc\td\n"), "split", {}), "['a', 'bc', 'd']"},
      {py_call_method(S("a"), "split", {}), "['a']"},
      {py_call_method(S(""), "split", {}), "[]"},
      {py_call_method(S(" \t "), "split", {}), "[]"},
      // Past the words whose bounds are noted in the first pass.
      {py_call_method(S(" 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 "), "split", {}),
       "['1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11', '12', '13', '14', '15', '16', '17', '18', '19', '20', "
       "'21', '22', '23', '24', '25', '26', '27', '28', '29', '30', '31', '32', '33']"},
      {py_call_method(S("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32"), "split", {}),
       "['1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11', '12', '13', '14', '15', '16', '17', '18', '19', '20', "
       "'21', '22', '23', '24', '25', '26', '27', '28', '29', '30', '31', '32']"},
      {py_call_method(S("a,,b,"), "split", comma), "['a', '', 'b', '']"},
      {py_call_method(S(""), "split", comma), "['']"},
      {py_call_method(S("---a--"), "split", dash2), "['', '-a', '']"},
  });
}

// Short ASCII texts are cut by a bit mask of their white space: every length around the mask's
// words and its end, with white space at both ends, runs of it, and the bytes next to the range.
TEST(PyFastPathText, SplitOfShortTextsAtEveryLength) {
  const std::string alphabet = "ab \t\n\v\f\r\x08\x0e~";  // \x08 and \x0e are no white space
  std::uint32_t seed = 35;
  for (std::size_t n = 0; n <= 140; ++n) {
    for (int round = 0; round < 6; ++round) {
      std::string text;
      for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += alphabet[(seed >> 16) % alphabet.size()];
      }
      const std::vector<std::string> expected = ascii_words(text);
      PyResult r = py_call_method(S(text), "split", {});
      ASSERT_TRUE(r);
      const auto items = r->items_read();
      ASSERT_EQ(items.size(), expected.size()) << n;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(items[i].str_view(), expected[i]) << n;
        EXPECT_EQ(items[i].as_str().char_count, expected[i].size());
      }
    }
  }
}

// upper() and one-byte replace() finish with a word that overlaps the previous one; find() reads
// the receiver in place, from a start position too.
TEST(PyFastPathText, LastBytesOfCaseAndSearch) {
  const std::string letters = "abcxyz@[`{ABCXYZ0123456789-";
  for (std::size_t n = 0; n <= letters.size(); ++n) {
    const std::string text = letters.substr(letters.size() - n);
    std::string upper = text, lower = text;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    PyResult u = py_call_method(S(text), "upper", {});
    PyResult l = py_call_method(S(text), "lower", {});
    ASSERT_TRUE(u && l);
    EXPECT_EQ(u->str_view(), upper);
    EXPECT_EQ(l->str_view(), lower);
  }
  const PyValue lazy[] = {S("lazy")};
  const PyValue lazy_from[] = {S("lazy"), I(-9)};
  const PyValue lazy_past[] = {S("lazy"), I(44)};
  const PyValue empty_at_end[] = {S(""), I(43)};
  const PyValue empty_past[] = {S(""), I(44)};
  const PyValue accent[] = {S("d\xC3\xA9")};
  const PyValue accent_from[] = {S("\xC3\xA9"), I(2)};
  const PyValue sentence = S("the quick brown fox jumps over the lazy dog");
  check_rows({
      {py_call_method(sentence, "find", lazy), "35"},
      {py_call_method(sentence, "find", lazy_from), "35"},
      {py_call_method(sentence, "find", lazy_past), "-1"},
      {py_call_method(sentence, "find", empty_at_end), "43"},
      {py_call_method(sentence, "find", empty_past), "-1"},
      {py_call_method(S("\xC3\xA9t\xC3\xA9 d\xC3\xA9j\xC3\xA0"), "find", accent), "4"},
      {py_call_method(S("\xC3\xA9t\xC3\xA9 d\xC3\xA9j\xC3\xA0"), "find", accent_from), "2"},
      {py_call_method(S("\xC3\xA9t\xC3\xA9 d\xC3\xA9j\xC3\xA0"), "index", accent_from), "2"},
  });
}

// Texts of 16 bytes and more are mapped, compared and joined sixteen bytes at a time, the last block
// overlapping the one before: every length across the block edges, against a byte-by-byte rule.
TEST(PyFastPathText, SixteenByteBlocksAtEveryLength) {
  const std::string letters = "aZz@[`{AxyZ0o9 -_oO";
  for (std::size_t n = 0; n <= 70; ++n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += letters[(i * 7 + n) % letters.size()];
    std::string upper = text, lower = text, replaced = text;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    for (char& c : replaced)
      if (c == 'o') c = '0';
    const PyValue o_to_0[] = {S("o"), S("0")};
    PyResult u = py_call_method(S(text), "upper", {});
    PyResult l = py_call_method(S(text), "lower", {});
    PyResult r = py_call_method(S(text), "replace", o_to_0);
    ASSERT_TRUE(u && l && r);
    EXPECT_EQ(u->str_view(), upper) << n;
    EXPECT_EQ(l->str_view(), lower) << n;
    EXPECT_EQ(r->str_view(), replaced) << n;
    // Equal texts in two blocks, then the same with one byte changed at each place.
    EXPECT_TRUE(py_eq(S(text), S(text))) << n;
    for (std::size_t at = 0; at < n; ++at) {
      std::string other = text;
      other[at] ^= 1;
      EXPECT_FALSE(py_eq(S(text), S(other))) << n << " " << at;
    }
    // Concatenation at every split point of an accented text: bytes, characters and ASCII flag.
    const std::string accented = text + "\xC3\xA9";
    for (std::size_t cut = 0; cut <= accented.size(); cut += 5) {
      PyResult joined = py_add(S(accented.substr(0, cut)), S(accented.substr(cut)));
      ASSERT_TRUE(joined);
      EXPECT_EQ(joined->str_view(), accented) << n << " " << cut;
      EXPECT_EQ(joined->as_str().char_count, n + 1) << n << " " << cut;
      EXPECT_FALSE(joined->as_str().is_ascii) << n << " " << cut;
    }
    PyResult plain = py_add(S(text), S(""));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->str_view(), text);
    EXPECT_TRUE(plain->as_str().is_ascii);
  }
}

// Many texts are sorted by their prefix bytes and then by the whole texts: heads shared by all, texts
// shorter than a prefix, equal prefixes that differ later, repeats, NUL and non-ASCII bytes, against
// a stable sort of the bytes (code-point order).
TEST(PyFastPathText, SortOfManyTexts) {
  std::uint32_t seed = 7;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  const std::vector<std::string> pieces = {"", "a", "b", std::string(1, '\0'), "\xC3\xA9", "\xF0\x9F\x98\x80", "z"};
  for (const std::string head : {"", "item", "a-long-shared-head-"}) {
    for (std::size_t n : {63, 64, 65, 300}) {
      std::vector<std::string> texts;
      std::vector<PyValue> items;
      for (std::size_t i = 0; i < n; ++i) {
        std::string text = head;
        for (std::size_t k = next() % 12; k > 0; --k) text += pieces[next() % pieces.size()];
        texts.push_back(text);
        items.push_back(S(text));
      }
      std::stable_sort(texts.begin(), texts.end());
      PyResult sorted = py_sorted(py_list_new(items), false);
      ASSERT_TRUE(sorted);
      const auto out = sorted->items_read();
      ASSERT_EQ(out.size(), n);
      for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(out[i].str_view(), texts[i]) << head << " " << n << " " << i;
    }
  }
}

// Substring search compares a match's first byte through memchr and the rest inline: needles of
// every length up to past the inline compare, at every place, after near misses that share a head.
TEST(PyFastPathText, SearchOfEveryNeedleLengthAndPlace) {
  for (std::size_t m = 1; m <= 20; ++m) {
    const std::string needle = std::string(m - 1, 'a') + 'b';
    for (std::size_t at = 0; at + m <= 30; ++at) {
      std::string text(30, 'a');  // every place before the match is a near miss
      text.replace(at, m, needle);
      const PyValue args[] = {S(needle)};
      const auto want = static_cast<std::int64_t>(text.find(needle));
      EXPECT_EQ(show(py_call_method(S(text), "find", args)), std::to_string(want)) << m << " " << at;
      EXPECT_EQ(show(py_call_method(S(text), "count", args)), "1") << m << " " << at;
      const PyValue swap[] = {S(needle), S("-")};
      std::string replaced = text;
      replaced.replace(static_cast<std::size_t>(want), m, "-");
      PyResult r = py_call_method(S(text), "replace", swap);
      ASSERT_TRUE(r);
      EXPECT_EQ(r->str_view(), replaced);
    }
    const PyValue args[] = {S(needle)};
    EXPECT_EQ(show(py_call_method(S(needle.substr(1)), "find", args)), "-1") << m;  // longer than the text
  }
  const PyValue ab[] = {S("ab")};
  const PyValue xb[] = {S("Xb"), S("--")};
  const PyValue aab[] = {S("aab")};
  check_rows({
      {py_call_method(S("abab"), "count", ab), "2"},
      {py_call_method(S("aaab"), "find", aab), "1"},
      {py_call_method(S("aXbXbY"), "replace", xb), "'a----Y'"},
      {py_call_method(S("aXbXbY"), "split", xb), "['a', '', 'Y']"},
  });
}

// Str methods are found by their name's length and first eight bytes: names that share a head with
// a method, or differ from one by a NUL, are still unknown; the errors of arguments keep their order.
TEST(PyFastPathText, MethodNamesAndArgumentErrors) {
  const PyValue text = S("ab");
  const PyValue table = D({{I('a'), S("x")}});
  const PyValue translate_args[] = {table};
  const PyValue five[] = {I(5), S("x")};
  const PyValue one[] = {S("a")};
  const PyValue wrong_second[] = {S("a"), I(5)};
  check_rows({
      {py_call_method(text, "capitalize", {}), "'Ab'"},
      {py_call_method(text, "translate", translate_args), "'xb'"},
      {py_call_method(text, "translate", {}), "Type(\"translate() missing an argument\")"},
      {py_call_method(text, "capitalizx", {}), "Unsupported(\"str.capitalizx\")"},
      {py_call_method(text, "splitlinez", {}), "Unsupported(\"str.splitlinez\")"},
      {py_call_method(text, "startswitx", {}), "Unsupported(\"str.startswitx\")"},
      {py_call_method(text, "translatx", {}), "Unsupported(\"str.translatx\")"},
      {py_call_method(text, "endswitx", {}), "Unsupported(\"str.endswitx\")"},
      {py_call_method(text, "uppers", {}), "Unsupported(\"str.uppers\")"},
      {py_call_method(text, std::string_view("find\0", 5), {}), "Unsupported(\"str.find\\0\")"},
      {py_call_method(text, "", {}), "Unsupported(\"str.\")"},
      {py_call_method(text, "replace", {}), "Type(\"missing argument\")"},
      {py_call_method(text, "replace", one), "Type(\"missing argument\")"},
      {py_call_method(text, "replace", five), "Type(\"a str is required\")"},
      {py_call_method(text, "replace", wrong_second), "Type(\"a str is required\")"},
      {py_call_method(text, "find", {}), "Type(\"missing argument\")"},
      {py_call_method(text, "find", five), "Type(\"a str is required\")"},
  });
}

// A precision and a type letter skip the full parse of the spec; anything else takes it.
TEST(PyFastPathText, FloatFormatOfPrecisionAndType) {
  const PyValue x = F(3.141592653589793 * 1234.5);
  struct Row {
    const char* spec;
    const char* expected;
  };
  const Row rows[] = {
      {".6g", "'3878.3'"},   {".0f", "'3878'"},  {".2e", "'3.88e+03'"},
      {".12G", "'3878.29613086'"}, {".1F", "'3878.3'"}, {".0e", "'4e+03'"},
      {".20g", "'3878.2961308565995751'"}, {".3%", "'387829.613%'"},  // '%' is no letter: the full parse
      {"10.2f", "'   3878.30'"},
  };
  for (const Row& row : rows) EXPECT_EQ(show(pyfmt_format(x, row.spec)), row.expected) << row.spec;
  EXPECT_EQ(show(pyfmt_format(F(-0.0), ".3g")), "'-0'");
  EXPECT_EQ(show(pyfmt_format(F(1.0 / 0.0), ".2f")), "'inf'");
}

// --- Block pool ---

// Texts of every length across the pooled sizes and past them, made and dropped in waves so that
// blocks are reused by other sizes of the same class.
TEST(PyPool, ReusedBlocksHoldTheirTexts) {
  for (int wave = 0; wave < 3; ++wave) {
    std::vector<PyValue> texts;
    for (std::size_t n = 0; n < 520; ++n) texts.push_back(S(std::string(n, static_cast<char>('a' + (n + wave) % 26))));
    for (std::size_t n = 0; n < texts.size(); ++n) {
      ASSERT_EQ(texts[n].str_view().size(), n);
      ASSERT_EQ(texts[n].str_view(), std::string(n, static_cast<char>('a' + (n + wave) % 26)));
      ASSERT_EQ(texts[n].str_view().data()[n], '\0');
    }
  }
  if constexpr (k_pool_plain) return;  // no pool under AddressSanitizer
  EXPECT_EQ(t_py_pool.state, PyPoolState::Live);
  for (std::size_t cls = 0; cls < k_pool_classes; ++cls) EXPECT_LE(t_py_pool.count[cls], py_pool_class_limit(cls));
}

// Lists grown by appends through every pooled size of item storage and past it: each growth moves
// the items as they are (a Complex keeps both parts, a shared item neither gains nor loses a count),
// and storage made on one thread may be freed on another.
TEST(PyPool, ItemStorageGrowsAndCrossesThreads) {
  const PyValue shared = S("shared text");
  for (std::size_t n = 0; n <= 48; ++n) {
    const PyValue list = L({});
    for (std::size_t i = 0; i < n; ++i) {
      const auto k = static_cast<std::int64_t>(i);
      const PyValue item[] = {i % 3 == 0 ? I(k) : i % 3 == 1 ? py_complex(0.5 + k, -1.5 - k) : shared};
      ASSERT_TRUE(py_call_method(list, "append", item));
    }
    EXPECT_EQ(shared.heap()->refs, 1 + n / 3);
    const auto items = list.items_read();
    ASSERT_EQ(items.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
      const double k = static_cast<double>(i);
      if (i % 3 == 0) {
        EXPECT_EQ(items[i].as_int(), static_cast<std::int64_t>(i));
      } else if (i % 3 == 1) {
        EXPECT_TRUE(items[i].complex_re() == 0.5 + k && items[i].complex_im() == -1.5 - k) << i;
      } else {
        EXPECT_TRUE(items[i].same_object(shared)) << i;
      }
    }
  }
  EXPECT_EQ(shared.heap()->refs, 1u);

  std::vector<std::vector<PyValue>> made(40);
  std::thread worker([&made] {
    for (std::size_t n = 0; n < made.size(); ++n)
      for (std::size_t i = 0; i < n; ++i) made[n].push_back(py_complex(static_cast<double>(i), static_cast<double>(n)));
  });
  worker.join();
  for (std::size_t n = 0; n < made.size(); ++n) {
    ASSERT_EQ(made[n].size(), n);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(made[n][i].complex_im(), static_cast<double>(n));
  }
  std::thread freeing([&made] { made.clear(); });
  freeing.join();
  for (std::size_t n = 0; n < 40; ++n) made.emplace_back(n, I(static_cast<std::int64_t>(n)));
  EXPECT_EQ(made.back().back().as_int(), 39);
}

// A value released by a thread-exit destructor that runs after the pool was drained goes back to
// the allocator (the value's holder was made before the pool's first use, so it dies after it).
TEST(PyPool, ReleaseAfterThePoolIsDrainedBypassesIt) {
  if constexpr (k_pool_plain) GTEST_SKIP() << "no pool under AddressSanitizer";
  static std::atomic<int> state_at_release{-1};
  struct LateHolder {
    PyValue value;
    ~LateHolder() {
      state_at_release = static_cast<int>(t_py_pool.state);
      value = py_none();
    }
  };
  std::thread worker([] {
    static thread_local LateHolder holder;
    { const PyValue scratch = L({S("first use of the pool")}); }
    holder.value = L({S("released after the drain"), T({I(1)})});
  });
  worker.join();
  EXPECT_EQ(state_at_release.load(), static_cast<int>(PyPoolState::Drained));
}

// What this thread's pool holds: its state, the sums of its limits and counts, and the count and limit
// of class `cls`.
struct PoolSeen {
  PyPoolState state;
  std::uint32_t limits = 0, counts = 0, class_count = 0, class_limit = 0;
};
PoolSeen see_pool(std::size_t cls) {
  const PyPool& pool = t_py_pool;
  PoolSeen seen{pool.state};
  for (std::size_t c = 0; c < k_pool_classes; ++c) {
    seen.limits += pool.limit[c];
    seen.counts += pool.count[c];
  }
  seen.class_count = pool.count[cls];
  seen.class_limit = pool.limit[cls];
  return seen;
}

// A thread's pool is closed until its first free, which opens it at every class's limit and keeps the
// block; the drain at thread exit closes it again, so a later release keeps nothing in it.
TEST(PyPool, FirstFreeOpensThePoolAndTheDrainClosesIt) {
  if constexpr (k_pool_plain) GTEST_SKIP() << "no pool under AddressSanitizer";
  static constexpr std::size_t k_len = 40;
  static const std::size_t cls = py_pool_class(py_mem_text_bytes(k_len));
  static PoolSeen before, opened, reused, late;
  struct LateHolder {
    PyValue value;
    ~LateHolder() {
      value = py_none();
      late = see_pool(cls);
    }
  };
  std::thread worker([] {
    static thread_local LateHolder holder;
    before = see_pool(cls);
    { const PyValue text = S(std::string(k_len, 'p')); }
    opened = see_pool(cls);
    holder.value = S(std::string(k_len, 'q'));
    reused = see_pool(cls);
  });
  worker.join();
  std::uint32_t all_limits = 0;
  for (std::size_t c = 0; c < k_pool_classes; ++c) all_limits += py_pool_class_limit(c);
  EXPECT_EQ(before.state, PyPoolState::Unused);
  EXPECT_EQ(before.limits, 0u);
  EXPECT_EQ(opened.state, PyPoolState::Live);
  EXPECT_EQ(opened.limits, all_limits);
  EXPECT_EQ(opened.class_count, 1u);
  EXPECT_EQ(opened.class_limit, py_pool_class_limit(cls));
  EXPECT_EQ(reused.class_count, 0u);  // the second text took the first one's block
  EXPECT_EQ(late.state, PyPoolState::Drained);
  EXPECT_EQ(late.limits, 0u);
  EXPECT_EQ(late.counts, 0u);
}

// A List of texts as a thread's first free: the pool opens and keeps every text's block, as it
// would for the texts freed one by one. (The texts' size class is not that of the List's items.)
TEST(PyPool, AListAsTheFirstFreeOpensThePoolAndKeepsItsTexts) {
  if constexpr (k_pool_plain) GTEST_SKIP() << "no pool under AddressSanitizer";
  static constexpr std::size_t k_len = 60;
  static_assert(py_pool_class(py_mem_text_bytes(k_len)) != py_pool_class(3 * sizeof(PyValue)));
  static const std::size_t cls = py_pool_class(py_mem_text_bytes(k_len));
  static PoolSeen before, after;
  std::thread worker([] {
    PyValue list = L({S(std::string(k_len, 'a')), S(std::string(k_len, 'b')), S(std::string(k_len, 'c'))});
    before = see_pool(cls);
    list = py_none();
    after = see_pool(cls);
  });
  worker.join();
  EXPECT_EQ(before.state, PyPoolState::Unused);
  EXPECT_EQ(after.state, PyPoolState::Live);
  EXPECT_EQ(after.class_count, 3u);
}

}  // namespace
}  // namespace telvar
