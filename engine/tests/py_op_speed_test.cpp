// A List store takes the stored value by reference or by move: the value may be the very slot it
// replaces, or be held only by the item it replaces, and must survive either way.
#include <gtest/gtest.h>

#include <utility>

#include "runtime/compare.h"
#include "runtime/text.h"
#include "py_test_builders.h"

namespace telvar {
namespace {

using namespace test_support;

// The item at `i`, read without a borrow (as a caller holding a reference into the list would).
const PyValue& slot(const PyValue& list, std::size_t i) { return list.payload<PyList>().items[i]; }

TEST(PyOpSpeed, StoredValueThatIsTheSlotOrHeldByTheOldItem) {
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

}  // namespace
}  // namespace telvar
