// The units that the intent reader knows: a unit written after a number in words or symbols
// ("kilohms", "k ohm", "µF", "per cent") gives the short unit text of a Set action, and a short unit text
// splits into its base unit and factor, so that a value can be checked against an input's unit and
// converted into it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intent/intent_words.h"
#include "solve/units.h"

namespace telvar::desktop {

struct IntentUnit {
  std::string text;    // never empty
  std::size_t used;    // 1 or 2 words
};

struct IntentUnitSymbol {
  std::string base;
  double factor;       // a value in the unit is value × factor in the base unit
};

// How a row of the unit words turns a word into a unit.
enum class IntentUnitRule {
  Plain,         // the row's unit
  TypedExactly,  // the row's unit, only when the word was typed as that very unit
  AsTyped,       // the word as typed
  Mega,          // "Mohm", except for a typed "mΩ" (milliohm written with the capital omega)
  MohmCase,      // "Mohm" when typed with a capital M, else "mohm"
  Kilo,          // "kohm" over two words before an ohm word, else the bare prefix "k"
  LetterM,       // "m" as typed; a capital "M" is mega: "Mohm" before an ohm word, else "M"
  PerCent,       // "%" over two words before "cent"
};

struct IntentUnitWordRow {
  std::string_view word;  // lower form
  std::string_view unit;
  IntentUnitRule rule;
};

struct IntentUnitSymbolRow {
  std::string_view unit;
  std::string_view base;
  double factor;
};

// The vocabularies, in their order.
std::span<const IntentUnitWordRow> intent_unit_words();
std::span<const IntentUnitSymbolRow> intent_unit_symbols();

// The unit at word `index`, or nothing (also when there is no word there).
std::optional<IntentUnit> intent_unit_word(const std::vector<IntentWord>& words, std::size_t index);
// The text itself as a unit of one word.
IntentUnit intent_unit_as_typed(std::string_view text);
// "Mohm" when the word after a capital M is an ohm word.
std::optional<IntentUnit> intent_mega_ohm_after(const IntentWord& next);
// The base and factor of a short unit text, case-sensitive; nothing for an unknown text.
std::optional<IntentUnitSymbol> intent_unit_symbol(std::string_view unit);

// A unit text as the engine reads it (the reader a request's "100 km" goes through). The few units a
// sentence may name that the engine has no symbol for ("nmi", "arcmin", "arcsec") read as their
// multiple of one it has. Nothing for a text that is no unit.
std::optional<Unit> intent_engine_unit(std::string_view text);
// For a unit the engine has no symbol for: the engine's unit and the factor into it ("nmi": "m", 1852).
struct IntentUnitInTermsOf {
  std::string_view unit;
  double factor;
};
std::optional<IntentUnitInTermsOf> intent_unit_in_terms_of(std::string_view text);
// True for a unit of angle alone (deg, rad, arcmin, ...).
bool intent_is_angle_unit(const Unit& unit);
// One degree in the engine's angle unit.
inline constexpr double k_intent_degree = 0.017453292519943295;

}  // namespace telvar::desktop
