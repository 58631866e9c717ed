// Values whose way of writing tells what they are, whatever words stand around them: a point as a
// latitude and a longitude ("51.5, -0.12", "40.71 N 74.01 W"), a lone latitude or longitude ("45 degrees
// north"), an angle in degrees, minutes and seconds, a scale "1:25000", a span of longitude ("one degree
// of longitude") and a length said to lie on something ("5 cm on the map"). Pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ask/token.h"

namespace telvar {

enum class AskMeantKind : std::uint8_t { Point, Latitude, Longitude, Angle, Scale, LongitudeSpan };

struct AskMeantValue {
  AskMeantKind kind = AskMeantKind::Point;
  double first = 0.0;   // latitude of a point, the angle, the scale denominator, the span
  double second = 0.0;  // longitude of a point
  // An angle written in degrees, minutes and seconds, as written; the hemisphere letter when one is.
  double degrees = 0.0, minutes = 0.0, seconds = 0.0;
  std::string hemisphere;
  bool sexagesimal = false;
  std::size_t begin = 0, end = 0;  // the tokens [begin, end) it spans
  std::string text;                // as written, for messages
};

// Every such value of the question, in order, none overlapping another.
std::vector<AskMeantValue> ask_meant_values(const std::vector<AskToken>& tokens);

// The word after "on" (or "in") that follows the value ending before `after`: "5 cm on the map" gives
// "map"; articles, numbers and signs between are passed over. Empty when there is none.
std::string ask_located_on(const std::vector<AskToken>& tokens, std::size_t after);

// "how far" asks for a distance and "how long" (of no time) for a length: the question's tokens with
// those words put in the quantity's name, so that ranking and the asked output meet the outputs' words.
void ask_name_asked_quantity(std::vector<AskToken>& tokens);

}  // namespace telvar
