/*
 * Turns runtime values into their Python repr and str texts by appending to a string the caller
 * passes in, with containers recursing through py_repr_to. The writers return no error: an integer
 * past the digit limit leaves a placeholder, a text past the byte bound is cut short, and
 * thread-local counters record both. checked_text runs a writer and turns a counter that moved
 * into an error, whereas py_repr and py_str hand back whatever was written. A second piece of
 * thread state, the stack of containers being printed, ends the recursion when a container holds
 * itself.
 */
#include "runtime/text.h"

// --- Integers ---
// --- Strings ---
// --- Guard against cycles ---
// --- repr by kind ---

namespace {
// Integers past the digit limit written as their placeholder, and texts cut at the byte bound, on
// this thread so far: the checked forms compare them before and after.
thread_local std::uint64_t t_int_placeholders = 0;
// Neither counter is ever reset, so a checked form running inside another one cannot hide a cut
// from the outer comparison.
thread_local std::uint64_t t_text_cuts = 0;
}  // namespace
// --- str ---

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/num.h"
#include "runtime/kind_ops.h"
#include "runtime/payloads.h"
#include "base/unicode.h"

namespace telvar {

// --- Integers ---

void py_int_to_decimal_to(std::string& out, std::int64_t i) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // space and its error code needs no test.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, i);
  out.append(buf, r.ptr);
}

std::string py_int_to_decimal(std::int64_t i) {
  std::string out;
  py_int_to_decimal_to(out, i);
  return out;
}

namespace {

// Bit lengths past which a magnitude always, or may, have more than 4300 decimal digits.
constexpr std::size_t k_bits_always_over = 14288;
// 10^4300, the smallest number of 4301 digits, has 14285 bits. A shorter magnitude is within the
// limit, and from 14285 to 14288 bits only counting the digits decides.
constexpr std::size_t k_bits_maybe_over = 14285;

PyError digit_limit_error() {
  return py_value_error(
      "Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to "
      "increase the limit");
}

// Appends the digits of z in place, or nothing at all when there is no room for them.
void append_mpz(std::string& out, mpz_srcptr z) {
  const std::size_t at = out.size();
  // mpz_sizeinbase leaves out the sign and may be one too high in base 10; the two extra bytes
  // hold a minus and the terminating zero that mpz_get_str writes.
  const std::size_t most = mpz_sizeinbase(z, 10) + 2;
  if (!py_text_room(out, most)) return;
  out.resize(at + most);
  mpz_get_str(out.data() + at, 10, z);
  // Trims to what was really written: for -7 the text ends after two characters, dropping the
  // terminator and any overestimate.
  out.resize(at + std::char_traits<char>::length(out.data() + at));
}

}  // namespace

Result<std::string, PyError> py_bigint_to_decimal(mpz_srcptr z) {
  const std::size_t bits = mpz_sizeinbase(z, 2);
  // Refused on the bit length alone, before paying for the conversion of a huge number.
  if (bits > k_bits_always_over) return digit_limit_error();
  std::string text;
  append_mpz(text, z);
  if (bits >= k_bits_maybe_over) {
    // The index of the first digit equals the length of the sign, so "-123" counts as 4 - 1 = 3
    // digits.
    const std::size_t sign = text.find_first_not_of('-');
    if (text.size() - sign > static_cast<std::size_t>(k_int_max_str_digits)) return digit_limit_error();
  }
  return text;
}

// --- Bound of texts being built ---

bool py_text_cut() {
  // The false result lets a caller count the cut and report "no room" in one return.
  ++t_text_cuts;
  return false;
}

std::size_t py_text_max_bytes() {
  // Signed arithmetic, because live memory may exceed the limit; the negative room then gives 0
  // instead of wrapping to a huge size.
  const auto room = static_cast<std::int64_t>(py_mem_limit()) - py_mem_live();
  return room > static_cast<std::int64_t>(py_mem_text_bytes(0)) ? static_cast<std::size_t>(room) - py_mem_text_bytes(0)
                                                                 : 0;
}

// --- Strings ---

