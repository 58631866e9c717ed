// Fast paths of big-integer sums, significant-digit float texts and compiled-pattern searches: each
// must answer what the general route answers at the edges it could get wrong (values from CPython).
//
// --- Big-integer sums ---
// --- Significant digits ---
// --- Pattern searches ---
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/arith.h"
#include "runtime/modules/pyfmt.h"
#include "runtime/modules/pyre.h"
#include "py_test_builders.h"

namespace telvar {
namespace {

using namespace test_support;

// --- Big-integer sums ---

// Two BigInts go straight to the sum; one that fits in 64 bits (down to -2^63) is an Int again, 2^63
// is not.
TEST(PyFastPathMisc, BigIntSumsAtThe64BitEdge) {
  const PyValue two64 = pow2(64);
  const PyValue minus_three_63 = big("-27670116110564327424");  // -(2^64 + 2^63)
  struct Case {
    PyResult got;
    const char* expected;
    bool is_int;
  };
  const Case cases[] = {
      {py_add(two64, minus_three_63), "-9223372036854775808", true},
      {py_sub(two64, big("9223372036854775808")), "9223372036854775808", false},
      {py_sub(two64, two64), "0", true},
      {py_add(minus_three_63, big("27670116110564327423")), "-1", true},
      {py_sub(minus_three_63, two64), "-46116860184273879040", false},
      {py_add(pow2(200), pow2(200, true)), "0", true},
  };
  int row = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(c.got) << row;
    EXPECT_EQ(py_repr(*c.got), c.expected) << row;
    EXPECT_EQ(c.got->is_int(), c.is_int) << row;
    ++row;
  }
}

// --- Significant digits ---

// '.Ng' rounds the shortest digits when they settle the answer: ties in the shortest digits, carries
// into a new leading digit, precisions around 15, subnormal and extreme values.
TEST(PyFastPathMisc, SignificantDigitsAtRoundingEdges) {
  struct Case {
    double x;
    const char* spec;
    const char* expected;
  };
  const Case cases[] = {
      {0.125, ".2g", "'0.12'"},
      {0.375, ".2g", "'0.38'"},
      {2.5, ".1g", "'2'"},
      {2.675, ".3g", "'2.67'"},
      {1.005, ".3g", "'1'"},
      {0.15, ".1g", "'0.1'"},
      {0.35, ".1g", "'0.3'"},
      {1.45, ".2g", "'1.4'"},
      {1234567.5, ".7g", "'1234568'"},
      {9.9999999, ".3g", "'10'"},
      {999.96, ".4g", "'1000'"},
      {9.5, ".1g", "'1e+01'"},
      {9.9996e-05, ".4g", "'0.0001'"},
      {9.995e-05, ".3g", "'0.0001'"},
      {0.1, ".15g", "'0.1'"},
      {0.1, ".17g", "'0.10000000000000001'"},
      {0.3, ".16g", "'0.3'"},
      {1.0 / 3.0, ".15g", "'0.333333333333333'"},
      {1.2345678901234568e+17, ".15g", "'1.23456789012346e+17'"},
      {5e-324, ".3g", "'4.94e-324'"},
      {2.2250738585072014e-308, ".5g", "'2.2251e-308'"},
      {1e+22, ".6g", "'1e+22'"},
      {1.7976931348623157e+308, ".6g", "'1.79769e+308'"},
      {-3878.2961308565996, ".6g", "'-3878.3'"},
      {-0.0001, ".2g", "'-0.0001'"},
      {0.5, ".0g", "'0.5'"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(pyfmt_format(F(c.x), c.spec)), c.expected) << c.x << " " << c.spec;
}

// --- Pattern searches ---

// The match object's spans (in its block up to three groups, beyond on the heap), its group names
// through its pattern, and searches from an inner position.
TEST(PyFastPathMisc, MatchObjectsOfSearches) {
  struct Case {
    const char* pattern;
    const char* mode;
    const char* subject;
    std::int64_t pos;
    const char* repr;
    const char* groups;
    const char* groupdict;
  };
  const Case cases[] = {
      {R"((a)(b)?(c)(d))", "search", "xacd", 0, "<re.Match object; span=(1, 4), match='acd'>",
       "('a', None, 'c', 'd')", "{}"},
      {R"((?P<y>\d+)-(?P<m>\d+))", "search", "on 2026-12", 0, "<re.Match object; span=(3, 10), match='2026-12'>",
       "('2026', '12')", "{'y': '2026', 'm': '12'}"},
      {R"((\d+)-(\d+))", "search", "order abc-12-345", 11, "<re.Match object; span=(11, 16), match='2-345'>",
       "('2', '345')", "{}"},
      {R"((\d+)-(\d+))", "match", "ab12-3", 2, "<re.Match object; span=(2, 6), match='12-3'>", "('12', '3')", "{}"},
      {R"((\d+)-(\d+))", "match", "ab12-3", 1, "None", "", ""},
      {R"((\d+))", "search", "\xc3\xa9\xd9\xa3" "4x", 0, "<re.Match object; span=(1, 3), match='\xd9\xa3" "4'>",
       "('\xd9\xa3" "4',)", "{}"},
      {R"(x(y)?)", "fullmatch", "xx", 1, "<re.Match object; span=(1, 2), match='x'>", "(None,)", "{}"},
  };
  for (const Case& c : cases) {
    PyResult p = pyre_compile(c.pattern);
    ASSERT_TRUE(p) << c.pattern;
    PyResult m = pyre_match(py_as_pattern(*p), c.mode, py_str_new(c.subject), c.pos);
    ASSERT_TRUE(m) << c.pattern;
    EXPECT_EQ(py_repr(*m), c.repr) << c.pattern;
    if (!m->is_match()) continue;
    p = py_none();  // the match alone keeps what it needs
    EXPECT_EQ(show(pyre_match_method(py_as_match(*m), "groups", {})), c.groups) << c.pattern;
    EXPECT_EQ(show(pyre_match_method(py_as_match(*m), "groupdict", {})), c.groupdict) << c.pattern;
  }
}

}  // namespace
}  // namespace telvar
