// Unicode helpers over ICU; the byte-level UTF-8 work uses ICU's macros.
//
// --- UTF-8 ---
// --- Properties of one code point ---
// --- White space ---
// --- Case mapping ---
// --- Normalisation ---
#include "unicode.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

namespace telvar::unicode {

namespace {

// Stands for what cannot be read or written as a character: utf8_next_multibyte returns it and
// utf8_append writes it, while utf8_decode reports an error instead.
constexpr char32_t k_replacement = 0xFFFD;
constexpr char32_t k_max_code_point = 0x10FFFF;
// Bit 7 of each of eight bytes. The pattern is the same in every byte, so the machine's byte order
// does not matter to the tests built on it.
constexpr std::uint64_t k_high_bits = 0x8080808080808080ULL;

bool is_scalar(char32_t c) { return c <= k_max_code_point && (c < 0xD800 || c > 0xDFFF); }

// ICU's byte macros index with signed arithmetic on the byte values; they need unsigned bytes.
const std::uint8_t* bytes_of(std::string_view s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Needs eight readable bytes at `p`. The copy allows any alignment, which a cast to a 64-bit
// pointer would not.
std::uint64_t load_word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

bool is_continuation(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

// Lengths passed to ICU are int32_t; texts this long never reach the runtime.
std::int32_t icu_length(std::size_t n) {
  // Without this test the cast below would narrow a larger size to a wrong, possibly negative,
  // length.
  if (n > static_cast<std::size_t>(INT32_MAX)) throw Defect("text too long for ICU");
  return static_cast<std::int32_t>(n);
}

// Only error codes throw; ICU's warnings count as success and pass.
void check_icu(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw Defect(fmt::format("ICU {} failed: {}", what, u_errorName(status)));
}

}  // namespace

// --- UTF-8 ---

bool is_ascii(std::string_view s) {
  const char* p = s.data();
  std::size_t n = s.size();
  std::uint64_t acc = 0;
  // High bits are gathered with OR and tested once at the end, so the loop needs no branch per
  // word. The tail loop's bytes land in the lowest byte, which the mask covers too.
  for (; n >= 8; p += 8, n -= 8) acc |= load_word(p);
  for (; n > 0; ++p, --n) acc |= static_cast<unsigned char>(*p);
  return (acc & k_high_bits) == 0;
}

bool utf8_valid(std::string_view s) {
  const std::uint8_t* b = bytes_of(s);
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    if (b[i] < 0x80) {
      ++i;
      continue;
    }
    UChar32 c;
    // Advances `i` past the sequence and sets `c` negative when it is ill-formed.
    U8_NEXT(b, i, n, c);
    if (c < 0) return false;
  }
  return true;
}

Result<std::u32string> utf8_decode(std::string_view s) {
  const std::uint8_t* b = bytes_of(s);
  const std::size_t n = s.size();
  std::u32string out;
  // A code point takes at least one byte, so `n` is an upper bound and the pushes never
  // reallocate.
  out.reserve(n);
  std::size_t i = 0;
  while (i < n) {
    if (b[i] < 0x80) {
      out.push_back(b[i++]);
      continue;
    }
    const std::size_t start = i;
    UChar32 c;
    U8_NEXT(b, i, n, c);  // on failure i has passed the maximal ill-formed subpart
    if (c >= 0) {
      out.push_back(static_cast<char32_t>(c));
      continue;
    }
    const std::uint8_t lead = b[start];
    // The lead byte is tested first because a bad one at the very end also leaves i == n. With a
    // possible lead, i == n means the text stopped inside the sequence; otherwise the byte at `i`
    // could not continue it.
    const char* reason = (lead < 0xC2 || lead > 0xF4) ? "invalid start byte"
                         : i == n                     ? "unexpected end of data"
                                                      : "invalid continuation byte";
    // One bad byte is named by value, several by an inclusive range. For the bytes E2 82 41, `i`
    // stops at 2, so the message reads "bytes in position 0-1: invalid continuation byte".
    if (i - start == 1)
      return Error{"UnicodeDecodeError",
                   fmt::format("'utf-8' codec can't decode byte 0x{:02x} in position {}: {}", lead,
                               start, reason)};
    return Error{"UnicodeDecodeError",
                 fmt::format("'utf-8' codec can't decode bytes in position {}-{}: {}", start, i - 1,
                             reason)};
  }
  return out;
}

namespace detail {

char32_t utf8_next_multibyte(std::string_view s, std::size_t& pos) {
  // utf8_next also lands here when `pos` is at the end, and U8_NEXT reads its first byte without a
  // bounds check.
  if (pos >= s.size()) throw Defect("utf8_next past the end of the text");
  UChar32 c;
  U8_NEXT(bytes_of(s), pos, s.size(), c);
  // `pos` has moved on even for an ill-formed sequence, so a loop over a broken text still ends.
  return c < 0 ? k_replacement : static_cast<char32_t>(c);
}

}  // namespace detail

void utf8_append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  // Must come before U8_APPEND_UNSAFE, which checks nothing and would encode a surrogate as
  // ill-formed bytes.
  if (!is_scalar(c)) c = k_replacement;
  std::uint8_t buf[U8_MAX_LENGTH];
  std::size_t len = 0;
  U8_APPEND_UNSAFE(buf, len, c);
  out.append(reinterpret_cast<const char*>(buf), len);
}

std::string utf8_encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) utf8_append(out, c);
  return out;
}