namespace {

// Shared by the measuring and the writing pass, which must agree on every byte. The quote
// character not in use stays unescaped.
bool is_escaped(unsigned char c, char quote) {
  return c < 32 || c == 127 || c == '\\' || c == static_cast<unsigned char>(quote);
}

// The bytes the quoted form of `text` takes: each escape is two or four bytes for one.
std::size_t quoted_bytes(std::string_view text, char quote) {
  std::size_t bytes = text.size() + 2;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (!is_escaped(c, quote)) continue;
    // These must be exactly the two-byte cases of the switch in py_str_repr_to, which writes
    // without bounds checks into the size computed here. For the letter a, a newline and byte 1: 3
    // + 2 quotes + 1 + 3 = 9 bytes.
    const bool short_form = c == '\t' || c == '\n' || c == '\r' || c == '\\' || c == static_cast<unsigned char>(quote);
    bytes += short_form ? 1 : 3;
  }
  return bytes;
}

}  // namespace

void py_str_repr_to(std::string& out, std::string_view text) {
  const bool has_single = text.find('\'') != std::string_view::npos;
  // Double quotes are used only when the text has a single quote and no double one: it's becomes
  // "it's". With both present, single quotes enclose it and the inner single ones are escaped.
  const char quote = has_single && text.find('"') == std::string_view::npos ? '"' : '\'';
  // Measured first and written in place: a text of many escapes grew the string an escape at a time.
  const std::size_t bytes = quoted_bytes(text, quote);
  // Without room not even the quotes are written.
  if (!py_text_room(out, bytes)) return;
  const std::size_t at = out.size();
  out.resize(at + bytes);
  char* to = out.data() + at;
  *to++ = quote;
  std::size_t run = 0;  // start of the bytes not yet copied
  const auto copy_run = [&](std::size_t until) {
    // Also keeps memcpy from being handed the null pointer an empty view may hold.
    if (until == run) return;
    std::memcpy(to, text.data() + run, until - run);
    to += until - run;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Bytes of multi-byte characters are all >= 0x80 and copied unchanged.
    if (!is_escaped(c, quote)) continue;
    // The plain bytes before the escape must go out first, since the output is filled strictly
    // left to right.
    copy_run(i);
    run = i + 1;
    *to++ = '\\';
    switch (c) {
      case '\t': *to++ = 't'; break;
      case '\n': *to++ = 'n'; break;
      case '\r': *to++ = 'r'; break;
      case '\\': *to++ = '\\'; break;
      default:
        if (c == static_cast<unsigned char>(quote)) {
          *to++ = quote;
        } else {
          // What remains here are control bytes without a short form and 127, which is written as
          // \x7f.
          static constexpr char k_hex[] = "0123456789abcdef";
          *to++ = 'x';
          *to++ = k_hex[c >> 4];
          *to++ = k_hex[c & 15];
        }
    }
  }
  // Bytes after the last escape are still pending; once they are copied, the closing quote fills
  // the last measured byte.
  copy_run(text.size());
  *to = quote;
}

std::string py_str_repr(std::string_view text) {
  std::string out;
  py_str_repr_to(out, text);
  return out;
}

// --- Guard against cycles ---

namespace {

// Containers being printed on this thread; one met again prints as "[...]" and the like.
thread_local std::vector<const PyHeap*> t_printing;

// Puts a container on t_printing for the lifetime of a scope. Entries leave as soon as their
// container is done, so a list that appears twice side by side prints in full both times; only one
// nested in itself is abbreviated.
class PrintGuard {
 public:
  explicit PrintGuard(const PyHeap* h) : entered_(std::find(t_printing.begin(), t_printing.end(), h) == t_printing.end()) {
    if (entered_) t_printing.push_back(h);
  }
  ~PrintGuard() {
    // Only the guard that pushed may pop, or a repeated container would remove an outer one's
    // entry. Popping the back is right because guards are destroyed in reverse order.
    if (entered_) t_printing.pop_back();
  }
  PrintGuard(const PrintGuard&) = delete;
  PrintGuard& operator=(const PrintGuard&) = delete;
  // False when the container is already being printed further up.
  bool entered() const { return entered_; }

 private:
  bool entered_;
};

// Stops at the first item without room. Callers still add their closing bracket, so a cut text can
// look complete and only the cut counter tells.
void append_items(std::string& out, std::span<const PyValue> items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Every item but a text or a container is a few dozen bytes at most; those two ask for themselves.
    if (!py_text_room(out, 64)) return;
    if (i) out += ", ";
    py_repr_to(out, items[i]);
  }
}

