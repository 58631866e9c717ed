// Tokens of one line of Python expression source: names, number and string literals, operators and
// brackets, read one at a time as the parser asks, so a long line never holds a list of them. A token
// views the source text, which must outlive it; the few values that differ from what is written
// (numbers with "_" or an "E", strings with escapes) view a buffer the reader owns. The source must
// be valid UTF-8 (the caller checks).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace telvar::pyeval {

enum class TokenKind : std::uint8_t { Name, Int, Float, Imag, Str, Op, End };

// The code of an operator or bracket, and of a reserved word (a Name token), so the parser compares
// codes rather than text. Plain names, literals and the end have None.
enum class Sym : std::uint8_t {
  None,
  // operators and brackets
  Plus,
  Minus,
  Star,
  Slash,
  DoubleSlash,
  Percent,
  DoubleStar,
  LShift,
  RShift,
  Amp,
  Pipe,
  Caret,
  Tilde,
  Lt,
  Gt,
  Le,
  Ge,
  EqEq,
  NotEq,
  LParen,
  RParen,
  LBracket,
  RBracket,
  LBrace,
  RBrace,
  Comma,
  Colon,
  Dot,
  Assign,
  Walrus,    // :=
  Ellipsis,  // ...
  // reserved words an expression uses
  And,
  Or,
  Not,
  In,
  Is,
  If,
  Else,
  Lambda,
  For,
  True,
  False,
  NoneWord,
  // every other reserved word (never a name)
  OtherKeyword,
};

inline constexpr std::size_t k_sym_count = static_cast<std::size_t>(Sym::OtherKeyword) + 1;

// A Str token's literal: a text, or a form Python has that the evaluator does not take.
enum class StrForm : std::uint8_t { Text, Bytes, Formatted };

struct Token {
  TokenKind kind;
  Sym sym = Sym::None;
  std::uint8_t base = 10;  // of an Int
  std::string_view text{};  // as written
  std::string_view value{};  // Int: bare digits; Float/Imag: the literal without "_" or "j"; Str: the text
  StrForm form = StrForm::Text;  // of a Str; a Formatted one's value is its body as written
};

// Where reading stands in one source.
struct TokenReader {
  explicit TokenReader(std::string_view text) : source(text) {}

  std::string_view source;
  std::size_t pos = 0;
  // Values that differ from the source. Their bytes never pass the source's length, so the buffer
  // is made once at that size (when first needed) and never moves.
  std::unique_ptr<char[]> rewritten;
  std::size_t rewritten_used = 0;
  std::string scratch;  // a value being rewritten
  // The first valid Python construct read that the evaluator does not take ("bytes literals"), or
  // empty: the parser answers Unsupported for it once the whole line is known to be valid.
  std::string_view outside;
};

// The next token of `reader` into `out` (End at the end of the line, again on each later call), or
// false for a syntax error.
bool next_token(TokenReader& reader, Token& out);

}  // namespace telvar::pyeval