std::size_t utf8_count(std::string_view s) {
  // Counts continuation bytes (10xxxxxx) eight at a time: bit 7 set and bit 6 clear in each byte.
  const char* p = s.data();
  std::size_t n = s.size();
  std::size_t continuations = 0;
  for (; n >= 8; p += 8, n -= 8) {
    const std::uint64_t w = load_word(p);
    // The shift brings each byte's bit 6 up to bit 7. For 0x82 (10000010) bit 6 is clear and the
    // byte counts; for 0xE2 (11100010) it is set and the byte drops out. The bit that crosses into
    // the next byte lands on its bit 0, which the mask removes.
    continuations += std::popcount(w & ~(w << 1) & k_high_bits);
  }
  for (; n > 0; ++p, --n) continuations += is_continuation(*p);
  return s.size() - continuations;
}

std::size_t utf8_offset(std::string_view s, std::size_t index) {
  // A text has no more code points than bytes, so such an index is at or past the end.
  if (index >= s.size()) return s.size();
  // If the first `index` bytes are ASCII they are exactly `index` characters. In "ab€c", index 2
  // returns here; index 3 sees the first byte of "€" in the prefix and walks on to byte 5.
  if (is_ascii(s.substr(0, index))) return index;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (is_continuation(s[i])) continue;
    // `seen` counts the characters that start before `i`, so the comparison comes before the
    // increment.
    if (seen == index) return i;
    ++seen;
  }
  return s.size();
}

// --- Properties of one code point ---

namespace {

bool in_categories(char32_t c, std::uint32_t mask) {
  // U_GET_GC_MASK yields one bit for the character's category, so a single AND tests a whole set
  // of categories.
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0;
}

bool has_property(char32_t c, UProperty p) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), p) != 0;
}

int numeric_type(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE);
}

// Setting bit 0x20 maps A-Z onto a-z; no other value enters that range.
bool ascii_letter(char32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return has_property(c, UCHAR_WHITE_SPACE);
}

bool is_alpha(char32_t c) {
  if (c < 0x80) return ascii_letter(c);
  return in_categories(c, U_GC_L_MASK);
}

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return ascii_letter(c);
  return has_property(c, UCHAR_ALPHABETIC);
}

bool is_decimal(char32_t c) {
  if (c < 0x80) return ascii_digit(c);
  return in_categories(c, U_GC_ND_MASK);
}

bool is_digit(char32_t c) {
  if (c < 0x80) return ascii_digit(c);
  // "²" has type Digit, so it passes here but not in is_decimal; "½" has type Numeric and passes
  // only is_numeric.
  const int t = numeric_type(c);
  return t == U_NT_DECIMAL || t == U_NT_DIGIT;
}

bool is_numeric(char32_t c) {
  if (c < 0x80) return ascii_digit(c);
  return numeric_type(c) != U_NT_NONE;
}

