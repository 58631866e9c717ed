#include "evaluator/lexer.h"

// --- Character classes ---
// --- Numbers ---
// --- Strings ---
// --- Names and operators ---
// --- Driver ---

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

#include "base/unicode.h"

namespace telvar::pyeval {

namespace {

// Python refuses decimal integer literals longer than its integer text limit.
constexpr std::size_t k_max_decimal_digits = 4300;

// --- Character classes ---

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

bool is_ascii_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

class Lexer {
 public:
  Lexer(TokenReader& reader, Token& out)
      : s_(reader.source), i_(reader.pos), reader_(reader), out_(out), rewritten_used_(reader.rewritten_used),
        scratch_(reader.scratch) {}

  bool run();

 private:
  char peek(std::size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
  bool at_name_char() const;
  void push(TokenKind kind, Sym sym, std::size_t start) { out_ = Token{kind, sym, 10, s_.substr(start, i_ - start), {}}; }

  std::string_view keep(std::string_view value);
  std::string_view without_underscores(std::string_view written, bool lower_e);
  bool digit_run(int base, bool underscore_first, bool& underscored);
  bool number();
  bool escape(std::string& out);
  bool string(std::size_t start, bool raw, StrForm form = StrForm::Text);
  bool name();
  bool op();

  std::string_view s_;
  std::size_t& i_;
  TokenReader& reader_;
  Token& out_;
  std::size_t& rewritten_used_;
  std::string& scratch_;
};

bool Lexer::at_name_char() const {
  if (i_ >= s_.size()) return false;
  const char c = s_[i_];
  if (is_ascii_name_start(c) || is_ascii_digit(c)) return true;
  if (static_cast<unsigned char>(c) < 0x80) return false;
  std::size_t pos = i_;
  return unicode::is_identifier_continue(unicode::utf8_next(s_, pos));
}

// A copy of `value` in the token list's own buffer (all such copies together fit the source's length).
std::string_view Lexer::keep(std::string_view value) {
  if (!reader_.rewritten) reader_.rewritten = std::make_unique_for_overwrite<char[]>(s_.size());
  char* at = reader_.rewritten.get() + rewritten_used_;
  std::copy(value.begin(), value.end(), at);
  rewritten_used_ += value.size();
  return {at, value.size()};
}

// A number's text without its "_" separators, and with an exponent's "E" as "e" when `lower_e`.
std::string_view Lexer::without_underscores(std::string_view written, bool lower_e) {
  scratch_.clear();
  for (char c : written) {
    if (c != '_') scratch_ += lower_e && c == 'E' ? 'e' : c;
  }
  return keep(scratch_);
}

// --- Numbers ---

// Digits of `base` with single "_" between them: digit (["_"] digit)*, or (["_"] digit)+ right
// after a base prefix. At least one digit; a "_" must be followed by a digit.
bool Lexer::digit_run(int base, bool underscore_first, bool& underscored) {
  bool any = false;
  while (true) {
    if (peek() == '_' && (any || underscore_first)) {
      if (digit_value(peek(1)) >= base) return false;
      ++i_;
      underscored = true;
    }
    if (digit_value(peek()) >= base) break;
    ++i_;
    any = true;
  }
  return any;
}

bool Lexer::number() {
  const std::size_t start = i_;
  Token t{TokenKind::Int};
  bool underscored = false;
  if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X' || peek(1) == 'o' || peek(1) == 'O' || peek(1) == 'b' ||
                        peek(1) == 'B')) {
    const char p = static_cast<char>(peek(1) | 0x20);
    t.base = p == 'x' ? 16 : p == 'o' ? 8 : 2;
    i_ += 2;
    if (!digit_run(t.base, true, underscored)) return false;
    const std::string_view digits = s_.substr(start + 2, i_ - start - 2);
    t.value = underscored ? without_underscores(digits, false) : digits;
  } else {
    bool is_float = false;
    bool upper_e = false;
    if (is_ascii_digit(peek()) && !digit_run(10, false, underscored)) return false;
    const bool has_int_part = i_ > start;
    if (peek() == '.') {
      ++i_;
      is_float = true;
      if (is_ascii_digit(peek())) {
        if (!digit_run(10, false, underscored)) return false;
      } else if (!has_int_part) {
        return false;
      }
    }
    if (peek() == 'e' || peek() == 'E') {
      upper_e = peek() == 'E';
      ++i_;
      if (peek() == '+' || peek() == '-') ++i_;
      if (!digit_run(10, false, underscored)) return false;
      is_float = true;
    }
    const std::string_view written = s_.substr(start, i_ - start);
    const std::string_view value = underscored || upper_e ? without_underscores(written, true) : written;
    if (peek() == 'j' || peek() == 'J') {
      ++i_;
      t.kind = TokenKind::Imag;
    } else if (is_float) {
      t.kind = TokenKind::Float;
    } else {
      // "0" may repeat, but a decimal integer never starts with a zero otherwise.
      if (value.size() > 1 && value[0] == '0' && value.find_first_not_of('0') != std::string_view::npos) return false;
      if (value.size() > k_max_decimal_digits) return false;
    }
    t.value = value;
  }
  if (at_name_char()) return false;  // "1abc", "0x1g"
  t.text = s_.substr(start, i_ - start);
  out_ = t;
  return true;
}

// --- Strings ---

// One escape after a backslash at i_ of a plain (not raw) string; unknown escapes keep the
// backslash as Python does.
bool Lexer::escape(std::string& out) {
  const char c = peek(1);
  auto hex = [&](std::size_t count) -> bool {
    char32_t cp = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const int d = digit_value(peek(2 + k));
      if (d >= 16) return false;
      cp = cp * 16 + static_cast<char32_t>(d);
    }
    // A surrogate cannot be held in UTF-8 text.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    unicode::utf8_append(out, cp);
    i_ += 2 + count;
    return true;
  };
  switch (c) {
    case '\n': i_ += 2; return true;
    case '\\': out += '\\'; break;
    case '\'': out += '\''; break;
    case '"': out += '"'; break;
    case 'a': out += '\a'; break;
    case 'b': out += '\b'; break;
    case 'f': out += '\f'; break;
    case 'n': out += '\n'; break;
    case 'r': out += '\r'; break;
    case 't': out += '\t'; break;
    case 'v': out += '\v'; break;
    case 'x': return hex(2);
    case 'u': return hex(4);
    case 'U': return hex(8);
    case 'N': {
      // A character by its name is Python the evaluator does not take; an unknown name is a syntax
      // error.
      if (peek(2) != '{') return false;
      const std::size_t close = s_.find('}', i_ + 3);
      if (close == std::string_view::npos || !unicode::is_character_name(s_.substr(i_ + 3, close - i_ - 3)))
        return false;
      const std::size_t k = close - i_;
      if (reader_.outside.empty()) reader_.outside = "\\N{...} escapes";
      i_ += k + 1;
      return true;
    }
    case '\0':
      if (i_ + 1 >= s_.size()) return false;
      [[fallthrough]];
    default:
      if (c >= '0' && c <= '7') {
        char32_t cp = 0;
        std::size_t k = 1;
        for (; k <= 3 && peek(k) >= '0' && peek(k) <= '7'; ++k) cp = cp * 8 + static_cast<char32_t>(peek(k) - '0');
        unicode::utf8_append(out, cp);
        i_ += k;
        return true;
      }
      out += '\\';
      ++i_;
      return true;
  }
  i_ += 2;
  return true;
}

