// The formula display: segments at wide spaces, greedy lines, the shrink of lines still too wide, and the
// display and condition lines drawn in a frame.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/catalog.h"
#include "typeset/formula_view.h"
#include "typeset/layout.h"
#include "ui_test_support.h"

namespace telvar::desktop {
namespace {

using testing::HeadlessUi;

constexpr Colour k_white = rgba(255, 255, 255);
const MathContext k_context{k_white, k_white};

Json tree(std::string_view text) {
  auto parsed = json_parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : Json();
}

// A space of `points` at the formula size stands for a segment of that width.
std::string wide(float points) { return R"j(["s", )j" + json_float_text(points / k_formula_size) + "]"; }

TEST(TypesetFormulaSegments, SplitAtSpacesOfAtLeastOneEm) {
  struct Case {
    const char* tree;
    const char* segments;  // as compact JSON
  } cases[] = {
      {R"j(["g", [["i", "A"], ["s", 1], ["i", "B"], ["s", 0.5], ["i", "C"]]])j",
       R"j([["g",[["i","A"]]],["g",[["i","B"],["s",0.5],["i","C"]]]])j"},
      {R"j(["g", [["s", 2], ["i", "A"], ["s", 0.99], ["s", 1.5]]])j", R"j([["g",[["s",2],["i","A"]]],["g",[["s",1.5]]]])j"},
      {R"j(["g", []])j", "[]"},
      {R"j(["f", ["i", "a"], ["i", "b"]])j", R"j([["f",["i","a"],["i","b"]]])j"},
  };
  for (const Case& c : cases) {
    Json list = Json::array();
    for (Json& segment : math_formula_segments(tree(c.tree))) list.push_back(std::move(segment));
    EXPECT_EQ(json_write(list), c.segments) << c.tree;
  }
}

class TypesetFormulaView : public HeadlessUi {};

TEST_F(TypesetFormulaView, LinesFillGreedilyAndShrinkToSeventyPercent) {
  // Fits: one line at 21 points.
  const auto one = math_formula_lines(tree(wide(300)), 500, k_context);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].size, 21);
  // A single segment 1000 wide in 400: laid out at 70 % of 21.
  const auto shrunk = math_formula_lines(tree(wide(1000)), 400, k_context);
  ASSERT_EQ(shrunk.size(), 1u);
  EXPECT_NEAR(shrunk[0].size, 14.7f, 1e-4);
  // 500 wide in 400: shrunk just enough.
  const auto fitted = math_formula_lines(tree(wide(500)), 400, k_context);
  EXPECT_NEAR(fitted[0].size, 21 * 400.0f / 500, 1e-3);
  // Below 80 points, as if 80 were available.
  EXPECT_EQ(math_formula_lines(tree(wide(79)), 10, k_context)[0].size, 21);

  // 150 + 21 + 150 fit in 330: one line with a space of one em between; a third segment goes below.
  const std::string three = R"j(["g", [)j" + wide(150) + R"j(, ["s", 1], )j" + wide(150) + R"j(, ["s", 1], )j" +
                            wide(150) + "]]";
  const auto lines = math_formula_lines(tree(three), 330, k_context);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[0].box.width, 321, 1e-2);
  EXPECT_NEAR(lines[1].box.width, 150, 1e-2);
}

class TruthFiguresFormulas : public HeadlessUi {};

std::multiset<std::string> texts_of(const MathBox& box) {
  std::multiset<std::string> texts;
  for (const MathPiece& piece : box.pieces)
    if (const auto* text = std::get_if<MathText>(&piece)) texts.insert(text->text->text);
  return texts;
}

// A formula too wide even at 70 % breaks before its operators and after its commas instead of being cut
// off: every formula of the catalog shows whole, at a readable size, in the widths the Formula box takes
// from a narrow window to a wide one.
TEST_F(TruthFiguresFormulas, EveryCatalogFormulaShowsWholeAtEveryWidth) {
  const Catalog& catalog = data_own_catalog();
  for (const float W : {340.0f, 420.0f, 560.0f, 900.0f}) {
    for (const auto& [key, cap] : catalog.caps) {
      if (!cap.math) continue;
      std::multiset<std::string> missing = texts_of(math_layout_node(*cap.math, k_context, {21, 21, true}));
      for (const MathLine& line : math_formula_lines(*cap.math, W, k_context)) {
        EXPECT_LE(line.box.width, W - line.indent + 0.01f) << key << " in " << W;
        EXPECT_GE(line.size, 0.7f * k_formula_size - 1e-3f) << key << " in " << W;
        for (const std::string& text : texts_of(line.box))
          if (const auto at = missing.find(text); at != missing.end()) missing.erase(at);
      }
      EXPECT_TRUE(missing.empty()) << key << " in " << W << " lost " << *missing.begin();
    }
  }
}

TEST_F(TypesetFormulaView, DrawsTheFormulaOrItsEquationRuns) {
  CapData cap;
  cap.eq = {{"x", 0}, {"2", 1}, {" = y", 0}};
  const Palette palette = app_palette(false);
  auto height_of = [&](const CapData& shown) {
    float height = 0;
    frame([&] {
      const float top = ImGui::GetCursorPosY();
      math_formula_view(shown, palette);
      height = ImGui::GetCursorPosY() - top;
    });
    return height;
  };
  EXPECT_GT(height_of(cap), 0);  // the runs
  cap.math = tree(R"j(["f", ["i", "a"], ["i", "b"]])j");
  const float fraction = height_of(cap);
  EXPECT_GT(fraction, 21);
  cap.math = tree(R"j(["f", ["i", "a"]])j");  // fails the check: the runs again
  EXPECT_LT(height_of(cap), fraction);

  // Conditions: typeset, or their text (a number shows as JSON).
  frame([&] {
    const Json text_condition = tree("1.5");
    math_condition_line(text_condition, nullptr, palette[6], palette[9]);
    const Json condition = tree(R"j("x > 0")j");
    const Json math = tree(R"j(["g", [["i", "x"], ["o", ">"], ["n", "0"]]])j");
    math_condition_line(condition, &math, palette[6], palette[9]);
  });
}

}  // namespace
}  // namespace telvar::desktop