bool is_number_category(char32_t c) {
  if (c < 0x80) return ascii_digit(c);
  // Goes by category, not by numeric value: the ideograph "一" is numeric but is a letter by
  // category, so it fails here and passes is_numeric.
  return in_categories(c, U_GC_N_MASK);
}

bool is_alnum(char32_t c) {
  if (c < 0x80) return ascii_letter(c) || ascii_digit(c);
  return is_alpha(c) || is_numeric(c);  // every decimal and digit character is numeric
}

bool is_lower(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return has_property(c, UCHAR_LOWERCASE);
}

bool is_upper(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return has_property(c, UCHAR_UPPERCASE);
}

bool is_cased(char32_t c) {
  if (c < 0x80) return ascii_letter(c);
  return has_property(c, UCHAR_CASED);
}

bool is_case_ignorable(char32_t c) { return has_property(c, UCHAR_CASE_IGNORABLE); }

bool is_titlecase(char32_t c) { return in_categories(c, U_GC_LT_MASK); }

bool is_printable(char32_t c) {
  if (c < 0x80) return c >= 0x20 && c < 0x7F;
  constexpr std::uint32_t k_unprintable = U_GC_CC_MASK | U_GC_CF_MASK | U_GC_CS_MASK | U_GC_CO_MASK |
                                          U_GC_CN_MASK | U_GC_ZL_MASK | U_GC_ZP_MASK | U_GC_ZS_MASK;
  // The plain space was accepted by the ASCII branch, so Zs here rejects the other spaces, such as
  // U+00A0.
  return !in_categories(c, k_unprintable);
}

int decimal_value(char32_t c) {
  if (c < 0x80) return ascii_digit(c) ? static_cast<int>(c - '0') : -1;
  return u_charDigitValue(static_cast<UChar32>(c));
}

bool is_identifier_start(char32_t c) {
  if (c < 0x80) return ascii_letter(c) || c == '_';
  return has_property(c, UCHAR_XID_START);
}

bool is_identifier_continue(char32_t c) {
  if (c < 0x80) return ascii_letter(c) || ascii_digit(c) || c == '_';
  return has_property(c, UCHAR_XID_CONTINUE);
}

bool is_character_name(std::string_view name) {
  // An embedded NUL would end the C string early, and the part before it could match a name by
  // itself.
  if (name.empty() || name.size() > 128 || name.find('\0') != std::string_view::npos) return false;
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const UCharNameChoice choice : {U_UNICODE_CHAR_NAME, U_CHAR_NAME_ALIAS}) {
    // Reset for each lookup, because an ICU call given a failed status returns at once and the
    // alias would never be tried.
    UErrorCode status = U_ZERO_ERROR;
    u_charFromName(choice, upper.c_str(), &status);
    if (U_SUCCESS(status)) return true;
  }
  return false;
}

// --- White space ---

bool skip_white_space(std::string_view text, std::size_t& pos) {
  // Works on a copy so that `pos` stays put when the character is not white space.
  std::size_t next = pos;
  if (!is_white_space(utf8_next(text, next))) return false;
  pos = next;
  return true;
}

std::size_t skip_white_spaces(std::string_view text, std::size_t pos) {
  // The size test comes first because utf8_next throws Defect at the end of the text.
  while (pos < text.size() && skip_white_space(text, pos)) {
  }
  return pos;
}