// A string literal whose prefix starts at `start` and whose quote is at i_. Its value views the
// source unless escapes change it (a raw string's backslashes stay as written).
bool Lexer::string(std::size_t start, bool raw, StrForm form) {
  const char q = peek();
  const bool triple = peek(1) == q && peek(2) == q;
  i_ += triple ? 3 : 1;
  const std::size_t body = i_;
  std::size_t body_end = i_;
  bool decoding = false;  // the value is being built in scratch_
  while (true) {
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == q && (!triple || (peek(1) == q && peek(2) == q))) {
      body_end = i_;
      i_ += triple ? 3 : 1;
      break;
    }
    if (c == '\n' && !triple) return false;
    if (c != '\\') {
      if (decoding) scratch_ += c;
      ++i_;
    } else if (raw) {
      // A raw backslash keeps itself and protects the next character, a quote included.
      if (i_ + 1 >= s_.size()) return false;
      i_ += 2;
    } else {
      if (!decoding) {
        scratch_.assign(s_.substr(body, i_ - body));
        decoding = true;
      }
      if (!escape(scratch_)) return false;
    }
  }
  Token t{TokenKind::Str};
  t.text = s_.substr(start, i_ - start);
  t.value = decoding ? keep(scratch_) : s_.substr(body, body_end - body);
  t.form = form;
  if (form == StrForm::Bytes) {
    if (!std::all_of(t.value.begin(), t.value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      return false;
    if (reader_.outside.empty()) reader_.outside = "bytes literals";
  }
  out_ = t;
  return true;
}

// --- Names and operators ---

struct Keyword {
  std::string_view word;
  Sym sym;
};

// Python's reserved words; the ones an expression uses have their own codes, the rest can never be
// names.
constexpr Keyword k_keywords[] = {
    {"False", Sym::False},          {"None", Sym::NoneWord},        {"True", Sym::True},
    {"and", Sym::And},              {"as", Sym::OtherKeyword},      {"assert", Sym::OtherKeyword},
    {"async", Sym::OtherKeyword},   {"await", Sym::OtherKeyword},   {"break", Sym::OtherKeyword},
    {"class", Sym::OtherKeyword},   {"continue", Sym::OtherKeyword}, {"def", Sym::OtherKeyword},
    {"del", Sym::OtherKeyword},     {"elif", Sym::OtherKeyword},    {"else", Sym::Else},
    {"except", Sym::OtherKeyword},  {"finally", Sym::OtherKeyword}, {"for", Sym::For},
    {"from", Sym::OtherKeyword},    {"global", Sym::OtherKeyword},  {"if", Sym::If},
    {"import", Sym::OtherKeyword},  {"in", Sym::In},                {"is", Sym::Is},
    {"lambda", Sym::Lambda},        {"nonlocal", Sym::OtherKeyword}, {"not", Sym::Not},
    {"or", Sym::Or},                {"pass", Sym::OtherKeyword},    {"raise", Sym::OtherKeyword},
    {"return", Sym::OtherKeyword},  {"try", Sym::OtherKeyword},     {"while", Sym::OtherKeyword},
    {"with", Sym::OtherKeyword},    {"yield", Sym::OtherKeyword}};

// The table is in byte order, so the words sharing a first letter are one short run.
static_assert(std::is_sorted(std::begin(k_keywords), std::end(k_keywords),
                             [](const Keyword& a, const Keyword& b) { return a.word < b.word; }));

Sym keyword_sym(std::string_view word) {
  if (word.size() < 2 || word.size() > 8) return Sym::None;
  const Keyword* k = std::lower_bound(std::begin(k_keywords), std::end(k_keywords), word[0],
                                      [](const Keyword& entry, char c) { return entry.word[0] < c; });
  for (; k != std::end(k_keywords) && k->word[0] == word[0]; ++k) {
    if (k->word == word) return k->sym;
  }
  return Sym::None;
}

bool Lexer::name() {
  const std::size_t start = i_;
  while (at_name_char()) {
    if (static_cast<unsigned char>(s_[i_]) < 0x80) {
      ++i_;
    } else {
      unicode::utf8_next(s_, i_);
    }
  }
  const std::string_view word = s_.substr(start, i_ - start);
  if ((peek() == '\'' || peek() == '"') && word.size() <= 2 &&
      word.find_first_not_of("rRbBfFuU") == std::string_view::npos) {
    // Python's prefixes: r or u alone, or b or f, each alone or with an r. Bytes and f-strings are
    // read as raw text, for their extent; the parser refuses them by name.
    const auto has = [word](char c) { return word.find(c) != std::string_view::npos; };
    const bool raw = has('r') || has('R');
    const bool bytes = has('b') || has('B');
    const bool formatted = has('f') || has('F');
    const bool unicode_prefix = has('u') || has('U');
    const bool fits = word.size() == 1 || (raw && (bytes || formatted) && word[0] != word[1]);
    if (!fits || (unicode_prefix && word.size() != 1)) return false;
    if (bytes) return string(start, true, StrForm::Bytes);
    if (formatted) return string(start, true, StrForm::Formatted);
    return string(start, raw);
  }
  push(TokenKind::Name, keyword_sym(word), start);
  return true;
}

bool Lexer::op() {
  const std::size_t start = i_;
  const char next = peek(1);
  // `one`, or `two` when the next character is `second` (it is then taken too).
  auto pair = [&](char second, Sym two, Sym one) {
    if (next != second) return one;
    ++i_;
    return two;
  };
  Sym sym;
  switch (s_[i_]) {
    case '*': sym = pair('*', Sym::DoubleStar, Sym::Star); break;
    case '/': sym = pair('/', Sym::DoubleSlash, Sym::Slash); break;
    case '<': sym = next == '=' ? pair('=', Sym::Le, Sym::Lt) : pair('<', Sym::LShift, Sym::Lt); break;
    case '>': sym = next == '=' ? pair('=', Sym::Ge, Sym::Gt) : pair('>', Sym::RShift, Sym::Gt); break;
    case '=': sym = pair('=', Sym::EqEq, Sym::Assign); break;
    case '!':
      if (next != '=') return false;
      sym = pair('=', Sym::NotEq, Sym::None);
      break;
    case '+': sym = Sym::Plus; break;
    case '-': sym = Sym::Minus; break;
    case '%': sym = Sym::Percent; break;
    case '&': sym = Sym::Amp; break;
    case '|': sym = Sym::Pipe; break;
    case '^': sym = Sym::Caret; break;
    case '~': sym = Sym::Tilde; break;
    case '(': sym = Sym::LParen; break;
    case ')': sym = Sym::RParen; break;
    case '[': sym = Sym::LBracket; break;
    case ']': sym = Sym::RBracket; break;
    case '{': sym = Sym::LBrace; break;
    case '}': sym = Sym::RBrace; break;
    case ',': sym = Sym::Comma; break;
    case ':': sym = pair('=', Sym::Walrus, Sym::Colon); break;
    case '.':
      sym = Sym::Dot;
      if (next == '.' && peek(2) == '.') {
        i_ += 2;
        sym = Sym::Ellipsis;
      }
      break;
    default: return false;
  }
  ++i_;
  push(TokenKind::Op, sym, start);
  return true;
}

// --- Driver ---

// One token: white space is skipped, and a comment runs to the end of the line.
bool Lexer::run() {
  while (i_ < s_.size()) {
    const char c = s_[i_];
    if (c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n') {
      ++i_;
    } else if (c == '#') {
      i_ = s_.size();
    } else if (is_ascii_digit(c) || (c == '.' && is_ascii_digit(peek(1)))) {
      return number();
    } else if (c == '\'' || c == '"') {
      return string(i_, false);
    } else if (is_ascii_name_start(c)) {
      return name();
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      std::size_t pos = i_;
      if (!unicode::is_identifier_start(unicode::utf8_next(s_, pos))) return false;
      return name();
    } else {
      return op();
    }
  }
  out_ = Token{TokenKind::End};
  return true;
}

}  // namespace

bool next_token(TokenReader& reader, Token& out) { return Lexer(reader, out).run(); }

}  // namespace telvar::pyeval
