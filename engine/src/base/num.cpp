#include "num.h"

// --- Shortest digits ---
// --- Float repr ---
// --- Significant digits ---
// --- Reading ---

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "unicode.h"

namespace telvar {

// --- Shortest digits ---

namespace {

// A finite double as d1.d2…dn × 10^e with the fewest digits that read back as the same double.
struct ShortestDigits {
  char digits[24];
  int count;
  int exponent;
  bool negative;
};

// Splits std::to_chars' scientific text ("-d.ddde+XX") into sign, digits and exponent.
void split_scientific(const char* begin, const char* end, char* digits, int& count, int& exponent,
                      bool& negative) {
  negative = *begin == '-';
  if (negative) ++begin;
  count = 0;
  const char* p = begin;
  for (; p != end && *p != 'e'; ++p)
    if (*p != '.') digits[count++] = *p;
  exponent = 0;
  ++p;  // past "e"
  if (p < end && *p == '+') ++p;
  std::from_chars(p, end, exponent);
}

ShortestDigits shortest_digits(double x) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  ShortestDigits d;
  split_scientific(buf, r.ptr, d.digits, d.count, d.exponent, d.negative);
  return d;
}

// "e", the exponent's sign and at least two digits of its magnitude: e+16, e-05, e-324.
void append_exponent(std::string& out, int exponent) {
  out.push_back('e');
  out.push_back(exponent < 0 ? '-' : '+');
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) out.push_back('0');
  char buf[8];
  const auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
  out.append(buf, r.ptr);
}

// The digits d1…dn × 10^e written out: in exponent form when e < -4 or e >= exponent_from, else
// positionally; a whole number ends in `whole_suffix`.
void append_placed(std::string& out, const char* digits, int count, int e, long long exponent_from,
                   std::string_view whole_suffix) {
  if (e < -4 || e >= exponent_from) {
    out.push_back(digits[0]);
    if (count > 1) {
      out.push_back('.');
      out.append(digits + 1, static_cast<std::size_t>(count - 1));
    }
    append_exponent(out, e);
  } else if (e < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out.append(digits, static_cast<std::size_t>(count));
  } else if (count > e + 1) {
    out.append(digits, static_cast<std::size_t>(e + 1));
    out.push_back('.');
    out.append(digits + e + 1, static_cast<std::size_t>(count - e - 1));
  } else {
    out.append(digits, static_cast<std::size_t>(count));
    out.append(static_cast<std::size_t>(e + 1 - count), '0');
    out += whole_suffix;
  }
}

}  // namespace

// --- Float repr ---

void py_float_repr_to(std::string& out, double x) {
  if (std::isnan(x)) {
    out += "nan";
    return;
  }
  if (std::isinf(x)) {
    out += x < 0 ? "-inf" : "inf";
    return;
  }
  const ShortestDigits d = shortest_digits(x);
  if (d.negative) out.push_back('-');
  append_placed(out, d.digits, d.count, d.exponent, 16, ".0");
}

std::string py_float_repr(double x) {
  std::string out;
  py_float_repr_to(out, x);
  return out;
}

std::string py_complex_part_text(double x) {
  std::string out = py_float_repr(x);
  if (out.size() >= 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.resize(out.size() - 2);
  return out;
}

// --- Significant digits ---

std::string num_format_sig(double x, unsigned n) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  if (x == 0.0) return std::signbit(x) ? "-0" : "0";
  const long long wanted = n == 0 ? 1 : n;
  // A double's exact decimal expansion has at most 767 significant digits: past that, more digits
  // are only zeros, which this form drops anyway.
  constexpr int k_exact_digits = 800;
  const int precision = static_cast<int>(std::min<long long>(wanted, k_exact_digits));

  char buf[k_exact_digits + 32];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, precision - 1);
  char digits[k_exact_digits + 8];
  int count = 0, e = 0;
  bool negative = false;
  split_scientific(buf, r.ptr, digits, count, e, negative);
  while (count > 1 && digits[count - 1] == '0') --count;

  std::string out;
  if (negative) out.push_back('-');
  append_placed(out, digits, count, e, wanted, "");
  return out;
}

void num_format_fixed_to(std::string& out, double x, int decimals) {
  if (std::isnan(x)) {
    out += "NaN";
    return;
  }
  if (std::isinf(x)) {
    out += x < 0 ? "-inf" : "inf";
    return;
  }
  char buf[400];  // the largest double has 309 integer digits; the figures ask for at most a few decimals
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, std::clamp(decimals, 0, 40));
  out.append(buf, r.ptr);
}

std::string num_format_fixed(double x, int decimals) {
  std::string out;
  num_format_fixed_to(out, x, decimals);
  return out;
}

// --- Reading ---

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// from_chars reports out_of_range, leaving the value alone, only at the extremes of the range, so the side
// follows from the decimal exponent of the first significant digit of a checked literal.
double beyond_range(std::string_view literal) {
  long long position = 0;  // digits before the point from the first significant one, minus zeros after it
  bool significant = false, after_point = false;
  std::size_t i = 0;
  for (; i < literal.size() && literal[i] != 'e' && literal[i] != 'E'; ++i) {
    const char c = literal[i];
    if (c == '.') {
      after_point = true;
    } else if (significant || c != '0') {
      significant = true;
      if (!after_point) ++position;
    } else if (after_point) {
      --position;
    }
  }
  long long exponent = 0;
  if (i < literal.size()) {
    ++i;
    const bool exponent_negative = literal[i] == '-';
    if (literal[i] == '+' || literal[i] == '-') ++i;
    constexpr long long k_cap = 1'000'000'000'000LL;  // far past any double, and no overflow
    for (; i < literal.size(); ++i) exponent = std::min(exponent * 10 + (literal[i] - '0'), k_cap);
    if (exponent_negative) exponent = -exponent;
  }
  return position + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_word[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<double> num_read_decimal(std::string_view text) {
  std::size_t i = 0, digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent_begin = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == exponent_begin) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;

  double x = 0.0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), x);
  if (r.ec == std::errc::result_out_of_range) return beyond_range(text);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return x;
}

std::optional<std::int64_t> num_read_int64(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (const char c : text)
    if (!is_digit(c)) return std::nullopt;
  // The magnitude as unsigned, so that -9223372036854775808 fits.
  std::uint64_t magnitude = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (r.ec != std::errc{}) return std::nullopt;
  constexpr std::uint64_t k_max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (magnitude > k_max + (negative ? 1 : 0)) return std::nullopt;
  return negative ? static_cast<std::int64_t>(std::uint64_t{0} - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::optional<double> coerce_parse_float(std::string_view text) {
  std::string_view rest = unicode::trim_white_space(text);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  const auto with_sign = [negative](double x) { return negative ? -x : x; };
  if (equals_ignoring_case(rest, "inf") || equals_ignoring_case(rest, "infinity"))
    return with_sign(std::numeric_limits<double>::infinity());
  if (equals_ignoring_case(rest, "nan")) return with_sign(std::numeric_limits<double>::quiet_NaN());

  if (rest.find('_') == std::string_view::npos) {
    const std::optional<double> x = num_read_decimal(rest);
    if (!x) return std::nullopt;
    return with_sign(*x);
  }
  std::string joined;
  joined.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '_') {
      joined.push_back(rest[i]);
      continue;
    }
    if (i == 0 || i + 1 == rest.size() || !is_digit(rest[i - 1]) || !is_digit(rest[i + 1])) return std::nullopt;
  }
  const std::optional<double> x = num_read_decimal(joined);
  if (!x) return std::nullopt;
  return with_sign(*x);
}

}  // namespace telvar
