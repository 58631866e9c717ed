// Unicode helpers over ICU: UTF-8 walking and checking, character properties, full case mapping and
// normalisation. Texts are UTF-8 in std::string; a character is one Unicode scalar value (char32_t).
// ICU stays inside unicode.cpp so that this header is cheap to include.
//
// --- UTF-8 ---
// --- Echoed text ---
// --- Properties of one code point ---
// --- White space ---
// --- Case mapping ---
// --- Normalisation ---
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace telvar::unicode {

// --- UTF-8 ---

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF,
// no truncated sequence).
bool utf8_valid(std::string_view s);

// Decodes a text into code points. Ill-formed input is an error of kind "UnicodeDecodeError" whose
// message names the offending byte offset, worded as Python's utf-8 codec words it.
Result<std::u32string> utf8_decode(std::string_view s);

namespace detail {
char32_t utf8_next_multibyte(std::string_view s, std::size_t& pos);
}

// The code point at byte `pos` of a valid text; `pos` moves past it. Requires pos < s.size().
// An ill-formed sequence (a broken precondition) reads as U+FFFD and is skipped, never read past
// the end of `s`.
inline char32_t utf8_next(std::string_view s, std::size_t& pos) {
  if (pos < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
      ++pos;
      return b;
    }
  }
  return detail::utf8_next_multibyte(s, pos);
}

// Appends the UTF-8 form of `c`. A value that is no scalar value (a surrogate, or past U+10FFFF)
// is written as U+FFFD so that the output stays well-formed.
void utf8_append(std::string& out, char32_t c);

std::string utf8_encode(std::u32string_view text);

// Number of code points of a valid text (the bytes that are not continuation bytes).
std::size_t utf8_count(std::string_view s);

// Byte offset of code point number `index` of a valid text; s.size() when index is the count
// (or beyond it).
std::size_t utf8_offset(std::string_view s, std::size_t index);

// Whether every byte is below 0x80 (true for the empty text).
bool is_ascii(std::string_view s);

// --- Echoed text ---

// Input that a message echoes (a value, a key, an input name, a unit, the token a reader stopped on)
// is cut after this many characters, so that a huge input never makes a huge message.
inline constexpr std::size_t k_echo_max_chars = 200;
// The text with everything past k_echo_max_chars characters replaced by "…"; never half a character.
std::string echo_cut(std::string_view text);

// A power written with the program's caret raised as a reader writes it: "m^2" is m², "s^-1" is s⁻¹,
// "10^-3" is 10⁻³; a caret without digits after it stays.
std::string raise_powers(std::string_view text);

// --- Properties of one code point ---

bool is_white_space(char32_t c);           // Unicode White_Space
bool is_alpha(char32_t c);                 // general category Lu, Ll, Lt, Lm or Lo
bool is_alphabetic(char32_t c);            // the Unicode Alphabetic property (wider than is_alpha)
bool is_decimal(char32_t c);               // general category Nd
bool is_digit(char32_t c);                 // Numeric_Type Decimal or Digit
bool is_numeric(char32_t c);               // any Numeric_Type
bool is_number_category(char32_t c);       // general category Nd, Nl or No
bool is_alnum(char32_t c);                 // alpha, decimal, digit or numeric
bool is_lower(char32_t c);                 // the Lowercase property
bool is_upper(char32_t c);                 // the Uppercase property
bool is_cased(char32_t c);                 // the Cased property
bool is_case_ignorable(char32_t c);        // the Case_Ignorable property
bool is_titlecase(char32_t c);             // general category Lt
bool is_printable(char32_t c);             // not Cc, Cf, Cs, Co, Cn, Zl, Zp, nor Zs other than U+0020
int decimal_value(char32_t c);             // the digit value of an Nd character, else -1
bool is_identifier_start(char32_t c);      // XID_Start or "_"
bool is_identifier_continue(char32_t c);   // XID_Continue
bool is_character_name(std::string_view name);  // a character's Unicode name or alias, any case

// --- White space ---
// Unicode White_Space in valid texts.

// Whether a white-space character starts at byte `pos` (pos < text.size()); when it does, `pos` moves
// past it.
bool skip_white_space(std::string_view text, std::size_t& pos);

// Byte position of the first character at or after `pos` that is not white space (text.size() if none).
std::size_t skip_white_spaces(std::string_view text, std::size_t pos);

// The text without white space at either end.
std::string_view trim_white_space(std::string_view text);

// --- Case mapping ---
// Full mappings of the root locale: one code point may become several ("ß" upper-cases to "SS").

std::u32string char_lower(char32_t c);
std::u32string char_upper(char32_t c);
std::u32string char_title(char32_t c);
std::u32string char_fold(char32_t c);

// Whole UTF-8 texts; lower applies the Final_Sigma context. ASCII texts never reach ICU.
std::string lower(std::string_view s);
std::string upper(std::string_view s);
std::string casefold(std::string_view s);
// The same, or nothing when the mapped text would pass `max_bytes` (it is not built past them).
std::optional<std::string> lower(std::string_view s, std::size_t max_bytes);
std::optional<std::string> upper(std::string_view s, std::size_t max_bytes);

// --- Normalisation ---

std::string nfc(std::string_view s);
std::string nfkc(std::string_view s);

}  // namespace telvar::unicode
