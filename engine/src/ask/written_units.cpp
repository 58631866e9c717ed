/*
 * Turns the word or words that follow a number in a sentence into a unit symbol, and turns such a
 * symbol into the engine's Unit with its dimension and factor. A word is carried in two forms: the
 * lower form finds a row in the tables, and the typed form settles what case alone can tell, such
 * as "m" from "M". written_unit_at reads the word table first, then the spelled-out names, then
 * asks units_parse. written_engine_unit takes the symbol on from there, adding four units defined
 * here by a factor to those units_parse knows. The only state is constant tables and one dimension
 * built on first use, so calls may come in any order.
 */
#include "ask/written_values.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"

namespace telvar {

namespace {

// Each row gives a lower-case word, the symbol it stands for and the rule that decides how the
// typed form or the next word changes the result. Keys are compared with WrittenWord::lower, so a
// key with a capital would not match lowered text, and one longer than k_longest_unit_word bytes
// would never be reached. AsTyped rows leave the symbol empty because the typed text itself
// becomes the unit.
constexpr WrittenUnitWordRow k_unit_words[] = {
    {"ohm", "ohm", WrittenUnitRule::Plain},
    {"ohms", "ohm", WrittenUnitRule::Plain},
    {"\u03c9", "ohm", WrittenUnitRule::Plain},
    {"kohm", "kohm", WrittenUnitRule::Plain},
    {"kohms", "kohm", WrittenUnitRule::Plain},
    {"kilohm", "kohm", WrittenUnitRule::Plain},
    {"kilohms", "kohm", WrittenUnitRule::Plain},
    {"kiloohm", "kohm", WrittenUnitRule::Plain},
    {"kiloohms", "kohm", WrittenUnitRule::Plain},
    {"k\u03c9", "kohm", WrittenUnitRule::Plain},
    {"meg", "Mohm", WrittenUnitRule::Mega},
    {"megohm", "Mohm", WrittenUnitRule::Mega},
    {"megohms", "Mohm", WrittenUnitRule::Mega},
    {"megaohm", "Mohm", WrittenUnitRule::Mega},
    {"megaohms", "Mohm", WrittenUnitRule::Mega},
    {"m\u03c9", "Mohm", WrittenUnitRule::Mega},
    {"mohm", "Mohm", WrittenUnitRule::MohmCase},
    {"mohms", "Mohm", WrittenUnitRule::MohmCase},
    {"milliohm", "mohm", WrittenUnitRule::Plain},
    {"milliohms", "mohm", WrittenUnitRule::Plain},
    {"k", "kohm", WrittenUnitRule::Kilo},
    {"kilo", "kohm", WrittenUnitRule::Kilo},
    {"m", "Mohm", WrittenUnitRule::LetterM},
    {"v", "V", WrittenUnitRule::Plain},
    {"volt", "V", WrittenUnitRule::Plain},
    {"volts", "V", WrittenUnitRule::Plain},
    {"mv", "mV", WrittenUnitRule::Plain},
    {"millivolt", "mV", WrittenUnitRule::Plain},
    {"millivolts", "mV", WrittenUnitRule::Plain},
    {"kv", "kV", WrittenUnitRule::Plain},
    {"kilovolt", "kV", WrittenUnitRule::Plain},
    {"kilovolts", "kV", WrittenUnitRule::Plain},
    {"uv", "uV", WrittenUnitRule::Plain},
    {"\u00b5v", "uV", WrittenUnitRule::Plain},
    {"microvolt", "uV", WrittenUnitRule::Plain},
    {"microvolts", "uV", WrittenUnitRule::Plain},
    {"a", "A", WrittenUnitRule::TypedExactly},
    {"amp", "A", WrittenUnitRule::Plain},
    {"amps", "A", WrittenUnitRule::Plain},
    {"ampere", "A", WrittenUnitRule::Plain},
    {"amperes", "A", WrittenUnitRule::Plain},
    {"ma", "mA", WrittenUnitRule::Plain},
    {"milliamp", "mA", WrittenUnitRule::Plain},
    {"milliamps", "mA", WrittenUnitRule::Plain},
    {"milliampere", "mA", WrittenUnitRule::Plain},
    {"milliamperes", "mA", WrittenUnitRule::Plain},
    {"ua", "uA", WrittenUnitRule::Plain},
    {"\u00b5a", "uA", WrittenUnitRule::Plain},
    {"microamp", "uA", WrittenUnitRule::Plain},
    {"microamps", "uA", WrittenUnitRule::Plain},
    {"microampere", "uA", WrittenUnitRule::Plain},
    {"microamperes", "uA", WrittenUnitRule::Plain},
    {"na", "nA", WrittenUnitRule::TypedExactly},
    {"f", "F", WrittenUnitRule::TypedExactly},
    {"farad", "F", WrittenUnitRule::Plain},
    {"farads", "F", WrittenUnitRule::Plain},
    {"uf", "uF", WrittenUnitRule::Plain},
    {"\u00b5f", "uF", WrittenUnitRule::Plain},
    {"microfarad", "uF", WrittenUnitRule::Plain},
    {"microfarads", "uF", WrittenUnitRule::Plain},
    {"nf", "nF", WrittenUnitRule::Plain},
    {"nanofarad", "nF", WrittenUnitRule::Plain},
    {"nanofarads", "nF", WrittenUnitRule::Plain},
    {"pf", "pF", WrittenUnitRule::Plain},
    {"picofarad", "pF", WrittenUnitRule::Plain},
    {"picofarads", "pF", WrittenUnitRule::Plain},
    {"mf", "mF", WrittenUnitRule::TypedExactly},
    {"h", "H", WrittenUnitRule::TypedExactly},
    {"henry", "H", WrittenUnitRule::Plain},
    {"henrys", "H", WrittenUnitRule::Plain},
    {"henries", "H", WrittenUnitRule::Plain},
    {"mh", "mH", WrittenUnitRule::Plain},
    {"millihenry", "mH", WrittenUnitRule::Plain},
    {"millihenrys", "mH", WrittenUnitRule::Plain},
    {"millihenries", "mH", WrittenUnitRule::Plain},
    {"uh", "uH", WrittenUnitRule::Plain},
    {"\u00b5h", "uH", WrittenUnitRule::Plain},
    {"microhenry", "uH", WrittenUnitRule::Plain},
    {"microhenries", "uH", WrittenUnitRule::Plain},
    {"hz", "Hz", WrittenUnitRule::Plain},
    {"hertz", "Hz", WrittenUnitRule::Plain},
    {"khz", "kHz", WrittenUnitRule::Plain},
    {"kilohertz", "kHz", WrittenUnitRule::Plain},
    {"mhz", "MHz", WrittenUnitRule::Plain},
    {"megahertz", "MHz", WrittenUnitRule::Plain},
    {"ghz", "GHz", WrittenUnitRule::Plain},
    {"gigahertz", "GHz", WrittenUnitRule::Plain},
    {"s", "s", WrittenUnitRule::Plain},
    {"sec", "s", WrittenUnitRule::Plain},
    {"secs", "s", WrittenUnitRule::Plain},
    {"second", "s", WrittenUnitRule::Plain},
    {"seconds", "s", WrittenUnitRule::Plain},
    {"ms", "ms", WrittenUnitRule::Plain},
    {"msec", "ms", WrittenUnitRule::Plain},
    {"millisecond", "ms", WrittenUnitRule::Plain},
    {"milliseconds", "ms", WrittenUnitRule::Plain},
    {"us", "us", WrittenUnitRule::Plain},
    {"\u00b5s", "us", WrittenUnitRule::Plain},
    {"microsecond", "us", WrittenUnitRule::Plain},
    {"microseconds", "us", WrittenUnitRule::Plain},
    {"ns", "ns", WrittenUnitRule::Plain},
    {"nanosecond", "ns", WrittenUnitRule::Plain},
    {"nanoseconds", "ns", WrittenUnitRule::Plain},
    {"w", "W", WrittenUnitRule::Plain},
    {"watt", "W", WrittenUnitRule::Plain},
    {"watts", "W", WrittenUnitRule::Plain},
    {"kw", "kW", WrittenUnitRule::Plain},
    {"kilowatt", "kW", WrittenUnitRule::Plain},
    {"kilowatts", "kW", WrittenUnitRule::Plain},
    {"mw", "mW", WrittenUnitRule::TypedExactly},
    {"milliwatt", "mW", WrittenUnitRule::Plain},
    {"milliwatts", "mW", WrittenUnitRule::Plain},
    {"deg", "deg", WrittenUnitRule::Plain},
    {"degree", "deg", WrittenUnitRule::Plain},
    {"degrees", "deg", WrittenUnitRule::Plain},
    {"\u00b0", "deg", WrittenUnitRule::Plain},
    {"rad", "rad", WrittenUnitRule::Plain},
    {"radian", "rad", WrittenUnitRule::Plain},
    {"radians", "rad", WrittenUnitRule::Plain},
    {"rad/s", "rad/s", WrittenUnitRule::Plain},
    {"%", "%", WrittenUnitRule::Plain},
    {"percent", "%", WrittenUnitRule::Plain},
    {"per", "%", WrittenUnitRule::PerCent},
    {"g", "", WrittenUnitRule::AsTyped},
    {"j", "", WrittenUnitRule::AsTyped},
    {"l", "", WrittenUnitRule::AsTyped},
    {"n", "", WrittenUnitRule::AsTyped},
    {"kg", "", WrittenUnitRule::AsTyped},
    {"mg", "", WrittenUnitRule::AsTyped},
    {"km", "", WrittenUnitRule::AsTyped},
    {"cm", "", WrittenUnitRule::AsTyped},
    {"mm", "", WrittenUnitRule::AsTyped},
    {"kn", "", WrittenUnitRule::AsTyped},
    {"kj", "", WrittenUnitRule::AsTyped},
    {"mj", "", WrittenUnitRule::AsTyped},
    {"pa", "", WrittenUnitRule::AsTyped},
    {"ml", "", WrittenUnitRule::AsTyped},
    {"ev", "", WrittenUnitRule::AsTyped},
    {"nm", "", WrittenUnitRule::AsTyped},
    {"lb", "", WrittenUnitRule::AsTyped},
    {"ft", "", WrittenUnitRule::AsTyped},
    {"m/s", "", WrittenUnitRule::AsTyped},
    {"mph", "", WrittenUnitRule::AsTyped},
    {"kpa", "", WrittenUnitRule::AsTyped},
    {"mpa", "", WrittenUnitRule::AsTyped},
    {"bar", "", WrittenUnitRule::AsTyped},
    {"atm", "", WrittenUnitRule::AsTyped},
    {"\u00b0c", "", WrittenUnitRule::AsTyped},
    {"\u00b0f", "", WrittenUnitRule::AsTyped},
    {"mol", "", WrittenUnitRule::AsTyped},
    {"kev", "", WrittenUnitRule::AsTyped},
    {"mev", "", WrittenUnitRule::AsTyped},
    {"rpm", "", WrittenUnitRule::AsTyped},
    {"cal", "", WrittenUnitRule::AsTyped},
    {"kwh", "", WrittenUnitRule::AsTyped},
    {"m/s2", "", WrittenUnitRule::AsTyped},
    {"km/h", "", WrittenUnitRule::AsTyped},
    {"kcal", "", WrittenUnitRule::AsTyped},
    {"m/s^2", "", WrittenUnitRule::AsTyped},
};

// Symbol, base symbol and the factor that takes a value to the base: 5 mV is 5 * 0.001 = 0.005 V.
// Case matters here, as "mohm" is 0.001 ohm and "Mohm" is 1e6 ohm.
constexpr WrittenUnitSymbolRow k_unit_symbols[] = {
    {"A", "A", 1},         {"F", "F", 1},          {"H", "H", 1},        {"V", "V", 1},
    {"W", "W", 1},         {"s", "s", 1},          {"Hz", "Hz", 1},      {"ohm", "ohm", 1},
    {"deg", "deg", 1},     {"rad", "rad", 1},      {"uV", "V", 1e-6},    {"mV", "V", 0.001},
    {"kV", "V", 1000},     {"nA", "A", 1e-9},      {"uA", "A", 1e-6},    {"mA", "A", 0.001},
    {"pF", "F", 1e-12},    {"nF", "F", 1e-9},      {"uF", "F", 1e-6},    {"mF", "F", 0.001},
    {"uH", "H", 1e-6},     {"mH", "H", 0.001},     {"ns", "s", 1e-9},    {"us", "s", 1e-6},
    {"ms", "s", 0.001},    {"mW", "W", 0.001},     {"kW", "W", 1000},    {"kHz", "Hz", 1000},
    {"MHz", "Hz", 1e6},    {"GHz", "Hz", 1e9},     {"mohm", "ohm", 0.001}, {"kohm", "ohm", 1000},
    {"Mohm", "ohm", 1e6},
};

// The spelled-out names of the units that places on the Earth are measured in, and the symbols the
// engine has none for; read after the table above has no row for the word. A second word, when given,
// must follow ("nautical mile").
struct NamedUnit {
  // Compared with the lower form, so it must be written in lower case.
  std::string_view word;
  // Empty when the first word is enough; otherwise the lower form of the word that has to come
  // right after it.
  std::string_view next;
  // The symbol handed on to written_engine_unit, which either finds it in written_unit_in_terms_of
  // or passes it to units_parse.
  std::string_view unit;
};
// Rows may share a first word and differ in the second, as "nautical mile" and "nautical miles"
// do, so the search goes on to the next row when the second word does not fit. A word that also
// has a row in k_unit_words never gets here: "nm" is settled there, while "nanometre" is settled
// here.
constexpr NamedUnit k_named_units[] = {
    {"metre", "", "m"},          {"metres", "", "m"},          {"meter", "", "m"},
    {"meters", "", "m"},         {"kilometre", "", "km"},      {"kilometres", "", "km"},
    {"kilometer", "", "km"},     {"kilometers", "", "km"},     {"kms", "", "km"},     {"centimetre", "", "cm"},
    {"centimetres", "", "cm"},   {"centimeter", "", "cm"},     {"centimeters", "", "cm"},
    {"millimetre", "", "mm"},    {"millimetres", "", "mm"},    {"millimeter", "", "mm"},
    {"millimeters", "", "mm"},   {"mile", "", "mi"},           {"miles", "", "mi"},
    {"foot", "", "ft"},          {"feet", "", "ft"},           {"yard", "", "yd"},
    {"yards", "", "yd"},         {"nautical", "mile", "nmi"},  {"nautical", "miles", "nmi"},
    {"nmi", "", "nmi"},          {"statute", "mile", "mi"},    {"statute", "miles", "mi"},
    {"arc", "minute", "arcmin"},  {"arc", "minutes", "arcmin"},
    {"arcminute", "", "arcmin"}, {"arcminutes", "", "arcmin"}, {"arcmin", "", "arcmin"},
    {"arc", "second", "arcsec"}, {"arc", "seconds", "arcsec"}, {"arcsecond", "", "arcsec"},
    {"arcseconds", "", "arcsec"}, {"arcsec", "", "arcsec"},   {"inch", "", "inch"},
    {"inches", "", "inch"},      {"micrometre", "", "um"},     {"micrometres", "", "um"},
    {"micrometer", "", "um"},    {"micrometers", "", "um"},    {"micron", "", "um"},
    {"microns", "", "um"},       {"nanometre", "", "nm"},      {"nanometres", "", "nm"},
    {"nanometer", "", "nm"},     {"nanometers", "", "nm"},     {"kelvin", "", "K"},
    {"kelvins", "", "K"},
};

// One of these is one unit times the factor: 2 nmi is 2 * 1852 = 3704 m. The unit named must be
// one that units_parse reads.
constexpr WrittenUnitInTermsOf k_nmi{"m", 1852};
// The 1.0 keeps the division in floating point; 1 / 60 in integers would be 0.
constexpr WrittenUnitInTermsOf k_arcmin{"deg", 1.0 / 60};
constexpr WrittenUnitInTermsOf k_arcsec{"deg", 1.0 / 3600};
constexpr WrittenUnitInTermsOf k_inch{"m", 0.0254};

// A word the engine reads as a unit symbol on its own ("mi", "yd", "rev"): letters and the unit signs only.
bool engine_symbol_word(std::string_view typed) {
  // The size is in bytes, so a sign outside ASCII counts for more than one.
  if (typed.empty() || typed.size() > 12) return false;
  // Digits, "/", "^" and "%" fail this test, so compound forms such as "m/s" are read only if they
  // have a row in k_unit_words.
  const bool plain = std::all_of(typed.begin(), typed.end(), [](char c) {
    // Bytes from 0x80 up belong to UTF-8 sequences such as the degree sign. The cast is needed
    // because char may be signed, and those bytes would then compare as negative.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
  });
  return plain && units_parse(typed).ok();
}

// Longer lower forms are never units.
constexpr std::size_t k_longest_unit_word = 12;

// Expects the lower form. The third spelling is the small omega, which is what the capital ohm
// sign becomes once lowered.
bool ohm_word(std::string_view lower) { return lower == "ohm" || lower == "ohms" || lower == "\u03c9"; }

}  // namespace

// Both forms are kept since lowering loses information: "MW" and "mW" share the lower form "mw"
// and only the typed text tells them apart.
WrittenWord written_word(std::string_view typed) { return {unicode::lower(typed), std::string(typed)}; }

// A guess from the shape of the word, without asking any unit table: "furlongs" passes although no
// row names it, and "please" fails because it is in the list below. A true result therefore does
// not mean that written_unit_at can read the word.
bool written_looks_like_unit(const WrittenWord& word) {
  const std::string& w = word.lower;
  // Single letters are turned down here, even those that are units, such as "m" or "v".
  if (w.size() < 2 || w.size() > k_longest_unit_word) return false;
  // Only ASCII letters pass, so "m2", "rad/s" and words with a micro or degree sign are turned
  // down too.
  if (!std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return false;
  if (w.ends_with("ly")) return false;  // "quickly": no unit is an adverb
  // The words that follow a value in a sentence without being its unit.
  static constexpr std::string_view k_not_units[] = {
      "and", "then", "for", "to", "as", "now", "please", "instead", "again", "the", "a", "an", "of", "in", "on",
      "at", "from", "with", "by", "or", "but", "so", "too", "also", "only", "each", "per", "more", "less", "times",
      "is", "are", "be", "it", "that", "this", "into", "over", "under", "up", "down", "away", "plz", "pls", "thanks",
      "north", "south", "east", "west", "ok", "okay", "here", "there", "both", "all", "after", "before", "while",
      "apart", "long", "wide", "high", "deep", "away", "out", "off", "later", "first", "last", "next", "pixels",
      "pixel", "points", "point", "nodes", "node", "cells", "cell", "items", "rows", "columns", "steps", "iterations",
      "characters", "chars", "digits", "classes", "bins", "neighbours", "neighbors", "zoom", "level"};
  return std::find(std::begin(k_not_units), std::end(k_not_units), w) == std::end(k_not_units);
}

// Lists units of the same dimension as the given one, joined by ", ", for example "m/s, km/h" for
// a speed. The given unit may appear in its own list. The result is empty when the engine cannot
// read the unit.
std::string written_units_like(std::string_view unit) {
  const std::optional<Unit> own = written_engine_unit(unit);
  if (!own) return "";
  // The engine's units of lengths and angles first, as inputs here are mostly those; then the table.
  static constexpr std::string_view k_offered[] = {"m", "km", "cm", "mm", "mi", "nmi", "ft", "yd", "deg", "rad",
                                                   "arcmin", "arcsec", "s", "min", "h", "day", "m/s", "km/h",
                                                   "kg", "g", "t", "Pa", "kPa", "K", "°C", "%"};
  std::string out;
  std::size_t count = 0;
  for (std::string_view u : k_offered) {
    const std::optional<Unit> other = written_engine_unit(u);
    // An offered symbol that the engine cannot read is passed over, not treated as an error. At
    // most eight are listed, taken in the order of k_offered, so that order decides which ones a
    // long list keeps.
    if (!other || other->dimension != own->dimension || count == 8) continue;
    out += (out.empty() ? "" : ", ") + std::string(u);
    ++count;
  }
  return out;
}

// The span points at a constant table with static storage, so callers may keep it for as long as
// the program runs.
std::span<const WrittenUnitWordRow> written_unit_words() { return k_unit_words; }
std::span<const WrittenUnitSymbolRow> written_unit_symbols() { return k_unit_symbols; }

// The text keeps its typed case, since units_parse gets it as it stands; the 1 is the number of
// words used.
WrittenUnit written_unit_as_typed(std::string_view text) { return {std::string(text), 1}; }

// Meant for the word after an "M" the caller has already seen, which is why it reports two words
// used: "M" and the ohm word.
std::optional<WrittenUnit> written_mega_ohm_after(const WrittenWord& next) {
  if (!ohm_word(next.lower)) return std::nullopt;
  return WrittenUnit{"Mohm", 2};
}

// Reads the unit that starts at index and says how many words it took, one or two, so that the
// caller can step past it. In "5 M ohm" index 1 gives "Mohm" with two words used. An index past
// the end gives nothing, which lets written_number_at ask even when the number is the last word.
std::optional<WrittenUnit> written_unit_at(const std::vector<WrittenWord>& words, std::size_t index) {
  if (index >= words.size()) return std::nullopt;
  const WrittenWord& word = words[index];
  if (word.lower.size() > k_longest_unit_word) return std::nullopt;
  const WrittenUnitWordRow* row = nullptr;
  // The first matching row wins; the test on row keeps a later duplicate from replacing it.
  for (const WrittenUnitWordRow& candidate : k_unit_words)
    if (!row && candidate.word == word.lower) row = &candidate;
  // Null at the last word, so each rule that looks ahead has to test it first.
  const WrittenWord* next = index + 1 < words.size() ? &words[index + 1] : nullptr;
  if (!row) {
    for (const NamedUnit& named : k_named_units) {
      if (named.word != word.lower) continue;
      if (named.next.empty()) return WrittenUnit{std::string(named.unit), 1};
      // A first word without its partner, such as "nautical" alone, matches nothing here and goes
      // on to the engine's own symbols below.
      if (next && next->lower == named.next) return WrittenUnit{std::string(named.unit), 2};
    }
    // The typed form is tried, not the lower one, because case can change which unit a symbol
    // means.
    if (engine_symbol_word(word.typed)) return written_unit_as_typed(word.typed);
    return std::nullopt;
  }
  const WrittenUnit unit{std::string(row->unit), 1};
  switch (row->rule) {
    // Case is ignored for these rows: "khz" and "KHZ" both give "kHz".
    case WrittenUnitRule::Plain:
      return unit;
    case WrittenUnitRule::TypedExactly:
      // The lower form "a" covers both the article and the ampere, so "5 A" is a current and "5 a"
      // has no unit. In the same way "MW" is refused instead of being read as "mW", which would be
      // wrong by a factor of 1e9. A refusal ends the search here; the engine's symbols are not
      // tried.
      if (word.typed != row->unit) return std::nullopt;
      return unit;
    case WrittenUnitRule::AsTyped:
      return written_unit_as_typed(word.typed);
    case WrittenUnitRule::Mega:
      // With a small m and a capital omega this is a milliohm, yet it lowers to the same key as
      // the megohm. Giving "Mohm" would make the value 1e9 times too large.
      if (word.typed == "m\u03a9") return std::nullopt;
      return unit;
    case WrittenUnitRule::MohmCase:
      // The first typed letter decides and the row's own symbol is not used: "Mohms" gives "Mohm",
      // "mohms" gives "mohm".
      return WrittenUnit{word.typed.starts_with('M') ? "Mohm" : "mohm", 1};
    case WrittenUnitRule::Kilo:
      // "4.7 k ohm" takes both words and gives "kohm"; "4.7 k" gives the bare "k", not the row's
      // "kohm", as nothing has named the ohm.
      if (next && ohm_word(next->lower)) return WrittenUnit{"kohm", 2};
      return WrittenUnit{"k", 1};
    case WrittenUnitRule::LetterM:
      // A small "m" stays "m", the symbol the metre rows use. Only the capital goes on to mean
      // mega, as "Mohm" before an ohm word and as a bare "M" otherwise.
      if (word.typed != "M") return written_unit_as_typed(word.typed);
      if (next)
        if (auto mega = written_mega_ohm_after(*next)) return mega;
      return WrittenUnit{"M", 1};
    case WrittenUnitRule::PerCent:
      // "per cent" takes two words. Any other "per", as in "5 per second", is not a unit.
      if (next && next->lower == "cent") return WrittenUnit{"%", 2};
      return std::nullopt;
  }
  return std::nullopt;
}

// Matches the exact symbols that k_named_units gives, case included. Nothing is returned for a
// unit that units_parse is to read by itself.
std::optional<WrittenUnitInTermsOf> written_unit_in_terms_of(std::string_view text) {
  if (text == "nmi") return k_nmi;
  if (text == "arcmin") return k_arcmin;
  if (text == "arcsec") return k_arcsec;
  if (text == "inch") return k_inch;
  return std::nullopt;
}

// The one way from a symbol to a Unit for the functions below. For "nmi" it reads "m" and
// multiplies its factor by 1852.
std::optional<Unit> written_engine_unit(std::string_view text) {
  if (const auto in_terms = written_unit_in_terms_of(text)) {
    // This call goes one level deep and no further, because "m" and "deg" are not themselves
    // defined in terms of another unit. A new entry that named itself, directly or through
    // another, would never return.
    std::optional<Unit> unit = written_engine_unit(in_terms->unit);
    if (unit) unit->factor *= in_terms->factor;
    return unit;
  }
  Result<Unit> unit = units_parse(text);
  // Why the parse failed is dropped here; callers learn only that there is no such unit.
  if (!unit) return std::nullopt;
  return *unit;
}

// Rewrites a length with a trailing 2 or 3 as a power: "m2" becomes "m^2" and "km3" becomes
// "km^3".
std::optional<std::string> written_length_power(std::string_view typed) {
  // At least two characters are needed so that a base is left once the digit is cut off.
  if (typed.size() < 2 || (typed.back() != '2' && typed.back() != '3')) return std::nullopt;
  const std::string_view base = typed.substr(0, typed.size() - 1);
  // Letters only, so "m/s2" is not mistaken for a power of a length, and "m^2", already in the
  // right form, is left to the engine.
  if (!std::all_of(base.begin(), base.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }))
    return std::nullopt;
  const std::optional<Unit> length = written_engine_unit(base);
  // Without this "s2" would turn into "s^2"; only lengths are written this way.
  if (!length || !written_is_length_unit(*length)) return std::nullopt;
  return std::string(base) + "^" + typed.back();
}

// Tries three readings and keeps the first that the engine accepts: the word as in a sentence, a
// length with a power, and the typed text as it stands. "m2" fails the first, as a digit is not
// allowed in engine_symbol_word, and becomes "m^2" in the second. "h" is refused as a henry by its
// typed case and so reaches the engine unchanged in the third.
std::optional<Unit> written_unit_word(std::string_view typed) {
  if (const std::optional<WrittenUnit> written = written_unit_at({written_word(typed)}, 0);
      written && written->used == 1)
    if (std::optional<Unit> unit = written_engine_unit(written->text)) return unit;
  if (const std::optional<std::string> power = written_length_power(typed)) return written_engine_unit(*power);
  return written_engine_unit(typed);
}

// True for radians to the first power with no offset. The factor is not looked at, so degrees and
// arcminutes pass, while "rad/s" has another dimension and does not.
bool written_is_angle_unit(const Unit& unit) {
  Dimension angle;
  angle[BaseDim::Rad] = Ratio{1, 1};
  return unit.dimension == angle && unit.offset == 0;
}

// The unit must be an angle; this is not checked here, so callers test it with
// written_is_angle_unit.
double written_in_degrees(double value, const Unit& unit) {
  // Through radians 30° comes back as 29.999999999999996; a whole part of 3600 of a degree divides exactly.
  const double seconds = unit.factor / k_written_degree * 3600;
  // Rounding takes out the float noise in the factor. An arcminute gives 60, and 90 of them become
  // 90 / (3600 / 60) = 1.5 degrees.
  const double whole = std::round(seconds);
  // The lower bound keeps 0 out of the fmod and the division. The fmod test makes sure 3600 /
  // whole is a whole number, without which the division would gain nothing. A radian is about
  // 206265 seconds, above the upper bound, and takes the general formula below.
  if (whole >= 1 && whole <= 3600 && std::fabs(seconds - whole) < 1e-9 * whole && std::fmod(3600, whole) == 0)
    return value / (3600 / whole);
  return value * unit.factor / k_written_degree;
}

// Built on the first call and kept until the program ends, so the reference stays valid; C++ makes
// this initialisation happen once even when threads race to it.
const Dimension& written_length_dimension() {
  static const Dimension length = [] {
    Dimension d;
    d[BaseDim::M] = Ratio{1, 1};
    return d;
  }();
  return length;
}

// Compares the dimension alone, so any factor passes: "km" and "ft" are lengths, "m^2" is not.
bool written_is_length_unit(const Unit& unit) { return unit.dimension == written_length_dimension(); }

// Looks up the exact symbol, case included, and gives its base and factor: "uF" gives "F" and
// 1e-6. A base symbol gives itself with factor 1. Symbols without a row, such as "%", "rad/s" or a
// bare "k", give nothing.
std::optional<WrittenUnitSymbol> written_unit_symbol(std::string_view unit) {
  for (const WrittenUnitSymbolRow& row : k_unit_symbols)
    if (row.unit == unit) return WrittenUnitSymbol{std::string(row.base), row.factor};
  return std::nullopt;
}

}  // namespace telvar
