#include "num.h"

// --- Shortest digits ---
// --- Float repr ---
// --- Significant digits ---
// --- Reading ---

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "unicode.h"

namespace telvar {

// --- Shortest digits ---

namespace {

// A finite double's decimal digits d1.d2…dn × 10^e, read in place from the text of
// std::to_chars in scientific form ("-d.ddde+XX"): the first digit moves onto the point, so the digits
// are one run inside the text.
struct SciDigits {
  char* digits;
  int count;
  int exponent;
  bool negative;
};

SciDigits read_scientific(char* begin, char* end) {
  SciDigits d;
  d.negative = *begin == '-';
  if (d.negative) ++begin;
  char* e_at = end - 4;  // "e+XX", or "e+XXX" one further back
  if (*e_at != 'e') --e_at;
  d.count = static_cast<int>(e_at - begin) - (begin[1] == '.' ? 1 : 0);
  if (d.count > 1) begin[1] = begin[0];
  d.digits = d.count > 1 ? begin + 1 : begin;
  int e = 0;
  for (const char* p = e_at + 2; p != end; ++p) e = e * 10 + (*p - '0');
  d.exponent = e_at[1] == '-' ? -e : e;
  return d;
}

// 10^k for k from 0 to 19.
constexpr auto k_pow10 = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
  return p;
}();

// The number of decimal digits of v (v >= 1).
int decimal_length(std::uint64_t v) {
  // 1233 / 4096 is just above log10(2): the estimate is the digit count or one less.
  const int estimate = ((64 - __builtin_clzll(v)) * 1233) >> 12;
  return estimate + (v >= k_pow10[estimate] ? 1 : 0);
}

// A finite double's digits as an integer: sig × 10^(exponent - count + 1), sig of `count` digits
// (trailing zeros allowed), and the sign.
struct IntDigits {
  std::uint64_t sig;
  int count;
  int exponent;  // of the first digit
  bool negative;
};

// The fewest digits that read back as x (finite, nonzero), the nearest such to x: {fmt}'s shortest
// conversion, which answers with the digits as an integer.
[[gnu::always_inline]] inline IntDigits shortest_int_digits(double x) {
  const auto d = fmt::detail::dragonbox::to_decimal(std::fabs(x));
  const int count = decimal_length(d.significand);
  return {d.significand, count, d.exponent + count - 1, std::signbit(x)};
}

// x (finite, nonzero) to `n` significant digits from its shortest digits, when they settle it; false
// when only the exact expansion can. With s the shortest digits (k of them, never ending in 0):
// - k <= n <= 15 and x normal: |x - s| is at most half an ulp, below half a unit of the n-th digit
//   (10^15 < 2^52), so s itself is the rounding;
// - k > n: a rounding boundary m (n + 1 digits) strictly between x and s would read back as x and be
//   shorter than s, or as short and closer, which the shortest form excludes; so rounding s rounds x,
//   except when s is m itself (its tail exactly "5"), where x may lie on either side.
[[gnu::always_inline]] inline bool round_shortest(double x, int n, IntDigits& d) {
  // Written so that nan fails it too, as do zero, subnormals and inf.
  const double magnitude = std::fabs(x);
  if (n > 15 || !(magnitude >= std::numeric_limits<double>::min() && magnitude <= std::numeric_limits<double>::max()))
    return false;
  d = shortest_int_digits(x);
  if (d.count <= n) return true;
  const std::uint64_t unit = k_pow10[d.count - n];
  const std::uint64_t kept = d.sig / unit;
  const std::uint64_t tail = d.sig - kept * unit;
  if (tail == unit / 2) return false;
  d.sig = kept + (tail > unit / 2 ? 1 : 0);
  d.count = n;
  if (d.sig == k_pow10[n]) {  // 99…9 rounded up
    d.sig = k_pow10[n - 1];
    ++d.exponent;
  }
  return true;
}

// "e", the exponent's sign and at least two digits of its magnitude: e+16, e-05, e-324.
char* put_exponent(char* out, int exponent) {
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) *out++ = '0';
  return std::to_chars(out, out + 8, magnitude).ptr;
}

char* put_run(char* out, const char* from, std::size_t n) {
  std::memcpy(out, from, n);
  return out + n;
}

