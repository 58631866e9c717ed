// Checking math trees before layout, and the self-test's check of every formula of the embedded catalog.
#include <gtest/gtest.h>

#include <cmath>

#include "data/catalog.h"
#include "typeset/validate.h"
#include "ui_test_support.h"

namespace telvar::desktop {
namespace {

using testing::HeadlessUi;

// Math trees written as JSON text are checked in two ways: math_validate_tree gives the first
// fault of a tree's shape, and math_check_formula also gives its extent at a font size, or why it
// has none. The shape test runs without an ImGui context, the extent tests inside the one that
// HeadlessUi sets up. The last test puts the embedded catalog's own trees through the second
// check. A text that does not parse is recorded as a failure and stands in as a default Json, so
// the remaining cases still run.
Json tree(std::string_view text) {
  auto parsed = json_parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : Json();
}

// The argument count is part of what makes a node known: "^" with one or three arguments is an
// unknown node, not a bad "^". In the "g" row with three children, the bad "i" is reported and the
// bad "s" after it is not. Some slots accept null, and "q" and "f" tolerate a plain value as their
// third argument.
TEST(TypesetValidate, MessagesNameTheFirstFaultDepthFirst) {
  struct Case {
    const char* tree;
    const char* message;  // nullptr: valid
  } cases[] = {
      {R"j(["f", ["n", "1"]])j", "unknown node f with 1 arguments"},
      {R"j(["q"])j", "unknown node q with 0 arguments"},
      {R"j(["s"])j", "s: em"},
      {R"j(["s", "x"])j", "s: em"},
      {R"j(["i", 3])j", "i: text"},
      {R"j(["t"])j", "t: text"},
      {"42", "not a node: 42"},
      {R"j([1, "x"])j", "not a node: [1,\"x\"]"},
      {"[]", "not a node: []"},
      {R"j(["xy", ["n", "1"]])j", "unknown node xy with 1 arguments"},
      {R"j(["g"])j", "g: row"},
      {R"j(["g", "x"])j", "g: row"},
      {R"j(["g", [["n", "1"], ["i", 2], ["s"]]])j", "i: text"},
      {R"j(["^", ["i", "x"]])j", "unknown node ^ with 1 arguments"},
      {R"j(["^", ["i", "x"], ["n", "2"], ["n", "3"]])j", "unknown node ^ with 3 arguments"},
      {R"j(["^_", ["i", "x"], ["n", "1"]])j", "unknown node ^_ with 2 arguments"},
      {R"j(["a", 1, ["i", "x"]])j", "a: text"},
      {R"j(["d", "(", 2, ["i", "x"]])j", "d: text"},
      {R"j(["d", "(", ")"])j", "unknown node d with 2 arguments"},
      {R"j(["L", "∑", null, 5])j", "not a node: 5"},
      {R"j(["L", 1, null, null])j", "L: text"},
      {R"j(["m", [], "(", ")", "c", 9])j", nullptr},
      {R"j(["m", []])j", "unknown node m with 1 arguments"},
      {R"j(["m", 1, "", ""])j", "m: rows"},
      {R"j(["m", [1], "", ""])j", "m: row"},
      {R"j(["m", [[["r"]]], "", ""])j", "r: text"},
      {R"j(["m", [], "", 0])j", "m: text"},
      {R"j(["q", ["i", "x"], 7])j", "not a node: 7"},
      {R"j(["q", ["i", "x"], ["n", "3"], "ignored"])j", nullptr},
      {R"j(["f", ["n", "1"], ["n", "2"], 0])j", nullptr},
      {R"j(["s", -0.5])j", nullptr},
      {R"j(["L", "∫", null, ["n", "1"]])j", nullptr},
      {R"j(["g", []])j", nullptr},
  };
  for (const Case& c : cases) {
    const auto fault = math_validate_tree(tree(c.tree));
    if (c.message == nullptr) {
      EXPECT_FALSE(fault) << c.tree << ": " << fault.value_or("");
    } else {
      // A tree that wrongly passes shows up as "valid" against the expected message.
      EXPECT_EQ(fault.value_or("valid"), c.message) << c.tree;
    }
  }
}

class TypesetCheckFormula : public HeadlessUi {};

TEST_F(TypesetCheckFormula, ReportsTheExtentOrWhyItCannotBeShown) {
  const MathCheck good = math_check_formula(tree(R"j(["g", [["i", "x"], ["o", "="], ["n", "1"]]])j"), 21);
  EXPECT_FALSE(good.failure);
  EXPECT_GT(good.width, 0);
  // Extents scale with the font size: 0.74 x 21 = 15.54 above the baseline and 0.02 x 21 = 0.42
  // below it.
  EXPECT_NEAR(good.height, 0.74f * 21, 1e-4);
  EXPECT_NEAR(good.depth, 0.02f * 21, 1e-4);
  EXPECT_EQ(math_check_formula(tree(R"j(["s", "x"])j"), 21).failure.value_or(""), "s: em");
  // An empty row is a valid tree, as the table above has it, so this failure comes from the
  // measured box.
  EXPECT_EQ(math_check_formula(tree(R"j(["g", []])j"), 21).failure.value_or(""), "empty or not finite: 0.0 x 0.0+0.0");
  // A space is measured in ems: -1 x 21 = -21.0, and a negative width is refused like an empty
  // one.
  EXPECT_EQ(math_check_formula(tree(R"j(["s", -1])j"), 21).failure.value_or(""),
            "empty or not finite: -21.0 x 0.0+0.0");
}

// Every formula and condition of the embedded catalog validates and lays out to a finite, non-empty box.
TEST_F(TypesetCheckFormula, EveryTreeOfTheEmbeddedCatalogTypesets) {
  const Catalog& catalog = data_own_catalog();
  std::size_t formulas = 0, conditions = 0;
  for (const auto& [key, cap] : catalog.caps) {
    if (cap.math) {
      const MathCheck check = math_check_formula(*cap.math, 21);
      EXPECT_FALSE(check.failure) << key << ": " << check.failure.value_or("");
      ++formulas;
    }
    for (std::size_t i = 0; i < cap.cond_math.size(); ++i) {
      // A condition may have no tree; the index still counts it, so the failure text names the
      // right condition.
      if (!cap.cond_math[i]) continue;
      const MathCheck check = math_check_formula(*cap.cond_math[i], 15.5f);
      EXPECT_FALSE(check.failure) << key << " condition " << i << ": " << check.failure.value_or("");
      ++conditions;
    }
  }
  // Without these floors a catalog that lost its trees would pass, with nothing checked.
  EXPECT_GE(formulas, 16u);
  EXPECT_GT(conditions, 0u);
}

}  // namespace
}  // namespace telvar::desktop