void append_complex(std::string& out, double re, double im) {
  const std::string i = py_complex_part_text(im);
  // A positive zero real part is left out, giving the bare imaginary form; a negative zero keeps
  // the parentheses so that its sign is not lost.
  if (re == 0.0 && !std::signbit(re)) {
    out += i;
    out += 'j';
    return;
  }
  out += '(';
  out += py_complex_part_text(re);
  // A negative imaginary text brings its own sign: parts reading 1 and -2 give (1-2j).
  if (!i.starts_with('-')) out += '+';
  out += i;
  out += "j)";
}

void append_match(std::string& out, const PyMatch& m) {
  std::size_t start = 0, end = 0;
  std::string_view text;
  // When the whole match has no matched span, the output shows span=(0, 0) and an empty text.
  if (!m.spans.empty() && m.spans[0].matched) {
    const std::string_view subject = m.subject.str_view();
    text = subject.substr(m.spans[0].start, m.spans[0].end - m.spans[0].start);
    if (m.subject.as_str().is_ascii) {
      start = m.spans[0].start;
    } else {
      // Spans are byte offsets, but the printed ones count characters. In "éab" a match of "a"
      // starts at byte 2 and prints as span=(1, 2); an ASCII subject needs no counting.
      start = unicode::utf8_count(subject.substr(0, m.spans[0].start));
    }
    end = start + (m.subject.as_str().is_ascii ? text.size() : unicode::utf8_count(text));
  }
  out += "<re.Match object; span=(";
  py_int_to_decimal_to(out, static_cast<std::int64_t>(start));
  out += ", ";
  py_int_to_decimal_to(out, static_cast<std::int64_t>(end));
  out += "), match=";
  py_str_repr_to(out, text);
  out += '>';
}

}  // namespace

// --- repr by kind ---

void py_repr_to(std::string& out, const PyValue& v) {
  switch (v.kind()) {
    case PyKind::None: out += "None"; return;
    case PyKind::Bool: out += v.as_bool() ? "True" : "False"; return;
    case PyKind::Int: py_int_to_decimal_to(out, v.as_int()); return;
    case PyKind::BigInt: {
      auto text = py_bigint_to_decimal(v.as_mpz());
      if (text) {
        out += *text;
        return;
      }
      // The error is dropped in favour of a placeholder, and the count lets checked_text restore
      // it. 10**5000 prints as <int of 16610 bits>.
      ++t_int_placeholders;
      out += "<int of ";
      py_int_to_decimal_to(out, static_cast<std::int64_t>(mpz_sizeinbase(v.as_mpz(), 2)));
      out += " bits>";
      return;
    }
    case PyKind::Float: py_float_repr_to(out, v.as_float()); return;
    case PyKind::Complex: append_complex(out, v.complex_re(), v.complex_im()); return;
    case PyKind::Fraction:
      out += "Fraction(";
      append_mpz(out, v.as_fraction().num());
      out += ", ";
      append_mpz(out, v.as_fraction().den());
      out += ')';
      return;
    case PyKind::Str: py_str_repr_to(out, v.str_view()); return;
    case PyKind::List: {
      PrintGuard guard(v.heap());
      if (!guard.entered()) {
        out += "[...]";
        return;
      }
      out += '[';
      append_items(out, *v.items_read());
      out += ']';
      return;
    }
    case PyKind::Tuple: {
      PrintGuard guard(v.heap());
      if (!guard.entered()) {
        out += "(...)";
        return;
      }
      const auto& items = v.tuple_items();
      out += '(';
      append_items(out, items);
      // A one-item tuple needs the comma, as in (1,), to differ from a parenthesised value.
      if (items.size() == 1) out += ',';
      out += ')';
      return;
    }
    case PyKind::Set: {
      PrintGuard guard(v.heap());
      if (!guard.entered()) {
        out += "set(...)";
        return;
      }
      const auto items = v.items_read();
      // Empty braces would read as an empty dict.
      if (items.empty()) {
        out += "set()";
        return;
      }
      out += '{';
      append_items(out, *items);
      out += '}';
      return;
    }
    case PyKind::Dict: {
      PrintGuard guard(v.heap());
      if (!guard.entered()) {
        out += "{...}";
        return;
      }
      out += '{';
      bool first = true;
      for (const PyPair& p : v.dict_read()) {
        // Asked once per pair; the key and value ask again for themselves where they are texts or
        // containers.
        if (!py_text_room(out, 64)) return;
        if (!first) out += ", ";
        first = false;
        py_repr_to(out, p.first);
        out += ": ";
        py_repr_to(out, p.second);
      }
      out += '}';
      return;
    }
    case PyKind::Function: out += "<function>"; return;
    case PyKind::Pattern:
      out += "re.compile(";
      py_str_repr_to(out, py_as_pattern(v).text);
      out += ')';
      return;
    case PyKind::Match: append_match(out, py_as_match(v)); return;
    case PyKind::Expr:
    case PyKind::Poly:
    case PyKind::Mpf: {
      const auto repr = py_kind_ops(v.kind()).repr;
      // A kind without a writer is a programming error, so it throws rather than becoming a Python
      // error.
      if (!repr) throw Defect(std::string("no text form for ") + py_type_name(v.kind()));
      // The kinds' writers ask py_text_room as they grow; this marks a text that one took past it.
      repr(out, v);
      py_text_room(out, 0);
      return;
    }
    case PyKind::NoValue: out += "<no value>"; return;
  }
}

