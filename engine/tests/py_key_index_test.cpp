// The key index of dicts and sets answers what the linear search with py_eq answers: equal numbers
// of every kind collide, unindexed keys are still found, and order holds past the index threshold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "py_test_builders.h"
#include "runtime/arith.h"
#include "runtime/builtins.h"
#include "runtime/compare.h"
#include "runtime/key_index.h"
#include "runtime/methods.h"

namespace telvar {
namespace {

using namespace test_support;

// The first key equal to `key` by the plain search, or the count.
std::size_t linear_position(const std::vector<PyValue>& keys, const PyValue& key) {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (py_eq(keys[i], key)) return i;
  return keys.size();
}

// Keys of every indexed kind, numbers equal across kinds, and unindexed keys between them.
std::vector<PyValue> mixed_keys() {
  return {
      I(0),         S("a"),          F(0.5),           pow2(53),     Fr(1, 3),    C(2.0, 1.0),  T({I(1), S("b")}),
      L({I(7)}),    I(9007199254740993),  // 2**53 + 1: a double rounds it to 2**53
      mpf_of(3.0),  py_none(),       F(NAN),           pow2(70),     Fr(-7, 2),   S(""),        T({}),
      F(-2.25),     I(-1),           big("123456789012345678901234567890"),     T({F(0.5), T({I(2)})}),
  };
}

// Probes equal to keys above through another kind, and probes equal to none.
std::vector<PyValue> probes() {
  return {
      F(0.0),   F(-0.0),  B(false),  Fr(0, 1),  C(0.0, 0.0),  Fr(1, 2),   C(0.5, 0.0),  F(9007199254740992.0),
      Fr(1, 3), F(1.0 / 3.0), C(2.0, 1.0), T({B(true), S("b")}), T({Fr(1, 1), S("b")}), L({I(7)}), F(3.0),
      I(3),     mpf_of(0.5), F(NAN),  F(1180591620717411303424.0),  pow2(70),   F(-3.5),  Fr(-9, 4),   B(true),
      I(-1),    F(-1.0),  S("a"),    S("b"),    T({}),   T({F(0.5), T({F(2.0)})}), T({F(0.5), T({I(3)})}),
      big("123456789012345678901234567890"),  py_none(),  I(12345),
  };
}

TEST(PyKeyIndex, FindsWhatTheLinearSearchFinds) {
  std::vector<PyValue> keys = mixed_keys();
  // Past the threshold, so the index is used; the keys repeat with other kinds of equal numbers
  // behind the first ones, which must not win.
  for (std::int64_t i = 0; i < 40; ++i) keys.push_back(i % 3 == 0 ? F(static_cast<double>(i)) : I(i));
  for (const PyValue& k : mixed_keys()) keys.push_back(k);
  PyKeyIndex index;
  for (const PyValue& probe : probes())
    EXPECT_EQ(py_key_find(index, keys, probe), linear_position(keys, probe)) << py_repr(probe);
  // Keys appended after the index was built are found too.
  keys.push_back(S("late"));
  keys.push_back(Fr(5, 7));
  EXPECT_EQ(py_key_find(index, keys, S("late")), keys.size() - 2);
  EXPECT_EQ(py_key_find(index, keys, Fr(10, 14)), keys.size() - 1);
}

PyValue whole_fraction(const PyValue& integer) {
  Mpz one;
  mpz_set_ui(one.raw(), 1);
  return py_fraction(ExactRational(integer.as_mpz(), one.get()));
}

TEST(PyKeyIndex, EqualNumbersOfAnyKindHashAlike) {
  const std::vector<std::vector<PyValue>> equal_groups = {
      {I(1), B(true), F(1.0), Fr(3, 3), C(1.0, 0.0)},
      {I(0), B(false), F(0.0), F(-0.0), Fr(0, 5), C(-0.0, 0.0)},
      {pow2(64), F(18446744073709551616.0), whole_fraction(pow2(64))},
      {I(9007199254740993), F(9007199254740992.0)},  // equal as doubles
      {pow2(2000), whole_fraction(pow2(2000))},       // beyond the double range
      {T({I(1), F(2.5)}), T({B(true), Fr(5, 2)})},
  };
  for (const std::vector<PyValue>& group : equal_groups) {
    for (const PyValue& a : group)
      for (const PyValue& b : group) {
        ASSERT_TRUE(py_eq(a, b)) << py_repr(a) << " " << py_repr(b);
        EXPECT_EQ(py_key_hash(a), py_key_hash(b)) << py_repr(a) << " " << py_repr(b);
      }
  }
  EXPECT_FALSE(py_key_hash(L({})));
  EXPECT_FALSE(py_key_hash(T({I(1), L({})})));
  EXPECT_FALSE(py_key_hash(mpf_of(1.0)));
}

// A tuple's hash is kept once asked, at any depth, and stays the hash of every equal tuple; a tuple
// holding an unhashable item keeps none and stays unhashable however often it is asked.
TEST(PyKeyIndex, TuplesKeepTheirHash) {
  const PyValue inner = T({I(1), S("b")});
  const PyValue outer = T({F(0.5), inner});
  const auto outer_hash = py_key_hash(outer);  // hashes `inner` on the way
  ASSERT_TRUE(outer_hash);
  EXPECT_EQ(py_key_hash(outer), outer_hash);
  EXPECT_EQ(py_key_hash(inner), py_key_hash(T({F(1.0), S("b")})));
  EXPECT_EQ(outer_hash, py_key_hash(T({Fr(1, 2), T({B(true), S("b")})})));
  EXPECT_FALSE(py_unhashable(outer));

  const PyValue holds_list = T({I(1), T({L({})})});
  for (int ask = 0; ask < 2; ++ask) {
    EXPECT_FALSE(py_key_hash(holds_list));
    ASSERT_TRUE(py_unhashable(holds_list));
    EXPECT_EQ(py_unhashable(holds_list)->message, "unhashable type: 'list'");
  }
  const PyValue d = D({});
  EXPECT_EQ(show(py_setitem(d, holds_list, I(0))), "Type(\"unhashable type: 'list'\")");
  // A tuple key found again by an equal tuple, past the index threshold.
  for (std::int64_t i = 0; i < 20; ++i) ASSERT_TRUE(py_setitem(d, T({I(i), S("k")}), I(i)));
  EXPECT_EQ(show(py_getitem(d, T({F(7.0), S("k")}))), "7");
  EXPECT_EQ(show(py_contains(d, T({I(20), S("k")}))), "False");
}

// A dict of tuple keys answers each probe as the linear search over its keys does, on the first lookup
// and again once the probe's hash is kept (as a key looked up again has it): items of the common key
// kinds, texts past the inline compare length and of equal length, equal numbers of other kinds,
// nesting, and keys of other kinds whose hash may meet a tuple's.
TEST(PyKeyIndex, DictFindsTupleKeysAgainAsTheLinearSearch) {
  const std::string long_a(40, 'a'), long_b = std::string(39, 'a') + "b";
  std::vector<PyValue> keys;
  for (std::int64_t i = 0; i < 12; ++i) keys.push_back(T({I(i), S("k")}));
  for (const PyValue& k : {T({S(long_a), I(1)}), T({S("ab"), S("cd")}), T({I(1), T({I(2), S("x")})}), T({}), I(5), S("k"),
                           T({I(1), S("ab"), I(2)})})
    keys.push_back(k);
  const PyValue d = D({});
  for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(py_setitem(d, keys[i], I(static_cast<std::int64_t>(i))));
  const PyValue probes[] = {
      T({I(3), S("k")}),         T({F(3.0), S("k")}),     T({B(true), S("k")}),  T({I(3), S("j")}),
      T({I(3), S("kk")}),        T({I(3)}),               T({S(long_a), I(1)}),  T({S(long_b), I(1)}),
      T({S("ab"), S("cd")}),     T({S("ab"), S("ce")}),   T({I(1), T({F(2.0), S("x")})}),
      T({I(1), T({I(2), S("y")})}), T({}),                T({I(12), S("k")}),    T({S("k"), I(3)}),
      T({I(1), S("ab"), I(2)}),  T({I(1), S("ab"), I(3)}), T({I(1), S("ab")}),    T({I(3), I(3)}),
  };
  for (const PyValue& probe : probes) {
    const std::size_t expected = linear_position(keys, probe);
    for (int round = 0; round < 2; ++round) {
      PyResult got = py_getitem(d, probe);
      if (expected < keys.size()) {
        ASSERT_TRUE(got) << py_repr(probe) << " round " << round;
        EXPECT_EQ(got->as_int(), static_cast<std::int64_t>(expected)) << py_repr(probe) << " round " << round;
      } else {
        ASSERT_FALSE(got) << py_repr(probe) << " round " << round;
        EXPECT_EQ(got.error().kind, PyErrorKind::Key) << py_repr(probe);
      }
      EXPECT_EQ(show(py_contains(d, probe)), expected < keys.size() ? "True" : "False") << py_repr(probe);
    }
  }
}

// A dict grown past the threshold by item assignment: the first equal key keeps its place and its
// own key value, new keys go last, and pop and re-insert move a key to the end.
TEST(PyKeyIndex, DictKeepsOrderAndFirstKeys) {
  const PyValue d = D({});
  std::vector<std::string> expected;
  for (std::int64_t i = 0; i < 30; ++i) {
    ASSERT_TRUE(py_setitem(d, I(29 - i), I(i)));
    expected.push_back(std::to_string(29 - i) + ": " + std::to_string(i));
  }
  ASSERT_TRUE(py_setitem(d, F(10.0), S("ten")));
  ASSERT_TRUE(py_setitem(d, Fr(20, 2), S("TEN")));
  expected[19] = "10: 'TEN'";
  ASSERT_TRUE(py_call_method(d, "pop", std::vector<PyValue>{F(29.0)}));
  expected.erase(expected.begin());
  ASSERT_TRUE(py_setitem(d, F(29.0), I(-1)));
  expected.push_back("29.0: -1");
  ASSERT_TRUE(py_setitem(d, S("x"), I(0)));
  expected.push_back("'x': 0");
  std::string text = "{";
  for (std::size_t i = 0; i < expected.size(); ++i) text += (i ? ", " : "") + expected[i];
  EXPECT_EQ(py_repr(d), text + "}");
  EXPECT_EQ(show(py_getitem(d, B(true))), "28");
  EXPECT_EQ(show(py_contains(d, C(29.0, 0.0))), "True");
  EXPECT_EQ(show(py_getitem(d, I(30))), "Key(\"30\")");
}

// Str keys found through the index alone: every length around the word sizes, texts that differ
// in one byte only (a NUL among them), fresh probes whose hash is not yet kept, and longer texts.
TEST(PyKeyIndex, StrKeysOfEveryLength) {
  std::vector<std::string> texts;
  for (std::size_t n = 0; n <= 20; ++n) {
    texts.push_back(std::string(n, 'k'));
    for (std::size_t at = 0; at < n; ++at) {
      std::string t(n, 'k');
      t[at] = at % 2 ? '\0' : 'j';
      texts.push_back(t);
    }
  }
  const PyValue d = D({});
  for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_TRUE(py_setitem(d, S(texts[i]), I(static_cast<std::int64_t>(i))));
  ASSERT_FALSE(py_getitem(d, S("warm")).ok());  // builds the index
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const PyValue key = S(texts[i]);  // a fresh Str each time: its hash is not kept yet
      const std::string want = std::to_string(i);
      EXPECT_EQ(show(py_getitem(d, key)), want) << i;
      EXPECT_EQ(show(py_call_method(d, "get", std::vector<PyValue>{key})), want) << i;
      ASSERT_TRUE(py_setitem(d, key, I(static_cast<std::int64_t>(i))));
    }
  }
  EXPECT_EQ(show(py_getitem(d, S(std::string(21, 'k')))), "Key(\"'kkkkkkkkkkkkkkkkkkkkk'\")");
  EXPECT_EQ(show(py_call_method(d, "get", std::vector<PyValue>{S("kjj"), I(-1)})), "-1");
  EXPECT_EQ(show(py_getitem(d, I(0))), "Key(\"0\")");
  EXPECT_EQ(show(py_len(d)), std::to_string(texts.size()));
}

