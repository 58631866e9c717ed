// A List store takes the stored value by reference or by move: the value may be the very slot it
// replaces, or be held only by the item it replaces, and must survive either way; the copy and release
// of the stored values tell the shared kinds by one compare. Item access finds an index in range by its
// byte offset, so indices whose offset overflows or wraps must still miss.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "runtime/builtins.h"
#include "runtime/compare.h"
#include "runtime/text.h"
#include "py_test_builders.h"

namespace telvar {
namespace {

using namespace test_support;

// The item at `i`, read without a borrow (as a caller holding a reference into the list would).
const PyValue& slot(const PyValue& list, std::size_t i) { return list.payload<PyList>().items[i]; }

TEST(PyListItemFastPath, StoredValueThatIsTheSlotOrHeldByTheOldItem) {
  const PyValue text = S("kept");
  // list[0] = list[0], the value passed as the slot itself: both forms keep the item and its count.
  const PyValue same = L({text, I(1)});
  ASSERT_TRUE(py_setitem(same, I(0), slot(same, 0)));
  EXPECT_EQ(py_repr(same), "['kept', 1]");
  EXPECT_EQ(text.heap()->refs, 2u);
  ASSERT_TRUE(py_setitem(same, I(-2), std::move(const_cast<PyValue&>(slot(same, 0)))));
  EXPECT_EQ(py_repr(same), "['kept', 1]");
  EXPECT_EQ(text.heap()->refs, 2u);

  // list[0] = list[0][0], the value held only by the old item, which the store frees.
  const PyValue nested = L({L({S("inner"), I(2)})});
  const PyValue& old_item = slot(nested, 0);
  ASSERT_TRUE(py_setitem(nested, I(0), slot(old_item, 0)));
  EXPECT_EQ(py_repr(nested), "['inner']");
  EXPECT_EQ(slot(nested, 0).heap()->refs, 1u);
  const PyValue moved = L({L({S("inner"), I(2)})});
  ASSERT_TRUE(py_setitem(moved, I(0), std::move(const_cast<PyValue&>(slot(slot(moved, 0), 0)))));
  EXPECT_EQ(py_repr(moved), "['inner']");
  EXPECT_EQ(slot(moved, 0).heap()->refs, 1u);
}

// Values of every width stored over one another in a list, by reference to another item and by
// move: each keeps its kind (a Complex its second word, over an item that had none) and a shared
// value its count (CPython's answer for the same statements).
TEST(PyListItemFastPath, StoredValuesOfEveryKindOverOneAnother) {
  const PyValue text = S("x");
  const std::vector<PyValue> values = {I(1), F(2.5), text, C(1.0, 2.0), py_none(), L({I(1)}), I(3), S("yy"),
                                       C(0.0, 2.0), F(0.5)};
  const PyValue list = L(values);
  for (int round = 0; round < 3; ++round)
    for (std::size_t i = 0; i < values.size(); ++i) {
      const auto from = static_cast<std::int64_t>((i + 3) % values.size());
      if (round == 1) {
        PyResult moved = py_getitem(list, I(from));
        ASSERT_TRUE(moved);
        ASSERT_TRUE(py_setitem(list, I(static_cast<std::int64_t>(i)), std::move(*moved)));
      } else {
        ASSERT_TRUE(py_setitem(list, I(static_cast<std::int64_t>(i)), slot(list, static_cast<std::size_t>(from))));
      }
    }
  EXPECT_EQ(py_repr(list), "[0.5, (1+2j), None, [1], 3, 'yy', 2j, 0.5, (1+2j), None]");
  EXPECT_EQ(text.heap()->refs, 2u);  // `text` and `values` alone
}

// A value's copy and release find the shared kinds (BigInt to Mpf) by one compare, past which
// lie NoValue and a failed result's tag, which have no count: each kind at those edges copied,
// moved, stored over another and dropped, in a value and in a result, keeps the right counts.
TEST(PyValueCopyFastPath, KindsAtTheEdgesOfTheSharedOnesKeepTheirCounts) {
  const std::vector<PyValue> shared = {pow2(100), Fr(1, 3), S("s"), mpf_of(0.5), poly({1, 2})};
  const std::vector<PyValue> inline_kinds = {C(1.0, 2.0), F(0.5), PyValue::no_value(), py_none()};
  for (const PyValue& v : shared) {
    SCOPED_TRACE(py_type_name(v.kind()));
    ASSERT_TRUE(v.is_shared());
    const std::uint32_t refs = v.heap()->refs;
    {
      PyValue copy = v;
      PyValue moved = std::move(copy);
      PyResult held = moved;
      ASSERT_TRUE(held);
      EXPECT_EQ(v.heap()->refs, refs + 2);
      for (const PyValue& other : inline_kinds) {
        moved = other;  // the shared value released, the other kind stored
        EXPECT_EQ(v.heap()->refs, refs + 1);
        moved = v;
        EXPECT_EQ(v.heap()->refs, refs + 2);
      }
    }
    EXPECT_EQ(v.heap()->refs, refs);
  }
  for (const PyValue& v : inline_kinds) {
    SCOPED_TRACE(py_type_name(v.kind()));
    EXPECT_FALSE(v.is_shared());
    PyValue copy = v;
    PyResult held = std::move(copy);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->kind(), v.kind());
    EXPECT_EQ(held->is_complex() ? py_repr(*held) : "", v.is_complex() ? "(1+2j)" : "");
  }
  const PyResult failed = py_value_error("no");
  EXPECT_FALSE(failed);
  EXPECT_EQ(show(failed), show(py_value_error("no")));
}

// Indices at the ends of the range and past them, and those whose offset in bytes (24 per item) is
// near or past 2**63 or wraps past 2**64 to a small number; CPython answers the same (an
// IndexError wherever this gives Index).
TEST(PyListItemFastPath, IndexAtTheEdgesOfTheRangeAndOfTheByteOffset) {
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::int64_t index;
    const char* item;  // the item of [10, 20, 30] at the index, or null when out of range
  };
  const Case cases[] = {{0, "10"},           {2, "30"},    {-1, "30"},   {-3, "10"}, {3, nullptr},
                        {-4, nullptr},       {max, nullptr}, {-max - 1, nullptr},
                        {384307168202282325, nullptr},  // offset just under 2**63
                        {384307168202282326, nullptr},  // offset past 2**63
                        {768614336404564651, nullptr},  // offset 2**64 + 8: wraps to a small number
                        {-768614336404564651, nullptr}};
  for (const Case& c : cases) {
    const PyValue list = L({I(10), I(20), I(30)}), tuple = T({I(10), I(20), I(30)});
    SCOPED_TRACE(c.index);
    if (c.item) {
      EXPECT_EQ(show(py_getitem(list, I(c.index))), c.item);
      EXPECT_EQ(show(py_getitem(tuple, I(c.index))), c.item);
      ASSERT_TRUE(py_setitem(list, I(c.index), I(7)));
      EXPECT_EQ(show(py_getitem(list, I(c.index))), "7");
    } else {
      EXPECT_EQ(show(py_getitem(list, I(c.index))), "Index");
      EXPECT_EQ(show(py_getitem(tuple, I(c.index))), "Index");
      EXPECT_EQ(show(py_setitem(list, I(c.index), I(7))), "Index");
      EXPECT_EQ(py_repr(list), "[10, 20, 30]");
    }
  }
  const PyValue empty = L({});
  EXPECT_EQ(show(py_getitem(empty, I(0))), "Index");
  EXPECT_EQ(show(py_getitem(empty, I(-1))), "Index");
}

}  // namespace
}  // namespace telvar
