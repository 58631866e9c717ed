#include "evaluator/lexer.h"

// --- Character classes ---
// --- Numbers ---
// --- Strings ---
// --- Names and operators ---
// --- Driver ---

#include <array>

#include "base/unicode.h"

namespace telvar::pyeval {

Error syntax_error() { return Error{"SyntaxError", "invalid syntax"}; }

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
  explicit Lexer(std::string_view s) : s_(s) {}

  bool run();
  std::vector<Token>& tokens() { return out_; }

 private:
  char peek(std::size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
  bool at_name_char() const;

  bool digit_run(int base, bool underscore_first, std::string& out);
  bool number();
  bool escape(std::string& out);
  bool string(std::size_t start, bool raw);
  bool name();
  bool op();

  std::string_view s_;
  std::size_t i_ = 0;
  std::vector<Token> out_;
};

bool Lexer::at_name_char() const {
  if (i_ >= s_.size()) return false;
  const char c = s_[i_];
  if (is_ascii_name_start(c) || is_ascii_digit(c)) return true;
  if (static_cast<unsigned char>(c) < 0x80) return false;
  std::size_t pos = i_;
  return unicode::is_identifier_continue(unicode::utf8_next(s_, pos));
}

// --- Numbers ---

// Digits of `base` with single "_" between them: digit (["_"] digit)*, or (["_"] digit)+ right
// after a base prefix. At least one digit; a "_" must be followed by a digit.
bool Lexer::digit_run(int base, bool underscore_first, std::string& out) {
  bool any = false;
  while (true) {
    if (peek() == '_' && (any || underscore_first)) {
      if (digit_value(peek(1)) >= base) return false;
      ++i_;
    }
    if (digit_value(peek()) >= base) break;
    out += s_[i_++];
    any = true;
  }
  return any;
}

bool Lexer::number() {
  const std::size_t start = i_;
  Token t{TokenKind::Int, 10, {}, {}};
  if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X' || peek(1) == 'o' || peek(1) == 'O' || peek(1) == 'b' ||
                        peek(1) == 'B')) {
    const char p = static_cast<char>(peek(1) | 0x20);
    t.base = p == 'x' ? 16 : p == 'o' ? 8 : 2;
    i_ += 2;
    if (!digit_run(t.base, true, t.value)) return false;
  } else {
    std::string text;
    bool is_float = false;
    if (is_ascii_digit(peek()) && !digit_run(10, false, text)) return false;
    const bool has_int_part = !text.empty();
    if (peek() == '.') {
      ++i_;
      text += '.';
      is_float = true;
      if (is_ascii_digit(peek())) {
        if (!digit_run(10, false, text)) return false;
      } else if (!has_int_part) {
        return false;
      }
    }
    if (peek() == 'e' || peek() == 'E') {
      text += 'e';
      ++i_;
      if (peek() == '+' || peek() == '-') text += s_[i_++];
      if (!digit_run(10, false, text)) return false;
      is_float = true;
    }
    if (peek() == 'j' || peek() == 'J') {
      ++i_;
      t.kind = TokenKind::Imag;
    } else if (is_float) {
      t.kind = TokenKind::Float;
    } else {
      // "0" may repeat, but a decimal integer never starts with a zero otherwise.
      if (text.size() > 1 && text[0] == '0' && text.find_first_not_of('0') != std::string::npos) return false;
      if (text.size() > k_max_decimal_digits) return false;
    }
    t.value = std::move(text);
  }
  if (at_name_char()) return false;  // "1abc", "0x1g"
  t.text = s_.substr(start, i_ - start);
  out_.push_back(std::move(t));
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
    case 'N': return false;  // named characters are not supported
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

// A string literal whose prefix starts at `start` and whose quote is at i_.
bool Lexer::string(std::size_t start, bool raw) {
  const char q = peek();
  const bool triple = peek(1) == q && peek(2) == q;
  i_ += triple ? 3 : 1;
  Token t{TokenKind::Str, 10, {}, {}};
  while (true) {
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == q && (!triple || (peek(1) == q && peek(2) == q))) {
      i_ += triple ? 3 : 1;
      break;
    }
    if (c == '\n' && !triple) return false;
    if (c != '\\') {
      t.value += c;
      ++i_;
    } else if (raw) {
      // A raw backslash keeps itself and protects the next character, a quote included.
      if (i_ + 1 >= s_.size()) return false;
      t.value += c;
      t.value += s_[i_ + 1];
      i_ += 2;
    } else if (!escape(t.value)) {
      return false;
    }
  }
  t.text = s_.substr(start, i_ - start);
  out_.push_back(std::move(t));
  return true;
}

// --- Names and operators ---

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
    // Only r'' and u'' are str literals here; bytes and f-strings are not supported.
    if (word.size() != 1 || word.find_first_of("rRuU") != 0) return false;
    return string(start, word[0] == 'r' || word[0] == 'R');
  }
  out_.push_back(Token{TokenKind::Name, 10, word, {}});
  return true;
}

constexpr std::array<std::string_view, 8> k_two_char_ops = {"**", "//", "<<", ">>", "<=", ">=", "==", "!="};
constexpr std::string_view k_one_char_ops = "+-*/%&|^~<>()[]{},:.=";

bool Lexer::op() {
  const std::string_view rest = s_.substr(i_);
  for (std::string_view two : k_two_char_ops) {
    if (rest.substr(0, 2) == two) {
      out_.push_back(Token{TokenKind::Op, 10, s_.substr(i_, 2), {}});
      i_ += 2;
      return true;
    }
  }
  if (k_one_char_ops.find(rest[0]) == std::string_view::npos) return false;
  out_.push_back(Token{TokenKind::Op, 10, s_.substr(i_, 1), {}});
  ++i_;
  return true;
}

// --- Driver ---

bool Lexer::run() {
  while (i_ < s_.size()) {
    const char c = s_[i_];
    if (c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n') {
      ++i_;
    } else if (c == '#') {
      break;  // a comment runs to the end of the line
    } else if (is_ascii_digit(c) || (c == '.' && is_ascii_digit(peek(1)))) {
      if (!number()) return false;
    } else if (c == '\'' || c == '"') {
      if (!string(i_, false)) return false;
    } else if (is_ascii_name_start(c)) {
      if (!name()) return false;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      std::size_t pos = i_;
      if (!unicode::is_identifier_start(unicode::utf8_next(s_, pos))) return false;
      if (!name()) return false;
    } else if (!op()) {
      return false;
    }
  }
  out_.push_back(Token{TokenKind::End, 10, {}, {}});
  return true;
}

}  // namespace

Result<std::vector<Token>> tokenize(std::string_view source) {
  Lexer lexer(source);
  if (!lexer.run()) return syntax_error();
  return std::move(lexer.tokens());
}

}  // namespace telvar::pyeval
