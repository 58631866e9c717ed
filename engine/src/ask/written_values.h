// Values as people write them, read the same way by the question reader and by the window's sentence
// reader: a number with its unit ("9.81 m/s^2", "five km", "2 nautical miles"), a list of numbers written
// as one group ("(1, 2, 3)", "[[1,2],[3,4]]"), angles in degrees, minutes and seconds with or without a
// hemisphere ("48°51'24\"N", "48 deg 51 min 24 sec", "33 degrees south"), coordinate pairs with an
// optional place name before them ("Oslo 59.91 N 10.75 E", "51.5074, -0.1278"), scales ("1:25 000",
// "RF 1/10000") and ranges ("from 30 degrees south to 30 degrees north"); and the rules by which a written
// value counts as equal to a documented one. Units are the engine's (solve/units); the words here only
// name them. Pure functions, safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ask/token.h"
#include "base/json.h"
#include "solve/units.h"

namespace telvar {

struct AskUnitReading {
  std::string unit_text;     // the unit's tokens joined as written
  std::size_t token_count;   // tokens after the number that the unit spans, 1 to 7
  Unit unit;
};

// The longest unit text that the unit parser accepts within the seven tokens after `number_index`.
// Then a unit written out ("nautical miles", "inches") as the word tables read it.
std::optional<AskUnitReading> ask_read_unit_after(const std::vector<AskToken>& tokens, std::size_t number_index);
// A number with its unit as the engine reads it: "300 nmi" becomes "555600 m".
std::string ask_quantity_text(const AskToken& number, const AskUnitReading& unit);

// A list of numbers at most three levels deep, at most 2000 items per list; outer parentheses count as
// brackets. JSON first, then a lenient reader that allows "[1, 2,]" and "[+5, .5, 5.]".
std::optional<Json> ask_parse_number_list(std::string_view text);
std::optional<Json> ask_parse_bracket_list(const std::u32string& chars, std::size_t& pos, std::size_t depth);
bool ask_json_is_number_array(const Json& value, std::size_t depth);

bool ask_numbers_close(double a, double b);
// Numbers by their texts and arrays item by item; strings, booleans, nulls and objects are never close.
bool ask_json_values_close(const Json& a, const Json& b);
bool ask_dims_equal(const Dimension& a, const Dimension& b);
bool ask_dims_dimensionless(const Dimension& d);

// --- Values in words ---

// One word of a sentence: `lower` is what every test compares, `typed` is what goes into an action.
struct WrittenWord {
  std::string lower;
  std::string typed;
};
using WrittenWords = std::vector<WrittenWord>;

// A word from its typed form, with its full Unicode lower-casing.
WrittenWord written_word(std::string_view typed);

// A unit written after a number in words or symbols ("kilometres", "nautical miles", "kilohms", "µF",
// "per cent"): the engine's short unit text, or a bare prefix "k" or "M" that takes the input's unit.
struct WrittenUnit {
  std::string text;    // never empty
  std::size_t used;    // 1 or 2 words
};

struct WrittenUnitSymbol {
  std::string base;
  double factor;       // a value in the unit is value × factor in the base unit
};

// How a row of the unit words turns a word into a unit.
enum class WrittenUnitRule {
  Plain,         // the row's unit
  TypedExactly,  // the row's unit, only when the word was typed as that very unit
  AsTyped,       // the word as typed
  Mega,          // "Mohm", except for a typed "mΩ" (milliohm written with the capital omega)
  MohmCase,      // "Mohm" when typed with a capital M, else "mohm"
  Kilo,          // "kohm" over two words before an ohm word, else the bare prefix "k"
  LetterM,       // "m" as typed; a capital "M" is mega: "Mohm" before an ohm word, else "M"
  PerCent,       // "%" over two words before "cent"
};

struct WrittenUnitWordRow {
  std::string_view word;  // lower form
  std::string_view unit;
  WrittenUnitRule rule;
};

struct WrittenUnitSymbolRow {
  std::string_view unit;
  std::string_view base;
  double factor;
};

// The vocabularies, in their order.
std::span<const WrittenUnitWordRow> written_unit_words();
std::span<const WrittenUnitSymbolRow> written_unit_symbols();

// The unit at word `index`, or nothing (also when there is no word there).
std::optional<WrittenUnit> written_unit_at(const WrittenWords& words, std::size_t index);
// The text itself as a unit of one word.
WrittenUnit written_unit_as_typed(std::string_view text);
// "Mohm" when the word after a capital M is an ohm word.
std::optional<WrittenUnit> written_mega_ohm_after(const WrittenWord& next);
// The base and factor of a short unit text, case-sensitive; nothing for an unknown text.
std::optional<WrittenUnitSymbol> written_unit_symbol(std::string_view unit);

// A unit text as the engine reads it (the reader a request's "100 km" goes through). The few units a
// sentence may name that the engine has no symbol for ("nmi", "arcmin", "arcsec") read as their
// multiple of one it has. Nothing for a text that is no unit.
std::optional<Unit> written_engine_unit(std::string_view text);
// For a unit the engine has no symbol for: the engine's unit and the factor into it ("nmi": "m", 1852).
struct WrittenUnitInTermsOf {
  std::string_view unit;
  double factor;
};
std::optional<WrittenUnitInTermsOf> written_unit_in_terms_of(std::string_view text);
// One word as a unit, written out ("kilometres") or as the engine's text ("km"); nothing for another word.
std::optional<Unit> written_unit_word(std::string_view typed);
// "km2", "m3": a length's square or cube typed without the power sign, as the engine writes it ("km^2").
std::optional<std::string> written_length_power(std::string_view typed);
// True for a unit of angle alone (deg, rad, arcmin, ...).
bool written_is_angle_unit(const Unit& unit);
// An angle in `unit` (of angle alone) in degrees: "30 deg" stays 30 as written, minutes and seconds are
// divided by 60 and 3600, not taken through radians.
double written_in_degrees(double value, const Unit& unit);
// The dimension of a length, and whether a unit measures one (m, km, nmi, ft, ...).
const Dimension& written_length_dimension();
bool written_is_length_unit(const Unit& unit);
// One degree in the engine's angle unit.
inline constexpr double k_written_degree = 0.017453292519943295;
// A word that stands after a number where a unit would ("parsecs", "furlongs"), yet is none: letters
// only, not a word of the sentence's grammar. For a refusal that names the units an input takes.
bool written_looks_like_unit(const WrittenWord& word);
// The units written out for an input in `unit`: the engine's symbols of its dimension ("m, km, mi, nmi,
// ft, yd"), at most eight.
std::string written_units_like(std::string_view unit);

// A number written in digits ("-12.5", "4.7e3") or in words ("twenty five", "a thousand", "three point one
// four", "half a"), with the unit that follows it.
struct WrittenNumber {
  std::string text;                 // as it goes into an action, never empty
  std::optional<std::string> unit;
  double value = 0;
  std::size_t used = 1;             // words taken, the unit's included
};

// A decimal number with an optional sign, point and exponent, starting with a digit or "." after the
// sign and not ending in ".".
bool written_is_numeral(std::string_view text);
struct WrittenNumberWord {
  std::string_view word;
  double value;
};
// The number words from "zero" to "ninety", in their order.
std::span<const WrittenNumberWord> written_number_words();
// The value of a number word from "zero" to "ninety".
std::optional<double> written_number_word(std::string_view word);
bool written_is_article(std::string_view word);
// The words of a number's scale, by the zeros they add; "bn" only glued to its number ("1.2bn").
struct WrittenNumberScale {
  std::string_view word;
  int zeros;
  bool glued_only;
};
std::span<const WrittenNumberScale> written_number_scales();
// A whole number spelled in English from word `at` of `count` (`lower_at(k)` is word k lowered, empty where
// there is no word): groups below a thousand ("three hundred and forty", "twenty-five", "twelve hundred",
// "a hundred"), each but the last followed by a scale word smaller than the one before ("two million five
// hundred thousand", "one thousand and five"). `words` is 0 when no number begins there.
struct WrittenSpelled {
  double value = 0;
  std::size_t words = 0;
  bool scaled = false;  // a scale word was taken ("two million")
};
WrittenSpelled written_spelled_whole(std::size_t count, const std::function<std::string_view(std::size_t)>& lower_at,
                                     std::size_t at);
// The number that begins at word `start`, with its unit, or nothing.
std::optional<WrittenNumber> written_number_at(const WrittenWords& words, std::size_t start);
// About twelve significant digits in fixed point from 0.0001 up to 1e9, else "1.5e-5" style.
std::string written_number_text(double x);

// --- Angles, pairs, scales and ranges ---

// "n", "north", "S", ...: the hemisphere letter 'n', 's', 'e' or 'w', or nothing.
std::optional<char> written_hemisphere(std::string_view lower);

// An angle in degrees: decimal degrees with "°"/"deg"/"degrees" or a hemisphere, or degrees, minutes and
// seconds in the usual writings ("48°51'24\"N", "48 51 24 N", "48 deg 51 min 24 sec", "40° 26′ 46″ N",
// "52°30'"). Signed negative by "s" and "w". `marked` tells that the words said it is an angle (a degree
// sign or word, minutes or a hemisphere), not a bare number.
struct WrittenAngle {
  double degrees = 0;
  double whole = 0, minutes = 0, seconds = 0;  // as written, the sign on `whole`
  bool has_minutes = false, has_seconds = false;
  std::optional<char> hemisphere;
  bool marked = false;
  std::size_t used = 0;
};
std::optional<WrittenAngle> written_angle_at(const WrittenWords& words, std::size_t start);

// A coordinate pair: two angles with hemispheres in either order ("40.7128 N 74.0060 W"), or two signed
// numbers apart by a comma ("51.5074, -0.1278"), latitude first; a place name may stand before it as its
// label ("Oslo 59.91 N 10.75 E"). `label` is the words before `start` that name it, when the caller asks.
struct WrittenPair {
  std::string label;        // the place name before the pair, as typed; empty when none
  std::size_t label_words = 0;
  double lat = 0;
  double lon = 0;
  bool lettered = false;  // both halves carried a hemisphere
  std::size_t used = 0;
};
std::optional<WrittenPair> written_pair_at(const WrittenWords& words, std::size_t start);

// A representative fraction: "1:25000", "1:25 000", "1 : 25,000", "1/25000", "RF 1/10000"; the denominator.
struct WrittenScale {
  double denominator = 0;
  std::size_t used = 0;
};
std::optional<WrittenScale> written_scale_at(const WrittenWords& words, std::size_t start);

// "from 30 degrees south to 30 degrees north", "between 10 and 20 km", "10 to 20": the two ends as read.
struct WrittenRange {
  WrittenNumber low;
  WrittenNumber high;
  std::size_t used = 0;
};
std::optional<WrittenRange> written_range_at(const WrittenWords& words, std::size_t start);

// --- Every value of a question ---

// What a value's writing says it is.
enum class WrittenValueKind : std::uint8_t {
  Point,          // a coordinate pair
  Latitude,       // an angle with "n" or "s"
  Longitude,      // an angle with "e" or "w"
  Angle,          // degrees and minutes (and seconds) without a hemisphere
  Scale,          // a representative fraction
  LongitudeSpan,  // "one degree of longitude", "2.5 degrees of longitude"
  Direction,      // a compass direction as degrees clockwise from north: "south-west" 225, "due east" 90
};

struct WrittenValue {
  WrittenValueKind kind = WrittenValueKind::Point;
  double first = 0;   // a point's latitude, the angle in signed degrees, the scale's denominator, the span
  double second = 0;  // a point's longitude
  WrittenAngle angle;  // the parts as written, for the three kinds of angle
  std::string label;   // a point's place name
  std::size_t begin = 0, used = 0;  // the words it spans, its label's included
};

// A compass point's direction in degrees clockwise from north ("south-west" 225), for its lower form.
std::optional<double> written_compass_point(std::string_view lower);

// Every value whose writing says what it is, in order, none overlapping another: pairs (also two decimal
// numbers side by side, "60.39 5.32", that no other number continues), angles with a hemisphere or minutes,
// scales, spans of longitude, "the equator" (latitude 0) and compass directions (the four cardinal ones
// only after "due", "bearing", "heading" or "towards", where they cannot be a hemisphere). A run of three numbers is a list, not a pair.
std::vector<WrittenValue> written_values_in(const WrittenWords& words);

// A question's tokens as the words the readers above take, a sign glued to its number joined to it;
// `first_token[w]` is the first token of word w, and `first_token[words.size()]` is tokens.size().
WrittenWords written_words_of(const std::vector<AskToken>& tokens, std::vector<std::size_t>& first_token);

// The word after "on" that follows a value ending before token `after`: "5 cm on the map" gives "map";
// articles, numbers and signs between are passed over. Empty when there is none.
std::string ask_located_on(const std::vector<AskToken>& tokens, std::size_t after);

}  // namespace telvar
