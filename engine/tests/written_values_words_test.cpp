// Values written in words, read by the one reader that the question reader and the window's sentence
// reader share.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "ask/written_values.h"

using namespace telvar;

namespace {

WrittenWords blank_words(std::string_view text) {
  WrittenWords words;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t blank = text.find(' ', from);
    if (blank == std::string_view::npos) blank = text.size();
    if (blank > from) words.push_back(written_word(text.substr(from, blank - from)));
    from = blank + 1;
  }
  return words;
}

TEST(WordsValuesAngles, ReadsDegreesMinutesAndSecondsInTheUsualWritings) {
  struct Case {
    const char* text;
    double degrees;
    char hemisphere;  // 0 for none
    std::size_t used;
  };
  const Case cases[] = {
      {"48°51'24\"N", 48.856666666666667, 'n', 1},
      {"48 51 24 N", 48.856666666666667, 'n', 4},
      {"48 deg 51 min 24 sec", 48.856666666666667, 0, 6},
      {"40° 26′ 46″ N", 40.446111111111111, 'n', 4},
      {"52°30'", 52.5, 0, 1},
      {"52°30", 52.5, 0, 1},
      {"2°21'E", 2.35, 'e', 1},
      {"74°0'21.6\"W", -74.006, 'w', 1},
      {"33 degrees south", -33, 's', 3},
      {"40.7128 N", 40.7128, 'n', 2},
      {"74.0060 W and more", -74.006, 'w', 2},
      {"-12.5°", -12.5, 0, 1},
      {"12 degrees 30 minutes", 12.5, 0, 4},
      {"10 ° 30 ' 36 '' S", -10.51, 's', 7},
      {"45 degrees", 45, 0, 2},
  };
  for (const Case& c : cases) {
    const std::optional<WrittenAngle> a = written_angle_at(blank_words(c.text), 0);
    ASSERT_TRUE(a) << c.text;
    EXPECT_NEAR(a->degrees, c.degrees, 1e-12) << c.text;  // exact arithmetic: d + m/60 + s/3600
    EXPECT_EQ(a->hemisphere.value_or(0), c.hemisphere) << c.text;
    EXPECT_EQ(a->used, c.used) << c.text;
  }
  // Not angles: bare numbers without a hemisphere, a time in seconds, minutes past 60, words.
  for (const char* text : {"48 51 24", "5 s", "5 min", "48°61'", "north", "12 km", "48.5°30'"})
    EXPECT_FALSE(written_angle_at(blank_words(text), 0)) << text;
}

TEST(WordsValuesPairs, ReadsCoordinatePairsWithSignsLettersOrAPlaceName) {
  struct Case {
    const char* text;
    double lat, lon;
    const char* label;
    std::size_t used;
  };
  const Case cases[] = {
      {"51.5074 , -0.1278", 51.5074, -0.1278, "", 3},
      {"51.5074, -0.1278 to Paris", 51.5074, -0.1278, "", 2},
      {"40.7128 N 74.0060 W", 40.7128, -74.006, "", 4},
      {"74.0060 W 40.7128 N", 40.7128, -74.006, "", 4},
      {"Oslo 59.91 N 10.75 E", 59.91, 10.75, "Oslo", 5},
      {"New York, 40.7128 N, 74.0060 W", 40.7128, -74.006, "New York", 6},
      {"48°51'N 2°21'E", 48.85, 2.35, "", 2},
      {"(52.2, 0.12)", 52.2, 0.12, "", 1},
  };
  for (const Case& c : cases) {
    // A point in parentheses reaches the reader as one word.
    const WrittenWords words = c.text[0] == '(' ? WrittenWords{written_word(c.text)} : blank_words(c.text);
    const std::optional<WrittenPair> p = written_pair_at(words, 0);
    ASSERT_TRUE(p) << c.text;
    EXPECT_NEAR(p->lat, c.lat, 1e-12) << c.text;
    EXPECT_NEAR(p->lon, c.lon, 1e-12) << c.text;
    EXPECT_EQ(p->label, c.label) << c.text;
    EXPECT_EQ(p->used, c.used) << c.text;
  }
  // Two latitudes, a latitude past 90, one number, a name alone.
  for (const char* text : {"40 N 30 S", "95 , 10", "51.5", "Oslo", "Oslo is nice"})
    EXPECT_FALSE(written_pair_at(blank_words(text), 0)) << text;
}

