// Str keys looked up in a dict's home slot and past it: texts whose kept hashes are equal must still
// be told apart by their bytes at every length the inline compare treats apart, and a value replaced
// in place keeps its kind (a Complex's second word included) and its position, even when it is the
// slot itself or held only by the value it replaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "py_test_builders.h"
#include "runtime/builtins.h"
#include "runtime/compare.h"
#include "runtime/key_index.h"
#include "runtime/methods.h"

namespace telvar {
namespace {

using namespace test_support;

// Two different texts of `length` letters and digits whose Strs keep the same hash: the first such
// pair in a fixed order of texts.
std::pair<std::string, std::string> equal_hash_texts(std::size_t length) {
  static constexpr std::string_view k_alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::unordered_map<std::uint32_t, std::string> seen;
  for (std::uint64_t i = 0;; ++i) {
    std::string text(length, '0');
    std::uint64_t rest = i;
    for (std::size_t at = length; at-- > 0 && rest != 0; rest /= k_alphabet.size())
      text[at] = k_alphabet[rest % k_alphabet.size()];
    const auto hash = static_cast<std::uint32_t>(*py_key_hash(S(text)));
    const auto [it, fresh] = seen.emplace(hash, text);
    if (!fresh) return {it->second, text};
  }
}

// Keys with equal hashes share one chain, the later past the earlier. Each is
// found by a fresh Str (hash not kept yet) and by one whose hash is kept, through [], get and
// replacement; a text of the same length and hash that is not a key stays missing.
TEST(PyDictStrKeyFastPath, StrKeysWithEqualHashesAtEveryCompareLength) {
  for (const std::size_t length : {3u, 7u, 8u, 16u, 17u}) {
    const auto [a, b] = equal_hash_texts(length);
    SCOPED_TRACE(a + " / " + b);
    ASSERT_NE(a, b);
    const PyValue d = D({});
    std::vector<std::string> order;
    for (int i = 0; i < 12; ++i) {
      ASSERT_TRUE(py_setitem(d, S("f" + std::to_string(i)), I(i)));
      order.push_back("'f" + std::to_string(i) + "': " + std::to_string(i));
      if (i == 4) {
        ASSERT_TRUE(py_setitem(d, S(a), S("A")));
        order.push_back(py_repr(S(a)) + ": 'A'");
      }
    }
    ASSERT_TRUE(py_setitem(d, S(b), S("B")));
    order.push_back(py_repr(S(b)) + ": 'B'");
    for (int round = 0; round < 2; ++round) {
      const PyValue key_a = S(a), key_b = S(b);
      for (int twice = 0; twice < 2; ++twice) {  // the second time with the hashes kept
        EXPECT_EQ(show(py_getitem(d, key_a)), "'A'");
        EXPECT_EQ(show(py_getitem(d, key_b)), "'B'");
        EXPECT_EQ(show(py_call_method(d, "get", std::vector<PyValue>{key_b})), "'B'");
        ASSERT_TRUE(py_setitem(d, key_a, S("A")));
        ASSERT_TRUE(py_setitem(d, key_b, S("B")));
      }
      ASSERT_TRUE(py_getitem(d, S("f0")));  // builds the index for the next round
    }
    std::string text = "{";
    for (std::size_t i = 0; i < order.size(); ++i) text += (i ? ", " : "") + order[i];
    EXPECT_EQ(py_repr(d), text + "}");
    // Both removed in turn: the one left is still found, whichever slot it now takes.
    ASSERT_TRUE(py_call_method(d, "pop", std::vector<PyValue>{S(a)}));
    EXPECT_EQ(show(py_getitem(d, S(a))), "Key(\"" + py_repr(S(a)) + "\")");
    EXPECT_EQ(show(py_getitem(d, S(b))), "'B'");
    ASSERT_TRUE(py_setitem(d, S(a), S("A2")));
    ASSERT_TRUE(py_call_method(d, "pop", std::vector<PyValue>{S(b)}));
    EXPECT_EQ(show(py_getitem(d, S(a))), "'A2'");
    EXPECT_EQ(show(py_call_method(d, "get", std::vector<PyValue>{S(b), I(-1)})), "-1");
  }
}

// Values of every width moved between Str keys in place, each store swapping into a slot found by
// the index (CPython's answer for the same statements).
TEST(PyDictStrKeyFastPath, ReplacedValuesKeepTheirKind) {
  const std::vector<PyValue> values = {I(1), F(2.5), S("x"), C(1.0, 2.0), py_none(), L({I(1)}), I(3), S("yy"),
                                       C(0.0, 2.0), F(0.5)};
  const PyValue d = D({});
  for (std::size_t i = 0; i < values.size(); ++i) ASSERT_TRUE(py_setitem(d, S("v" + std::to_string(i)), values[i]));
  for (int round = 0; round < 3; ++round)
    for (std::size_t i = 0; i < values.size(); ++i) {
      const PyResult moved = py_getitem(d, S("v" + std::to_string((i + 3) % values.size())));
      ASSERT_TRUE(moved);
      ASSERT_TRUE(py_setitem(d, S("v" + std::to_string(i)), *moved));
    }
  EXPECT_EQ(py_repr(d), "{'v0': 0.5, 'v1': (1+2j), 'v2': None, 'v3': [1], 'v4': 3, 'v5': 'yy', 'v6': 2j, "
                        "'v7': 0.5, 'v8': (1+2j), 'v9': None}");
}

// The value of `key` in `dict`, read without a borrow (as a caller holding a reference into the dict
// would).
const PyValue& value_slot(const PyValue& dict, std::string_view key) {
  for (const PyPair& p : dict.payload<PyDict>().pairs)
    if (p.first.str_view() == key) return p.second;
  throw std::logic_error("no such key");
}

// d[k] = d[k], the value passed as the slot itself, and d[k] = d[k][0], the value held only by the
// old value, which the store frees; by reference and by move, in a dict whose keys are found in
// their home slots.
TEST(PyDictStrKeyFastPath, StoredValueThatIsTheSlotOrHeldByTheOldValue) {
  const PyValue text = S("kept");
  std::vector<PyPair> pairs;
  for (int i = 0; i < 12; ++i) pairs.emplace_back(S("k" + std::to_string(i)), I(i));
  const PyValue d = D(std::move(pairs));
  ASSERT_TRUE(py_getitem(d, S("k0")));  // builds the index
  const PyValue k3 = S("k3"), k5 = S("k5");
  ASSERT_TRUE(py_setitem(d, k3, text));
  ASSERT_TRUE(py_setitem(d, k3, value_slot(d, "k3")));
  EXPECT_EQ(text.heap()->refs, 2u);
  ASSERT_TRUE(py_setitem(d, k3, std::move(const_cast<PyValue&>(value_slot(d, "k3")))));
  EXPECT_EQ(text.heap()->refs, 2u);
  EXPECT_EQ(show(py_getitem(d, k3)), "'kept'");

  for (const bool by_move : {false, true}) {
    ASSERT_TRUE(py_setitem(d, k5, L({S("inner"), I(2)})));
    const PyValue& inner = value_slot(d, "k5").payload<PyList>().items[0];
    if (by_move)
      ASSERT_TRUE(py_setitem(d, k5, std::move(const_cast<PyValue&>(inner))));
    else
      ASSERT_TRUE(py_setitem(d, k5, inner));
    EXPECT_EQ(show(py_getitem(d, k5)), "'inner'");
    EXPECT_EQ(value_slot(d, "k5").heap()->refs, 1u);
  }
  EXPECT_EQ(py_repr(d), "{'k0': 0, 'k1': 1, 'k2': 2, 'k3': 'kept', 'k4': 4, 'k5': 'inner', 'k6': 6, 'k7': 7, "
                        "'k8': 8, 'k9': 9, 'k10': 10, 'k11': 11}");
}

}  // namespace
}  // namespace telvar
