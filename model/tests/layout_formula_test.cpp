// The formula layer's small helpers are the runtime steps they stand for: the same value, the same
// error and the same work as the spelled-out form that procedures wrote before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "formula/constants.h"
#include "formula/v.h"
#include "formula/validators.h"
#include "runtime/meter.h"
#include "runtime/text.h"

namespace telvar::model {
namespace {

struct Outcome {
  std::string text;  // the repr of the value, or the error as Kind("message")
  // How far py_work_count moved across the guarded call, for a body that failed as well as for one
  // that passed.
  std::uint64_t work;
};

// Runs the body under run_guarded, so a runtime error comes back as text and the two forms of a
// step can be compared even where both fail. The V() it returns only fills the place of a result.
template <class F>
Outcome measure(F body) {
  const std::uint64_t before = py_work_count();
  const PyResult r = run_guarded([&] {
    body();
    return V();
  });
  // Read before the error text is built, so the formatting is not counted.
  const std::uint64_t work = py_work_count() - before;
  return {r ? std::string("passed") : py_error_debug_fmt(r.error()), work};
}

// Carries the body's value out through a captured variable. The repr replaces "passed" only after
// the count is taken; on an error the error text stays.
template <class F>
Outcome value_of(F body) {
  V got;
  Outcome o = measure([&] { got = body(); });
  if (o.text == "passed") o.text = py_repr(got.py());
  return o;
}

TEST(LayoutFormula, RadiansAndDegreesAreTheMultiplicationAndDivision) {
  // -0.0 shows a lost sign, 1e308 divided by π/180 passes the largest double, and the text and
  // None must fail with the same message in both forms.
  const V values[] = {V(89), V(180), V(0.1), V(-0.0), V(1e308), V::str("x"), V()};
  for (const V& x : values) {
    const Outcome r = value_of([&] { return radians(x); });
    const Outcome r_spelled = value_of([&] { return x * orv_deg(); });
    EXPECT_EQ(r.text, r_spelled.text) << py_repr(x.py());
    // One unit also for the text and None: a refused operation counts as work too.
    EXPECT_EQ(r.work, 1u);
    const Outcome d = value_of([&] { return degrees(x); });
    const Outcome d_spelled = value_of([&] { return x / orv_deg(); });
    EXPECT_EQ(d.text, d_spelled.text) << py_repr(x.py());
    EXPECT_EQ(d.work, 1u);
  }
  EXPECT_EQ(value_of([] { return radians(180); }).text, "3.141592653589793");
  // The division by π/180; Python's math.degrees(0.1) multiplies by 180/π and gives ...233.
  EXPECT_EQ(value_of([] { return degrees(0.1); }).text, "5.729577951308232");
}

TEST(LayoutFormula, ScalarChecksActAsTheOneItemTuple) {
  using Check = void (*)(std::string_view, const V&);
  const std::pair<Check, Check> checks[] = {
      {orv_check_finite_value, orv_check_finite},
      {orv_check_positive_value, orv_check_positive},
      {orv_check_nonnegative_value, orv_check_nonnegative},
  };
  const V values[] = {V(1),         V(0),          V(-0.0),     V(5e-324),       V(-1e-300), V(NAN),
                      V(INFINITY),  V(-INFINITY),  V::boolean(true), V::str("1"), V()};
  for (const auto& [scalar, iterable] : checks) {
    for (const V& x : values) {
      const Outcome one = measure([&] { scalar("the distance", x); });
      // The tuple is built inside the measured body, so any work it costs is part of what the
      // scalar form must match.
      const Outcome tuple = measure([&] { iterable("the distance", tuple_of(x)); });
      EXPECT_EQ(one.text, tuple.text) << py_repr(x.py());
      EXPECT_EQ(one.work, tuple.work) << py_repr(x.py());
    }
  }
  // The loop only compares the two forms with each other; this fixes the wording itself.
  EXPECT_EQ(measure([] { orv_check_positive_value("the distance", V(0)); }).text,
            "Value(\"the distance must be a positive number\")");
}

TEST(LayoutFormula, EnumerateListsIndexedPairs) {
  EXPECT_EQ(value_of([] { return enumerate(list_of(V::str("a"), V::str("b"))); }).text, "[(0, 'a'), (1, 'b')]");
  EXPECT_EQ(value_of([] { return enumerate(tuple_of(2.5), 3); }).text, "[(3, 2.5)]");
  EXPECT_EQ(value_of([] { return enumerate(list_of()); }).text, "[]");
  // Only the error's kind is compared, not its message.
  EXPECT_EQ(value_of([] { return enumerate(V(7)); }).text.substr(0, 4), "Type");
}

}  // namespace
}  // namespace telvar::model
