// The numbers of a figure held where a reader can draw them: clamped tokens, clipped straight paths.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "figures/document.h"
#include "figures/svg_guard.h"

namespace telvar {
namespace {

TEST(FigHeldNumbers, Tokens) {
  struct Case {
    const char* token;
    const char* appended;
  };
  const Case cases[] = {
      {"123456", "100000"}, {"-2e6", "-100000"}, {"100000", "100000"}, {"1e5", "1e5"},
      {"1e400", "0"},       {"-1e400", "0"},     {"007", "007"},       {".", "."},
      {"-", "-"},           {"1e", "1e"},        {"1.2.3", "1.2.3"},   {"+5e5", "100000"},
      {"1e-400", "1e-400"}, {"-.5", "-.5"},      {"99999.99", "99999.99"},
  };
  for (const Case& c : cases) {
    std::string token = c.token;
    std::string out = "x=";
    fig_clamp_number(token, out);
    EXPECT_EQ(out, std::string("x=") + c.appended) << c.token;
    EXPECT_TRUE(token.empty());
  }
  std::string empty, out = "kept";
  fig_clamp_number(empty, out);
  EXPECT_EQ(out, "kept");
  // Many digits before a small exponent still overflow: 1e490 is no zero to keep.
  std::string long_mantissa = "1" + std::string(500, '0') + "e-10";
  std::string held;
  fig_clamp_number(long_mantissa, held);
  EXPECT_EQ(held, "0");
}


TEST(FigHeldNumbers, NumberText) {
  const std::pair<double, const char*> cases[] = {
      {12.5, "12.5"}, {3.0, "3"}, {12.3456, "12.35"}, {100000, "100000"}, {-0.001, "-0"},
      {0.004, "0"},   {7, "7"},   {-4000, "-4000"},   {0.105, "0.1"},     {-2.5, "-2.5"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(fig_number_text(value), text) << value;
}

TEST(FigHeldNumbers, AttributeNumbersAreClamped) {
  const std::pair<const char*, const char*> cases[] = {
      {"250000", "100000"},
      {"-250000", "-100000"},
      {"1e999", "0"},
      {"abc", "abc"},
      {"99999.5", "99999.5"},
      {"2e5", "100000"},
      {"1e-400", "1e-400"},
      {"10 -200000,5", "10 -100000,5"},
      {"3-400000", "3-100000"},  // a sign after digits starts no number of its own
      {"e5 E", "e5 E"},
      {"0,0 300000,1.5e+6", "0,0 100000,100000"},
      // What a formatter writes for a number that is none stays, for the figures' check to find.
      {"inf", "inf"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(fig_clamp_attribute_numbers(value), expected) << value;
}

TEST(FigHeldNumbers, StraightPathsAreClippedOthersClamped) {
  const std::pair<const char*, const char*> cases[] = {
      {"M10,10 L5000,10", "M10,10 L4520,10"},
      {"M-9000,100 L9000,100", "M-4000,100 L4520,100"},
      {"M10,10 L20,20", "M10,10 L20,20"},
      {"M10,10L20,20", "M10,10L20,20"},  // unchanged text, not rebuilt
      {"M9000,9000 L9500,9000", "M0,0"},
      {"M10,10 L5000,10 L5000,20 L10,20", "M10,10 L4520,10 M4520,20 L10,20"},
      {"M0,0 5000,0", "M0,0 L4520,0"},  // later pairs of an M are line ends
      {"M0,-5000 L0,-3500.5", "M0,-4000 L0,-3500.5"},
      {"M1-5000L2-3500", "M1.67,-4000 L2,-3500"},
      {"M10,10 C5000,10 0,0 1,1", "M10,10 C5000,10 0,0 1,1"},
      {"M10,10 Q500000,10 1,1", "M10,10 Q100000,10 1,1"},
      {"M10,10 L500000,10 Z", "M10,10 L100000,10 Z"},
      {"m10,10 l500000,10", "m10,10 l100000,10"},
      {"M10,10 L500000", "M10,10 L100000"},  // an odd count of numbers
      {"5 M10,10 L500000,10", "5 M10,10 L100000,10"},
  };
  for (const auto& [d, expected] : cases) EXPECT_EQ(fig_clip_path(d), expected) << d;
}

TEST(FigHeldNumbers, OnlyTheCheckedAttributesAfterABlankAreRewritten) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(<rect width="250000" height="5" x="1e999" y="abc" cx="-300000"/>)",
       R"(<rect width="100000" height="5" x="0" y="abc" cx="-100000"/>)"},
      {"<rect\nwidth=\"250000\" data-x=\"250000\" xx=\"250000\"/>",
       "<rect\nwidth=\"250000\" data-x=\"250000\" xx=\"250000\"/>"},
      {R"(<path d="M10,10 L5000,10" stroke="#85828f"/>)", R"(<path d="M10,10 L4520,10" stroke="#85828f"/>)"},
      {R"(<rect width="250000" x="9)", R"(<rect width="100000" x="9)"},  // no closing quote
      {R"(<polyline points="0,0 200000,5"/>)", R"(<polyline points="0,0 100000,5"/>)"},
      // A line to a far point keeps its direction (a slope of 0.2), cut at the clip rectangle; one wholly
      // outside is left out; near ones are untouched.
      {R"(<line class="k" x1="100" y1="100" x2="1000000" y2="200000"/>)",
       R"(<line class="k" x1="100" y1="100" x2="4520" y2="983.65"/>)"},
      {R"(<line x1="9000" y1="9000" x2="9500" y2="9000"/><circle cx="1"/>)", R"(<circle cx="1"/>)"},
      {R"(<line x1="1" y1="2" x2="3" y2="4"/>)", R"(<line x1="1" y1="2" x2="3" y2="4"/>)"},
  };
  for (const auto& [svg, expected] : cases) EXPECT_EQ(fig_hold_numbers(svg), expected) << svg;
}

// Every document is written with its numbers held: a line to a far point keeps the part on the canvas.
TEST(FigHeldNumbers, TheDocumentWriterHoldsTheBodysNumbers) {
  const std::string svg =
      fig_svg_document("i", "t", "c", R"(<path class="kop-c" d="M10,10 L5000,10"/><circle cx="3e6" r="2"/>)", 340);
  EXPECT_NE(svg.find(R"(d="M10,10 L4520,10")"), std::string::npos) << svg;
  EXPECT_NE(svg.find(R"(cx="100000")"), std::string::npos) << svg;
}

}  // namespace
}  // namespace telvar
