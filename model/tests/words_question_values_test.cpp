// Values in questions written as people write them reach their inputs as written: a degree value
// unchanged, a height beside its point, a pair of parallels, a network's edges, a window of elevations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ask/ask.h"
#include "base/json.h"
#include "runner/registration.h"

using namespace telvar;

namespace {

const Json* input_of(const Json& result, const char* symbol) {
  const Json* inputs = result.find("inputs");
  return inputs ? inputs->find(symbol) : nullptr;
}

struct InputCase {
  const char* question;
  const char* symbol;
  const char* want;  // the input as JSON text
};

void expect_inputs(const std::vector<InputCase>& cases) {
  const Model& model = model::model_get();
  for (const InputCase& c : cases) {
    const Json result = ask_question(model, c.question);
    const Json* got = input_of(result, c.symbol);
    ASSERT_NE(got, nullptr) << c.question << "\n" << json_write(result);
    EXPECT_EQ(json_write(*got), c.want) << c.question << ": " << c.symbol;
  }
}

// A degree value goes to the input exactly as written, not by way of radians.
TEST(WordsQuestionValues, DegreesReachTheInputAsWritten) {
  expect_inputs({
      {"What is the meridional radius of curvature M of the WGS84 ellipsoid at 30\xC2\xB0 latitude?", "lat", "30.0"},
      {"radii of curvature at 30 degrees latitude on WGS84", "lat", "30.0"},
      {"Sailing from 20 N 150 W, keep a bearing of 60\xC2\xB0 for 300 nautical miles: what latitude do I reach?",
       "bearing", "60.0"},
      {"geodesic destination from -33.8688, 151.2093, azimuth 250\xC2\xB0, distance 1500 km", "azimuth", "250.0"},
      {"radii of curvature at 2700 arcmin latitude on WGS84", "lat", "45.0"},
  });
}

// A height written beside its point, by a letter, by "=", or as "on the ellipsoid", goes to that point's
// height; a bare longitude after a lettered latitude completes the point.
TEST(WordsQuestionValues, HeightsAndLongitudesBesideTheirPoint) {
  expect_inputs({
      {"From London (51.5 N, 0.0, on the ellipsoid) how high above the horizon is a geostationary satellite over "
       "0\xC2\xB0" "N 10\xC2\xB0" "E at 35,786 km ellipsoidal height? Elevation angle please.",
       "lon0", "0.0"},
      {"From London (51.5 N, 0.0, on the ellipsoid) how high above the horizon is a geostationary satellite over "
       "0\xC2\xB0" "N 10\xC2\xB0" "E at 35,786 km ellipsoidal height? Elevation angle please.",
       "h0", "\"0 m\""},
      {"ECEF coordinates of 45.5 N, 10.0, on the ellipsoid?", "h", "\"0 m\""},
      {"With a local ENU origin at the Eiffel Tower base (48.8584, 2.2945, h 0 m), how far east is a point at "
       "48.8606, 2.3376, h 35 m?",
       "h", "\"35 m\""},
      {"origin Lyon (45.764, 4.8357, h = 170 m): what is the ENU east of Grenoble (45.1885 N, 5.7245, h = 212 m)?",
       "h0", "\"170 m\""},
      {"origin Lyon (45.764, 4.8357, h = 170 m): what is the ENU east of Grenoble (45.1885 N, 5.7245, h = 212 m)?",
       "h", "\"212 m\""},
  });
}

// A unit that an input's meaning states ("spectral radiance (W/(m^2 sr um))") is read after its number
// in the ways it is typed, and a unit word spelt out reaches its input.
TEST(WordsQuestionValues, UnitsTheMeaningStatesAndUnitWords) {
  expect_inputs({
      {"Thermal band radiance 8.9 W/(m\xC2\xB2 sr \xC2\xB5m) with K1 = 774.8853 and K2 = 1321.0789 \xE2\x80\x94 "
       "brightness temperature in kelvin?",
       "radiance", "8.9"},
      {"brightness temperature for a radiance of 10.2 W/(m^2\xC2\xB7sr\xC2\xB7\xC2\xB5m), K1 774.8853 W/(m^2 sr um), "
       "K2 1321.0789 K",
       "K2", "1321.0789"},
      {"brightness temperature with K1 = 774.8853, K2 = 1321.0789 kelvin and a radiance of 7.1 W/(m2 sr um)",
       "radiance", "7.1"},
      {"A camera with 4.4 micrometre pixels and a 24 mm lens flies 100 m above ground. Ground sample distance?",
       "pixel_pitch", "\"4.4 um\""},
      {"ground sample distance with 3.9 micron pixels, 8.8 mm focal length, 4000 pixels across, at 120 m",
       "pixel_pitch", "\"3.9 um\""},
  });
  // A unit of another quantity on the radiance is no radiance.
  const Json watts =
      ask_question(model::model_get(), "brightness temperature for 8.9 W with K1 = 774.8853 and K2 = 1321.0789");
  EXPECT_EQ(input_of(watts, "radiance"), nullptr) << json_write(watts);
}

// Networks written as weights after "is", ":" or "=", as chains of nodes, with their nodes' coordinates
// in brackets and the route's ends after "from" and "to".
TEST(WordsQuestionValues, NetworksAsPeopleWriteThem) {
  expect_inputs({
      {"Road network: 0-1 is 4, 1-2 is 2, 2-3 is 5, 0-3 is 9, 1-3 is 6. What's the total Shimbel index?", "edges",
       "\"0-1 4; 1-2 2; 2-3 5; 0-3 9; 1-3 6\""},
      {"shimbel index of the network with edges 0-1 = 3, 1-2 = 4, 2-0 = 5", "edges", "\"0-1 3; 1-2 4; 2-0 5\""},
      {"service area from node 0 with cutoff 6 on roads 0-1: 2, 1-2: 3, 2-3: 4", "edges", "\"0-1 2; 1-2 3; 2-3 4\""},
      {"circuity between nodes 0 and 2: coordinates (0, 0), (1, 1), (2, 0), streets 0-1-2", "edges", "\"0-1; 1-2\""},
      {"circuity between nodes 0 and 2: coordinates (0, 0), (1, 1), (2, 0), streets 0-1-2", "coords",
       "[[0.0,0.0],[1.0,1.0],[2.0,0.0]]"},
      {"detour index from 1 to 3 on streets 0-1, 1-2, 2-3 with nodes at (0,0), (1,0), (1,1), (2,1)", "origin", "1.0"},
      {"detour index from 1 to 3 on streets 0-1, 1-2, 2-3 with nodes at (0,0), (1,0), (1,1), (2,1)", "destination",
       "3.0"},
  });
}

// Three runs of three numbers are the rows of a 3 x 3 window, north first whichever side is written first.
TEST(WordsQuestionValues, WindowRowsAsWritten) {
  expect_inputs({
      {"3x3 DEM window, north row 50 52 55, middle 48 50 53, south row 45 47 50, 10 m cells: slope in degrees by "
       "Horn's method?",
       "window", "[[50.0,52.0,55.0],[48.0,50.0,53.0],[45.0,47.0,50.0]]"},
      {"Horn slope of the window with south row 45 47 50, middle row 48 50 53 and north row 50 52 55, cell size 10 m",
       "window", "[[50.0,52.0,55.0],[48.0,50.0,53.0],[45.0,47.0,50.0]]"},
      {"terrain ruggedness index of the elevations 10 12 14 / 11 13 15 / 12 14 16", "window",
       "[[10.0,12.0,14.0],[11.0,13.0,15.0],[12.0,14.0,16.0]]"},
  });
  // Two runs, or runs of another length, are no 3 x 3 window.
  for (const char* question : {"Horn slope of the window 50 52 55, 48 50 53 with 10 m cells",
                               "Horn slope of the window 50 52 55 56, 48 50 53 54, 45 47 50 51 with 10 m cells"}) {
    const Json result = ask_question(model::model_get(), question);
    EXPECT_EQ(input_of(result, "window"), nullptr) << question << "\n" << json_write(result);
  }
}

}  // namespace
