// Numbers in a sentence, written in digits ("-12.5", "4.7e3") or in words ("twenty five", "a thousand",
// "three point one four", "half a second"), with the unit that follows them, and the text of a number
// that the reader computes. Pure functions of their arguments.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intent/intent_words.h"

namespace telvar::desktop {

struct IntentNumber {
  std::string text;                 // as it goes into an action, never empty
  std::optional<std::string> unit;
  double value = 0;
  std::size_t used = 1;             // words taken, the unit's included
};

// A decimal number with an optional sign, point and exponent, starting with a digit or "." after the
// sign and not ending in ".".
bool intent_is_numeral(std::string_view text);
struct IntentNumberWord {
  std::string_view word;
  double value;
};
// The number words from "zero" to "ninety", in their order.
std::span<const IntentNumberWord> intent_number_words();
// The value of a number word from "zero" to "ninety".
std::optional<double> intent_number_word(std::string_view word);
bool intent_is_article(std::string_view word);
// The number that begins at word `start`, with its unit, or nothing.
std::optional<IntentNumber> intent_read_number(const std::vector<IntentWord>& words, std::size_t start);
// About six significant digits in fixed point from 0.0001 up to 1e9, else "1.5e-5" style.
std::string intent_format_number(double x);

}  // namespace telvar::desktop