TEST(WordsValuesScales, ReadsRepresentativeFractions) {
  const std::pair<const char*, double> cases[] = {
      {"1:25000", 25000}, {"1:25 000", 25000}, {"1 : 25 000", 25000}, {"1/25000", 25000},
      {"RF 1/10000", 10000}, {"1:25,000", 25000}, {"1:1 000 000", 1000000},
  };
  for (const auto& [text, denominator] : cases) {
    const std::optional<WrittenScale> s = written_scale_at(blank_words(text), 0);
    ASSERT_TRUE(s) << text;
    EXPECT_EQ(s->denominator, denominator) << text;
    EXPECT_EQ(s->used, blank_words(text).size()) << text;
  }
  for (const char* text : {"2:25000", "1:0", "1/", "25000", "1:abc"}) EXPECT_FALSE(written_scale_at(blank_words(text), 0)) << text;
}

TEST(WordsValuesRanges, ReadsTwoEndsWithTheirUnits) {
  struct Case {
    const char* text;
    double low, high;
    const char* unit;
  };
  const Case cases[] = {
      {"from 30 degrees south to 30 degrees north", -30, 30, "deg"},
      {"between 10 and 20 km", 10, 20, "km"},
      {"from five to ten km", 5, 10, "km"},
      {"10 km to 20 km", 10, 20, "km"},
  };
  for (const Case& c : cases) {
    const std::optional<WrittenRange> r = written_range_at(blank_words(c.text), 0);
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(r->low.value, c.low) << c.text;
    EXPECT_EQ(r->high.value, c.high) << c.text;
    EXPECT_EQ(r->low.unit.value_or(""), c.unit) << c.text;
    EXPECT_EQ(r->used, blank_words(c.text).size()) << c.text;
  }
  EXPECT_FALSE(written_range_at(blank_words("10 to 20"), 0));  // bare numbers: a count, not a range
}

TEST(WordsValuesNumbers, ReadsNumberWordsAndUnitsByTheEngineTable) {
  const auto five_km = written_number_at(blank_words("five km"), 0);
  ASSERT_TRUE(five_km);
  EXPECT_EQ(five_km->text, "5");
  EXPECT_EQ(five_km->unit.value_or(""), "km");
  EXPECT_EQ(five_km->used, 2u);
  const auto half = written_number_at(blank_words("half a degree"), 0);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->value, 0.5);
  // A fraction written without its zero is the fraction, never its digits alone ("beta point five").
  const std::pair<const char*, double> fractions[] = {{"point five", 0.5}, {"point two five", 0.25}, {"zero point five", 0.5}};
  for (const auto& [text, value] : fractions) {
    const auto read = written_number_at(blank_words(text), 0);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(read->value, value) << text;
    EXPECT_EQ(read->used, blank_words(text).size()) << text;
  }
  EXPECT_FALSE(written_number_at(blank_words("point 48.85"), 0));  // "first point 48.85 2.35" names a point
  // A unit of two words is one unit, the nautical mile apart from the statute one; "kms" is kilometres.
  const std::pair<const char*, const char*> miles[] = {{"2 nautical miles", "nmi"}, {"300 statute miles", "mi"},
                                                       {"1 statute mile", "mi"}, {"500 kms", "km"}};
  for (const auto& [text, unit] : miles) {
    const auto read = written_number_at(blank_words(text), 0);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(read->unit.value_or(""), unit) << text;
    EXPECT_EQ(read->used, blank_words(text).size()) << text;
  }
  // The small lengths of sensors and a temperature written out.
  const std::pair<const char*, const char*> spelled[] = {
      {"4.4 micrometre", "um"}, {"3.9 microns", "um"}, {"550 nanometres", "nm"}, {"1321.08 kelvin", "K"}};
  for (const auto& [text, unit] : spelled) {
    const auto read = written_number_at(blank_words(text), 0);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(read->unit.value_or(""), unit) << text;
  }
  // Degrees, minutes and seconds come to degrees exactly as written; radians through their factor.
  const std::tuple<double, const char*, double> angles[] = {
      {30, "deg", 30}, {60, "deg", 60}, {250, "deg", 250}, {90, "arcmin", 1.5}, {2700, "arcmin", 45},
      {36, "arcsec", 0.01}, {1, "rad", 57.29577951308232}};
  for (const auto& [value, unit, degrees] : angles)
    EXPECT_EQ(written_in_degrees(value, *written_engine_unit(unit)), degrees) << value << " " << unit;
  // A word that stands where a unit would and is none is told apart from the sentence's own words.
  EXPECT_TRUE(written_looks_like_unit(written_word("parsecs")));
  EXPECT_FALSE(written_looks_like_unit(written_word("and")));
  EXPECT_FALSE(written_looks_like_unit(written_word("km2")));
  EXPECT_EQ(written_units_like("m"), "m, km, cm, mm, mi, nmi, ft, yd");
  EXPECT_EQ(written_units_like("deg"), "deg, rad, arcmin, arcsec");
}

}  // namespace
