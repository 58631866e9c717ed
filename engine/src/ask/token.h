// Tokens of typed text: every question and search text is cut into words, numbers, groups (written lists)
// and one-character signs before anything else reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telvar {

enum class AskTokenKind : std::uint8_t { Word = 0, Number = 1, Group = 2, Sign = 3 };

struct AskToken {
  std::string text;   // as written (a parenthesised group is rebuilt as "(1, 2)")
  std::string lower;  // Unicode lower case of text; a parenthesised group keeps its text
  double value;       // a number's value; NaN for every other kind
  bool blank_before;  // first in the text, or whitespace just before it
  AskTokenKind kind;
};

// Only this much of a text is read, and no more tokens are made: typed text is never long, and the
// readers above stay bounded whatever arrives.
inline constexpr std::size_t k_ask_max_chars = 2000;
inline constexpr std::size_t k_ask_max_tokens = 400;

std::vector<AskToken> ask_tokenize(std::string_view text);

// A word whose first letter is a capital ("Prague", "New"), as names of places and labels are written.
bool ask_is_capitalised(const AskToken& token);

// A sign that ends a sentence: ".", "?" or "!" (a ";" parts a list's items as often as sentences).
bool ask_ends_sentence(const AskToken& token);

// The next piece of `text` up to `sep` (or its end), trimmed of whitespace at both ends; `pos` moves past
// the separator. Returns false when `pos` is already past the end.
bool ask_str_split_next(std::string_view text, char sep, std::size_t& pos, std::string_view& piece);

}  // namespace telvar
