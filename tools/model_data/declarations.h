// Reading the declarations that C++ sources make for the build (procedure rows, figure routes): the text
// with its comments blanked, and a reader of the few tokens a declaration is written in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sources.h"

namespace telvar::assemble {

// The text with every comment blanked out (new lines kept, so that offsets keep their line), and string
// and character literals left as they are.
std::string without_comments(std::string_view text);

// The line (from 1) of the byte `at` of `text`.
std::size_t line_of(std::string_view text, std::size_t at);

// A reader of one declaration, such as `procedure_row<compute>("key", "text", ...)`, white space allowed
// between tokens.
class DeclarationReader {
 public:
  DeclarationReader(std::string_view text, std::size_t at) : text_(text), at_(at) {}

  bool skip(std::string_view token);
  std::optional<std::string> identifier();
  // A small non-negative whole number written in digits.
  std::optional<int> count();
  // A string literal without quotes, backslashes or control bytes: printable ASCII, as keys are, or with
  // `utf8` any byte from 0x80 on too (names written for people).
  std::optional<std::string> literal(bool utf8 = false);

 private:
  void skip_space();

  std::string_view text_;
  std::size_t at_;
};

}  // namespace telvar::assemble
