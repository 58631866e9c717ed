/*
 * Builds exact fractions from runtime values and from text. A text is trimmed and loses one
 * optional sign, then a slash selects the ratio reader and anything else goes to the decimal
 * reader. Both readers see only the unsigned rest, and the sign is put back on the finished value.
 * The constructor sends strings down this path, divides two exact arguments directly, and hands
 * failures back as error results.
 */
#include "pyfrac.h"

// --- Reading a text ---
// --- The constructor ---

#include <cstdint>
#include <limits>
#include <string>

#include "base/num.h"
#include "runtime/arith.h"
#include "runtime/convert.h"
#include "runtime/text.h"
#include "base/unicode.h"

namespace telvar {

namespace {

// --- Reading a text ---

bool all_ascii_digits(std::string_view s) {
  // An empty run passes, so callers test for emptiness themselves.
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A run of ASCII digits as a GMP integer (leading zeros allowed).
void set_digits(mpz_ptr z, std::string_view digits) {
  // The view may end in the middle of a longer text, while mpz_set_str reads up to a NUL, hence
  // the copy.
  const std::string nul_terminated(digits);
  mpz_set_str(z, nul_terminated.c_str(), 10);
}

PyError invalid_literal(std::string_view text) {
  std::string message = "Invalid literal for Fraction: ";
  py_str_repr_to(message, text);
  return py_value_error(std::move(message));
}

// "n/d" with both parts plain digits.
Result<ExactRational, PyError> read_ratio(std::string_view text, std::string_view rest, std::size_t slash) {
  const std::string_view num = rest.substr(0, slash), den = rest.substr(slash + 1);
  // The split is at the first slash, so "1/2/3" leaves "2/3" as the denominator and fails the
  // digit test, as does a signed denominator.
  if (num.empty() || den.empty() || !all_ascii_digits(num) || !all_ascii_digits(den)) return invalid_literal(text);
  Mpz n, d;
  set_digits(d.raw(), den);
  if (d.sign() == 0) return py_zero_division();
  set_digits(n.raw(), num);
  return ExactRational(n.get(), d.get());
}

// "int[.frac][e[sign]exp]": every test passes before a digit is converted.
Result<ExactRational, PyError> read_decimal(std::string_view text, std::string_view rest) {
  std::string_view mantissa = rest, exponent_text;
  bool has_exponent = false;
  if (const std::size_t e = rest.find_first_of("eE"); e != std::string_view::npos) {
    mantissa = rest.substr(0, e);
    exponent_text = rest.substr(e + 1);
    has_exponent = true;
  }
  std::string_view int_part = mantissa, frac_part;
  if (const std::size_t dot = mantissa.find('.'); dot != std::string_view::npos) {
    int_part = mantissa.substr(0, dot);
    frac_part = mantissa.substr(dot + 1);
  }
  // One side of the dot may be empty: "5." and ".5" pass, "." alone does not.
  if (int_part.size() + frac_part.size() == 0 || !all_ascii_digits(int_part) || !all_ascii_digits(frac_part))
    return invalid_literal(text);
  std::int64_t exponent = 0;
  if (has_exponent) {
    const auto e = num_read_int64(exponent_text);
    if (!e) return invalid_literal(text);
    exponent = *e;
  }

  // E = exponent - fraction digits, without overflowing: an exponent this low is out of range anyway.
  const auto frac_digits = static_cast<std::int64_t>(frac_part.size());
  // frac_digits is never negative, so only a hugely negative exponent could overflow the
  // subtraction below.
  if (exponent < std::numeric_limits<std::int64_t>::min() / 2) return py_unsupported("a decimal exponent beyond 100000");
  // The dot is dropped and the power makes up for it: "12.5e1" becomes digits 125 with power 1 - 1
  // = 0, and "0.1" becomes 01 with power -1.
  const std::int64_t power = exponent - frac_digits;
  if (power < -k_pyfrac_max_exponent || power > k_pyfrac_max_exponent)
    return py_unsupported("a decimal exponent beyond 100000");

  std::string digits;
  digits.reserve(int_part.size() + frac_part.size());
  digits.append(int_part).append(frac_part);
  ExactRational result;
  mpz_set_str(mpq_numref(result.raw()), digits.c_str(), 10);
  if (power >= 0) {
    Mpz scale;
    mpz_ui_pow_ui(scale.raw(), 10, static_cast<unsigned long>(power));
    mpz_mul(mpq_numref(result.raw()), mpq_numref(result.raw()), scale.get());
  } else {
    mpz_ui_pow_ui(mpq_denref(result.raw()), 10, static_cast<unsigned long>(-power));
    // Reduces the fraction, as GMP's rational arithmetic expects: "2.50" arrives here as 250/100
    // and leaves as 5/2.
    mpq_canonicalize(result.raw());
  }
  return result;
}

}  // namespace

Result<ExactRational, PyError> pyfrac_parse_decimal(std::string_view text) {
  std::string_view rest = unicode::trim_white_space(text);
  bool negative = false;
  // Only one sign is removed; in "+-1" the second stays in the rest and fails the digit test.
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  const std::size_t slash = rest.find('/');
  auto value = slash != std::string_view::npos ? read_ratio(text, rest, slash) : read_decimal(text, rest);
  if (value && negative) mpq_neg(value->raw(), value->raw());
  return value;
}

// --- The constructor ---

PyResult pyfrac_new(std::span<const PyValue> args) {
  if (args.empty()) return py_fraction(ExactRational());
  if (args.size() == 2) {
    const PyValue& n = args[0];
    const PyValue& d = args[1];
    const auto exact = [](const PyValue& v) { return py_is_int_like(v) || v.is_fraction(); };
    if (!exact(n) || !exact(d)) return py_type_error("unsupported operand for Fraction");
    const PyRatioView num(n), den(d);
    // GMP raises a division-by-zero trap in mpq_div, so zero must be caught first.
    if (mpq_sgn(den.get()) == 0) return py_zero_division();
    ExactRational quotient;
    mpq_div(quotient.raw(), num.get(), den.get());
    return py_fraction(std::move(quotient));
  }
  const PyValue& x = args[0];
  switch (x.kind()) {
    case PyKind::Fraction:
      return x;
    case PyKind::Float: {
      auto ratio = py_float_to_ratio(x.as_float());
      if (!ratio) return std::move(ratio).error();
      return py_fraction(std::move(*ratio));
    }
    case PyKind::Str: {
      auto ratio = pyfrac_parse_decimal(x.str_view());
      if (!ratio) return std::move(ratio).error();
      return py_fraction(std::move(*ratio));
    }
    default:
      if (auto ratio = py_to_exact_ratio(x)) return py_fraction(std::move(*ratio));
      return py_type_error("argument should be a string or a Rational instance");
  }
}

}  // namespace telvar
