// Integer subscripts of Lists and Tuples, from both ends and just past them (Python: IndexError).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/builtins.h"
#include "runtime/text.h"
#include "runtime/value.h"

namespace telvar {
namespace {

// An error shows only its kind, so the rows do not depend on the message.
std::string show(const PyResult& r) { return r ? py_repr(*r) : py_error_kind_name(r.error().kind); }

TEST(PySubscript, IntIndexesOfListsAndTuples) {
  const PyValue list = py_list_new({py_int(10), py_int(20), py_int(30)});
  const PyValue tuple = py_tuple_new({py_int(10), py_str_new("x")});
  // Valid indexes run from -size to size - 1: in the list of three, -3 is the first item, while -4
  // and 3 fail. The two 64-bit extremes make sure that adding the length to a negative index, or
  // comparing a huge one, does not wrap round into the valid range.
  const struct {
    PyValue container;
    std::int64_t index;
    const char* expected;
  } rows[] = {
      {list, 0, "10"},
      {list, 2, "30"},
      {list, -1, "30"},
      {list, -3, "10"},
      {list, 3, "Index"},
      {list, -4, "Index"},
      {list, INT64_MAX, "Index"},
      {list, INT64_MIN, "Index"},
      {tuple, -1, "'x'"},
      {tuple, 2, "Index"},
      {py_list_new({}), 0, "Index"},
      {py_list_new({}), -1, "Index"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(show(py_getitem(row.container, py_int(row.index))), row.expected)
        << py_repr(row.container) << "[" << row.index << "]";
}

}  // namespace
}  // namespace telvar
