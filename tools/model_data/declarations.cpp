/*
 * Blanks comments out of C++ source text and reads single tokens from it through a cursor that
 * moves forward only. The reading methods share that cursor: each passes white space first, then
 * takes its token or reports a mismatch. A failed read may still have moved the cursor, so it is
 * no way to try alternatives.
 */
#include "declarations.h"

#include <algorithm>
#include <cctype>

namespace telvar::assemble {

// The text with every comment blanked out (new lines kept, so that offsets keep their line), and string
// and character literals left as they are.
std::string without_comments(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Literals are stepped over whole, so a // inside a string does not start a comment; a
    // backslash takes the next character with it, so \" does not end one.
    if (out[i] == '"' || out[i] == '\'') {
      const char quote = out[i];
      for (++i; i < out.size() && out[i] != quote; ++i)
        if (out[i] == '\\') ++i;
    } else if (out.compare(i, 2, "//") == 0) {
      for (; i < out.size() && out[i] != '\n'; ++i) out[i] = ' ';
    } else if (out.compare(i, 2, "/*") == 0) {
      for (; i < out.size() && out.compare(i, 2, "*/") != 0; ++i)
        if (out[i] != '\n') out[i] = ' ';
      if (i < out.size()) out[i] = out[i + 1] = ' ';
    }
  }
  return out;
}

std::size_t line_of(std::string_view text, std::size_t at) {
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

bool DeclarationReader::skip(std::string_view token) {
  skip_space();
  // Matches a prefix, not a whole word: "int" also matches the start of "integer".
  if (text_.substr(at_, token.size()) != token) return false;
  at_ += token.size();
  return true;
}

std::optional<std::string> DeclarationReader::identifier() {
  skip_space();
  const std::size_t start = at_;
  while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
  if (at_ == start || std::isdigit(static_cast<unsigned char>(text_[start]))) return std::nullopt;
  return std::string(text_.substr(start, at_ - start));
}

std::optional<int> DeclarationReader::count() {
  skip_space();
  const std::size_t start = at_;
  int value = 0;
  // Stops after four digits, so the value is at most 9999 and cannot overflow; from "12345" it
  // takes 1234 and leaves the 5 unread.
  while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])) && at_ - start < 4)
    value = value * 10 + (text_[at_++] - '0');
  if (at_ == start) return std::nullopt;
  return value;
}

std::optional<std::string> DeclarationReader::literal(bool utf8) {
  if (!skip("\"")) return std::nullopt;
  const std::size_t start = at_;
  while (at_ < text_.size() && text_[at_] != '"') {
    const unsigned char c = static_cast<unsigned char>(text_[at_]);
    if (c < 0x20 || c == 0x7F || (c > 0x7F && !utf8) || c == '\\') return std::nullopt;
    ++at_;
  }
  if (at_ == text_.size()) return std::nullopt;
  // The length uses the cursor before its increment, which then passes the closing quote.
  return std::string(text_.substr(start, at_++ - start));
}

void DeclarationReader::skip_space() {
  while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
}

}  // namespace telvar::assemble
