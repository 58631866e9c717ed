/*
 * Checks how Python values are iterated, how variable cells store and share a value, and how
 * copysign converts its arguments. Iteration is tried by two routes, collecting the items into a
 * vector and stepping an iterator until it returns a PyValue without a value. Results are mostly
 * compared as py_repr text, which shows the order and the kind of the items at once. Container
 * handles share one heap object, so the tests change a container through one handle and look
 * through another, and read its reference count to check ownership.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/iter.h"
#include "runtime/text.h"
#include "py_test_builders.h"
#include "evaluator/pyeval.h"

namespace {

using namespace telvar;
using telvar::test_support::pow_int;

// Puts a space after each item, the last one too, so expected texts end in a space and an empty
// sequence gives "".
std::string reprs(const std::vector<PyValue>& items) {
  std::string out;
  for (const PyValue& v : items) out += py_repr(v) + " ";
  return out;
}

PyValue ints(std::initializer_list<std::int64_t> ns) {
  std::vector<PyValue> items;
  for (std::int64_t n : ns) items.push_back(py_int(n));
  return py_list_new(std::move(items));
}

// Takes a const handle because constness covers the handle, not the List behind it; other holders
// of the same List see the new item.
void append(const PyValue& list, PyValue item) { list.items_write()->push_back(std::move(item)); }

// --- Collecting items ---

TEST(PyIter, CollectsItemsByKind) {
  struct Case {
    PyValue value;
    const char* items;
  };
  // A dict yields its keys, so the values 1 and None must not show up in the expected text "'b' 2
  // ".
  std::vector<PyPair> pairs;
  pairs.emplace_back(py_str_new("b"), py_int(1));
  pairs.emplace_back(py_int(2), py_none());
  const Case cases[] = {
      {py_str_new("h\u00e9llo"), "'h' '\u00e9' 'l' 'l' 'o' "},
      {py_str_new("a\u20ac\U0001D11E"), "'a' '\u20ac' '\U0001D11E' "},
      {py_str_new(""), ""},
      {ints({3, 1, 2}), "3 1 2 "},
      {py_set_new({py_int(5), py_str_new("x")}), "5 'x' "},
      {py_tuple_new({py_float(1.5), py_none()}), "1.5 None "},
      {py_dict_new(std::move(pairs)), "'b' 2 "},
  };
  for (const Case& c : cases) {
    auto items = py_iter(c.value);
    ASSERT_TRUE(items) << py_repr(c.value);
    EXPECT_EQ(reprs(*items), c.items) << py_repr(c.value);
  }
  // Characters, not bytes: each item is a one-character Str.
  auto chars = py_iter(py_str_new("h\u00e9llo"));
  // The text takes 6 bytes in UTF-8, as its second character needs two, so a count of 5 tells
  // characters from bytes.
  ASSERT_EQ(chars->size(), 5u);
  EXPECT_EQ((*chars)[1].str_view(), "\u00e9");
}

TEST(PyIter, RefusesWhatIsNotIterable) {
  const PyValue values[] = {py_int(3), py_float(1.0), py_none(), py_bool(true), py_complex(1, 2),
                            py_function_new([](std::span<const PyValue>) -> PyResult { return py_none(); })};
  for (const PyValue& v : values) {
    auto items = py_iter(v);
    ASSERT_FALSE(items) << py_repr(v);
    const PyError refused = py_type_error(std::string("'") + py_type_name(v.kind()) + "' object is not iterable");
    EXPECT_EQ(items.error(), refused);
    // Creating an iterator must refuse with the same error as collecting, before any step is
    // taken.
    auto it = py_iterator_new(v);
    ASSERT_FALSE(it);
    EXPECT_EQ(it.error(), refused);
  }
}

TEST(PyIter, CollectedItemsAreASnapshot) {
  const PyValue list = ints({1, 2});
  auto items = py_iter(list);
  append(list, py_int(3));
  EXPECT_EQ(reprs(*items), "1 2 ");
}

// --- Iterators ---

std::string walk(PyIterator& it, const PyValue& list_to_grow = py_none(), std::size_t grow_until = 0) {
  std::string seen;
  for (PyValue v = py_iterator_next(it); v.has_value(); v = py_iterator_next(it)) {
    seen += py_repr(v) + " ";
    // The size check bounds the loop, since a live walk that grows its list at each step would not
    // end. From [1, 2] with a bound of 4, the first two steps each append a 9 and the later ones
    // append nothing. The default None is not a list and turns growth off.
    if (list_to_grow.is_list() && list_to_grow.items_read().size() < grow_until) append(list_to_grow, py_int(9));
  }
  return seen;
}

TEST(PyIterator, ListWalkIsLive) {
  // Items appended during the loop are visited.
  const PyValue list = ints({1, 2});
  auto it = py_iterator_new(list);
  ASSERT_TRUE(it);
  EXPECT_TRUE(it->is_live());
  EXPECT_EQ(walk(*it, list, 4), "1 2 9 9 ");
  // A finished iterator stays finished when asked again.
  EXPECT_FALSE(py_iterator_next(*it).has_value());

  // Removing items ends the loop early.
  const PyValue shrinking = ints({1, 2, 3, 4});
  auto it2 = py_iterator_new(shrinking);
  EXPECT_EQ(py_repr(py_iterator_next(*it2)), "1");
  // One item has been given out and one is left in the list, so the next position is already past
  // the end and 2, 3 and 4 are not visited.
  shrinking.items_write()->resize(1);
  EXPECT_FALSE(py_iterator_next(*it2).has_value());
}

TEST(PyIterator, LiveWalkKeepsItsListAlive) {
  // The lambda's own list handle is gone once it returns, so the iterator must hold a reference
  // itself.
  PyIterator it = [] {
    const PyValue list = ints({7, 8});
    return *py_iterator_new(list);
  }();
  EXPECT_EQ(walk(it), "7 8 ");
}

TEST(PyIterator, OtherIterablesWalkASnapshot) {
  std::vector<PyPair> pairs;
  pairs.emplace_back(py_str_new("a"), py_int(1));
  const PyValue dict = py_dict_new(std::move(pairs));
  auto it = py_iterator_new(dict);
  ASSERT_TRUE(it);
  EXPECT_FALSE(it->is_live());
  std::string seen;
  // Each pass adds a pair, so a walk over the live dict would not end.
  for (PyValue k = py_iterator_next(*it); k.has_value(); k = py_iterator_next(*it)) {
    seen += py_repr(k) + " ";
    dict.dict_write()->emplace_back(py_str_new("new"), py_int(2));  // keys added in the loop are not visited
  }
  EXPECT_EQ(seen, "'a' ");
  EXPECT_FALSE(py_iterator_next(*it).has_value());

  const PyValue set = py_set_new({py_int(1), py_int(2)});
  auto it2 = py_iterator_new(set);
  EXPECT_EQ(walk(*it2, set, 5), "1 2 ");
}

TEST(PyIterator, ReleasesItemsItStillHolds) {
  const PyValue item = ints({1});
  const std::uint32_t refs = item.heap()->refs;
  {
    auto it = py_iterator_new(py_tuple_new({item, item, item}));
    ASSERT_TRUE(it);
    const PyValue first = py_iterator_next(*it);
    // The three extra references are `first` and the two items not yet given out. A step that
    // copied the item and kept its own handle would leave four.
    EXPECT_EQ(item.heap()->refs, refs + 3);
  }
  EXPECT_EQ(item.heap()->refs, refs);
}

// --- Variable cells ---

TEST(PyCellTest, ReadBeforeStoreIsANameError) {
  const PyRef<PyCell> cell = py_cell_new();
  auto empty = py_cell_get(*cell);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), py_other_error("NameError"));

  py_cell_set(*cell, py_int(3));
  auto three = py_cell_get(*cell);
  ASSERT_TRUE(three);
  EXPECT_EQ(py_repr(*three), "3");
}

TEST(PyCellTest, StoreReleasesTheOldValueAndSharesContainers) {
  const PyRef<PyCell> cell = py_cell_new(py_int(1));
  const PyValue list = ints({1});
  // Later counts are compared with this baseline, so the test does not depend on how many handles
  // exist before the store.
  const std::uint32_t refs = list.heap()->refs;
  py_cell_set(*cell, list);
  EXPECT_EQ(list.heap()->refs, refs + 1);
  // The cell holds the same List, not a copy.
  append(*py_cell_get(*cell), py_int(2));
  EXPECT_EQ(py_repr(list), "[1, 2]");
  py_cell_set(*cell, py_none());
  EXPECT_EQ(list.heap()->refs, refs);
}

TEST(PyCellTest, WritingACellBeingReadIsADefect) {
  const PyRef<PyCell> cell = py_cell_new(py_int(1));
  {
    // The borrow lasts to the end of the block; a store during it throws Defect instead of
    // returning a Python error.
    const PyReadBorrow<PyValue> reading(cell.get(), cell->value);
    EXPECT_THROW(py_cell_set(*cell, py_int(2)), Defect);
  }
  // The refused store must leave the cell usable once the borrow has ended.
  py_cell_set(*cell, py_int(2));
  EXPECT_EQ(py_repr(*py_cell_get(*cell)), "2");
}

// --- copysign ---

TEST(PyCopysign, MagnitudeOfXSignOfY) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    PyValue x, y;
    double expected;
  };
  const Case cases[] = {
      {py_int(3), py_float(-0.0), -3.0},   {py_float(-2.5), py_int(1), 2.5},
      {py_bool(true), py_int(-5), -1.0},  {py_float(0.0), py_float(-1.0), -0.0},
      {py_float(1.0), py_float(-nan), -1.0},
  };
  for (const Case& c : cases) {
    auto r = py_copysign(c.x, c.y);
    ASSERT_TRUE(r) << py_repr(c.x) << ", " << py_repr(c.y);
    ASSERT_TRUE(r->is_float());
    EXPECT_EQ(r->as_float(), c.expected) << py_repr(c.x) << ", " << py_repr(c.y);
    // -0.0 == 0.0 holds, so the comparison above cannot tell them apart; only the sign bit checks
    // the case (0.0, -1.0).
    EXPECT_EQ(std::signbit(r->as_float()), std::signbit(c.expected)) << py_repr(c.x) << ", " << py_repr(c.y);
  }
  // NaN keeps being NaN and takes the sign bit of y.
  auto n = py_copysign(py_float(nan), py_float(-1.0));
  // NaN is unequal even to itself, so this case cannot go through the table's equality check.
  ASSERT_TRUE(n);
  EXPECT_TRUE(std::isnan(n->as_float()));
  EXPECT_TRUE(std::signbit(n->as_float()));
}

TEST(PyCopysign, PassesOnTheFirstConversionError) {
  const PyValue too_big = pow_int(10, 400);  // beyond the double range
  struct Case {
    PyValue x, y;
    PyError error;
  };
  // Both arguments are bad in the first two rows, and swapping them swaps the error, which shows
  // that x is converted before y. The last row shows that a bad y is still reported when x is
  // fine.
  const Case cases[] = {
      {py_str_new("x"), too_big, py_type_error("a number is required")},
      {too_big, py_str_new("x"), py_overflow()},
      {py_int(1), py_str_new("x"), py_type_error("a number is required")},
  };
  for (const Case& c : cases) {
    auto r = py_copysign(c.x, c.y);
    ASSERT_FALSE(r) << py_repr(c.x) << ", " << py_repr(c.y);
    EXPECT_EQ(r.error(), c.error) << py_repr(c.x) << ", " << py_repr(c.y);
  }
}

// Through the evaluator, as CPython prints it, except that a value that is not a number fails with
// the runtime's own conversion error and overflow carries no message.
TEST(PyCopysign, ThroughTheEvaluator) {
  struct EvalCase {
    const char* source;
    const char* expected;
  };
  const EvalCase cases[] = {
      {"math.copysign(3, -0.0)", "-3.0"},
      {"math.copysign(-2.5, 1)", "2.5"},
      {"math.copysign(float('-inf'), 1)", "inf"},
      {"math.copysign(2, float('nan'))", "2.0"},
      {"math.copysign(True, -1)", "-1.0"},
      {"math.copysign('x', 1)", "TypeError: a number is required"},
      {"math.copysign(1, 10**400)", "OverflowError: int too large to convert to float"},
  };
  // The evaluator gives back text for results and errors alike, so one comparison serves both.
  for (const EvalCase& c : cases) EXPECT_EQ(pyeval::pyeval_line(c.source), c.expected) << c.source;
}

}  // namespace
