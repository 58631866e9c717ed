#include "ask/token.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace telvar;

namespace {

// Tokens written compactly: W:word N:number G:group S:sign, a '_' prefix when no blank stands before.
std::string show(std::string_view text) {
  std::string out;
  for (const AskToken& t : ask_tokenize(text)) {
    if (!out.empty()) out += ' ';
    out += "WNGS"[static_cast<int>(t.kind)];
    out += t.blank_before ? ":" : "_";
    out += t.text;
  }
  return out;
}

struct TokCase {
  const char* text;
  const char* tokens;
};

const TokCase k_cases[] = {
    {"", ""},
    {" \t\u3000 ", ""},
    {"\u22125 \u2264 x", "N:-5 S:< S_= W:x"},
    {"x-5", "W:x S_- N_5"},
    {"x -5", "W:x N:-5"},
    {"x - 5", "W:x S:- N:5"},
    {"=-3", "S:= N_-3"},
    {"(-2", "S:( N_-2"},
    {"2e3 3E-2", "N:2e3 N:3E-2"},
    {"5e3kg", "N:5 W_e3kg"},
    {"1e", "N:1 W_e"},
    {"1e5.", "N:1e5 S_."},
    {".5 5.", "N:.5 N:5 S_."},
    {"3.14.15", "N:3.14 N_.15"},
    // Thousands written with commas are one number; other comma runs are numbers apart.
    {"1,000", "N:1000"},
    {"-13,627,361 m", "N:-13627361 W:m"},
    {"0,125", "N:0 S_, N_125"},
    {"1,2,3", "N:1 S_, N_2 S_, N_3"},
    {"1234,567", "N:1234 S_, N_567"},
    {"1,0000", "N:1 S_, N_0000"},
    // Three or more groups of three digits after a first of three are a list, unless a group after the
    // first starts with 0.
    {"100,200,300", "N:100 S_, N_200 S_, N_300"},
    {"100,200,300,400,500", "N:100 S_, N_200 S_, N_300 S_, N_400 S_, N_500"},
    {"100,000,000", "N:100000000"},
    {"100,200", "N:100200"},
    {"12,345,678", "N:12345678"},
    // Groups of three digits apart by blanks are one number before a unit or when the last is 000; a
    // number after another and a blank starts a list, and no unit follows these.
    {"700 000 m, 6\u2009600\u2009000 m, 1 234.5 m", "N:700000 W:m S_, N:6600000 W:m S_, N:1234.5 W:m"},
    {"3 000 and 412 418 425 / 408 414 421", "N:3000 W:and N:412 N:418 N:425 S:/ N:408 N:414 N:421"},
    {"1 2 000 m 123 4567 m", "N:1 N:2 N:000 W:m N:123 N:4567 W:m"},
    {"(1,2)", "G:(1, 2)"},
    {"( 1 , 2 )", "G:(1, 2)"},
    {"(5)", "S:( N_5 S_)"},
    {"f(x, y)", "W:f S_( W_x S_, W:y S_)"},
    {"(1 2, 3)", "S:( N_1 N:2 S_, N:3 S_)"},
    {"((1,2),(3,4))", "S:( G_(1, 2) S_, G_(3, 4) S_)"},
    {"[[1, 2], [3, 4]]", "G:[[1, 2], [3, 4]]"},
    {"[1, 2", "S:[ N_1 S_, N:2"},
    {"don\u2019t x-coordinate", "W:don't W:x-coordinate"},
    {"a-1", "W:a S_- N_1"},
    // A capitalised word with a number after a hyphen is a name.
    {"Lambert-93 Sentinel-2. X-1 lat-45 Zone-1.5", "W:Lambert-93 W:Sentinel-2 S_. W:X S_- N_1 W:lat S_- N_45 W:Zone S_- N_1.5"},
    {"it's-", "W:it's S_-"},
    {"lat1 2x _x", "W:lat1 N:2 W_x W:_x"},
    {"m\u00B2 \u00B2", "W:m\u00B2 S:\u00B2"},
    {"3\u00D74 \u201Cq\u201D", "N:3 S_* N_4 S:\" W_q S_\""},
    {"a\u00A0b", "W:a W:b"},
    // A number with the word of its scale is one number, its point moved in the text; "bn" only glued.
    {"5.2 million, 0.75 thousand", "N:5200000 S_, N:750"},
    // A number in words goes on after its scale as English spells it; a scale out of order starts another.
    {"two million twenty five thousand", "N:2025000"},
    {"one thousand two hundred, 600 and 300", "N:1200 S_, N:600 W:and N:300"},
    {"one thousand two hundred and fifty", "N:1250"},
    {"two million five hundred thousand", "N:2500000"},
    {"twenty-five thousand, twenty-five", "N:25000 S_, W:twenty-five"},
    {"one thousand and five, a 3 x 3 window", "N:1005 S_, W:a N:3 W:x N:3 W:window"},
    {"two thousand three thousand and 4", "N:2000 N:3000 W:and N:4"},
    {"three hundred and forty thousand, two hundred cats", "N:340000 S_, W:two W:hundred W:cats"},
    {"1.2bn 5 bn", "N:1200000000 N:5 W:bn"},
    {"-1,500 million 2e3 million", "N:-1500000000 N:2e3 W:million"},
    {"two cats, a million", "W:two W:cats S_, W:a W:million"},
};

TEST(AskTokens, CutsTextIntoWordsNumbersGroupsAndSigns) {
  for (const TokCase& c : k_cases) EXPECT_EQ(show(c.text), c.tokens) << c.text;
}

TEST(AskTokens, ValuesAndLowerCase) {
  auto t = ask_tokenize("\u22125 2e3 3E-2 .5 000 1e999 1e-999 \u0394 ABC (1,2) [A]");
  ASSERT_EQ(t.size(), 11u);
  EXPECT_EQ(t[0].value, -5.0);
  EXPECT_TRUE(t[0].blank_before);
  EXPECT_EQ(t[1].value, 2000.0);
  EXPECT_DOUBLE_EQ(t[2].value, 0.03);
  EXPECT_EQ(t[3].value, 0.5);
  EXPECT_EQ(t[4].value, 0.0);
  EXPECT_EQ(t[5].value, INFINITY);  // an exponent too large gives infinity, too small zero
  EXPECT_EQ(t[6].value, 0.0);
  EXPECT_EQ(t[7].lower, "\u03B4");
  EXPECT_TRUE(std::isnan(t[7].value));
  EXPECT_EQ(t[8].lower, "abc");
  EXPECT_EQ(t[9].lower, "(1, 2)");
  EXPECT_EQ(t[10].lower, "[a]");
  EXPECT_TRUE(std::isnan(t[10].value));
  // The scaled value is read from the moved text: exact where the product of floats is not.
  const auto scaled = ask_tokenize("0.1 million 4.35 thousand");
  ASSERT_EQ(scaled.size(), 2u);
  EXPECT_EQ(scaled[0].value, 100000.0);
  EXPECT_EQ(scaled[1].value, 4350.0);
}

TEST(AskTokens, LimitsCharactersAndTokens) {
  // 2500 characters: only the first 2000 are read, a fold into two characters still counting once.
  std::string text(1998, 'a');
  text += "\u2264b";
  text += std::string(500, 'c');
  auto t = ask_tokenize(text);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].text.size(), 1998u);
  EXPECT_EQ(t[1].text, "<");
  EXPECT_EQ(t[2].text, "=");
  EXPECT_EQ(t[3].text, "b");

  std::string many;
  for (int i = 0; i < 600; ++i) many += "x ";
  EXPECT_EQ(ask_tokenize(many).size(), 400u);
}

}  // namespace
