// The units that the intent reader knows: a unit written after a number in words or symbols
// ("kilohms", "k ohm", "µF", "per cent") gives the short unit text of a Set action, and a short unit text
// splits into its base unit and factor, so that a value can be checked against an input's unit and
// converted into it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "intent/intent_words.h"

namespace telvar::desktop {

struct IntentUnit {
  std::string text;    // never empty
  std::size_t used;    // 1 or 2 words
};

struct IntentUnitSymbol {
  std::string base;
  double factor;       // a value in the unit is value × factor in the base unit
};

// The unit at word `index`, or nothing (also when there is no word there).
std::optional<IntentUnit> intent_unit_word(const std::vector<IntentWord>& words, std::size_t index);
// The text itself as a unit of one word.
IntentUnit intent_unit_as_typed(std::string_view text);
// "Mohm" when the word after a capital M is an ohm word.
std::optional<IntentUnit> intent_mega_ohm_after(const IntentWord& next);
// The base and factor of a short unit text, case-sensitive; nothing for an unknown text.
std::optional<IntentUnitSymbol> intent_unit_symbol(std::string_view unit);

}  // namespace telvar::desktop
