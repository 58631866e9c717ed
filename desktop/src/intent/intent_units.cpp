#include "intent/intent_units.h"

namespace telvar::desktop {

namespace {

// How a row of the unit words turns a word into a unit.
enum class UnitRule {
  Plain,         // the row's unit
  TypedExactly,  // the row's unit, only when the word was typed as that very unit
  AsTyped,       // the word as typed
  Mega,          // "Mohm", except for a typed "mΩ" (milliohm written with the capital omega)
  MohmCase,      // "Mohm" when typed with a capital M, else "mohm"
  Kilo,          // "kohm" over two words before an ohm word, else the bare prefix "k"
  LetterM,       // "m" as typed; a capital "M" is mega: "Mohm" before an ohm word, else "M"
  PerCent,       // "%" over two words before "cent"
};

struct UnitWordRow {
  std::string_view word;  // lower form
  std::string_view unit;
  UnitRule rule;
};

constexpr UnitWordRow k_unit_words[] = {
    {"ohm", "ohm", UnitRule::Plain},
    {"ohms", "ohm", UnitRule::Plain},
    {"\u03c9", "ohm", UnitRule::Plain},
    {"kohm", "kohm", UnitRule::Plain},
    {"kohms", "kohm", UnitRule::Plain},
    {"kilohm", "kohm", UnitRule::Plain},
    {"kilohms", "kohm", UnitRule::Plain},
    {"kiloohm", "kohm", UnitRule::Plain},
    {"kiloohms", "kohm", UnitRule::Plain},
    {"k\u03c9", "kohm", UnitRule::Plain},
    {"meg", "Mohm", UnitRule::Mega},
    {"megohm", "Mohm", UnitRule::Mega},
    {"megohms", "Mohm", UnitRule::Mega},
    {"megaohm", "Mohm", UnitRule::Mega},
    {"megaohms", "Mohm", UnitRule::Mega},
    {"m\u03c9", "Mohm", UnitRule::Mega},
    {"mohm", "Mohm", UnitRule::MohmCase},
    {"mohms", "Mohm", UnitRule::MohmCase},
    {"milliohm", "mohm", UnitRule::Plain},
    {"milliohms", "mohm", UnitRule::Plain},
    {"k", "kohm", UnitRule::Kilo},
    {"kilo", "kohm", UnitRule::Kilo},
    {"m", "Mohm", UnitRule::LetterM},
    {"v", "V", UnitRule::Plain},
    {"volt", "V", UnitRule::Plain},
    {"volts", "V", UnitRule::Plain},
    {"mv", "mV", UnitRule::Plain},
    {"millivolt", "mV", UnitRule::Plain},
    {"millivolts", "mV", UnitRule::Plain},
    {"kv", "kV", UnitRule::Plain},
    {"kilovolt", "kV", UnitRule::Plain},
    {"kilovolts", "kV", UnitRule::Plain},
    {"uv", "uV", UnitRule::Plain},
    {"\u00b5v", "uV", UnitRule::Plain},
    {"microvolt", "uV", UnitRule::Plain},
    {"microvolts", "uV", UnitRule::Plain},
    {"a", "A", UnitRule::TypedExactly},
    {"amp", "A", UnitRule::Plain},
    {"amps", "A", UnitRule::Plain},
    {"ampere", "A", UnitRule::Plain},
    {"amperes", "A", UnitRule::Plain},
    {"ma", "mA", UnitRule::Plain},
    {"milliamp", "mA", UnitRule::Plain},
    {"milliamps", "mA", UnitRule::Plain},
    {"milliampere", "mA", UnitRule::Plain},
    {"milliamperes", "mA", UnitRule::Plain},
    {"ua", "uA", UnitRule::Plain},
    {"\u00b5a", "uA", UnitRule::Plain},
    {"microamp", "uA", UnitRule::Plain},
    {"microamps", "uA", UnitRule::Plain},
    {"microampere", "uA", UnitRule::Plain},
    {"microamperes", "uA", UnitRule::Plain},
    {"na", "nA", UnitRule::TypedExactly},
    {"f", "F", UnitRule::TypedExactly},
    {"farad", "F", UnitRule::Plain},
    {"farads", "F", UnitRule::Plain},
    {"uf", "uF", UnitRule::Plain},
    {"\u00b5f", "uF", UnitRule::Plain},
    {"microfarad", "uF", UnitRule::Plain},
    {"microfarads", "uF", UnitRule::Plain},
    {"nf", "nF", UnitRule::Plain},
    {"nanofarad", "nF", UnitRule::Plain},
    {"nanofarads", "nF", UnitRule::Plain},
    {"pf", "pF", UnitRule::Plain},
    {"picofarad", "pF", UnitRule::Plain},
    {"picofarads", "pF", UnitRule::Plain},
    {"mf", "mF", UnitRule::TypedExactly},
    {"h", "H", UnitRule::TypedExactly},
    {"henry", "H", UnitRule::Plain},
    {"henrys", "H", UnitRule::Plain},
    {"henries", "H", UnitRule::Plain},
    {"mh", "mH", UnitRule::Plain},
    {"millihenry", "mH", UnitRule::Plain},
    {"millihenrys", "mH", UnitRule::Plain},
    {"millihenries", "mH", UnitRule::Plain},
    {"uh", "uH", UnitRule::Plain},
    {"\u00b5h", "uH", UnitRule::Plain},
    {"microhenry", "uH", UnitRule::Plain},
    {"microhenries", "uH", UnitRule::Plain},
    {"hz", "Hz", UnitRule::Plain},
    {"hertz", "Hz", UnitRule::Plain},
    {"khz", "kHz", UnitRule::Plain},
    {"kilohertz", "kHz", UnitRule::Plain},
    {"mhz", "MHz", UnitRule::Plain},
    {"megahertz", "MHz", UnitRule::Plain},
    {"ghz", "GHz", UnitRule::Plain},
    {"gigahertz", "GHz", UnitRule::Plain},
    {"s", "s", UnitRule::Plain},
    {"sec", "s", UnitRule::Plain},
    {"secs", "s", UnitRule::Plain},
    {"second", "s", UnitRule::Plain},
    {"seconds", "s", UnitRule::Plain},
    {"ms", "ms", UnitRule::Plain},
    {"msec", "ms", UnitRule::Plain},
    {"millisecond", "ms", UnitRule::Plain},
    {"milliseconds", "ms", UnitRule::Plain},
    {"us", "us", UnitRule::Plain},
    {"\u00b5s", "us", UnitRule::Plain},
    {"microsecond", "us", UnitRule::Plain},
    {"microseconds", "us", UnitRule::Plain},
    {"ns", "ns", UnitRule::Plain},
    {"nanosecond", "ns", UnitRule::Plain},
    {"nanoseconds", "ns", UnitRule::Plain},
    {"w", "W", UnitRule::Plain},
    {"watt", "W", UnitRule::Plain},
    {"watts", "W", UnitRule::Plain},
    {"kw", "kW", UnitRule::Plain},
    {"kilowatt", "kW", UnitRule::Plain},
    {"kilowatts", "kW", UnitRule::Plain},
    {"mw", "mW", UnitRule::TypedExactly},
    {"milliwatt", "mW", UnitRule::Plain},
    {"milliwatts", "mW", UnitRule::Plain},
    {"deg", "deg", UnitRule::Plain},
    {"degree", "deg", UnitRule::Plain},
    {"degrees", "deg", UnitRule::Plain},
    {"\u00b0", "deg", UnitRule::Plain},
    {"rad", "rad", UnitRule::Plain},
    {"radian", "rad", UnitRule::Plain},
    {"radians", "rad", UnitRule::Plain},
    {"rad/s", "rad/s", UnitRule::Plain},
    {"%", "%", UnitRule::Plain},
    {"percent", "%", UnitRule::Plain},
    {"per", "%", UnitRule::PerCent},
    {"g", "", UnitRule::AsTyped},
    {"j", "", UnitRule::AsTyped},
    {"l", "", UnitRule::AsTyped},
    {"n", "", UnitRule::AsTyped},
    {"kg", "", UnitRule::AsTyped},
    {"mg", "", UnitRule::AsTyped},
    {"km", "", UnitRule::AsTyped},
    {"cm", "", UnitRule::AsTyped},
    {"mm", "", UnitRule::AsTyped},
    {"kn", "", UnitRule::AsTyped},
    {"kj", "", UnitRule::AsTyped},
    {"mj", "", UnitRule::AsTyped},
    {"pa", "", UnitRule::AsTyped},
    {"ml", "", UnitRule::AsTyped},
    {"ev", "", UnitRule::AsTyped},
    {"nm", "", UnitRule::AsTyped},
    {"lb", "", UnitRule::AsTyped},
    {"ft", "", UnitRule::AsTyped},
    {"m/s", "", UnitRule::AsTyped},
    {"mph", "", UnitRule::AsTyped},
    {"kpa", "", UnitRule::AsTyped},
    {"mpa", "", UnitRule::AsTyped},
    {"bar", "", UnitRule::AsTyped},
    {"atm", "", UnitRule::AsTyped},
    {"\u00b0c", "", UnitRule::AsTyped},
    {"\u00b0f", "", UnitRule::AsTyped},
    {"mol", "", UnitRule::AsTyped},
    {"kev", "", UnitRule::AsTyped},
    {"mev", "", UnitRule::AsTyped},
    {"rpm", "", UnitRule::AsTyped},
    {"cal", "", UnitRule::AsTyped},
    {"kwh", "", UnitRule::AsTyped},
    {"m/s2", "", UnitRule::AsTyped},
    {"km/h", "", UnitRule::AsTyped},
    {"kcal", "", UnitRule::AsTyped},
    {"m/s^2", "", UnitRule::AsTyped},
};

struct UnitSymbolRow {
  std::string_view unit;
  std::string_view base;
  double factor;
};

constexpr UnitSymbolRow k_unit_symbols[] = {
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

// Longer lower forms are never units.
constexpr std::size_t k_longest_unit_word = 12;

bool ohm_word(std::string_view lower) { return lower == "ohm" || lower == "ohms" || lower == "\u03c9"; }

}  // namespace

IntentUnit intent_unit_as_typed(std::string_view text) { return {std::string(text), 1}; }

std::optional<IntentUnit> intent_mega_ohm_after(const IntentWord& next) {
  if (!ohm_word(next.lower)) return std::nullopt;
  return IntentUnit{"Mohm", 2};
}

std::optional<IntentUnit> intent_unit_word(const std::vector<IntentWord>& words, std::size_t index) {
  if (index >= words.size()) return std::nullopt;
  const IntentWord& word = words[index];
  if (word.lower.size() > k_longest_unit_word) return std::nullopt;
  const UnitWordRow* row = nullptr;
  for (const UnitWordRow& candidate : k_unit_words)
    if (!row && candidate.word == word.lower) row = &candidate;
  if (!row) return std::nullopt;
  const IntentWord* next = index + 1 < words.size() ? &words[index + 1] : nullptr;
  const IntentUnit unit{std::string(row->unit), 1};
  switch (row->rule) {
    case UnitRule::Plain:
      return unit;
    case UnitRule::TypedExactly:
      if (word.typed != row->unit) return std::nullopt;
      return unit;
    case UnitRule::AsTyped:
      return intent_unit_as_typed(word.typed);
    case UnitRule::Mega:
      if (word.typed == "m\u03a9") return std::nullopt;
      return unit;
    case UnitRule::MohmCase:
      return IntentUnit{word.typed.starts_with('M') ? "Mohm" : "mohm", 1};
    case UnitRule::Kilo:
      if (next && ohm_word(next->lower)) return IntentUnit{"kohm", 2};
      return IntentUnit{"k", 1};
    case UnitRule::LetterM:
      if (word.typed != "M") return intent_unit_as_typed(word.typed);
      if (next)
        if (auto mega = intent_mega_ohm_after(*next)) return mega;
      return IntentUnit{"M", 1};
    case UnitRule::PerCent:
      if (next && next->lower == "cent") return IntentUnit{"%", 2};
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<IntentUnitSymbol> intent_unit_symbol(std::string_view unit) {
  for (const UnitSymbolRow& row : k_unit_symbols)
    if (row.unit == unit) return IntentUnitSymbol{std::string(row.base), row.factor};
  return std::nullopt;
}

}  // namespace telvar::desktop