// The digits d1…dn × 10^e written out at `out` (the end returned): in exponent form when e < -4 or
// e >= exponent_from, else positionally; a whole number ends in `whole_suffix`. At most
// count + max(e, 0) + 8 + whole_suffix's characters.
char* put_placed(char* out, const char* digits, int count, int e, long long exponent_from,
                 std::string_view whole_suffix) {
  const auto n = [](int k) { return static_cast<std::size_t>(k); };
  if (e < -4 || e >= exponent_from) {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      out = put_run(out, digits + 1, n(count - 1));
    }
    return put_exponent(out, e);
  }
  if (e < 0) {
    *out++ = '0';
    *out++ = '.';
    std::memset(out, '0', n(-e - 1));
    return put_run(out + (-e - 1), digits, n(count));
  }
  if (count > e + 1) {
    out = put_run(out, digits, n(e + 1));
    *out++ = '.';
    return put_run(out, digits + e + 1, n(count - e - 1));
  }
  out = put_run(out, digits, n(count));
  std::memset(out, '0', n(e + 1 - count));
  return put_run(out + (e + 1 - count), whole_suffix.data(), whole_suffix.size());
}

// put_placed for digits held as an integer (at most 17 of them, exponent_from at most 17), less
// their trailing zeros: the same text. The digits are written where they stand and moved a byte at
// a time (a wide copy of bytes just written would wait for them to be stored). Writes up to 40
// bytes at `out` whatever the length of the text.
[[gnu::always_inline]] inline char* put_int_placed(char* out, const IntDigits& d, long long exponent_from,
                                                   std::string_view whole_suffix) {
  const int e = d.exponent;
  if (e < -4 || e >= exponent_from) {
    // The digits one place on, the first then moved before the point.
    char* end = std::to_chars(out + 1, out + 21, d.sig).ptr;
    while (end > out + 2 && end[-1] == '0') --end;
    out[0] = out[1];
    out[1] = '.';
    return put_exponent(end > out + 2 ? end : out + 1, e);
  }
  if (e < 0) {
    std::memcpy(out, "0.000", 5);
    char* const first = out + 1 - e;
    char* end = std::to_chars(first, first + 20, d.sig).ptr;
    while (end > first + 1 && end[-1] == '0') --end;
    return end;
  }
  char* end = std::to_chars(out, out + 20, d.sig).ptr;
  char* const point = out + e + 1;
  if (end <= point) {
    std::memcpy(end, "0000000000000000", 16);
    std::memcpy(point, whole_suffix.data(), whole_suffix.size());
    return point + whole_suffix.size();
  }
  while (end > point && end[-1] == '0') --end;
  if (end == point) {
    std::memcpy(point, whole_suffix.data(), whole_suffix.size());
    return point + whole_suffix.size();
  }
  for (char* p = end; p > point; --p) {
    *p = p[-1];
    asm volatile("");  // keeps this move of a few bytes a loop, not a call of memmove
  }
  *point = '.';
  return end + 1;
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
  IntDigits d{0, 1, 0, std::signbit(x)};
  if (x != 0.0) d = shortest_int_digits(x);
  // A sign, 17 digits, "0." and three zeros or a point and an exponent, or ".0"; the writer's room.
  char text[64];
  char* end = text;
  if (d.negative) *end++ = '-';
  end = put_int_placed(end, d, 16, ".0");
  out.append(text, end);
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

std::size_t num_format_sig_chars(char* out, double x, unsigned n) {
  const long long wanted = n == 0 ? 1 : n;
  // Normal numbers to at most 15 digits first: one test keeps zero, nan and inf off this road.
  if (IntDigits r; wanted <= 15 && round_shortest(x, static_cast<int>(wanted), r)) {
    char* o = out;
    if (r.negative) *o++ = '-';
    return static_cast<std::size_t>(put_int_placed(o, r, wanted, "") - out);
  }
  const auto put = [&](std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return text.size();
  };
  if (std::isnan(x)) return put("nan");
  if (std::isinf(x)) return put(x < 0 ? "-inf" : "inf");
  if (x == 0.0) return put(std::signbit(x) ? "-0" : "0");
  const int precision = static_cast<int>(std::min<long long>(wanted, k_num_sig_exact_digits));

  char* o = out;
  char buf[k_num_sig_exact_digits + 16];
  SciDigits d =
      read_scientific(buf, std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, precision - 1).ptr);
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  if (d.negative) *o++ = '-';
  return static_cast<std::size_t>(put_placed(o, d.digits, d.count, d.exponent, wanted, "") - out);
}

std::string num_format_sig(double x, unsigned n) {
  char buf[k_num_sig_max_chars];
  return std::string(buf, num_format_sig_chars(buf, x, n));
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

std::string num_group_commas(std::string_view text) {
  const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  std::size_t end = start;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  std::string out;
  out.reserve(text.size() + (end - start) / 3);
  out.append(text.substr(0, start));
  for (std::size_t i = start; i < end; ++i) {
    if (i > start && (end - i) % 3 == 0) out.push_back(',');
    out.push_back(text[i]);
  }
  out.append(text.substr(end));
  return out;
}

}  // namespace telvar