std::string_view trim_white_space(std::string_view text) {
  // For a text of nothing but white space, `begin` equals the size, the loop below does not run
  // and the result is empty. The result views the caller's bytes and must not outlive them.
  const std::size_t begin = skip_white_spaces(text, 0);
  std::size_t end = text.size();
  // Backwards one character at a time: to the lead byte, then read it forwards.
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t pos = start;
    if (!skip_white_space(text, pos)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

// --- Echoed text ---

std::string echo_cut(std::string_view text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    // Compares the count before this character, so the cut falls where character 201 starts. A
    // text of exactly 200 characters comes back whole, and a cut one has 201 with the "…".
    if (chars++ == k_echo_max_chars) return std::string(text.substr(0, i)) + "\u2026";
  }
  return std::string(text);
}

// Looks ahead from each byte for an optional "-" and a run of digits, and raises them only if the
// byte is a caret. In "10^-3" the caret is at 2, `digits` is 4 and `end` is 5, which gives "10⁻³".
// The bytes it tests for are all ASCII, so multi-byte characters are copied unchanged.
std::string raise_powers(std::string_view text) {
  static constexpr std::array<std::string_view, 10> k_raised = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t digits = i + 1;
    const bool minus = digits < text.size() && text[digits] == '-';
    if (minus) ++digits;
    std::size_t end = digits;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // For "^-" without digits only the caret is copied here; the minus follows on the next turn.
    if (text[i] != '^' || end == digits) {
      out += text[i];
      continue;
    }
    if (minus) out += "⁻";
    for (std::size_t d = digits; d < end; ++d) out += k_raised[static_cast<std::size_t>(text[d] - '0')];
    // The loop's own increment then moves to `end`, the first byte after the digits.
    i = end - 1;
  }
  return out;
}

// --- Case mapping ---

namespace {

constexpr const char* k_root_locale = "";

enum class CharMapping { lower, upper, title, fold };

std::u32string map_char(char32_t c, CharMapping how) {
  if (!is_scalar(c)) return std::u32string(1, c);  // no mapping exists, and UTF-16 cannot hold it
  char16_t src[U16_MAX_LENGTH];
  std::int32_t src_len = 0;
  U16_APPEND_UNSAFE(src, src_len, c);
  // A full mapping yields at most three code points.
  char16_t dest[16];
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t len = 0;
  switch (how) {
    case CharMapping::lower:
      // The character is mapped without neighbours, so "Σ" gives "σ" here, while lower() on a
      // whole text can give the final form "ς".
      len = icu::CaseMap::toLower(k_root_locale, 0, src, src_len, dest, 16, nullptr, status);
      break;
    case CharMapping::upper:
      len = icu::CaseMap::toUpper(k_root_locale, 0, src, src_len, dest, 16, nullptr, status);
      break;
    case CharMapping::title:
      // The character itself is the word: no break iterator, no skipping to a later letter.
      len = icu::CaseMap::toTitle(k_root_locale,
                                  U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT,
                                  nullptr, src, src_len, dest, 16, nullptr, status);
      break;
    case CharMapping::fold:
      len = icu::CaseMap::fold(U_FOLD_CASE_DEFAULT, src, src_len, dest, 16, nullptr, status);
      break;
  }
  // A result too long for `dest` would also show up here, as ICU's buffer overflow error.
  check_icu(status, "case mapping");
  std::u32string out;
  for (std::int32_t i = 0; i < len;) {
    UChar32 m;
    // Moves `i` itself, by two units for a surrogate pair, hence no increment in the loop header.
    U16_NEXT_UNSAFE(dest, i, m);
    out.push_back(static_cast<char32_t>(m));
  }
  return out;
}

char32_t ascii_lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; }
char32_t ascii_upper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; }

// For ASCII texts only. The difference wraps as an unsigned byte, so one comparison covers both
// ends of the range: with `from` 'a', 'A' gives 224 and is left alone, while 'c' gives 2 and has
// its case bit flipped.
std::string ascii_mapped(std::string_view s, bool to_upper) {
  std::string out(s);
  const char from = to_upper ? 'a' : 'A';
  for (char& ch : out)
    if (static_cast<unsigned char>(ch - from) < 26) ch ^= 0x20;
  return out;
}

enum class TextMapping { lower, upper, fold };

// Appends to a text while it stays within `max_bytes`; past them it drops the rest and says so.
class BoundedSink : public icu::ByteSink {
 public:
  BoundedSink(std::string& out, std::size_t max_bytes) : out_(out), max_(max_bytes) {}
  void Append(const char* bytes, std::int32_t n) override {
    // The subtraction cannot wrap, because only pieces that fit are appended and `out_` never
    // passes `max_`. `over_` stays set, since a later, shorter piece might fit and leave a gap in
    // the text.
    if (over_ || static_cast<std::size_t>(n) > max_ - out_.size()) {
      over_ = true;
      return;
    }
    out_.append(bytes, static_cast<std::size_t>(n));
  }
  bool over() const { return over_; }

