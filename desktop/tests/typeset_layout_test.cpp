// The layout of math trees: the estimated metrics, spacing, scripts, fractions, fences, roots, large
// operators, accents and matrices, checked by positions and extents, never by glyph pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "typeset/layout.h"
#include "typeset/shapes.h"
#include "ui_test_support.h"

namespace telvar::desktop {
namespace {

using testing::HeadlessUi;

// Both colours of the context are the same, so nothing below can depend on which one a piece
// takes.
constexpr Colour k_white = rgba(255, 255, 255);
const MathContext k_context{k_white, k_white};
// The numbers are the current size and the full size, then the display flag. Scripts are tried
// with {14.2, 20, false}: the first number falls while the second stays, and that difference is
// what tightens operator spacing.
constexpr MathStyle k_full{20, 20, false};
constexpr MathStyle k_display{20, 20, true};

// A text that does not parse fails the test but still yields a null tree, which lays out as an
// empty box, so the remaining cases run on.
Json tree(std::string_view text) {
  auto parsed = json_parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : Json();
}

// Text style is the default; tests that need display behaviour, such as full-size fraction parts
// or limits under a sum, pass k_display.
MathBox lay(std::string_view text, MathStyle style = k_full) { return math_layout_node(tree(text), k_context, style); }

// Expected positions are built from widths measured by the same routine the layout is made of, so
// the tests pin the gaps between pieces and not the advance widths of a particular font. The
// family must match the node: "math-it" for "i" nodes, "math" for numbers, operators and upright
// names.
float run_width(std::string_view text, std::string_view family = "math", float size = 20) {
  return math_text_run(text, family, size, k_white).width;
}

// The pointers lead into the box's own pieces, so the box must outlive them. Calling this on a
// temporary is fine only while the result is used within the same expression. Rules, strokes and
// rings are skipped, so an index here is not an index into pieces.
std::vector<const MathText*> texts(const MathBox& box) {
  std::vector<const MathText*> out;
  for (const MathPiece& piece : box.pieces)
    if (const auto* t = std::get_if<MathText>(&piece)) out.push_back(t);
  return out;
}

// The baseline of a text piece, in the box's coordinates.
float baseline_of(const MathText& text) {
  // A piece is placed by its top edge, with y growing downwards. The font's ascent is given at its
  // loaded size and is scaled to the size of this run before it is added.
  return text.at.y + text.text->font.font->Ascent * (text.text->font.size / text.text->font.font->FontSize);
}

class TypesetLayout : public HeadlessUi {};

TEST_F(TypesetLayout, TextRunsEstimateTheirExtentFromClassesOfCharacters) {
  struct Case {
    const char* text;
    float ascent, depth;
  } cases[] = {{"x", 10.8f, 0.4f}, {"y", 10.8f, 4.4f}, {"b", 14.8f, 0.4f}, {"(", 14.8f, 4.4f},
               {"Δ", 14.8f, 0.4f}, {"7", 14.8f, 0.4f}, {"", 10.8f, 0.4f},  {"ρ", 10.8f, 4.4f}};
  for (const Case& c : cases) {
    // Heights come from factors of the size by character class, not from glyph outlines: 0.54 or
    // 0.74 above the baseline, 0.02 or 0.22 below. At size 20, "y" gets 0.54 * 20 = 10.8 and 0.22
    // * 20 = 4.4. The empty text counts as a low letter.
    const MathBox box = math_text_run(c.text, "math", 20, k_white);
    EXPECT_NEAR(box.ascent, c.ascent, 1e-4) << c.text;
    EXPECT_NEAR(box.depth, c.depth, 1e-4) << c.text;
    ASSERT_EQ(box.pieces.size(), 1u);
    // A bare run does not claim to be a single letter, even for "x"; the "i" node sets that flag.
    EXPECT_FALSE(box.single_letter);
  }
  // The text's baseline lies on the box's, and the width is the run's extent.
  const MathBox x = math_text_run("x", "math-it", 20, k_white);
  EXPECT_NEAR(baseline_of(*texts(x)[0]), 0, 1e-4);
  // The advance belongs to the font, so it is only bounded: wider than a quarter of the size,
  // narrower than the size.
  EXPECT_GT(x.width, 5);
  EXPECT_LT(x.width, 20);
  // Without glyphs the baseline is assumed at 0.93 of the size.
  EXPECT_NEAR(texts(math_text_run("", "math", 20, k_white))[0]->at.y, -18.6f, 1e-4);
}

TEST_F(TypesetLayout, EmptyBoxesAndLetters) {
  // Empty groups, unknown or empty tags, values that are no node and a group whose list is no
  // array all give nothing. That differs from an empty text run, which still has a height and one
  // piece.
  for (const char* text : {R"j(["g", []])j", R"j(["x", "1"])j", R"j(["gg"])j", "null", "42", "[]", "[1, 2]", R"j(["g", 3])j",
                           R"j(["", "x"])j"}) {
    const MathBox box = lay(text);
    EXPECT_EQ(box.width, 0) << text;
    EXPECT_EQ(box.ascent, 0) << text;
    EXPECT_EQ(box.depth, 0) << text;
    EXPECT_TRUE(box.pieces.empty()) << text;
  }
  EXPECT_TRUE(lay(R"j(["i", "x"])j").single_letter);
  // This letter takes two bytes in UTF-8, so the length has to be counted in characters.
  EXPECT_TRUE(lay(R"j(["i", "φ"])j").single_letter);
  EXPECT_FALSE(lay(R"j(["i", "xy"])j").single_letter);
  EXPECT_FALSE(lay(R"j(["i", ""])j").single_letter);
  EXPECT_FALSE(lay(R"j(["n", "1"])j").single_letter);
  // Prose is smaller.
  EXPECT_NEAR(texts(lay(R"j(["t", "if"])j"))[0]->text->font.size, 18.8f, 1e-4);
}

// Negative amounts pull the next item back: -0.25 * 20 = -5. A string, a missing amount and 1e999,
// which is beyond the range of a double, must all give zero, or one bad space would make the whole
// row's width unusable.
TEST_F(TypesetLayout, SpacesAreAFractionOfTheSize) {
  struct Case {
    const char* text;
    float width;
  } cases[] = {{R"j(["s", 1.0])j", 20}, {R"j(["s", 0.5])j", 10}, {R"j(["s", -0.25])j", -5}, {R"j(["s", "1"])j", 0},
               {R"j(["s"])j", 0},       {R"j(["s", 1e999])j", 0}};
  for (const Case& c : cases) EXPECT_NEAR(lay(c.text).width, c.width, 1e-4) << c.text;
}

// A minus or plus with an operand before it gets 0.22 of the size on both sides, 4.4 at size 20.
// At the start of a row or after an opening bracket it is a sign and gets none. An equals sign
// gets 0.28, or 5.6, even at the start, and so does the ASCII hyphen, which is not treated as the
// minus character.
TEST_F(TypesetLayout, RowsSpaceOperatorsByTheirPosition) {
  const float a = run_width("a", "math-it"), b = run_width("b", "math-it");
  struct Case {
    const char* text;
    MathStyle style;
    float before;  // the space on each side of the operator
    float lead;    // the width ahead of the operator
    float tail;    // the width after it
  } cases[] = {
      {R"j(["g", [["i", "a"], ["o", "−"], ["i", "b"]]])j", k_full, 4.4f, a, b},
      {R"j(["g", [["o", "−"], ["i", "b"]]])j", k_full, 0, 0, b},
      {R"j(["g", [["i", "a"], ["o", "="], ["i", "b"]]])j", k_full, 5.6f, a, b},
      {R"j(["g", [["o", "-"], ["i", "b"]]])j", k_full, 5.6f, 0, b},
      {R"j(["g", [["r", "("], ["o", "+"], ["i", "b"]]])j", k_full, 0, run_width("("), b},
  };
  for (const Case& c : cases) {
    const MathBox row = lay(c.text, c.style);
    const Json node = tree(c.text);
    // The operator is the second item when something stands ahead of it and the first otherwise;
    // the same choice picks its text piece below.
    const std::string op = node.items()[1].items()[c.lead > 0 ? 1 : 0].items()[1].as_string();
    const float w = run_width(op);
    const auto pieces = texts(row);
    const MathText& op_piece = *pieces[c.lead > 0 ? 1 : 0];
    EXPECT_NEAR(op_piece.at.x, c.lead + c.before, 1e-3) << c.text;
    EXPECT_NEAR(row.width, c.lead + 2 * c.before + w + c.tail, 1e-3) << c.text;
  }
  // Inside a superscript the spaces shrink to 0.6 of themselves (at that size).
  const MathStyle script{14.2f, 20, false};
  // With the numbers: 0.22 * 14.2 * 0.6 is about 1.87 before the minus, and 0.28 * 14.2 * 0.6
  // about 2.39 before the equals sign.
  const MathBox minus = lay(R"j(["g", [["i", "a"], ["o", "−"], ["i", "b"]]])j", script);
  EXPECT_NEAR(texts(minus)[1]->at.x, run_width("a", "math-it", 14.2f) + 0.22f * 14.2f * 0.6f, 1e-3);
  const MathBox equals = lay(R"j(["g", [["i", "a"], ["o", "="], ["i", "b"]]])j", script);
  EXPECT_NEAR(texts(equals)[1]->at.x, run_width("a", "math-it", 14.2f) + 0.28f * 14.2f * 0.6f, 1e-3);
  // Display style keeps full spacing at any size.
  const MathBox display = lay(R"j(["g", [["i", "a"], ["o", "="], ["i", "b"]]])j", {14.2f, 20, true});
  EXPECT_NEAR(texts(display)[1]->at.x, run_width("a", "math-it", 14.2f) + 0.28f * 14.2f, 1e-3);
}

// A function name gets 0.2 of the size, 4 here, towards each neighbour, but nothing after an
// opening bracket. A comma gets 0.17, or 3.4, on its right only.
TEST_F(TypesetLayout, FunctionNamesAndPunctuationGetThinSpaces) {
  const float x = run_width("x", "math-it"), sin = run_width("sin");
  const MathBox both = lay(R"j(["g", [["i", "x"], ["r", "sin"], ["i", "y"]]])j");
  EXPECT_NEAR(texts(both)[1]->at.x, x + 4, 1e-3);
  EXPECT_NEAR(texts(both)[2]->at.x, x + 4 + sin + 4, 1e-3);
  const MathBox after = lay(R"j(["g", [["r", "("], ["r", "sin"], ["i", "y"]]])j");
  EXPECT_NEAR(texts(after)[1]->at.x, run_width("("), 1e-3);
  EXPECT_NEAR(texts(after)[2]->at.x, run_width("(") + sin + 4, 1e-3);
  // "atan2" is no function name: no spaces.
  const MathBox atan2 = lay(R"j(["g", [["i", "x"], ["r", "atan2"], ["i", "y"]]])j");
  EXPECT_NEAR(texts(atan2)[1]->at.x, x, 1e-3);
  const MathBox comma = lay(R"j(["g", [["i", "x"], ["p", ","], ["i", "y"]]])j");
  EXPECT_NEAR(texts(comma)[2]->at.x, x + run_width(",") + 3.4f, 1e-3);
  // The space after a comma belongs to the row: a comma laid out alone is just its run.
  EXPECT_NEAR(lay(R"j(["p", ","])j").width, run_width(","), 1e-4);
  // Items that are no node are skipped.
  EXPECT_NEAR(lay(R"j(["g", [["i", "x"], 7, null, ["n", "2"]]])j").width, x + run_width("2"), 1e-3);
}

TEST_F(TypesetLayout, FractionsStandTheirPartsClearOfTheBar) {
  const MathBox with_bar = lay(R"j(["f", ["n", "1"], ["n", "2"]])j", k_display);
  const MathBox no_bar = lay(R"j(["f", ["n", "1"], ["n", "2"], 0])j", k_display);
  const MathBox one = lay(R"j(["f", ["n", "1"], ["n", "2"], 1])j", k_display);
  // Only the integer 0 takes the bar away; 0.0 keeps it, so the number's JSON type matters and not
  // just its value.
  const MathBox float_zero = lay(R"j(["f", ["n", "1"], ["n", "2"], 0.0])j", k_display);
  EXPECT_EQ(with_bar.pieces.size(), 3u);
  EXPECT_EQ(no_bar.pieces.size(), 2u);
  EXPECT_EQ(one.pieces.size(), 3u);
  EXPECT_EQ(float_zero.pieces.size(), 3u);
  EXPECT_EQ(with_bar.width, no_bar.width);
  // Dropping the bar leaves the parts where they were: width and numerator position are equal to
  // those with a bar.
  EXPECT_EQ(texts(with_bar)[0]->at.y, texts(no_bar)[0]->at.y);
  // Built from the numerator alone, so the bar's right end below matches only while "2" is no
  // wider than "1" in the font, to within the tolerance.
  const float w = run_width("1") + 4.8f;
  EXPECT_NEAR(with_bar.width, std::max(run_width("1"), run_width("2")) + 4.8f, 1e-4);
  // The pieces come as numerator, denominator, bar. The bar is 1.1 thick, centred on the axis at
  // 0.3 of the size above the baseline (y = -6), and stops 1.2 short of the box on both sides.
  const auto& bar = std::get<MathRect>(with_bar.pieces[2]);
  EXPECT_NEAR(bar.min.x, 1.2f, 1e-4);
  EXPECT_NEAR(bar.max.x, w - 1.2f, 1e-3);
  EXPECT_NEAR(bar.min.y, -6 - 0.55f, 1e-4);
  EXPECT_NEAR(bar.max.y, -6 + 0.55f, 1e-4);
  // Numerator's depth 0.4 stands 3.2 above the bar; the denominator's ascent 14.8 3.2 below it.
  EXPECT_NEAR(baseline_of(*texts(with_bar)[0]), -(6 + 0.55f + 3.2f + 0.4f), 1e-3);
  // The sums come to -10.15 for the numerator's baseline and 12.55 for the denominator's.
  EXPECT_NEAR(baseline_of(*texts(with_bar)[1]), 3.2f + 0.55f - 6 + 14.8f, 1e-3);
  // In text style the parts shrink to the script size.
  EXPECT_NEAR(texts(lay(R"j(["f", ["n", "1"], ["n", "2"]])j"))[0]->text->font.size, 14.2f, 1e-4);
}

TEST_F(TypesetLayout, ScriptsAndPrimes) {
  const float x = run_width("x", "math-it"), f = run_width("f", "math-it");
  const MathBox square = lay(R"j(["^", ["i", "x"], ["n", "2"]])j");
  // The slanted letter "x" pushes its superscript 0.06 of the size away, 1.2 here; the upright
  // "10" further down needs only 0.02, or 0.4. Scripts are set at 0.71 of the size, hence 14.2.
  EXPECT_NEAR(texts(square)[1]->at.x, x + 1.2f, 1e-3);
  EXPECT_NEAR(texts(square)[1]->text->font.size, 14.2f, 1e-4);
  EXPECT_NEAR(baseline_of(*texts(square)[1]), -8.4f, 1e-3);  // 0.42 of the size
  EXPECT_NEAR(square.width, x + 1.2f + run_width("2", "math", 14.2f) + 0.8f, 1e-3);
  EXPECT_NEAR(texts(lay(R"j(["^", ["n", "10"], ["n", "5"]])j"))[1]->at.x, run_width("10") + 0.4f, 1e-3);

  const MathBox prime = lay(R"j(["^", ["i", "f"], ["r", "′"]])j");
  ASSERT_EQ(texts(prime).size(), 2u);
  // A prime is no ordinary superscript: it is set at 0.92 of the size, is lowered to 1.2 above the
  // baseline instead of 8.4, and leaves no space behind it.
  EXPECT_NEAR(texts(prime)[1]->at.x, f + 3.4f, 1e-3);
  EXPECT_NEAR(texts(prime)[1]->text->font.size, 18.4f, 1e-4);
  EXPECT_NEAR(baseline_of(*texts(prime)[1]), -1.2f, 1e-3);
  EXPECT_NEAR(prime.width, f + 3.4f + run_width("′", "math", 18.4f), 1e-3);

  const MathBox prime_two = lay(R"j(["^", ["i", "f"], ["g", [["r", "′"], ["n", "2"]]]])j");
  ASSERT_EQ(texts(prime_two).size(), 3u);
  // In a mixed superscript the prime is placed first as above, and the rest follows it 0.4 further
  // on.
  EXPECT_NEAR(texts(prime_two)[2]->at.x, f + 3.4f + run_width("′", "math", 18.4f) + 0.4f, 1e-3);

  // Both scripts: the subscript goes down until 0.12 of the size separates them.
  const MathBox both = lay(R"j(["^_", ["i", "x"], ["n", "1"], ["i", "y"]])j");
  const float up = baseline_of(*texts(both)[1]), down = baseline_of(*texts(both)[2]);
  const float sup_depth = 0.22f * 14.2f, sub_ascent = 0.74f * 14.2f;
  EXPECT_NEAR(up, -8.4f, 1e-3);
  EXPECT_NEAR((down - sub_ascent) - (up + sup_depth), 2.4f, 1e-3);
  // Far enough apart already: the subscript stays at 0.25 of the size.
  EXPECT_NEAR(baseline_of(*texts(lay(R"j(["^_", ["i", "x"], ["n", "1"], ["n", "2"]])j"))[2]), 5, 1e-3);
  EXPECT_NEAR(texts(both)[2]->at.x, x + 0.4f, 1e-3);
  const MathBox sub = lay(R"j(["_", ["i", "x"], ["n", "1"]])j");
  // A subscript without a superscript sits higher, at 0.18 of the size instead of 0.25.
  EXPECT_NEAR(baseline_of(*texts(sub)[1]), 3.6f, 1e-3);
}

TEST_F(TypesetLayout, FencesKeepTheFontsGlyphsAroundLowBodies) {
  // Around a low body the brackets are plain text pieces, with 0.04 of the size, 0.8, between each
  // bracket and the body.
  const MathBox low = lay(R"j(["d", "(", ")", ["i", "x"]])j");
  const auto pieces = texts(low);
  ASSERT_EQ(pieces.size(), 3u);
  const float paren = run_width("("), x = run_width("x", "math-it");
  EXPECT_NEAR(pieces[1]->at.x, paren + 0.8f, 1e-3);
  EXPECT_NEAR(low.width, paren + 0.8f + x + 0.8f + run_width(")"), 1e-3);

  // A fraction is tall: drawn brackets of 0.45 of the size with 0.10 inside.
  const MathBox tall = lay(R"j(["d", "(", ")", ["f", ["i", "a"], ["i", "b"]]])j", k_display);
  const MathBox fraction = lay(R"j(["f", ["i", "a"], ["i", "b"]])j", k_display);
  EXPECT_NEAR(tall.width, 9 + 2 + fraction.width + 2 + 9, 1e-3);
  const auto& open = std::get<MathPolyline>(tall.pieces.front());
  ASSERT_EQ(open.points.size(), 17u);
  // Drawn brackets reach 0.08 of the size, 1.6, beyond the body at the top and at the bottom.
  EXPECT_NEAR(open.points.front().y, -(fraction.ascent + 1.6f), 1e-3);
  EXPECT_NEAR(open.points.back().y, fraction.depth + 1.6f, 1e-3);
  EXPECT_NEAR(open.width, 1.5f, 1e-4);
  // An empty fence text draws nothing but still takes 0.05 of the size, so this side adds 1 where
  // a bracket would add 9.
  const MathBox blank = lay(R"j(["d", "", ")", ["f", ["i", "a"], ["i", "b"]]])j", k_display);
  EXPECT_NEAR(blank.width, 1 + 2 + fraction.width + 2 + 9, 1e-3);

  // A floor draws a stem and a foot on each side, no top serif.
  const MathBox floor = lay(R"j(["d", "⌊", "⌋", ["f", ["i", "a"], ["i", "b"]]])j", k_display);
  const auto& left = std::get<MathPolyline>(floor.pieces.front());
  ASSERT_EQ(left.points.size(), 3u);
  EXPECT_EQ(left.points[0].x, left.points[1].x);
  EXPECT_GT(left.points[2].x, left.points[1].x);
}

TEST_F(TypesetLayout, TallFenceShapes) {
  struct Case {
    const char* text;
    std::size_t lines, points;
  } cases[] = {{"[", 1, 4}, {"]", 1, 4}, {"⌈", 1, 3}, {"⌉", 1, 3}, {"|", 1, 2},   {"‖", 2, 2},
               {"⟨", 1, 3}, {"⟩", 1, 3}, {"(", 1, 17}, {")", 1, 17}, {"{", 1, 49}, {"}", 1, 49}};
  for (const Case& c : cases) {
    // The arguments after the text are the ascent and depth to cover and the size. The width
    // depends on the size alone, 0.45 * 20 = 9, however tall the fence is. Strokes run from top to
    // bottom, so the first point is at -30 and the last at 10.
    const MathBox fence = math_tall_fence(k_white, c.text, 30, 10, 20);
    EXPECT_EQ(fence.width, 9) << c.text;
    EXPECT_EQ(fence.ascent, 30) << c.text;
    EXPECT_EQ(fence.depth, 10) << c.text;
    ASSERT_EQ(fence.pieces.size(), c.lines) << c.text;
    const auto& line = std::get<MathPolyline>(fence.pieces[0]);
    EXPECT_EQ(line.points.size(), c.points) << c.text;
    EXPECT_EQ(line.points.front().y, -30) << c.text;
    EXPECT_NEAR(line.points.back().y, 10, 1e-4) << c.text;
  }
  // The brace's tip points outward at its middle and its ends curl inward.
  const MathBox brace_box = math_tall_fence(k_white, "{", 30, 10, 20);
  // The box is kept in a variable because this reference points into its pieces. Of the 49 points,
  // index 24 is the middle one, the tip.
  const auto& brace = std::get<MathPolyline>(brace_box.pieces[0]);
  EXPECT_NEAR(brace.points[24].x, 0.08f * 9, 1e-4);
  EXPECT_NEAR(brace.points[0].x, 0.82f * 9, 1e-4);
  // Other texts stay glyphs with their own metrics.
  const MathBox glyph = math_tall_fence(k_white, "/", 30, 10, 20);
  EXPECT_EQ(glyph.ascent, 14.8f);
  EXPECT_TRUE(std::holds_alternative<MathText>(glyph.pieces[0]));
}

// The curve has 17 points, so index 8 is halfway down. The ends of an opening one are at 0.7 of
// the width, 6.3, and the middle is 0.45 of it, 4.05, further left at 2.25. The closing one
// mirrors this: 2.7 at the ends, 6.75 in the middle.
TEST(TypesetParenCurve, BulgesAwayFromTheBody) {
  const auto open = math_paren_curve(-10, 10, 9, false);
  const auto close = math_paren_curve(-10, 10, 9, true);
  EXPECT_NEAR(open[0].x, 6.3f, 1e-5);
  EXPECT_NEAR(open[8].x, 6.3f - 4.05f, 1e-5);
  EXPECT_NEAR(close[8].x, 2.7f + 4.05f, 1e-5);
  EXPECT_EQ(open[8].y, 0);
  EXPECT_EQ(open[16].y, 10);
}

TEST_F(TypesetLayout, RootsAndTheirIndex) {
  const MathBox plain = lay(R"j(["q", ["i", "x"]])j");
  const auto& sign = std::get<MathPolyline>(plain.pieces[0]);
  EXPECT_EQ(sign.points[0].x, 0);
  const float x = run_width("x", "math-it");
  // E is the height of the root's bar over the baseline, the body's ascent plus 0.16 of the size:
  // 14 here. v is the width of the hook ahead of the body, 0.62 of the size.
  const float E = 10.8f + 3.2f, v = 12.4f;
  EXPECT_NEAR(sign.points[1].y, -0.4f * E, 1e-4);
  // The hook's lowest point goes 0.04 of the size below the body's depth, to 1.2.
  EXPECT_NEAR(sign.points[2].y, 0.4f + 0.8f, 1e-4);
  EXPECT_NEAR(sign.points[4].x, v + x + 2, 1e-3);
  EXPECT_NEAR(plain.width, v + x + 3.2f, 1e-3);
  EXPECT_NEAR(plain.ascent, E + 1.2f, 1e-4);
  EXPECT_NEAR(texts(plain)[0]->at.x, v + 1, 1e-4);

  struct Case {
    float size, index_size;
  } cases[] = {{20, 10.082f}, {14, 10}};
  // The index is a script of a script, 20 * 0.71 * 0.71 = 10.082, but never smaller than 10: at 14
  // the product would be about 7.06.
  for (const Case& c : cases) {
    const MathBox root = lay(R"j(["q", ["i", "x"], ["n", "3"]])j", {c.size, 20, true});
    const MathText& three = *texts(root)[0];
    EXPECT_NEAR(three.text->font.size, c.index_size, 1e-3) << c.size;
    // The index may overlap the hook by 0.35 of its width, 4.34 at size 20. Only what is wider
    // than that moves the root sign to the right, so a narrow index leaves it at 0. The index is
    // the first piece and the sign the second.
    const float h = std::max(0.0f, run_width("3", "math", c.index_size) - 0.35f * 0.62f * c.size);
    EXPECT_NEAR(std::get<MathPolyline>(root.pieces[1]).points[0].x, h, 1e-3) << c.size;
  }
}

TEST_F(TypesetLayout, LargeOperatorsPlaceTheirLimits) {
  // Display: the limit centred under a sum 1.45 times as large.
  const MathBox sum = lay(R"j(["L", "∑", ["i", "k"], null])j", k_display);
  const auto sum_texts = texts(sum);
  ASSERT_EQ(sum_texts.size(), 2u);
  EXPECT_NEAR(sum_texts[0]->text->font.size, 29, 1e-4);
  const float sigma = run_width("∑", "math", 29), k = run_width("k", "math-it", 14.2f);
  // The box is as wide as the wider of sign and limit, with both centred in it, plus 0.1 of the
  // size as space around it.
  const float W = std::max(sigma, k);
  EXPECT_NEAR(sum_texts[1]->at.x, (W - k) / 2, 1e-3);
  EXPECT_NEAR(sum.width, W + 2, 1e-3);
  // The enlarged sign is centred on the axis. Its middle lies 0.26 * 29 = 7.54 above its own
  // baseline and the axis at 6, so it moves down by 1.54 and its depth becomes 7.25 + 1.54 = 8.79.
  // The limit's baseline then falls at 8.79 + 2.4 + 10.508 = 21.698.
  const float nucleus_depth = 0.25f * 29 + ((0.77f - 0.25f) / 2 * 29 - 6);
  EXPECT_NEAR(baseline_of(*sum_texts[1]), nucleus_depth + 2.4f + 0.74f * 14.2f, 1e-3);
  // Text style: 1.1 times as large, the limit at the side.
  const MathBox inline_sum = lay(R"j(["L", "∑", ["i", "k"], null])j");
  EXPECT_NEAR(texts(inline_sum)[0]->text->font.size, 22, 1e-4);
  EXPECT_NEAR(texts(inline_sum)[1]->at.x, run_width("∑", "math", 22), 1e-3);

  // Integrals keep their limits at the side, the lower one further left.
  const MathBox integral = lay(R"j(["L", "∫", ["n", "0"], ["n", "1"]])j", k_display);
  // An integral in display style is 1.75 times the size, 35. Its upper limit comes before the
  // lower one among the pieces, though the tree gives the lower first; the lower is drawn back by
  // 0.18 of the size to follow the slant.
  const float sign = run_width("∫", "math", 35);
  EXPECT_NEAR(texts(integral)[1]->at.x, sign, 1e-3);
  EXPECT_NEAR(texts(integral)[2]->at.x, sign - 3.6f, 1e-3);
  const MathBox alone = lay(R"j(["L", "∮", null, null])j", k_display);
  EXPECT_EQ(alone.pieces.size(), 1u);
  EXPECT_NEAR(alone.width, run_width("∮", "math", 35) + 2.4f, 1e-3);

  // "min" is not enlarged and stacks its limit under it with either style.
  for (MathStyle style : {k_full, k_display}) {
    const MathBox min = lay(R"j(["L", "min", ["i", "x"], null])j", style);
    EXPECT_NEAR(texts(min)[0]->text->font.size, 20, 1e-4);
    EXPECT_GT(baseline_of(*texts(min)[1]), 0.4f + 2.4f);
  }
  // Scripts on a large operator are its limits.
  const MathBox scripted = lay(R"j(["^_", ["L", "∑", null, null], ["i", "k"], ["n", "9"]])j", k_display);
  const MathBox direct = lay(R"j(["L", "∑", ["i", "k"], ["n", "9"]])j", k_display);
  EXPECT_EQ(scripted.width, direct.width);
  EXPECT_EQ(scripted.ascent, direct.ascent);
  EXPECT_EQ(scripted.depth, direct.depth);
}

TEST_F(TypesetLayout, AccentsSitOverTheirBody) {
  const float x = run_width("x", "math-it");
  const MathBox hat = lay(R"j(["a", "hat", ["i", "x"]])j");
  const auto& stroke = std::get<MathPolyline>(hat.pieces.back());
  // Over a single slanted letter the hat moves right by 0.08 of the size, 1.6; over "xy" below it
  // is centred exactly. Its tip is at -(2 + 10.8) - 3.2 = -16, and the box's ascent of 17.2 leaves
  // a little room above. The width stays that of the body.
  EXPECT_NEAR(stroke.points[1].x, x / 2 + 1.6f, 1e-3);
  EXPECT_NEAR(stroke.points[1].y, -(2 + 10.8f) - 3.2f, 1e-3);
  EXPECT_NEAR(hat.ascent, 10.8f + 6.4f, 1e-3);
  EXPECT_NEAR(hat.width, x, 1e-4);
  const float xy = run_width("xy", "math-it");
  EXPECT_NEAR(std::get<MathPolyline>(lay(R"j(["a", "hat", ["i", "xy"]])j").pieces.back()).points[1].x, xy / 2, 1e-3);
  // A narrow body still gets a hat 0.36 of the size wide.
  const MathBox dot = lay(R"j(["a", "hat", ["r", "."]])j");
  const auto& narrow = std::get<MathPolyline>(dot.pieces.back());
  EXPECT_NEAR(narrow.points[2].x - narrow.points[0].x, 7.2f, 1e-3);

  struct Case {
    const char* name;
    std::size_t added;
  } cases[] = {{"bar", 1}, {"vec", 2}, {"dot", 1}, {"ddot", 2}, {"ring", 1}, {"tilde", 1}};
  for (const Case& c : cases) {
    const std::string text = std::string(R"j(["a", ")j") + c.name + R"j(", ["i", "x"]])j";
    // The body is one piece and the accent's strokes are added after it, which is why the accent
    // is read from the back of the list.
    EXPECT_EQ(lay(text).pieces.size(), 1 + c.added) << c.name;
  }
  EXPECT_TRUE(std::holds_alternative<MathRing>(lay(R"j(["a", "ring", ["i", "x"]])j").pieces.back()));
  EXPECT_EQ(std::get<MathPolyline>(lay(R"j(["a", "tilde", ["i", "x"]])j").pieces.back()).points.size(), 13u);
}

TEST_F(TypesetLayout, Matrices) {
  const MathBox empty = lay(R"j(["m", []])j");
  EXPECT_EQ(empty.width, 0);
  // A matrix without rows still reaches up to the axis, 0.3 * 20 = 6, though it has no width.
  EXPECT_NEAR(empty.ascent, 6, 1e-5);
  EXPECT_EQ(empty.depth, 0);
  EXPECT_TRUE(empty.pieces.empty());

  // Two columns; the second row's single cell in column 0, brackets drawn as shapes.
  const MathBox bracketed = lay(R"j(["m", [[["i", "a"], ["i", "b"]], [["i", "c"]]], "[", "]", "c"])j");
  const float a = run_width("a", "math-it"), b = run_width("b", "math-it"), c = run_width("c", "math-it");
  const float col0 = std::max(a, c);
  // From the left: bracket 9, padding 0.18 of the size, the wider of "a" and "c", a column gap of
  // 0.8 of the size, "b", padding, bracket. The second row's absent cell adds nothing.
  EXPECT_NEAR(bracketed.width, 9 + 3.6f + col0 + 16 + b + 3.6f + 9, 1e-3);
  EXPECT_TRUE(std::holds_alternative<MathPolyline>(bracketed.pieces.front()));
  EXPECT_TRUE(std::holds_alternative<MathPolyline>(bracketed.pieces.back()));
  const auto cells = texts(bracketed);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_NEAR(cells[2]->at.x, 9 + 3.6f + (col0 - c) / 2, 1e-3);
  // Rows 14 + 4 apart plus the gap of 5.6, centred on the axis.
  EXPECT_NEAR(baseline_of(*cells[2]) - baseline_of(*cells[0]), 4 + 5.6f + 14, 1e-3);

  // "rl": even columns to the right, odd ones to the left; a gap of one size after each even column only.
  const MathBox aligned = lay(R"j(["m", [[["i", "x"], ["o", "="], ["i", "y"]], [["i", "xx"], ["o", "="], ["n", "1"]]], "", "", "rl"])j");
  const auto pieces = texts(aligned);
  const float x = run_width("x", "math-it"), xx = run_width("xx", "math-it");
  const float w0 = std::max(x, xx), w1 = run_width("=");
  EXPECT_NEAR(pieces[0]->at.x, w0 - x, 1e-3);
  // The equals sign is alone in its cell, so it gets no operator spacing; the 20 is the column
  // gap.
  EXPECT_NEAR(pieces[1]->at.x, w0 + 20, 1e-3);
  const float y = run_width("y", "math-it"), w2 = std::max(y, run_width("1"));
  // The alignment letters repeat, so the third column is set to the right again, and it follows
  // the second without a gap.
  EXPECT_NEAR(pieces[2]->at.x, w0 + 20 + w1 + (w2 - y), 1e-3);
}

// Compared exactly, without a tolerance: the same tree and style must not give a result that
// depends on an earlier layout.
TEST_F(TypesetLayout, LayingOutTwiceGivesTheSameBox) {
  const char* text = R"j(["g", [["^", ["i", "x"], ["n", "2"]], ["o", "="], ["q", ["f", ["i", "a"], ["i", "b"]]]]])j";
  const MathBox one = lay(text, k_display), two = lay(text, k_display);
  EXPECT_EQ(one.width, two.width);
  EXPECT_EQ(one.ascent, two.ascent);
  EXPECT_EQ(one.depth, two.depth);
  EXPECT_EQ(one.pieces.size(), two.pieces.size());
}

TEST_F(TypesetLayout, NodesMissingPartsLayOutWithoutReadingBeyondThem) {
  // Each tag comes with its arguments missing or of the wrong kind. Getting through the loop is
  // the main point; a finite width also rules out a NaN or infinity made from absent parts.
  for (const char* text : {R"j(["^"])j", R"j(["^_", ["i", "x"]])j", R"j(["f"])j", R"j(["d"])j", R"j(["q"])j", R"j(["L"])j",
                           R"j(["a"])j", R"j(["m"])j", R"j(["g", [["o"], ["r"]]])j", R"j(["^", ["L"], ["r"]])j",
                           R"j(["m", [3, [4]], 5, 6, 7])j"}) {
    const MathBox box = lay(text);
    EXPECT_TRUE(std::isfinite(box.width)) << text;
  }
}

}  // namespace
}  // namespace telvar::desktop