// Unchecked: the result may hold placeholders or be cut short, with no sign of it to the caller.
std::string py_repr(const PyValue& v) {
  std::string out;
  py_repr_to(out, v);
  return out;
}

namespace {
// Runs a writer and judges it by how far this thread's counters moved. With Placeholders set, a
// text containing integer placeholders is accepted, but a cut one still fails.
template <void (*write)(std::string&, const PyValue&), bool Placeholders = false>
Result<std::string, PyError> checked_text(const PyValue& v) {
  const std::uint64_t placeholders = t_int_placeholders;
  const std::uint64_t cuts = t_text_cuts;
  std::string out;
  write(out, v);
  // Tested first, so a text that was both cut and given a placeholder reports the memory error.
  if (t_text_cuts != cuts) return py_memory_error();
  if (!Placeholders && t_int_placeholders != placeholders) return digit_limit_error();
  return out;
}

PyResult as_value(Result<std::string, PyError> text) {
  if (!text) return std::move(text).error();
  return py_str_new(*text);
}
}  // namespace

Result<std::string, PyError> py_repr_checked(const PyValue& v) { return checked_text<py_repr_to>(v); }
// Lets an error message quote a value holding an integer too long to print.
Result<std::string, PyError> py_repr_quoted(const PyValue& v) { return checked_text<py_repr_to, true>(v); }
PyResult py_repr_value(const PyValue& v) { return as_value(py_repr_checked(v)); }

PyError py_key_error_of(const PyValue& key) {
  auto quoted = py_repr_quoted(key);
  // Placeholders are accepted here, so the one error that can replace the key error is a memory
  // error.
  if (!quoted) return std::move(quoted).error();
  return py_key_error(*std::move(quoted));
}

std::vector<std::string> py_repr_each(std::span<const PyValue> values) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (const PyValue& v : values) out.push_back(py_repr(v));
  return out;
}

// --- str ---

void py_str_to(std::string& out, const PyValue& v) {
  // Only the outermost value gets its str form. Container items go through py_repr_to, so a Str
  // inside a list keeps its quotes.
  switch (v.kind()) {
    case PyKind::Str:
      if (py_text_room(out, v.as_str().len)) out += v.str_view();
      return;
    case PyKind::Fraction: {
      const ExactRational& q = v.as_fraction();
      append_mpz(out, q.num());
      // A whole number prints without a denominator: 3/1 gives "3", while 3/4 gives "3/4".
      if (q.is_integer()) return;
      out += '/';
      append_mpz(out, q.den());
      return;
    }
    default: py_repr_to(out, v); return;
  }
}

std::string py_str(const PyValue& v) {
  if (v.is_str()) return std::string(v.str_view());
  std::string out;
  py_str_to(out, v);
  return out;
}

Result<std::string, PyError> py_str_checked(const PyValue& v) {
  if (v.is_str()) return std::string(v.str_view());
  return checked_text<py_str_to>(v);
}

PyResult py_str_value(const PyValue& v) {
  // A Str is its own str, so no text is built and no counter consulted.
  if (v.is_str()) return v;
  return as_value(checked_text<py_str_to>(v));
}

}  // namespace telvar
