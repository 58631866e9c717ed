// format(value, spec): the format-spec mini-language over runtime values, with the reductions and
// fall-backs the model's texts rely on (an unknown float type prints the repr, 'E' and 'F' write
// lower-case texts, 'n' is 'd', no locale anywhere).
//
// --- The parsed spec ---
// --- Entry ---
// --- Formatters ---
// --- Pieces ---
#pragma once

#include <gmp.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/value.h"

namespace telvar {

// --- The parsed spec ---

// Widths above this, and precisions beyond a signed 64-bit count, fail with CPython's Value "Too many
// decimal digits in format string".
inline constexpr std::uint64_t k_pyfmt_max_width = 1048576;
inline constexpr std::uint64_t k_pyfmt_max_precision = INT64_MAX;
// Precisions above this fail with Value "precision too big" where digits must be written out (fixed
// and exponent forms of floats).
inline constexpr std::uint64_t k_pyfmt_max_float_precision = 65535;
// The same bound for the exact fixed-point form of a Fraction, which computes 10^precision exactly.
inline constexpr std::uint64_t k_pyfmt_max_fraction_precision = 10000;

struct FormatSpec {
  bool has_precision = false;
  std::uint64_t precision = 0;  // digits after the point, meaningful with has_precision
  std::string type;             // empty or one character (UTF-8); the formatters judge it
  std::uint64_t width = 0;      // characters; 0 when absent
  char32_t fill = U' ';
  char sign = '-';              // '-', '+' or ' '
  char align = '\0';            // '<', '=', '>', '^', or '\0' for none
  char grouping = '\0';         // ',', '_', or '\0' for none
  bool alternate = false;       // '#'
  bool zero = false;            // '0' before the width
};

// The spec, or nothing when it is invalid (not an error: each formatter decides what that means). A
// width or precision past its bound is an error, never an invalid spec: a fall-back to another form
// would answer with a text that ignores it.
Result<std::optional<FormatSpec>, PyError> pyfmt_parse_spec(std::string_view spec);
PyError pyfmt_too_many_digits();

// --- Entry ---

// format(v, spec) as a Str value. Non-empty specs on kinds other than Bool, Int, BigInt, Float,
// Complex and Fraction fail with Unsupported "format spec {spec} for this value".
PyResult pyfmt_format(const PyValue& v, std::string_view spec);

// --- Formatters ---

// The integer formatter's three outcomes: a text, the message of a Value error, or the mark that the
// spec is no integer presentation (the caller then formats the number as a float).
struct FormatIntOutcome {
  enum class Kind : std::uint8_t { Text, Error, NotInteger };
  Kind kind = Kind::NotInteger;
  std::string text;  // the text, or the error message
};
FormatIntOutcome pyfmt_format_int(mpz_srcptr value, std::string_view spec);

// A double by spec. Invalid specs and unknown types fall back to simpler forms; the only failure is
// Value "precision too big" for fixed or exponent digits beyond k_pyfmt_max_float_precision.
Result<std::string, PyError> pyfmt_format_float(double x, std::string_view spec);

// --- Pieces ---

// sign + prefix + body padded to the spec's width by its alignment (default_align when it has none).
std::string pyfmt_pad(const FormatSpec& spec, std::string_view sign, std::string_view prefix, std::string_view body,
                      char default_align);
// x with exactly `precision` digits after the point (correctly rounded, ties to even), comma-grouped
// on request; "inf", "-inf", "nan" when not finite. The precision must not pass
// k_pyfmt_max_float_precision.
std::string pyfmt_fixed(double x, std::uint64_t precision, bool commas);
// A ',' before every group of three in the run of digits after an optional leading '-'.
std::string pyfmt_group_commas(std::string_view text);
// `count` copies of `fill`.
std::string pyfmt_fill(std::uint64_t count, char32_t fill);
// The decimal text of an integer without any digit limit.
std::string pyfmt_bigint_text(mpz_srcptr z);
// The characters of a number text less its leading '-' characters.
std::size_t pyfmt_digit_count(std::string_view text);

}  // namespace telvar
