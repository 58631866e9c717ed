// Texts made from JSON values for people: a value quoted in a message in the runtime's literal notation
// (None, True, 'text', 2.5), and explanation templates ("The distance is {out:d}.") filled from an answer.
// Numbers shown with significant digits go through num_format_sig (num.h).
//
// --- Literal text of JSON values ---
// --- Explanations ---
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace telvar {

class Json;

// --- Literal text of JSON values ---

// null -> None, booleans -> True/False, an integer within 64 bits in decimal, any other number as the
// runtime's float repr (one that does not read or reads as an infinity is nan), strings quoted as repr(),
// lists as [a, b] and objects as {'key': value} in their order.
std::string json_literal_text(const Json& value);
// One object entry: "'key': value".
std::string json_entry_literal_text(const std::string& key, const Json& value);

// --- Explanations ---

// The placeholder "{kind:name}" read from the text after its "{": kind is "in", "out", "val" or "unit",
// name an ASCII letter or "_" followed by ASCII letters, digits and "_"; `length` counts through the "}".
struct Placeholder {
  std::string_view kind;
  std::string_view name;
  std::size_t length;
};
std::optional<Placeholder> explain_parse_placeholder(std::string_view after_brace);

// A number as a person reads it on a page (the answer, its explanation, its figures): `digits` significant
// digits as num_format_sig, but from 1e-4 to below 1e9 in plain digits with the whole part grouped by commas
// ("5,585.81", "0.5"), and a number with more whole digits than `digits` written whole ("10,001,966", never
// "1.0002e+07" nor "10,002,000", whose zeros would read as exact); outside that range as num_format_sig with
// its power of ten raised ("1.23088 × 10¹⁰").
std::string explain_number_text(double x, unsigned digits);
// A number in exponent form ("1.23088e+10", "-4e-07") as a person writes it ("1.23088 × 10¹⁰",
// "-4 × 10⁻⁷", "10⁵" for a bare power); any other text as it is. explain_number_text writes its
// numbers outside the plain range so.
std::string explain_raised_exponent(std::string_view text);
// A number the user gave, repeated: explain_number_text with `digits`, or with as many more as it takes to
// read back as the same number, so that rounding never turns 179.999999 into a 180 the answer contradicts.
std::string explain_given_number_text(double x, unsigned digits);

// The text of an answer value: null has none, true/false are "yes"/"no", integers with all their digits,
// grouped by commas ("1,234,567"; "-0" as "0"),
// other numbers as explain_number_text with 6 significant digits, strings as they are, {"re", "im"} objects as "a + bi", lists and
// other objects item by item; nothing when any part has no text.
std::optional<std::string> explain_format_value(const Json& value);
// The text of a complex value object with exactly the members "re" and "im" (both numbers): "3 - 4i".
std::optional<std::string> explain_complex_text(const Json& value);

// The template with every placeholder replaced from the answer view {"inputs": {...}, "outputs": {...}}
// (entries {"value": ..., "unit": ...}): "in" and "out" read their own side, "val" and "unit" outputs
// first. Text that is no placeholder stays as it is. Nothing when any placeholder cannot be filled.
std::optional<std::string> explain_fill(std::string_view template_text, const Json& answer);

}  // namespace telvar
