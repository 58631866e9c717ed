// Where the panels' texts break: at blanks and after item commas, never inside a number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/line_breaks.h"
#include "base/unicode.h"

namespace telvar::desktop {
namespace {

// One unit per character, so that widths read as character counts.
float per_character(std::string_view run) { return static_cast<float>(unicode::utf8_count(run)); }

TEST(TruthNumberWrap, BreaksOnlyAtBlanksAndItemCommas) {
  struct Case {
    const char* text;
    float width;
    const char* lines;
    bool cut;
  };
  const Case cases[] = {
      // The gravity accessibility answer: the toolkit ended a line with "109." and began one with "167]".
      {"[44.3333, 81.6667, 56.6667, 109.167]", 33, "[44.3333, 81.6667, 56.6667,\n109.167]", false},
      {"[44.3333, 81.6667, 56.6667, 109.167]", 36, "[44.3333, 81.6667, 56.6667, 109.167]", false},
      // A comma between digits groups them; one after an item separates.
      {"total 1,234,567 people", 9, "total\n1,234,567\npeople", false},
      {"a,b,c", 2, "a,\nb,\nc", false},
      {"[1,2],[3,4]", 6, "[1,2],\n[3,4]", false},
      // A number wider than the line keeps its line and is cut; a word of letters breaks between letters.
      {"x = 123456789012 m", 8, "x =\n1234567\xE2\x80\xA6\nm", true},
      {"-2.5e-07", 4, "-2.\xE2\x80\xA6", true},
      {"abcdefghij", 4, "abcd\nefgh\nij", false},
      {"é\xE2\x80\xA6ü", 1, "é\n\xE2\x80\xA6\nü", false},
      // Own line feeds, empty lines and an opening indent stay; blanks at a break go.
      {"a\n\nb", 10, "a\n\nb", false},
      {"  a b", 10, "  a b", false},
      {"one   two", 5, "one\ntwo", false},
      {"", 10, "", false},
  };
  for (const Case& c : cases) {
    const BrokenText broken = app_break_lines(c.text, c.width, per_character);
    EXPECT_EQ(broken.text, c.lines) << c.text << " at " << c.width;
    EXPECT_EQ(broken.cut, c.cut) << c.text << " at " << c.width;
  }
}

TEST(TruthNumberWrap, WidthsWithoutRoomEndWithoutHanging) {
  for (float width : {0.0f, -5.0f, NAN, INFINITY}) {
    const BrokenText broken = app_break_lines("see 12.5, 13 and more text", width, per_character);
    ASSERT_FALSE(broken.text.empty()) << width;
    EXPECT_EQ(broken.text.back(), 't') << width;
  }
  // A long value at a width of nothing is still one line per piece, each number cut, nothing lost.
  std::string long_list = "[";
  for (int i = 0; i < 500; ++i) long_list += "1234.5678, ";
  long_list += "0]";
  const BrokenText broken = app_break_lines(long_list, 0, per_character);
  EXPECT_TRUE(broken.cut);
  EXPECT_EQ(std::count(broken.text.begin(), broken.text.end(), '\n'), 500);
}

}  // namespace
}  // namespace telvar::desktop
