// Values whose way of writing tells what they are: each form read to its kind and numbers, and the
// look-alikes that must not be read as one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ask/asked_output.h"
#include "ask/token.h"
#include "ask/written_values.h"

using namespace telvar;

namespace {

std::vector<WrittenValue> values_of(const char* text) {
  std::vector<std::size_t> first_token;
  return written_values_in(written_words_of(ask_tokenize(text), first_token));
}

struct MeantCase {
  const char* text;
  std::vector<WrittenValueKind> kinds;
  double first;   // of the first value
  double second;  // of the first value (a point's longitude)
};

TEST(WordsQuestionsValues, FormsReadToTheirKindAndNumbers) {
  using K = WrittenValueKind;
  const std::vector<MeantCase> cases = {
      {"from 51.5074, -0.1278 to 48.8566, 2.3522", {K::Point, K::Point}, 51.5074, -0.1278},
      {"New York, 40.7128 N 74.0060 W?", {K::Point}, 40.7128, -74.006},
      {"74.0060 W, 40.7128 N", {K::Point}, 40.7128, -74.006},
      {"33.8688 S and 151.2093 E", {K::Point}, -33.8688, 151.2093},
      {"(51.5, -0.12)", {K::Point}, 51.5, -0.12},
      {"Bergen, 60.39 5.32?", {K::Point}, 60.39, 5.32},
      {"-22.9519 -43.2105", {K::Point}, -22.9519, -43.2105},
      {"at 45 degrees north", {K::Latitude}, 45, 0},
      {"48\xC2\xB0" "51'24\"N", {K::Latitude}, 48 + 51 / 60.0 + 24 / 3600.0, 0},
      {"12\xC2\xB0" "30' S", {K::Latitude}, -12.5, 0},
      {"10\xC2\xB0" "20'30\"", {K::Angle}, 10 + 20 / 60.0 + 30 / 3600.0, 0},
      {"a 1:25000 map", {K::Scale}, 25000, 0},
      {"1:50 000", {K::Scale}, 50000, 0},
      {"1 : 25,000", {K::Scale}, 25000, 0},
      {"RF 1/10000", {K::Scale}, 10000, 0},
      {"one to 250 000", {K::Scale}, 250000, 0},
      {"1 in fifty thousand", {K::Scale}, 50000, 0},
      {"Bern (46.948, 7.4474, 540 m)", {K::Point}, 46.948, 7.4474},
      // The words of a height between its unit and the bracket keep it the point's height.
      {"Lima (-12.0464, -77.0428, 154 m height)", {K::Point}, -12.0464, -77.0428},
      {"(46.9, 7.4, 540 m above the ellipsoid)", {K::Point}, 46.9, 7.4},
      // A lettered latitude with a bare longitude that ends the point; a unit, a word or "and" after the
      // number leaves the latitude alone.
      {"London (51.5 N, 0.0, on the ellipsoid)", {K::Point}, 51.5, 0},
      {"from 33.9 S, -18.4?", {K::Point}, -33.9, -18.4},
      {"at 45 N, 10 km up", {K::Latitude}, 45, 0},
      {"at 45 N, 10 cells", {K::Latitude}, 45, 0},
      {"at 45 N and 10", {K::Latitude}, 45, 0},
      // Two angles in degrees apart by a comma, latitude first; a third makes them a list of angles.
      {"from 40.7128\xC2\xB0, -74.0060\xC2\xB0 to", {K::Point}, 40.7128, -74.006},
      {"(48.8584\xC2\xB0, 2.2945\xC2\xB0, 35 m)", {K::Point}, 48.8584, 2.2945},
      {"48\xC2\xB0" "51'24\", 2\xC2\xB0" "17'40\"", {K::Point}, 48 + 51 / 60.0 + 24 / 3600.0, 2 + 17 / 60.0 + 40 / 3600.0},
      {"angles 10\xC2\xB0, 20\xC2\xB0, 30\xC2\xB0", {}, 0, 0},
      {"sun 315\xC2\xB0, 45\xC2\xB0", {}, 0, 0},
      {"one degree of longitude", {K::LongitudeSpan}, 1, 0},
      {"2.5 degrees of longitude at 30 S", {K::LongitudeSpan, K::Latitude}, 2.5, 0},
      {"from the equator to 45N", {K::Latitude, K::Latitude}, 0, 0},
      {"go 100 km south-west", {K::Direction}, 225, 0},
      {"bearing due east", {K::Direction}, 90, 0},
      // Not values of a meaning: a run of three numbers, a latitude out of range, a negative number
      // with a hemisphere, a scale that does not start at 1, a lone number.
      {"1, 2, 3", {}, 0, 0},
      {"95.5, 10", {}, 0, 0},
      {"-45 N", {}, 0, 0},
      {"2:3", {}, 0, 0},
      {"zoom 12", {}, 0, 0},
      {"51.5 -0.12 50.1", {}, 0, 0},
      {"how far north is it", {}, 0, 0},
      {"at 52 10.5", {}, 0, 0},
      // Odds and ranges in words are no fraction of a map; a third number without its length and bracket
      // keeps a list.
      {"one in five", {}, 0, 0},
      {"from 1 to 5000", {}, 0, 0},
      {"1 to 500 m", {}, 0, 0},
      {"(46.9, 7.4, 540)", {}, 0, 0},
      {"(46.9, 7.4, 540 m deep)", {}, 0, 0},
      {"46.9, 7.4, 540 m", {}, 0, 0},
  };
  for (const MeantCase& c : cases) {
    const std::vector<WrittenValue> read = values_of(c.text);
    ASSERT_EQ(read.size(), c.kinds.size()) << c.text;
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].kind, c.kinds[i]) << c.text;
    if (read.empty()) continue;
    EXPECT_NEAR(read[0].first, c.first, 1e-9) << c.text;
    EXPECT_NEAR(read[0].second, c.second, 1e-9) << c.text;
  }
}

TEST(WordsQuestionsValues, DegreesMinutesSecondsKeepTheirParts) {
  const std::vector<WrittenValue> read = values_of("33\xC2\xB0" "51\xE2\x80\xB2" "31\xE2\x80\xB3 S");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(read[0].angle.has_minutes && read[0].angle.has_seconds);
  EXPECT_EQ(read[0].angle.whole, 33);
  EXPECT_EQ(read[0].angle.minutes, 51);
  EXPECT_EQ(read[0].angle.seconds, 31);
  EXPECT_EQ(read[0].angle.hemisphere, 's');
}

TEST(WordsQuestionsValues, WhereALengthLiesAndWhatHowAsks) {
  const std::vector<AskToken> tokens = ask_tokenize("4 cm on a 1:25000 map, 2 km on the ground, 3 m of it");
  EXPECT_EQ(ask_located_on(tokens, 2), "map");
  EXPECT_EQ(ask_located_on(tokens, 11), "ground");
  EXPECT_EQ(ask_located_on(tokens, 16), "");

  std::vector<AskToken> far = ask_tokenize("how far is it, how long is it, how long does it take");
  ask_name_asked_quantity(far);
  EXPECT_EQ(far[1].lower, "distance");
  EXPECT_EQ(far[6].lower, "long");  // a time is asked later in the question: no length is named
}

}  // namespace
