// Number texts shared by the runtime, the format-spec module and the solve pipeline: the repr of a float,
// the parts of a complex repr, %g-style significant digits, and the reading of a float from text.
// All of it is locale-free (std::to_chars / std::from_chars).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telvar {

// repr() of a float: shortest round-trip digits, fixed notation with ".0" on whole values for decimal
// exponents from -4 to 15, otherwise "d.ddde±XX" with at least two exponent digits; "nan", "inf", "-inf".
std::string py_float_repr(double x);
// The same text appended to `out` (no allocation beyond out's growth).
void py_float_repr_to(std::string& out, double x);

// One part of a complex repr: py_float_repr without a final ".0" (3.0 gives "3", -0.0 gives "-0").
std::string py_complex_part_text(double x);

// %g with n significant digits (0 counts as 1), correctly rounded with ties to even: "nan", "inf", "-inf",
// "0", "-0"; exponent form when the rounded decimal exponent is below -4 or not below n.
std::string num_format_sig(double x, unsigned n);

// A ',' before every group of three in the run of ASCII digits after an optional leading '-'; the rest of
// the text as it stands ("-1234567.5" gives "-1,234,567.5").
std::string num_group_commas(std::string_view text);
// The same text written at `out`, which has room for k_num_sig_max_chars; its length returned.
// Digits past a double's exact expansion (767) are zeros that the form drops, so a precision is
// clamped to k_num_sig_exact_digits.
inline constexpr int k_num_sig_exact_digits = 800;
inline constexpr std::size_t k_num_sig_max_chars = k_num_sig_exact_digits + 16;
std::size_t num_format_sig_chars(char* out, double x, unsigned n);

// Fixed notation with exactly `decimals` digits after the point (none: no point), rounded to nearest as
// printf's %.Nf does; "NaN", "inf", "-inf" for values that are not finite. Figure documents write their
// coordinates (1 decimal), opacities (2) and font sizes (0) this way, and a figure is judged unusable by
// exactly those special texts.
std::string num_format_fixed(double x, int decimals);
void num_format_fixed_to(std::string& out, double x, int decimals);

// float() of a text: Unicode White_Space trimmed from both ends, one optional sign, then "inf", "infinity"
// or "nan" in any letter case, or a decimal literal whose "_" stand only between two ASCII digits.
// Nothing when the text is no number.
std::optional<double> coerce_parse_float(std::string_view text);

// A plain unsigned decimal literal (digits with at most one point, at least one digit, an optional exponent
// "e"/"E" with an optional sign) read to the nearest double; beyond the double range it gives inf or 0.0.
// Nothing for any other text (signs, blanks, underscores, "inf" and "nan" included).
std::optional<double> num_read_decimal(std::string_view text);

// An optional "+" or "-" then ASCII digits only (leading zeros allowed), within 64 signed bits; nothing for
// any other text or a value that does not fit.
std::optional<std::int64_t> num_read_int64(std::string_view text);

}  // namespace telvar
