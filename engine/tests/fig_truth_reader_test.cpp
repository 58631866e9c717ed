/*
 * Checks the two readers behind the truth-table figure: one for assignment lists, one for logical
 * formulas. Two helpers flatten a parse result into one string of names and byte offsets, so a
 * table row compares names, order and positions at once, and "-" stands for a refused text. The
 * offsets matter as much as the names, since they tell where in the user's text a value or
 * variable can be replaced.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/truth_reader.h"

namespace telvar {
namespace {

// name:start-end per entry, or "-" when the text is no assignment list.
std::string assignments(std::string_view text) {
  const auto list = fig_truth_parse_assignments(text);
  if (!list) return "-";
  std::string out;
  for (const FigTruthAssignment& a : *list) {
    // The separator goes in before every entry but the first, so the expected strings carry no
    // trailing space.
    if (!out.empty()) out += ' ';
    // Offsets are half-open byte positions of the value alone: in "a=1, b=0" the 0 is byte 7,
    // which gives b:7-8.
    out += a.name + ":" + std::to_string(a.value_start) + "-" + std::to_string(a.value_end);
  }
  return out;
}

// Names are compared with case, so "a=1, A=0" is two variables while "a=1, a=0" is refused. Six
// entries pass and seven do not. A separator may trail or be absent ("a=1_b=0" starts the name _b
// right after the value), but separators alone are no list.
TEST(FigTruthReader, AssignmentLists) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"a=1, b=0", "a:2-3 b:7-8"},
      {"A = TRUE; b:f", "A:4-8 b:12-13"},
      {"a=1, a=0", "-"},
      {"a=1, A=0", "a:2-3 A:7-8"},
      {"a=1,b=1,c=1,d=1,e=1,f=1", "a:2-3 b:6-7 c:10-11 d:14-15 e:18-19 f:22-23"},
      {"a=1,b=1,c=1,d=1,e=1,f=1,g=0", "-"},
      {"a=yes", "-"},
      {"a=01", "-"},
      {"a=tru", "-"},
      {"a=", "-"},
      {"=1", "-"},
      {"1a=1", "-"},
      {"a=1, ", "a:2-3"},
      {" ,; ", "-"},
      {"", "-"},
      {"a=1;b=0", "a:2-3 b:6-7"},
      {"a = 1 , b = 0", "a:4-5 b:12-13"},
      {"a:1 b:0", "a:2-3 b:6-7"},
      {"a=1_b=0", "a:2-3 _b:6-7"},
      {"a=1=b", "-"},
      {"a=1.0", "-"},
      {"a\v=1", "-"},
      {"\xC3\xA4=1", "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(assignments(c.text), c.expected) << c.text;
}

TEST(FigTruthReader, ValuesReadAsTruth) {
  for (const char* t : {"1", "t", "T", "true", "TRUE"}) EXPECT_TRUE(fig_truth_value(t)) << t;
  for (const char* f : {"0", "f", "F", "false", "False"}) EXPECT_FALSE(fig_truth_value(f)) << f;
}

// Variables, then name@start per occurrence, or "-" when the text is no formula.
std::string formula(std::string_view text) {
  const auto f = fig_truth_parse_formula(text);
  if (!f) return "-";
  std::string out;
  // Variables come once each in byte order, capitals before small letters: "t AND f" gives f,t and
  // "Z and a" gives Z,a. Occurrences below keep the order of the text and repeat a name.
  for (const std::string& v : f->variables) out += v + ",";
  out += " |";
  for (const FigTruthOccurrence& o : f->occurrences)
    out += " " + o.name + "@" + std::to_string(o.start) + "-" + std::to_string(o.end);
  return out;
}

// A text needs a variable and an operator to count as a formula, so "a" and "true and false" are
// refused. Syntax is not judged here: "a and" and "a and 1)" are still read. Offsets count bytes,
// not characters: in the first case the three-byte and-sign and two-byte not-sign put q at 8.
TEST(FigTruthReader, Formulas) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"p \xE2\x88\xA7 \xC2\xACq", "p,q, | p@0-1 q@8-9"},
      {"p \xE2\x87\x92 q \xE2\x87\x92 p", "p,q, | p@0-1 q@6-7 p@12-13"},
      {"(x or y) and not z", "x,y,z, | x@1-2 y@6-7 z@17-18"},
      {"Z and a", "Z,a, | Z@0-1 a@6-7"},
      {"a -> b", "a,b, | a@0-1 b@5-6"},
      {"a => b", "a,b, | a@0-1 b@5-6"},
      {"a <-> b", "a,b, | a@0-1 b@6-7"},
      {"a <=> b", "a,b, | a@0-1 b@6-7"},
      {"a - b", "-"},
      {"a = b", "-"},
      {"a < b", "-"},
      {"a <= b", "-"},
      {"a == b", "-"},
      {"a != b", "-"},
      {"true and a", "a, | a@9-10"},
      {"true and false", "-"},
      {"1 and 0", "-"},
      {"a", "-"},
      {"a b", "-"},
      {"a and", "a, | a@0-1"},
      {"not not a", "a, | a@8-9"},
      {"a ->", "a, | a@0-1"},
      {"t AND f", "f,t, | t@0-1 f@6-7"},
      {"a && (b || !c)", "a,b,c, | a@0-1 b@6-7 c@12-13"},
      {"a and 1)", "a, | a@0-1"},
      {"a and 0.5", "-"},
      {"a and 10", "-"},
      {"a and 1a", "-"},
      {"a + b", "-"},
      {"a and 2", "-"},
      {"\xC3\xA4 and b", "-"},
      {"a\xE2\x80\x83xor\xC2\xA0 b", "a,b, | a@0-1 b@10-11"},
      {"a and b and c and d and e and f", "a,b,c,d,e,f, | a@0-1 b@6-7 c@12-13 d@18-19 e@24-25 f@30-31"},
      {"a and b and c and d and e and f and g", "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(formula(c.text), c.expected) << c.text;
}

TEST(FigTruthReader, TextsOverFourHundredBytesAreNeverRead) {
  std::string list = "a=1";
  // Three bytes and 398 spaces make 401. Trailing spaces change nothing in the reading, so only
  // the length can decide between the refused text and its first 400 bytes.
  list += std::string(398, ' ');
  ASSERT_EQ(list.size(), 401u);
  EXPECT_FALSE(fig_truth_parse_assignments(list));
  EXPECT_TRUE(fig_truth_parse_assignments(list.substr(0, 400)));
  std::string f = "a and b";
  f += std::string(394, ' ');
  ASSERT_EQ(f.size(), 401u);
  EXPECT_FALSE(fig_truth_parse_formula(f));
  EXPECT_TRUE(fig_truth_parse_formula(f.substr(0, 400)));
}

}  // namespace
}  // namespace telvar
