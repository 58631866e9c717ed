/*
 * Checks both directions of the value bridge by comparing text. Runtime values go through
 * py_to_json and json_write and are matched against literal JSON, which pins down number layout,
 * key merging, cycles and the depth cut. In the other direction, Coerced inputs go through
 * py_value_from_input and are matched by their Python repr, with extra checks on the kind and on
 * independence between calls. The cyclic containers are built by writing through a shared handle,
 * and are emptied again before their test ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/json.h"
#include "solve/bridge.h"
#include "runtime/payloads.h"
#include "runtime/text.h"
#include "py_test_builders.h"
#include "symbolic/sym.h"

namespace {

using namespace telvar;
using namespace telvar::test_support;

const double k_inf = std::numeric_limits<double>::infinity();
const double k_nan = std::numeric_limits<double>::quiet_NaN();

std::string json_of(const PyValue& v) { return json_write(py_to_json(v)); }

// --- JSON form of a value ---

TEST(PyToJson, ScalarsAndContainers) {
  // One third at 100 bits of precision, far more than a double holds. The row using it expects the
  // same sixteen digits as Fraction(1, 3), so the extra bits must not reach the JSON.
  MpFloat third(100);
  mpfr_set_ui(third.raw(), 1, MPFR_RNDN);
  mpfr_div_ui(third.raw(), third.get(), 3, MPFR_RNDN);

  struct Case {
    PyValue value;
    const char* json;
  };
  const Case cases[] = {
      {py_none(), "null"},
      {py_bool(true), "true"},
      {py_bool(false), "false"},
      {py_int(-42), "-42"},
      {py_int(INT64_MIN), "-9223372036854775808"},
      {pow_int(2, 100), "1267650600228229401496703205376"},
      {pow_int(2, 64, true), "-18446744073709551616"},
      {pow_int(10, 4300), "null"},  // 4301 digits: past the conversion limit
      // Floats: the shortest digits that read back, laid out by their decimal exponent.
      {py_float(3.0), "3.0"},
      {py_float(0.1), "0.1"},
      {py_float(-0.0), "0.0"},
      {py_float(123.456), "123.456"},
      {py_float(1e-05), "0.00001"},
      {py_float(1e-06), "1e-6"},
      {py_float(-1.5e-07), "-1.5e-7"},
      {py_float(1e15), "1000000000000000.0"},
      {py_float(1e16), "1e+16"},
      {py_float(5e-324), "5e-324"},
      {py_float(1.7976931348623157e308), "1.7976931348623157e+308"},
      {py_float(k_inf), "null"},
      {py_float(-k_inf), "null"},
      {py_float(k_nan), "null"},
      {py_complex(1, k_nan), R"({"re":1.0,"im":null})"},
      {py_complex(-0.0, 2.5), R"({"re":0.0,"im":2.5})"},
      {py_fraction(ExactRational(1, 3)), "0.3333333333333333"},
      {py_fraction(ExactRational(4, 2)), "2.0"},
      {py_fraction(ExactRational(pow_int(10, 400).as_mpz(), ExactRational(1).num())), "null"},  // beyond doubles
      {py_mpf_value(third), "0.3333333333333333"},
      {py_str_new("h\u00e9 \"q\"\n"), R"("hé \"q\"\n")"},
      {py_tuple_new({py_int(1), py_str_new("a")}), R"([1,"a"])"},
      {py_list_new({py_list_new({}), py_tuple_new({py_none()}), py_set_new({py_float(2.0)})}), "[[],[null],[2.0]]"},
      {py_function_new([](std::span<const PyValue>) -> PyResult { return py_none(); }), "null"},
      {D({{py_str_new("a"), py_int(1)}, {py_tuple_new({py_int(1), py_int(2)}), py_float(0.5)}}),
       R"j({"a":1,"(1, 2)":0.5})j"},
      {D({}), "{}"},
  };
  // The repr is streamed so that a failing row names its Python value, since several rows share
  // the text "null".
  for (const Case& c : cases) EXPECT_EQ(json_of(c.value), c.json) << py_repr(c.value);
}

// The kind decides, not the numeric value: 40.0 and Fraction(40) are whole numbers yet must not be
// tagged as integers, while 3^90 stays an integer although it is beyond 64 bits.
TEST(PyToJson, IntegersStayIntegersAndFloatsFloats) {
  EXPECT_TRUE(py_to_json(py_int(40)).is_integer());
  EXPECT_TRUE(py_to_json(pow_int(3, 90)).is_integer());
  EXPECT_FALSE(py_to_json(py_float(40.0)).is_integer());
  EXPECT_FALSE(py_to_json(py_fraction(ExactRational(40))).is_integer());
}

TEST(PyToJson, KeysEqualAsTextShareTheFirstPlace) {
  // 1 and '1' are different keys but the same text: the later value, in the earlier key's place.
  const PyValue d = D({{py_int(1), py_str_new("first")},
                       {py_str_new("b"), py_int(2)},
                       {py_str_new("1"), py_str_new("second")}});
  EXPECT_EQ(json_of(d), R"({"1":"second","b":2})");
}

TEST(PyToJson, SymbolicValues) {
  EXPECT_EQ(json_of(sym_value(sym_symbol("x"))), R"("x")");
  EXPECT_EQ(json_of(sym_value(sym_number(ExactRational(1, 4)))), "0.25");
}

// A container that holds itself has no JSON form: the inner occurrence becomes null, and the
// conversion ends. Shared but acyclic containers are converted at each place.
TEST(PyToJson, CyclesBecomeNull) {
  const PyValue list = py_list_new({py_int(1)});
  // The handle pushed here refers to the same list, so its second item is the list itself.
  list.items_write()->push_back(list);
  EXPECT_EQ(json_of(list), "[1,null]");

  const PyValue d = D({{py_str_new("a"), py_int(1)}});
  d.dict_write()->emplace_back(py_str_new("self"), d);
  // Here the cycle runs through a new list: that list is not yet open when reached, so it is
  // written as an array, and d inside it becomes null.
  d.dict_write()->emplace_back(py_str_new("in_list"), py_list_new({d}));
  EXPECT_EQ(json_of(d), R"({"a":1,"self":null,"in_list":[null]})");

  // Through a tuple: L = []; L.append((L,)).
  const PyValue outer = py_list_new({});
  outer.items_write()->push_back(py_tuple_new({outer}));
  EXPECT_EQ(json_of(outer), "[[null]]");

  // The same list sits beside and below itself but never inside itself, so neither place may turn
  // into null.
  const PyValue shared = py_list_new({py_int(7)});
  EXPECT_EQ(json_of(py_tuple_new({shared, py_list_new({shared})})), "[[7],[[7]]]");

  // Borrows are all given back: the cyclic list can still be changed.
  list.items_write()->clear();
  d.dict_write()->clear();
  outer.items_write()->clear();
}

TEST(PyToJson, NestingIsCutAtTheReadersDepth) {
  PyValue v = py_int(1);
  // The 1500 levels must exceed json_max_depth; otherwise the innermost 1 would survive and the
  // null check below would fail.
  for (int i = 0; i < 1500; ++i) v = py_list_new({v});
  const std::string text = json_of(v);
  auto back = json_parse(text);
  ASSERT_TRUE(back) << back.error().message;
  std::size_t depth = 0;
  const Json* j = &*back;
  while (j->is_array()) {
    ++depth;
    // Taking item 0 relies on the cut leaving null in its parent array rather than an empty array.
    j = &j->items()[0];
  }
  EXPECT_EQ(depth, json_max_depth);
  EXPECT_TRUE(j->is_null());

  // A complex number is an object one level down.
  PyValue c = py_complex(1, 2);
  // The tuples use up the allowed depth, so the object for the complex number would be one level
  // too deep and becomes null in the innermost tuple.
  for (std::size_t i = 0; i < json_max_depth; ++i) c = py_tuple_new({c});
  EXPECT_NE(json_of(c).find("[null]"), std::string::npos);
}

// An infinity keeps its slot as null instead of being dropped, so results can be matched to inputs
// by index.
TEST(PyToJson, EachInOrder) {
  const PyValue values[] = {py_int(1), py_float(k_inf), py_str_new("z")};
  const std::vector<Json> out = py_to_json_each(values);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(json_write(Json::array({out[0], out[1], out[2]})), R"([1,null,"z"])");
  EXPECT_TRUE(py_to_json_each({}).empty());
}

// --- Inputs to values ---

TEST(PyValueFromInput, EveryKind) {
  struct Case {
    Coerced input;
    const char* repr;
  };
  // Numbers inside vectors and matrices become floats, so 1 reads back as 1.0. An edge without a
  // weight gives a pair and one with a weight gives a triple.
  const Case cases[] = {
      {Coerced::number(2.5), "2.5"},
      {Coerced::number(-0.0), "-0.0"},
      {Coerced::integer(INT64_MIN), "-9223372036854775808"},
      {Coerced::text("h\u00e9 'x'"), "\"h\u00e9 'x'\""},
      {Coerced::text(""), "''"},
      {Coerced::boolean(true), "True"},
      {Coerced::vector({1, 2.5}), "[1.0, 2.5]"},
      {Coerced::vector({}), "[]"},
      {Coerced::matrix({{1, 2}, {3, 4}}), "[[1.0, 2.0], [3.0, 4.0]]"},
      {Coerced::edges({{"a", "b", std::nullopt}, {"b", "c", 2.5}}), "[('a', 'b'), ('b', 'c', 2.5)]"},
  };
  for (const Case& c : cases) EXPECT_EQ(py_repr(py_value_from_input(c.input)), c.repr) << c.repr;
  EXPECT_TRUE(py_value_from_input(Coerced::number(2)).is_float());
  EXPECT_TRUE(py_value_from_input(Coerced::integer(2)).is_int());
  EXPECT_TRUE(py_value_from_input(Coerced::boolean(false)).is_bool());
}

TEST(PyValueFromInput, EachCallMakesNewValues) {
  const Coerced m = Coerced::matrix({{1, 2}});
  const PyValue a = py_value_from_input(m);
  const PyValue b = py_value_from_input(m);
  EXPECT_FALSE(a.same_object(b));
  // The write goes to the inner row, not the outer list, so rows shared between a and b would show
  // up here too.
  a.items_read()[0].items_write()->push_back(py_float(9));
  EXPECT_EQ(py_repr(b), "[[1.0, 2.0]]");
  EXPECT_EQ(m, Coerced::matrix({{1, 2}}));
}

}  // namespace