 private:
  std::string& out_;
  std::size_t max_;
  bool over_ = false;
};

// Returns nothing only when the mapped text would pass `max_bytes`; an ICU failure throws Defect.
std::optional<std::string> map_text(std::string_view s, TextMapping how, std::size_t max_bytes = SIZE_MAX) {
  if (is_ascii(s)) {
    // ASCII mapping keeps the length, so the input's size decides.
    if (s.size() > max_bytes) return std::nullopt;
    return ascii_mapped(s, how == TextMapping::upper);
  }
  std::string out;
  // Leaves an eighth of headroom because a mapping can lengthen a text: 800 bytes reserve 900,
  // unless the bound is lower.
  out.reserve(std::min(s.size() + s.size() / 8, max_bytes));
  BoundedSink sink(out, max_bytes);
  const icu::StringPiece src(s.data(), icu_length(s.size()));
  UErrorCode status = U_ZERO_ERROR;
  switch (how) {
    case TextMapping::lower:
      icu::CaseMap::utf8ToLower(k_root_locale, 0, src, sink, nullptr, status);
      break;
    case TextMapping::upper:
      icu::CaseMap::utf8ToUpper(k_root_locale, 0, src, sink, nullptr, status);
      break;
    case TextMapping::fold:
      icu::CaseMap::utf8Fold(U_FOLD_CASE_DEFAULT, src, sink, nullptr, status);
      break;
  }
  check_icu(status, "case mapping");
  // The sink drops bytes without telling ICU, so the status stays good and only the sink knows
  // that the text is incomplete.
  if (sink.over()) return std::nullopt;
  return out;
}

}  // namespace

std::u32string char_lower(char32_t c) {
  if (c < 0x80) return std::u32string(1, ascii_lower(c));
  return map_char(c, CharMapping::lower);
}

std::u32string char_upper(char32_t c) {
  if (c < 0x80) return std::u32string(1, ascii_upper(c));
  return map_char(c, CharMapping::upper);
}

std::u32string char_title(char32_t c) {
  if (c < 0x80) return std::u32string(1, ascii_upper(c));
  return map_char(c, CharMapping::title);
}

std::u32string char_fold(char32_t c) {
  if (c < 0x80) return std::u32string(1, ascii_lower(c));
  return map_char(c, CharMapping::fold);
}

// The default bound is SIZE_MAX, which no text can pass, so the optional holds a value in these
// three functions.
std::string lower(std::string_view s) { return *map_text(s, TextMapping::lower); }
std::string upper(std::string_view s) { return *map_text(s, TextMapping::upper); }
std::string casefold(std::string_view s) { return *map_text(s, TextMapping::fold); }
std::optional<std::string> lower(std::string_view s, std::size_t max_bytes) {
  return map_text(s, TextMapping::lower, max_bytes);
}
std::optional<std::string> upper(std::string_view s, std::size_t max_bytes) {
  return map_text(s, TextMapping::upper, max_bytes);
}

// --- Normalisation ---

namespace {

// `instance` is the ICU getter that picks the form. The normaliser it returns is a shared object
// that ICU owns and that must not be deleted here.
std::string normalize(std::string_view s, const icu::Normalizer2* (*instance)(UErrorCode&)) {
  if (is_ascii(s)) return std::string(s);  // ASCII is unchanged by every normalisation form
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* norm = instance(status);
  // Checked before `norm` is used, since a failed getter gives no usable pointer.
  check_icu(status, "normaliser");
  std::string out;
  out.reserve(s.size());
  icu::StringByteSink<std::string> sink(&out);
  norm->normalizeUTF8(0, icu::StringPiece(s.data(), icu_length(s.size())), sink, nullptr, status);
  check_icu(status, "normalisation");
  return out;
}

}  // namespace

std::string nfc(std::string_view s) { return normalize(s, &icu::Normalizer2::getNFCInstance); }
// Also replaces compatibility characters, so the ligature "ﬁ" becomes "fi"; nfc leaves it as it
// is.
std::string nfkc(std::string_view s) { return normalize(s, &icu::Normalizer2::getNFKCInstance); }

}  // namespace telvar::unicode
