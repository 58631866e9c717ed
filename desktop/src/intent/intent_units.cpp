/*
 * Turns the word after a number into a short unit text, and turns such a text into a factor that
 * values can be converted with. A word is looked up by its lower form in a table whose rule
 * settles what letter case or the next word decides, then among spelled-out names, and last it is
 * offered to the engine's own parser. The result also says how many words it took, so that a
 * reader can step past "k ohm" as a whole. Short texts then go to a fixed symbol table or to the
 * engine, with three units expressed through units the engine has.
 */
#include "intent/intent_units.h"

#include <algorithm>

namespace telvar::desktop {

namespace {

// The first column must be in lower form, since it is compared with the word's lower form. The
// second is left empty for AsTyped rows and is not read for MohmCase, Kilo, LetterM and PerCent,
// whose cases write their own texts, so changing it there has no effect.
constexpr IntentUnitWordRow k_unit_words[] = {
    {"ohm", "ohm", IntentUnitRule::Plain},
    {"ohms", "ohm", IntentUnitRule::Plain},
    {"\u03c9", "ohm", IntentUnitRule::Plain},
    {"kohm", "kohm", IntentUnitRule::Plain},
    {"kohms", "kohm", IntentUnitRule::Plain},
    {"kilohm", "kohm", IntentUnitRule::Plain},
    {"kilohms", "kohm", IntentUnitRule::Plain},
    {"kiloohm", "kohm", IntentUnitRule::Plain},
    {"kiloohms", "kohm", IntentUnitRule::Plain},
    {"k\u03c9", "kohm", IntentUnitRule::Plain},
    {"meg", "Mohm", IntentUnitRule::Mega},
    {"megohm", "Mohm", IntentUnitRule::Mega},
    {"megohms", "Mohm", IntentUnitRule::Mega},
    {"megaohm", "Mohm", IntentUnitRule::Mega},
    {"megaohms", "Mohm", IntentUnitRule::Mega},
    {"m\u03c9", "Mohm", IntentUnitRule::Mega},
    {"mohm", "Mohm", IntentUnitRule::MohmCase},
    {"mohms", "Mohm", IntentUnitRule::MohmCase},
    {"milliohm", "mohm", IntentUnitRule::Plain},
    {"milliohms", "mohm", IntentUnitRule::Plain},
    {"k", "kohm", IntentUnitRule::Kilo},
    {"kilo", "kohm", IntentUnitRule::Kilo},
    {"m", "Mohm", IntentUnitRule::LetterM},
    {"v", "V", IntentUnitRule::Plain},
    {"volt", "V", IntentUnitRule::Plain},
    {"volts", "V", IntentUnitRule::Plain},
    {"mv", "mV", IntentUnitRule::Plain},
    {"millivolt", "mV", IntentUnitRule::Plain},
    {"millivolts", "mV", IntentUnitRule::Plain},
    {"kv", "kV", IntentUnitRule::Plain},
    {"kilovolt", "kV", IntentUnitRule::Plain},
    {"kilovolts", "kV", IntentUnitRule::Plain},
    {"uv", "uV", IntentUnitRule::Plain},
    {"\u00b5v", "uV", IntentUnitRule::Plain},
    {"microvolt", "uV", IntentUnitRule::Plain},
    {"microvolts", "uV", IntentUnitRule::Plain},
    {"a", "A", IntentUnitRule::TypedExactly},
    {"amp", "A", IntentUnitRule::Plain},
    {"amps", "A", IntentUnitRule::Plain},
    {"ampere", "A", IntentUnitRule::Plain},
    {"amperes", "A", IntentUnitRule::Plain},
    {"ma", "mA", IntentUnitRule::Plain},
    {"milliamp", "mA", IntentUnitRule::Plain},
    {"milliamps", "mA", IntentUnitRule::Plain},
    {"milliampere", "mA", IntentUnitRule::Plain},
    {"milliamperes", "mA", IntentUnitRule::Plain},
    {"ua", "uA", IntentUnitRule::Plain},
    {"\u00b5a", "uA", IntentUnitRule::Plain},
    {"microamp", "uA", IntentUnitRule::Plain},
    {"microamps", "uA", IntentUnitRule::Plain},
    {"microampere", "uA", IntentUnitRule::Plain},
    {"microamperes", "uA", IntentUnitRule::Plain},
    {"na", "nA", IntentUnitRule::TypedExactly},
    {"f", "F", IntentUnitRule::TypedExactly},
    {"farad", "F", IntentUnitRule::Plain},
    {"farads", "F", IntentUnitRule::Plain},
    {"uf", "uF", IntentUnitRule::Plain},
    {"\u00b5f", "uF", IntentUnitRule::Plain},
    {"microfarad", "uF", IntentUnitRule::Plain},
    {"microfarads", "uF", IntentUnitRule::Plain},
    {"nf", "nF", IntentUnitRule::Plain},
    {"nanofarad", "nF", IntentUnitRule::Plain},
    {"nanofarads", "nF", IntentUnitRule::Plain},
    {"pf", "pF", IntentUnitRule::Plain},
    {"picofarad", "pF", IntentUnitRule::Plain},
    {"picofarads", "pF", IntentUnitRule::Plain},
    {"mf", "mF", IntentUnitRule::TypedExactly},
    {"h", "H", IntentUnitRule::TypedExactly},
    {"henry", "H", IntentUnitRule::Plain},
    {"henrys", "H", IntentUnitRule::Plain},
    {"henries", "H", IntentUnitRule::Plain},
    {"mh", "mH", IntentUnitRule::Plain},
    {"millihenry", "mH", IntentUnitRule::Plain},
    {"millihenrys", "mH", IntentUnitRule::Plain},
    {"millihenries", "mH", IntentUnitRule::Plain},
    {"uh", "uH", IntentUnitRule::Plain},
    {"\u00b5h", "uH", IntentUnitRule::Plain},
    {"microhenry", "uH", IntentUnitRule::Plain},
    {"microhenries", "uH", IntentUnitRule::Plain},
    {"hz", "Hz", IntentUnitRule::Plain},
    {"hertz", "Hz", IntentUnitRule::Plain},
    {"khz", "kHz", IntentUnitRule::Plain},
    {"kilohertz", "kHz", IntentUnitRule::Plain},
    {"mhz", "MHz", IntentUnitRule::Plain},
    {"megahertz", "MHz", IntentUnitRule::Plain},
    {"ghz", "GHz", IntentUnitRule::Plain},
    {"gigahertz", "GHz", IntentUnitRule::Plain},
    {"s", "s", IntentUnitRule::Plain},
    {"sec", "s", IntentUnitRule::Plain},
    {"secs", "s", IntentUnitRule::Plain},
    {"second", "s", IntentUnitRule::Plain},
    {"seconds", "s", IntentUnitRule::Plain},
    {"ms", "ms", IntentUnitRule::Plain},
    {"msec", "ms", IntentUnitRule::Plain},
    {"millisecond", "ms", IntentUnitRule::Plain},
    {"milliseconds", "ms", IntentUnitRule::Plain},
    {"us", "us", IntentUnitRule::Plain},
    {"\u00b5s", "us", IntentUnitRule::Plain},
    {"microsecond", "us", IntentUnitRule::Plain},
    {"microseconds", "us", IntentUnitRule::Plain},
    {"ns", "ns", IntentUnitRule::Plain},
    {"nanosecond", "ns", IntentUnitRule::Plain},
    {"nanoseconds", "ns", IntentUnitRule::Plain},
    {"w", "W", IntentUnitRule::Plain},
    {"watt", "W", IntentUnitRule::Plain},
    {"watts", "W", IntentUnitRule::Plain},
    {"kw", "kW", IntentUnitRule::Plain},
    {"kilowatt", "kW", IntentUnitRule::Plain},
    {"kilowatts", "kW", IntentUnitRule::Plain},
    {"mw", "mW", IntentUnitRule::TypedExactly},
    {"milliwatt", "mW", IntentUnitRule::Plain},
    {"milliwatts", "mW", IntentUnitRule::Plain},
    {"deg", "deg", IntentUnitRule::Plain},
    {"degree", "deg", IntentUnitRule::Plain},
    {"degrees", "deg", IntentUnitRule::Plain},
    {"\u00b0", "deg", IntentUnitRule::Plain},
    {"rad", "rad", IntentUnitRule::Plain},
    {"radian", "rad", IntentUnitRule::Plain},
    {"radians", "rad", IntentUnitRule::Plain},
    {"rad/s", "rad/s", IntentUnitRule::Plain},
    {"%", "%", IntentUnitRule::Plain},
    {"percent", "%", IntentUnitRule::Plain},
    {"per", "%", IntentUnitRule::PerCent},
    {"g", "", IntentUnitRule::AsTyped},
    {"j", "", IntentUnitRule::AsTyped},
    {"l", "", IntentUnitRule::AsTyped},
    {"n", "", IntentUnitRule::AsTyped},
    {"kg", "", IntentUnitRule::AsTyped},
    {"mg", "", IntentUnitRule::AsTyped},
    {"km", "", IntentUnitRule::AsTyped},
    {"cm", "", IntentUnitRule::AsTyped},
    {"mm", "", IntentUnitRule::AsTyped},
    {"kn", "", IntentUnitRule::AsTyped},
    {"kj", "", IntentUnitRule::AsTyped},
    {"mj", "", IntentUnitRule::AsTyped},
    {"pa", "", IntentUnitRule::AsTyped},
    {"ml", "", IntentUnitRule::AsTyped},
    {"ev", "", IntentUnitRule::AsTyped},
    {"nm", "", IntentUnitRule::AsTyped},
    {"lb", "", IntentUnitRule::AsTyped},
    {"ft", "", IntentUnitRule::AsTyped},
    {"m/s", "", IntentUnitRule::AsTyped},
    {"mph", "", IntentUnitRule::AsTyped},
    {"kpa", "", IntentUnitRule::AsTyped},
    {"mpa", "", IntentUnitRule::AsTyped},
    {"bar", "", IntentUnitRule::AsTyped},
    {"atm", "", IntentUnitRule::AsTyped},
    {"\u00b0c", "", IntentUnitRule::AsTyped},
    {"\u00b0f", "", IntentUnitRule::AsTyped},
    {"mol", "", IntentUnitRule::AsTyped},
    {"kev", "", IntentUnitRule::AsTyped},
    {"mev", "", IntentUnitRule::AsTyped},
    {"rpm", "", IntentUnitRule::AsTyped},
    {"cal", "", IntentUnitRule::AsTyped},
    {"kwh", "", IntentUnitRule::AsTyped},
    {"m/s2", "", IntentUnitRule::AsTyped},
    {"km/h", "", IntentUnitRule::AsTyped},
    {"kcal", "", IntentUnitRule::AsTyped},
    {"m/s^2", "", IntentUnitRule::AsTyped},
};

// Matching is by exact case, which is what keeps "mohm" (0.001) apart from "Mohm" (1e6). Base
// units have rows of their own with factor 1, so a value already in the base unit passes through
// the same multiplication: 47 nF is 47 × 1e-9 F, and 2 V is 2 × 1 V.
constexpr IntentUnitSymbolRow k_unit_symbols[] = {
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
  // Compared with the lower form, so "Miles" and "NMI" are found too.
  std::string_view word;
  // Empty for a name of one word. When filled, the name counts only with this word right behind
  // it, and the match uses up two words.
  std::string_view next;
  // Must be a text that intent_engine_unit can read, either directly or through
  // intent_unit_in_terms_of, as with "nmi".
  std::string_view unit;
};
constexpr NamedUnit k_named_units[] = {
    {"metre", "", "m"},          {"metres", "", "m"},          {"meter", "", "m"},
    {"meters", "", "m"},         {"kilometre", "", "km"},      {"kilometres", "", "km"},
    {"kilometer", "", "km"},     {"kilometers", "", "km"},     {"centimetre", "", "cm"},
    {"centimetres", "", "cm"},   {"centimeter", "", "cm"},     {"centimeters", "", "cm"},
    {"millimetre", "", "mm"},    {"millimetres", "", "mm"},    {"millimeter", "", "mm"},
    {"millimeters", "", "mm"},   {"mile", "", "mi"},           {"miles", "", "mi"},
    {"foot", "", "ft"},          {"feet", "", "ft"},           {"yard", "", "yd"},
    {"yards", "", "yd"},         {"nautical", "mile", "nmi"},  {"nautical", "miles", "nmi"},
    {"nmi", "", "nmi"},          {"arc", "minute", "arcmin"},  {"arc", "minutes", "arcmin"},
    {"arcminute", "", "arcmin"}, {"arcminutes", "", "arcmin"}, {"arcmin", "", "arcmin"},
    {"arc", "second", "arcsec"}, {"arc", "seconds", "arcsec"}, {"arcsecond", "", "arcsec"},
    {"arcseconds", "", "arcsec"}, {"arcsec", "", "arcsec"},
};

// 3 nmi is 3 × 1852 = 5556 m.
constexpr IntentUnitInTermsOf k_nmi{"m", 1852};
constexpr IntentUnitInTermsOf k_arcmin{"deg", 1.0 / 60};
// 36 arcsec is 0.01 deg.
constexpr IntentUnitInTermsOf k_arcsec{"deg", 1.0 / 3600};

// A word the engine reads as a unit symbol on its own ("mi", "yd", "rev"): letters and the unit signs only.
bool engine_symbol_word(std::string_view typed) {
  // The limit is checked again here because this is the typed form, whose length in bytes can
  // differ from that of the lower form. An empty word is turned away before the parser sees it.
  if (typed.empty() || typed.size() > 12) return false;
  const bool plain = std::all_of(typed.begin(), typed.end(), [](char c) {
    // Signs such as "µ" and "°" are bytes of 0x80 and above in UTF-8. Where char is signed those
    // bytes are negative, so without the cast the comparison would fail for them. Digits, "/" and
    // "^" are refused, so a compound such as "m/s" is read only through its own table row.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
  });
  return plain && units_parse(typed).ok();
}

// Longer lower forms are never units.
constexpr std::size_t k_longest_unit_word = 12;

// The lower form of "Ω" is listed with the words, so "k Ω" joins into one unit as "k ohm" does.
bool ohm_word(std::string_view lower) { return lower == "ohm" || lower == "ohms" || lower == "\u03c9"; }

}  // namespace

// Both spans view constant arrays with static storage, so they stay valid for the whole run.
std::span<const IntentUnitWordRow> intent_unit_words() { return k_unit_words; }
std::span<const IntentUnitSymbolRow> intent_unit_symbols() { return k_unit_symbols; }

// Letter case is kept and nothing is checked, so the caller must pass a text that is not empty.
// intent_unit_word does so: its words have matched a table row or passed engine_symbol_word.
IntentUnit intent_unit_as_typed(std::string_view text) { return {std::string(text), 1}; }

// Looks only at the following word; the caller must already have seen the capital M. The count of
// 2 includes that M.
std::optional<IntentUnit> intent_mega_ohm_after(const IntentWord& next) {
  if (!ohm_word(next.lower)) return std::nullopt;
  return IntentUnit{"Mohm", 2};
}

// Tries the rule table, then the named units, then the engine. A word that has a row is settled by
// its rule: when the rule refuses it, the later steps are not tried.
std::optional<IntentUnit> intent_unit_word(const std::vector<IntentWord>& words, std::size_t index) {
  if (index >= words.size()) return std::nullopt;
  const IntentWord& word = words[index];
  // Counts bytes. "milliamperes" has exactly 12 and just fits; a longer word added to a table
  // would not be found until the limit is raised.
  if (word.lower.size() > k_longest_unit_word) return std::nullopt;
  const IntentUnitWordRow* row = nullptr;
  for (const IntentUnitWordRow& candidate : k_unit_words)
    if (!row && candidate.word == word.lower) row = &candidate;
  // Null at the last word, so each rule that looks ahead tests it first.
  const IntentWord* next = index + 1 < words.size() ? &words[index + 1] : nullptr;
  if (!row) {
    // A two-word name whose second word is absent does not end the search: "nautical" alone runs
    // through the remaining rows and goes on to the engine check.
    for (const NamedUnit& named : k_named_units) {
      if (named.word != word.lower) continue;
      if (named.next.empty()) return IntentUnit{std::string(named.unit), 1};
      if (next && next->lower == named.next) return IntentUnit{std::string(named.unit), 2};
    }
    // Uses the typed form, because case can change what a symbol means to the engine.
    if (engine_symbol_word(word.typed)) return intent_unit_as_typed(word.typed);
    return std::nullopt;
  }
  // The text is empty for AsTyped rows, so that case must not return this value.
  const IntentUnit unit{std::string(row->unit), 1};
  switch (row->rule) {
    case IntentUnitRule::Plain:
      return unit;
    case IntentUnitRule::TypedExactly:
      // "a" gives no unit while "A" gives amperes, which keeps the article from being read as a
      // current. In the same way "MW" is refused instead of becoming "mW", which would be a
      // billion times smaller.
      if (word.typed != row->unit) return std::nullopt;
      return unit;
    case IntentUnitRule::AsTyped:
      return intent_unit_as_typed(word.typed);
    case IntentUnitRule::Mega:
      // "mΩ" and "MΩ" share one lower form, so only the typed form tells them apart. Refusing the
      // small m avoids reading a thousandth of an ohm as a million ohms.
      if (word.typed == "m\u03a9") return std::nullopt;
      return unit;
    case IntentUnitRule::MohmCase:
      // Only the first letter decides, so "MOHM" and "Mohms" both give "Mohm", while "mohms" gives
      // "mohm".
      return IntentUnit{word.typed.starts_with('M') ? "Mohm" : "mohm", 1};
    case IntentUnitRule::Kilo:
      // "4.7 k ohm" gives "kohm" and uses two words; "4.7 k" alone gives the bare "k", which has
      // no row in the symbol table.
      if (next && ohm_word(next->lower)) return IntentUnit{"kohm", 2};
      return IntentUnit{"k", 1};
    case IntentUnitRule::LetterM:
      // A small "m" is returned before the look ahead, so a following ohm word is not joined to
      // it.
      if (word.typed != "M") return intent_unit_as_typed(word.typed);
      if (next)
        if (auto mega = intent_mega_ohm_after(*next)) return mega;
      return IntentUnit{"M", 1};
    case IntentUnitRule::PerCent:
      // "per" before another word, as in "per second", is no unit.
      if (next && next->lower == "cent") return IntentUnit{"%", 2};
      return std::nullopt;
  }
  // Each rule has a case that returns, so none of them gets here. A rule added to the enum without
  // a case would, and its words would read as no unit.
  return std::nullopt;
}

// Matches the short texts by exact case. Words typed as "NMI" or "arc minutes" reach this form
// through intent_unit_word, which gives the table's own spelling.
std::optional<IntentUnitInTermsOf> intent_unit_in_terms_of(std::string_view text) {
  if (text == "nmi") return k_nmi;
  if (text == "arcmin") return k_arcmin;
  if (text == "arcsec") return k_arcsec;
  return std::nullopt;
}

std::optional<Unit> intent_engine_unit(std::string_view text) {
  if (const auto in_terms = intent_unit_in_terms_of(text)) {
    // The call goes one level deep, since "m" and "deg" are themselves not expressed through
    // another unit.
    std::optional<Unit> unit = intent_engine_unit(in_terms->unit);
    // The factors multiply: an arcminute becomes the engine's factor for a degree divided by 60,
    // with the dimension of the degree kept.
    if (unit) unit->factor *= in_terms->factor;
    return unit;
  }
  Result<Unit> unit = units_parse(text);
  if (!unit) return std::nullopt;
  return *unit;
}

// The whole dimension is compared, so "rad/s", which also carries time, is not an angle. A unit
// with an offset is refused as well, because a factor alone could not convert it.
bool intent_is_angle_unit(const Unit& unit) {
  Dimension angle;
  angle[BaseDim::Rad] = Ratio{1, 1};
  return unit.dimension == angle && unit.offset == 0;
}

std::optional<IntentUnitSymbol> intent_unit_symbol(std::string_view unit) {
  for (const IntentUnitSymbolRow& row : k_unit_symbols)
    if (row.unit == unit) return IntentUnitSymbol{std::string(row.base), row.factor};
  return std::nullopt;
}

}  // namespace telvar::desktop
