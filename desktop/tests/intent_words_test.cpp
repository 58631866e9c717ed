// The intent reader's words, numbers and units: tables of words and what they read as.
#include <gtest/gtest.h>

#include <string>

#include "intent_test_support.h"
#include "ask/written_values.h"
#include "intent/intent_words.h"

namespace telvar::desktop {
namespace {

TEST(IntentWords, KeysJoinAndPhrases) {
  // Each row pairs a typed word with the key it is compared by. Quotes, commas and points at the
  // ends go, capitals are lowered beyond ASCII too, and some endings are cut. "class", "gas" and
  // "ωs" show that a final s is not always an ending, and a word of nothing but marks has an empty
  // key.
  const std::pair<const char*, const char*> keys[] = {
      {"Figures", "figure"}, {"figure", "figure"},   {"figure.", "figure"}, {"answers", "answer"},
      {"class", "class"},    {"explanation", "explan"}, {"\"R1,\"", "r1"},  {"gas", "gas"},
      {"Ωs", "ωs"},          {"ÉTATS", "état"},      {"...", ""},          {"kΩ", "kω"},
  };
  for (const auto& [text, key] : keys) EXPECT_EQ(intent_word_key(text), key) << text;

  // The lookup goes by key, so "figure" finds the typed "Figures", while joining gives back the
  // spelling as typed.
  const auto words = words_of("Show the Figures");
  EXPECT_TRUE(intent_any_word_key(words, "figure"));
  EXPECT_FALSE(intent_any_word_key(words, "answer"));
  EXPECT_EQ(intent_join_typed(words), "Show the Figures");
  EXPECT_EQ(intent_join_typed({}), "");

  // The result is an optional index of the phrase's first word, so a find at 0 is a success and
  // must not be tested as a plain number. The words must stand next to each other and in order,
  // and a sentence shorter than the phrase simply has no match.
  EXPECT_EQ(intent_find_phrase(words_of("Solve for x"), "solve for"), std::size_t{0});
  EXPECT_EQ(intent_find_phrase(words_of("now solve for x"), "solve for"), std::size_t{1});
  EXPECT_FALSE(intent_find_phrase(words_of("solve x for"), "solve for"));
  EXPECT_FALSE(intent_find_phrase(words_of("solve"), "solve for"));
}

TEST(IntentNumbers, NumberWords) {
  // The count is pinned so that a row added to or lost from the table is noticed here; the loop
  // below only checks the rows it finds.
  ASSERT_EQ(written_number_words().size(), 28u);
  for (const WrittenNumberWord& row : written_number_words()) {
    const auto number = written_number_at({intent_word(row.word)}, 0);
    ASSERT_TRUE(number) << row.word;
    EXPECT_EQ(number->value, row.value) << row.word;
    EXPECT_EQ(number->text, written_number_text(row.value)) << row.word;
    // Each row must also work as a multiplicand, as "twelve hundred" gives 12 * 100 = 1200. The
    // joined string is a temporary that lives to the end of this whole statement, so the view into
    // it is good while the number is read.
    EXPECT_EQ(written_number_at(words_of(std::string(row.word) + " hundred"), 0)->value, row.value * 100);
  }
  // A multiplier is not a number word of its own, which is why "hundred" read alone gives no
  // number in the cases further down.
  EXPECT_FALSE(written_number_word("hundred"));
  EXPECT_FALSE(written_number_word("Two"));  // the lower form is compared
}

TEST(IntentNumbers, Numerals) {
  // One sign at most, a point with digits after it, and an exponent that has digits. A leading
  // point is fine, a trailing one is not.
  for (const char* yes : {"12", "-3.5", ".5", "+2", "1e-3", "4.7e3", "1E3", "0.5e+2"})
    EXPECT_TRUE(written_is_numeral(yes)) << yes;
  // The whole text has to be a numeral, so "1k" fails on its last letter. "inf", which strtod
  // would take, and digits from other scripts are refused as well.
  for (const char* no : {"5.", "-", "--5", "+-5", "1k", "e5", "", ".", "1e", "1e+", "-.", "1.2.3", "inf", "٣"})
    EXPECT_FALSE(written_is_numeral(no)) << no;
}

struct NumberCase {
  const char* words;
  // An index into the words, not into the characters. It may equal the number of words, which must
  // read as no number.
  std::size_t start;
  const char* text;  // nullptr: no number
  double value;
  const char* unit;  // "" for none
  // Counts everything taken from start on, fillers and unit included: "half a second" uses 3
  // words. "half an hour" uses 2, since "hour" reads as no unit and is left for the caller.
  std::size_t used;
};

TEST(IntentNumbers, Reading) {
  // A numeral keeps its typed text apart from a leading plus, so "1E3" stays and "+7" becomes "7";
  // number words get a formatted text. Multipliers build up groups that are then added: "one
  // million two hundred thousand" is 1000000 + 2 * 100 * 1000 = 1200000. After "point" only single
  // digits count, so "three point ten" stops at 3 with one word used. "one and a half" stops at 1,
  // as "a" after "and" does not carry the number on.
  const NumberCase cases[] = {
      {"-12.5", 0, "-12.5", -12.5, "", 1},
      {"+7", 0, "7", 7, "", 1},
      {"++7", 0, nullptr, 0, "", 0},
      {"1E3 ohm", 0, "1E3", 1000, "ohm", 2},
      {"5.", 0, nullptr, 0, "", 0},
      {"twelve point five volts", 0, "12.5", 12.5, "V", 4},
      {"a thousand ohms", 0, "1000", 1000, "ohm", 3},
      {"thousand", 0, nullptr, 0, "", 0},
      {"a million", 0, "1000000", 1e6, "", 2},
      {"half a second", 0, "0.5", 0.5, "s", 3},
      {"half an hour", 0, "0.5", 0.5, "", 2},
      {"half", 0, nullptr, 0, "", 0},
      {"one half", 0, "0.5", 0.5, "", 2},
      {"one and a half", 0, "1", 1, "", 1},
      {"two hundred", 0, "200", 200, "", 2},
      {"ninety nine", 0, "99", 99, "", 2},
      {"twenty five", 0, "25", 25, "", 2},
      {"two hundred thousand", 0, "200000", 2e5, "", 3},
      {"one million two hundred thousand", 0, "1200000", 1.2e6, "", 5},
      {"one hundred and twenty degrees", 0, "120", 120, "deg", 5},
      {"two thousand and five", 0, "2005", 2005, "", 4},
      {"twelve hundred", 0, "1200", 1200, "", 2},
      {"a hundred and one", 0, "101", 101, "", 4},
      {"one hundred and b", 0, "100", 100, "", 2},  // an "and" before no number word joins two clauses
      {"five five", 0, "5", 5, "", 1},               // two numbers, never their sum
      {"three point one four", 0, "3.14", 3.14, "", 4},
      {"three point", 0, "3", 3, "", 1},
      {"three point ten", 0, "3", 3, "", 1},
      {"point five", 0, "0.5", 0.5, "", 2},  // the fraction, never "five" read alone
      {"hundred", 0, nullptr, 0, "", 0},
      {"zero", 0, "0", 0, "", 1},
      {"set x to 5", 3, "5", 5, "", 1},
      {"set x to", 3, nullptr, 0, "", 0},
      {"1k", 0, nullptr, 0, "", 0},
      {"10 per cent", 0, "10", 10, "%", 3},
  };
  for (const NumberCase& c : cases) {
    const auto number = written_number_at(words_of(c.words), c.start);
    // A row with no text checks only that nothing was read; its value, unit and used are
    // placeholders and are not compared.
    if (!c.text) {
      EXPECT_FALSE(number) << c.words;
      continue;
    }
    // A fatal check, because the lines after it dereference the number. It ends the whole table at
    // the first row that reads nothing.
    ASSERT_TRUE(number) << c.words;
    EXPECT_EQ(number->text, c.text) << c.words;
    EXPECT_DOUBLE_EQ(number->value, c.value) << c.words;
    // A missing unit and an empty one compare as equal here.
    EXPECT_EQ(number->unit.value_or(""), c.unit) << c.words;
    EXPECT_EQ(number->used, c.used) << c.words;
  }
}

TEST(IntentNumbers, Formatting) {
  // Expected texts from Python's "%.{d}f" and "%.11e" with the trims applied: twelve significant digits,
  // so a small change to a large value is kept and a float's noise is not.
  const std::pair<double, const char*> cases[] = {
      {0, "0"},           {-0.0, "0"},          {1.0 / 0.0, "0"},      {120, "120"},
      {0.5, "0.5"},       {1.0 / 3, "0.333333333333"}, {3.14159265, "3.14159265"}, {987.65432, "987.65432"},
      {123456789, "123456789"}, {999999999, "999999999"}, {1e9, "1e9"},  {-0.00001, "-1e-5"},
      {0.000015, "1.5e-5"}, {2000000000, "2e9"}, {-3.14159265e12, "-3.14159265e12"}, {0.0001, "0.0001"},
      {-0.00012345678, "-0.00012345678"}, {1e-300, "1e-300"}, {999999.5, "999999.5"},
      {0.1 * 3, "0.3"}, {9035181.758 * 2, "18070363.516"}, {52.2 + 0.00001, "52.20001"},
      {2.0 / 3 * 1e15, "6.66666666667e14"}, {999999999999.9, "1e12"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(written_number_text(x), text) << x;
}

TEST(IntentUnits, Words) {
  struct Case {
    const char* words;  // the unit is read at the second word
    const char* unit;   // nullptr: no unit
    std::size_t used;
  };
  // Case decides where two units share letters: "2 M ohms" joins into "Mohm" over two words, but
  // "2 m ohm" stops at "m" and leaves "ohm" unread. Where a capital spelling has one plain
  // meaning, as in "MHZ" or "MEG", it is accepted; "MF", "MW" and "NA" are refused rather than
  // guessed. The Greek letter and the separate ohm sign are different code points that must read
  // alike. "per" needs "cent" after it, and the row "3" reads past the last word, which gives no
  // unit.
  const Case cases[] = {
      {"4.7 kilohms", "kohm", 1}, {"4.7 k ohm", "kohm", 2},  {"4.7 k", "k", 1},       {"4.7 kilo Ω", "kohm", 2},
      {"2 M ohms", "Mohm", 2},    {"2 M", "M", 1},           {"2 m", "m", 1},         {"2 m ohm", "m", 1},
      {"2 Mohm", "Mohm", 1},      {"2 mohm", "mohm", 1},     {"2 MΩ", "Mohm", 1},     {"2 mΩ", nullptr, 0},
      {"2 \u03a9", "ohm", 1},     {"2 \u2126", "ohm", 1},         {"2 KΩ", "kohm", 1},     {"2 MEG", "Mohm", 1},
      {"100 µF", "uF", 1},        {"100 MF", nullptr, 0},    {"100 mF", "mF", 1},     {"5 MW", nullptr, 0},
      {"5 mW", "mW", 1},          {"5 MHZ", "MHz", 1},       {"5 MA", "mA", 1},       {"5 a", nullptr, 0},
      {"5 A", "A", 1},            {"5 NA", nullptr, 0},      {"5 nA", "nA", 1},       {"5 f", nullptr, 0},
      {"5 H", "H", 1},            {"10 per cent", "%", 2},   {"10 per hour", nullptr, 0}, {"10 per", nullptr, 0},
      {"3 KM", "KM", 1},          {"3 Pa", "Pa", 1},         {"3 °C", "°C", 1},       {"3 °", "deg", 1},
      {"3 m/s^2", "m/s^2", 1},    {"3 rad/s", "rad/s", 1},   {"3 microamperes", "uA", 1},
      {"3 microamperess", nullptr, 0}, {"3 apples", nullptr, 0}, {"3", nullptr, 0},
  };
  for (const Case& c : cases) {
    const auto unit = written_unit_at(words_of(c.words), 1);
    if (!c.unit) {
      EXPECT_FALSE(unit) << c.words;
      continue;
    }
    ASSERT_TRUE(unit) << c.words;
    EXPECT_EQ(unit->text, c.unit) << c.words;
    EXPECT_EQ(unit->used, c.used) << c.words;
  }
}

TEST(IntentUnits, Vocabulary) {
  // Both table sizes are pinned, since the loops below would pass over a lost row without a word.
  ASSERT_EQ(written_unit_words().size(), 159u);
  ASSERT_EQ(written_unit_symbols().size(), 33u);
  for (const WrittenUnitWordRow& row : written_unit_words()) {
    // Each word read alone as typed in lower case, and again before "ohm".
    const auto unit = written_unit_at({intent_word(row.word)}, 0);
    // The second reading shows whether the word takes a following "ohm" into its unit or leaves it
    // alone.
    const auto before_ohm = written_unit_at({intent_word(row.word), intent_word("ohm")}, 0);
    switch (row.rule) {
      case WrittenUnitRule::Plain:
      case WrittenUnitRule::Mega:
        ASSERT_TRUE(unit) << row.word;
        EXPECT_EQ(unit->text, row.unit) << row.word;
        // A complete unit must not swallow the next word, even when that word is a unit as well.
        EXPECT_EQ(before_ohm->used, 1u) << row.word;
        break;
      case WrittenUnitRule::TypedExactly:
        // The row's word is in lower case, so it reads as typed only when the unit itself is
        // spelled that way. Otherwise just the exact spelling counts, as "5 a" gives nothing and
        // "5 A" gives "A" in the table above.
        EXPECT_EQ(unit.has_value(), row.word == row.unit) << row.word;
        ASSERT_TRUE(written_unit_at({intent_word(row.unit)}, 0)) << row.word;
        EXPECT_EQ(written_unit_at({intent_word(row.unit)}, 0)->text, row.unit);
        break;
      case WrittenUnitRule::AsTyped:
        EXPECT_EQ(unit->text, row.word);
        // The typed text is passed through as the unit but has no symbol row, so it has no base or
        // factor to convert with.
        EXPECT_FALSE(written_unit_symbol(unit->text)) << row.word;
        break;
      case WrittenUnitRule::MohmCase:
        // Typed in lower case this is the small unit; "Mohm" reads as the large one. Their factors
        // are 0.001 and 1e6, so losing the typed case would put a value wrong by 1e9.
        EXPECT_EQ(unit->text, "mohm");
        break;
      case WrittenUnitRule::Kilo:
        EXPECT_EQ(unit->text, "k");
        // The prefix stands as "k" when alone and only becomes a full unit together with the word
        // after it, which is why two words are used.
        EXPECT_EQ(before_ohm->text, "kohm");
        EXPECT_EQ(before_ohm->used, 2u);
        break;
      case WrittenUnitRule::LetterM:
        // The lower-case letter does not join with "ohm"; the capital does, as "2 M ohms" shows.
        EXPECT_EQ(before_ohm->text, "m");
        break;
      case WrittenUnitRule::PerCent:
        // The row's word alone is not enough: percent is read from two words, "per cent".
        EXPECT_FALSE(unit);
        break;
    }
  }
  // Every known unit text splits into a base that is itself a unit of factor 1.
  for (const WrittenUnitSymbolRow& row : written_unit_symbols()) {
    const auto base = written_unit_symbol(row.base);
    ASSERT_TRUE(base) << row.unit;
    // A base is its own base, so a single lookup always reaches it and conversion never has to
    // follow a chain.
    EXPECT_EQ(base->base, row.base);
    EXPECT_EQ(base->factor, 1.0);
  }
}

TEST(IntentUnits, Symbols) {
  // The factor takes a value in the unit to its base: 4.7 kohm is 4.7 * 1000 = 4700 ohm.
  const std::tuple<const char*, const char*, double> known[] = {
      {"kohm", "ohm", 1000}, {"MHz", "Hz", 1e6}, {"ohm", "ohm", 1}, {"pF", "F", 1e-12},
      {"uV", "V", 1e-6},     {"ms", "s", 0.001}, {"Mohm", "ohm", 1e6}, {"mohm", "ohm", 0.001},
  };
  for (const auto& [text, base, factor] : known) {
    const auto symbol = written_unit_symbol(text);
    ASSERT_TRUE(symbol) << text;
    EXPECT_EQ(symbol->base, base) << text;
    EXPECT_DOUBLE_EQ(symbol->factor, factor) << text;
  }
  // Symbols are matched by exact case, so "Ohm" fails. Several of these, such as "k", "m" and
  // "KM", do read as unit texts in a sentence, so a unit that was read need not have a symbol and
  // the lookup must be checked.
  for (const char* unknown : {"Ohm", "k", "M", "%", "rad/s", "KM", "m", "MF"})
    EXPECT_FALSE(written_unit_symbol(unknown)) << unknown;
  // Every unit a word can read as, other than the prefixes, percent, rad/s and typed ones, splits.
  for (const char* word : {"ohm", "kohm", "Mohm", "milliohm", "V", "mV", "kV", "uV", "A", "mA", "uA", "nA", "F",
                           "uF", "nF", "pF", "mF", "H", "mH", "uH", "Hz", "kHz", "MHz", "GHz", "s", "ms", "us",
                           "ns", "W", "kW", "mW", "deg", "rad"}) {
    const auto unit = written_unit_at({intent_word(word)}, 0);
    ASSERT_TRUE(unit) << word;
    // The unit's text is looked up, not the typed word, which may be a long form such as
    // "milliohm".
    EXPECT_TRUE(written_unit_symbol(unit->text)) << word;
  }
}

}  // namespace
}  // namespace telvar::desktop
