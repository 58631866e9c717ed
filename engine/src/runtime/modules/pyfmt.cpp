#include "pyfmt.h"

// --- Parsing a spec ---
// --- Pieces ---
// --- Integer formatter ---
// --- Float formatter ---
// --- Exact fixed-point form of a fraction ---
// --- Entry ---

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "base/num.h"
#include "runtime/arith.h"
#include "runtime/convert.h"
#include "runtime/text.h"
#include "pymath.h"
#include "base/unicode.h"

namespace telvar {

namespace {

// The one error of the formatters that write digits out: CPython's words for a precision past its
// own (much larger) bound.
PyError precision_too_big() { return py_value_error("precision too big"); }

bool is_align(char32_t c) { return c == U'<' || c == U'=' || c == U'>' || c == U'^'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A run of ASCII digits as an unsigned 64-bit number; nothing when it does not fit.
std::optional<std::uint64_t> read_u64(std::string_view digits) {
  std::uint64_t v = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (r.ec != std::errc{} || r.ptr != digits.data() + digits.size()) return std::nullopt;
  return v;
}

std::size_t digit_run(std::string_view s, std::size_t from) {
  std::size_t end = from;
  while (end < s.size() && is_digit(s[end])) ++end;
  return end;
}

}  // namespace

// --- Parsing a spec ---

PyError pyfmt_too_many_digits() { return py_value_error("Too many decimal digits in format string"); }

Result<std::optional<FormatSpec>, PyError> pyfmt_parse_spec(std::string_view text) {
  FormatSpec spec;
  std::size_t pos = 0;
  if (!text.empty()) {
    std::size_t after_first = 0;
    const char32_t first = unicode::utf8_next(text, after_first);
    std::size_t after_second = after_first;
    const char32_t second = after_first < text.size() ? unicode::utf8_next(text, after_second) : 0;
    if (after_first < text.size() && is_align(second)) {
      spec.fill = first;
      spec.align = static_cast<char>(second);
      pos = after_second;
    } else if (is_align(first)) {
      spec.align = static_cast<char>(first);
      pos = after_first;
    }
  }
  const auto take = [&](char c) {
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  };
  if (pos < text.size() && (text[pos] == ' ' || text[pos] == '+' || text[pos] == '-')) spec.sign = text[pos++];
  take('z');  // accepted for Python's sake; it changes nothing here
  spec.alternate = take('#');
  spec.zero = take('0');

  const std::size_t width_end = digit_run(text, pos);
  if (width_end > pos) {
    const auto width = read_u64(text.substr(pos, width_end - pos));
    if (!width || *width > k_pyfmt_max_width) return pyfmt_too_many_digits();
    spec.width = *width;
    pos = width_end;
  }
  if (pos < text.size() && (text[pos] == ',' || text[pos] == '_')) spec.grouping = text[pos++];
  if (take('.')) {
    const std::size_t end = digit_run(text, pos);
    if (end == pos) return std::optional<FormatSpec>();
    const auto precision = read_u64(text.substr(pos, end - pos));
    if (!precision || *precision > k_pyfmt_max_precision) return pyfmt_too_many_digits();
    spec.has_precision = true;
    spec.precision = *precision;
    pos = end;
  }
  const std::string_view type = text.substr(pos);
  if (unicode::utf8_count(type) > 1) return std::optional<FormatSpec>();
  spec.type = type;
  if (spec.zero && spec.align == '\0') {
    spec.fill = U'0';
    spec.align = '=';
  }
  return std::optional<FormatSpec>(std::move(spec));
}

// --- Pieces ---

std::string pyfmt_fill(std::uint64_t count, char32_t fill) {
  if (fill < 0x80) return std::string(count, static_cast<char>(fill));
  std::string one;
  unicode::utf8_append(one, fill);
  std::string out;
  out.reserve(one.size() * count);
  for (std::uint64_t i = 0; i < count; ++i) out += one;
  return out;
}

std::string pyfmt_pad(const FormatSpec& spec, std::string_view sign, std::string_view prefix, std::string_view body,
                      char default_align) {
  const std::uint64_t n = unicode::utf8_count(sign) + unicode::utf8_count(prefix) + unicode::utf8_count(body);
  std::string out;
  if (n >= spec.width) {
    out.reserve(sign.size() + prefix.size() + body.size());
    out.append(sign).append(prefix).append(body);
    return out;
  }
  const std::uint64_t d = spec.width - n;
  switch (spec.align != '\0' ? spec.align : default_align) {
    case '<':
      out.append(sign).append(prefix).append(body).append(pyfmt_fill(d, spec.fill));
      break;
    case '=':
      out.append(sign).append(prefix).append(pyfmt_fill(d, spec.fill)).append(body);
      break;
    case '^':
      out.append(pyfmt_fill(d / 2, spec.fill)).append(sign).append(prefix).append(body);
      out.append(pyfmt_fill(d - d / 2, spec.fill));
      break;
    default:
      out.append(pyfmt_fill(d, spec.fill)).append(sign).append(prefix).append(body);
      break;
  }
  return out;
}

std::string pyfmt_group_commas(std::string_view text) { return num_group_commas(text); }

std::string pyfmt_fixed(double x, std::uint64_t precision, bool commas) {
  if (!std::isfinite(x)) return num_format_sig(x, 6);
  if (precision > k_pyfmt_max_float_precision) throw Defect("pyfmt_fixed: precision beyond its bound");
  // At most 309 integer digits, a sign and a point besides the fraction digits.
  std::string out(precision + 320, '\0');
  const auto r = std::to_chars(out.data(), out.data() + out.size(), x, std::chars_format::fixed,
                               static_cast<int>(precision));
  out.resize(static_cast<std::size_t>(r.ptr - out.data()));
  return commas ? pyfmt_group_commas(out) : out;
}

std::string pyfmt_bigint_text(mpz_srcptr z) {
  std::string out(mpz_sizeinbase(z, 10) + 2, '\0');
  mpz_get_str(out.data(), 10, z);
  out.resize(std::char_traits<char>::length(out.data()));
  return out;
}

std::size_t pyfmt_digit_count(std::string_view text) {
  std::size_t minus = 0;
  while (minus < text.size() && text[minus] == '-') ++minus;
  return unicode::utf8_count(text.substr(minus));
}

// --- Integer formatter ---

namespace {

FormatIntOutcome int_text(std::string text) { return {FormatIntOutcome::Kind::Text, std::move(text)}; }
FormatIntOutcome int_error(std::string message) { return {FormatIntOutcome::Kind::Error, std::move(message)}; }

constexpr const char* k_digit_limit_message =
    "Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to "
    "increase the limit";

// Bit lengths below this always have at most 4300 decimal digits; above the next bound never.
constexpr std::size_t k_decimal_always_fits_bits = 14285;
constexpr std::size_t k_decimal_never_fits_bits = 14288;

// The digits of |z| in `radix`, letters in upper case for a negative radix (GMP's convention).
std::string magnitude_digits(mpz_srcptr z, int radix) {
  std::string out(mpz_sizeinbase(z, std::abs(radix)) + 2, '\0');
  mpz_get_str(out.data(), radix, z);
  out.resize(std::char_traits<char>::length(out.data()));
  if (!out.empty() && out[0] == '-') out.erase(0, 1);
  return out;
}

std::string group_digits(std::string_view digits, char separator, std::size_t every) {
  std::string out;
  out.reserve(digits.size() + digits.size() / every);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % every == 0) out.push_back(separator);
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace

FormatIntOutcome pyfmt_format_int(mpz_srcptr value, std::string_view text) {
  const auto parsed = pyfmt_parse_spec(text);
  if (!parsed) return int_error(parsed.error().message);
  if (!*parsed) return {};
  const FormatSpec& spec = **parsed;
  if (spec.type.size() > 1) return {};  // one character of several bytes: no integer type
  const char type = spec.type.empty() ? '\0' : spec.type[0];
  int radix = 0;
  switch (type) {
    case '\0':
    case 'd':
    case 'n':
      radix = 10;
      break;
    case 'b':
      radix = 2;
      break;
    case 'o':
      radix = 8;
      break;
    case 'x':
      radix = 16;
      break;
    case 'X':
      radix = -16;
      break;
    case 'c': {
      const bool in_range = mpz_sgn(value) >= 0 && mpz_cmp_ui(value, 0x110000) < 0;
      const unsigned long code = in_range ? mpz_get_ui(value) : 0;
      if (!in_range || (code >= 0xD800 && code <= 0xDFFF)) return int_error("%c arg not in range(0x110000)");
      std::string body;
      unicode::utf8_append(body, static_cast<char32_t>(code));
      return int_text(pyfmt_pad(spec, "", "", body, '<'));
    }
    default:
      return {};
  }
  if (spec.has_precision) return int_error("Precision not allowed in integer format specifier");
  if (spec.grouping == ',' && radix != 10) return int_error(std::string("Cannot specify ',' with '") + type + "'.");

  std::string digits;
  if (radix == 10) {
    const std::size_t bits = mpz_sizeinbase(value, 2);
    if (bits > k_decimal_never_fits_bits) return int_error(k_digit_limit_message);
    if (bits >= k_decimal_always_fits_bits) {
      digits = pyfmt_bigint_text(value);
      if (pyfmt_digit_count(digits) > static_cast<std::size_t>(k_int_max_str_digits))
        return int_error(k_digit_limit_message);
      if (!digits.empty() && digits[0] == '-') digits.erase(0, 1);
    }
  }
  if (digits.empty()) digits = magnitude_digits(value, radix);
  if (spec.grouping != '\0') digits = group_digits(digits, spec.grouping, radix == 10 ? 3 : 4);

  const char* sign = mpz_sgn(value) < 0 ? "-" : spec.sign == ' ' ? " " : spec.sign == '+' ? "+" : "";
  const char* prefix = "";
  if (spec.alternate) {
    prefix = type == 'b' ? "0b" : type == 'o' ? "0o" : type == 'x' ? "0x" : type == 'X' ? "0X" : "";
  }
  return int_text(pyfmt_pad(spec, sign, prefix, digits, '>'));
}

// --- Float formatter ---

namespace {

// x in exponent form with `precision` digits after the point: d.ddde±XX.
std::string exponent_form(double x, std::uint64_t precision) {
  // A sign, one digit, a point, "e", a sign and three exponent digits besides the fraction digits.
  std::string out(precision + 16, '\0');
  const auto r = std::to_chars(out.data(), out.data() + out.size(), x, std::chars_format::scientific,
                               static_cast<int>(precision));
  out.resize(static_cast<std::size_t>(r.ptr - out.data()));
  return out;
}

unsigned sig_count(std::uint64_t precision) {
  // Past a double's 767 significant digits more digits change nothing, so clamping is exact.
  return static_cast<unsigned>(std::min<std::uint64_t>(precision, UINT_MAX));
}

// The spec read as raw text: only '+', ',', a precision and one type character are understood.
Result<std::string, PyError> format_float_direct(double x, std::string_view spec) {
  std::size_t pos = 0;
  const auto take = [&](char c) {
    if (pos < spec.size() && spec[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  };
  // '-', 'z', '#' and '_' change nothing in these texts; passing over them keeps the precision and
  // type that follow.
  const bool plus = take('+');
  if (!plus) take('-');
  take('z');
  take('#');
  const bool commas = take(',');
  if (!commas) take('_');
  std::size_t type_at = pos;
  while (type_at < spec.size() && spec[type_at] != '%' && !is_ascii_letter(spec[type_at])) ++type_at;

  std::optional<std::uint64_t> precision;
  std::string_view part = spec.substr(pos, type_at - pos);
  if (part.size() >= 2 && part[0] == '.') {
    part.remove_prefix(1);
    if (part[0] == '+') part.remove_prefix(1);
    if (!part.empty() && digit_run(part, 0) == part.size()) {
      precision = read_u64(part);
      if (!precision || *precision > k_pyfmt_max_precision) return pyfmt_too_many_digits();
    }
  }
  const auto fixed_digits = [&](double value) -> Result<std::string, PyError> {
    const std::uint64_t p = precision.value_or(6);
    if (std::isfinite(value) && p > k_pyfmt_max_float_precision) return precision_too_big();
    return pyfmt_fixed(value, p, commas);
  };

  std::string text;
  if (type_at == spec.size()) {
    text = num_format_sig(x, sig_count(precision.value_or(12)));
    if (commas) text = pyfmt_group_commas(text);
  } else if (type_at + 1 == spec.size()) {
    switch (spec[type_at]) {
      case '%': {
        auto fixed = fixed_digits(x * 100);
        if (!fixed) return fixed;
        text = std::move(*fixed);
        text.push_back('%');
        break;
      }
      case 'e':
      case 'E': {
        const std::uint64_t p = precision.value_or(6);
        if (!std::isfinite(x)) {
          text = num_format_sig(x, 6);
        } else {
          if (p > k_pyfmt_max_float_precision) return precision_too_big();
          text = exponent_form(x, p);
        }
        break;
      }
      case 'f':
      case 'F': {
        auto fixed = fixed_digits(x);
        if (!fixed) return fixed;
        text = std::move(*fixed);
        break;
      }
      case 'g':
      case 'G':
        text = num_format_sig(x, sig_count(precision.value_or(6)));
        if (commas) text = pyfmt_group_commas(text);
        break;
      default:
        text = py_float_repr(x);
        break;
    }
  } else {
    text = py_float_repr(x);
  }
  if (plus && (text.empty() || text[0] != '-')) text.insert(text.begin(), '+');
  return text;
}

}  // namespace

Result<std::string, PyError> pyfmt_format_float(double x, std::string_view text) {
  if (text.empty()) return py_float_repr(x);
  // ".6g" and the like (a precision and a type letter, nothing to pad) need no full parse.
  if (text.size() >= 3 && text[0] == '.' && is_ascii_letter(text.back()) && digit_run(text, 1) == text.size() - 1)
    return format_float_direct(x, text);
  const auto parsed = pyfmt_parse_spec(text);
  if (!parsed) return parsed.error();
  const std::optional<FormatSpec>& spec = *parsed;
  if (!spec || (spec->width == 0 && spec->align == '\0' && spec->sign != ' ')) return format_float_direct(x, text);

  // Wrap mode: format by the spec's sign, grouping, precision and type alone, then pad. The inner
  // spec is shorter than this one, so the recursion ends.
  std::string inner;
  if (spec->sign == '+') inner.push_back('+');
  if (spec->grouping != '\0') inner.push_back(spec->grouping);
  if (spec->has_precision) {
    inner.push_back('.');
    inner += std::to_string(spec->precision);
  }
  inner += spec->type;
  auto formatted = pyfmt_format_float(x, inner);
  if (!formatted) return formatted;
  std::string_view body = *formatted;
  std::string_view sign = spec->sign == ' ' ? " " : "";
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
    sign = body.substr(0, 1);
    body.remove_prefix(1);
  }
  return pyfmt_pad(*spec, sign, "", body, '>');
}

// --- Exact fixed-point form of a fraction ---

namespace {

// N of a spec ".N f" or ".+N f" with one to sixteen digits; nothing for any other spec.
std::optional<std::uint64_t> exact_fixed_precision(std::string_view spec) {
  if (spec.size() < 3 || spec[0] != '.' || spec.back() != 'f') return std::nullopt;
  std::string_view digits = spec.substr(1, spec.size() - 2);
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 16 || digit_run(digits, 0) != digits.size()) return std::nullopt;
  return read_u64(digits);
}

// The fraction rounded to `n` decimals (ties to even), written exactly.
std::string exact_fixed(const ExactRational& q, std::uint64_t n) {
  ExactRational scaled;
  mpz_ui_pow_ui(mpq_numref(scaled.raw()), 10, n);
  mpz_mul(mpq_numref(scaled.raw()), mpq_numref(scaled.raw()), q.num());
  mpz_set(mpq_denref(scaled.raw()), q.den());
  mpq_canonicalize(scaled.raw());
  const Mpz r = pymath_round_rational(scaled);

  std::string digits = magnitude_digits(r.get(), 10);
  if (digits.size() <= n) digits.insert(0, n + 1 - digits.size(), '0');
  if (n > 0) digits.insert(digits.size() - n, 1, '.');
  // A negative fraction that rounds to zero keeps its sign, as a float would: '-0.00'.
  if (r.sign() < 0 || (r.sign() == 0 && q.sign() < 0)) digits.insert(0, 1, '-');
  return digits;
}

}  // namespace

// --- Entry ---

namespace {

PyError unsupported_spec(std::string_view spec) {
  return py_unsupported("format spec " + std::string(spec) + " for this value");
}

// N of a spec ".Ng" with one to four digits (the form format_float_direct reads the same way);
// nothing for any other spec.
std::optional<unsigned> general_precision(std::string_view spec) {
  if (spec.size() < 3 || spec.size() > 6 || spec[0] != '.' || spec.back() != 'g') return std::nullopt;
  unsigned n = 0;
  for (const char c : spec.substr(1, spec.size() - 2)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  return n;
}

// A formatted text as a Str: a width or precision near its bound makes megabytes, which the byte
// bound may refuse.
PyResult text_value(std::string_view text) {
  if (!py_mem_fits(py_mem_text_bytes(text.size()))) return py_memory_error();
  return py_str_new(text);
}

PyResult str_result(Result<std::string, PyError> text) {
  if (!text) return std::move(text).error();
  return text_value(*text);
}

// An integer by the integer formatter, or as a double by the float formatter when the spec is no
// integer presentation; `as_double` converts only in that case.
template <class ToDouble>
PyResult format_integer(mpz_srcptr z, std::string_view spec, ToDouble as_double) {
  FormatIntOutcome out = pyfmt_format_int(z, spec);
  switch (out.kind) {
    case FormatIntOutcome::Kind::Text:
      return text_value(out.text);
    case FormatIntOutcome::Kind::Error:
      return py_value_error(std::move(out.text));
    case FormatIntOutcome::Kind::NotInteger:
      break;
  }
  Result<double, PyError> x = as_double();
  if (!x) return std::move(x).error();
  return str_result(pyfmt_format_float(*x, spec));
}

// A Float by spec; ".6g" and the like write the significant-digits text (ASCII) straight into the
// Str. Out of line: the other kinds' paths need a larger frame.
[[gnu::noinline]] PyResult format_float_value(double x, std::string_view spec) {
  if (const auto n = general_precision(spec)) [[likely]] {
    char text[k_num_sig_max_chars];
    const std::size_t len = num_format_sig_chars(text, x, *n);
    char* out;
    PyValue r = py_str_new_uninit(len, len, true, &out);
    py_copy_bytes(out, text, len);
    return r;
  }
  if (spec.empty()) return py_str_new(py_float_repr(x));
  return str_result(pyfmt_format_float(x, spec));
}

PyResult format_complex(double re, double im, std::string_view spec) {
  auto real = pyfmt_format_float(re, spec);
  if (!real) return std::move(real).error();
  auto imag = pyfmt_format_float(im, spec);
  if (!imag) return std::move(imag).error();
  std::string text = std::move(*real);
  if (imag->empty() || ((*imag)[0] != '-' && (*imag)[0] != '+')) text.push_back('+');
  text += *imag;
  text.push_back('j');
  return text_value(text);
}

}  // namespace

namespace {

// Every kind but Float.
[[gnu::noinline]] PyResult format_value(const PyValue& v, std::string_view spec) {
  switch (v.kind()) {
    case PyKind::Bool:
      if (spec.empty()) return py_str_new(v.as_bool() ? "True" : "False");
      [[fallthrough]];
    case PyKind::Int: {
      if (spec.empty()) return py_str_new(py_int_to_decimal(v.as_int()));
      const PyIntView z(v);
      return format_integer(z.get(), spec,
                            [&]() -> Result<double, PyError> { return static_cast<double>(v.as_int()); });
    }
    case PyKind::BigInt: {
      // The common specs take the short road without parsing.
      if (spec.empty() || spec == "d" || spec == "," || spec == ",d") {
        auto digits = py_bigint_to_decimal(v.as_mpz());
        if (!digits) return std::move(digits).error();
        return py_str_new(spec.empty() || spec == "d" ? *digits : pyfmt_group_commas(*digits));
      }
      return format_integer(v.as_mpz(), spec, [&] { return py_bigint_to_f64(v.as_mpz()); });
    }
    case PyKind::Complex:
      if (spec.empty()) return py_str_value(v);
      return format_complex(v.complex_re(), v.complex_im(), spec);
    case PyKind::Fraction: {
      if (spec.empty()) return py_str_value(v);
      if (const auto n = exact_fixed_precision(spec)) {
        if (*n > k_pyfmt_max_fraction_precision) return precision_too_big();
        return text_value(exact_fixed(v.as_fraction(), *n));
      }
      return str_result(pyfmt_format_float(py_fraction_to_f64(v.as_fraction()), spec));
    }
    case PyKind::Str:
      if (spec.empty()) return v;
      return unsupported_spec(spec);
    default:
      if (spec.empty()) return py_str_value(v);
      return unsupported_spec(spec);
  }
}

}  // namespace

// Floats, the commonest case, go straight to their own formatter with no frame of their own.
PyResult pyfmt_format(const PyValue& v, std::string_view spec) {
  if (v.is_float()) return format_float_value(v.as_float(), spec);
  return format_value(v, spec);
}

}  // namespace telvar
