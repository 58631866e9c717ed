// Tokens of one line of Python expression source: names, number and string literals (decoded
// here), operators and brackets. The source must be valid UTF-8 (the caller checks).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace telvar::pyeval {

enum class TokenKind : std::uint8_t { Name, Int, Float, Imag, Str, Op, End };

struct Token {
  TokenKind kind;
  std::uint8_t base = 10;  // of an Int
  std::string_view text;   // as written (a name, an operator)
  std::string value;       // Int: bare digits; Float/Imag: the literal without "_" or "j"; Str: the text
};

// The tokens, ending with one End token, or Error{"SyntaxError", "invalid syntax"}.
Result<std::vector<Token>> tokenize(std::string_view source);

Error syntax_error();

}  // namespace telvar::pyeval