TEST(PyKeyIndex, SetsKeepFirstItemsInOrder) {
  std::vector<PyValue> items;
  for (std::int64_t i = 0; i < 20; ++i) items.push_back(i % 2 ? F(static_cast<double>(i)) : I(i));
  std::vector<PyValue> again;
  for (std::int64_t i = 19; i >= 0; --i) again.push_back(Fr(i, 1));
  again.push_back(S("new"));
  const PyValue a = *py_set_from_iterable(L(items));
  const PyValue b = *py_set_from_iterable(L(again));
  EXPECT_EQ(py_repr(b), "{Fraction(19, 1), Fraction(18, 1), Fraction(17, 1), Fraction(16, 1), Fraction(15, 1), "
                        "Fraction(14, 1), Fraction(13, 1), Fraction(12, 1), Fraction(11, 1), Fraction(10, 1), "
                        "Fraction(9, 1), Fraction(8, 1), Fraction(7, 1), Fraction(6, 1), Fraction(5, 1), "
                        "Fraction(4, 1), Fraction(3, 1), Fraction(2, 1), Fraction(1, 1), Fraction(0, 1), 'new'}");
  const auto union_ab = py_set_binop(a, b, '|');
  ASSERT_TRUE(union_ab);
  EXPECT_EQ(py_repr(*union_ab), "{0, 1.0, 2, 3.0, 4, 5.0, 6, 7.0, 8, 9.0, 10, 11.0, 12, 13.0, 14, 15.0, 16, 17.0, 18, "
                                "19.0, 'new'}");
  const auto difference = py_set_binop(b, a, '-');
  ASSERT_TRUE(difference);
  EXPECT_EQ(py_repr(*difference), "{'new'}");
  ASSERT_TRUE(py_call_method(a, "add", std::vector<PyValue>{C(4.0, 0.0)}));
  ASSERT_TRUE(py_call_method(a, "discard", std::vector<PyValue>{Fr(3, 1)}));
  ASSERT_TRUE(py_call_method(a, "add", std::vector<PyValue>{Fr(3, 1)}));
  EXPECT_EQ(show(py_contains(a, B(true))), "True");
  EXPECT_EQ(show(py_call_method(a, "issubset", std::vector<PyValue>{*union_ab})), "True");
  EXPECT_EQ(py_repr(a), "{0, 1.0, 2, 4, 5.0, 6, 7.0, 8, 9.0, 10, 11.0, 12, 13.0, 14, 15.0, 16, 17.0, 18, 19.0, "
                        "Fraction(3, 1)}");
}

}  // namespace
}  // namespace telvar
