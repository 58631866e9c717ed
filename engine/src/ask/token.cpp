#include "ask/token.h"

#include <cmath>
#include <limits>
#include <utility>

#include "ask/written_values.h"
#include "base/num.h"
#include "base/unicode.h"

namespace telvar {

namespace {

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();

// Typographic characters folded to the ASCII that the rules below know.
std::u32string fold(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  std::size_t count = 0;
  while (pos < text.size() && count < k_ask_max_chars) {
    const char32_t c = unicode::utf8_next(text, pos);
    ++count;
    switch (c) {
      case 0x00A0: case 0x2009: case 0x202F: out.push_back(U' '); break;
      case 0x00B7: case 0x00D7: case 0x22C5: out.push_back(U'*'); break;
      case 0x2013: case 0x2014: case 0x2212: out.push_back(U'-'); break;
      case 0x2018: case 0x2019: out.push_back(U'\''); break;
      case 0x201C: case 0x201D: out.push_back(U'"'); break;
      case 0x2264: out += U"<="; break;
      case 0x2265: out += U">="; break;
      default: out.push_back(c);
    }
  }
  return out;
}

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_letter(char32_t c) { return unicode::is_alphabetic(c); }
bool is_word_char(char32_t c) { return c == U'_' || unicode::is_alphabetic(c) || unicode::is_numeric(c); }

struct Cutter {
  const std::u32string& s;
  std::vector<AskToken>& out;

  char32_t at(std::size_t i) const { return i < s.size() ? s[i] : 0; }

  void push(std::size_t from, std::size_t to, AskTokenKind kind, bool blank) {
    std::string text = unicode::utf8_encode(std::u32string_view(s).substr(from, to - from));
    double value = k_nan;
    if (kind == AskTokenKind::Number) {
      std::erase(text, ',');
      std::erase(text, ' ');
      std::string_view digits(text);
      const bool negative = digits.front() == '-';
      if (digits.front() == '+' || negative) digits.remove_prefix(1);
      value = num_read_decimal(digits).value_or(k_nan);
      if (negative) value = -value;
    }
    std::string low = unicode::lower(text);
    out.push_back({std::move(text), std::move(low), value, blank, kind});
  }

  // A '(' whose content up to the first ')' is 2 to 2000 comma-separated numbers.
  bool paren_group(std::size_t open, bool blank, std::size_t& next) {
    std::size_t close = open + 1;
    while (close < s.size() && s[close] != U'(' && s[close] != U')') ++close;
    if (close >= s.size() || s[close] != U')') return false;
    const std::string inner = unicode::utf8_encode(std::u32string_view(s).substr(open + 1, close - open - 1));
    std::string text = "(";
    std::size_t pos = 0;
    std::size_t pieces = 0;
    std::string_view piece;
    while (ask_str_split_next(inner, ',', pos, piece)) {
      if (++pieces > 2000 || piece.empty()) return false;
      bool digit = false;
      for (char c : piece) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return false;
      }
      if (!digit || !coerce_parse_float(piece)) return false;
      if (pieces > 1) text += ", ";
      text += piece;
    }
    if (pieces < 2) return false;
    text += ')';
    out.push_back({text, text, k_nan, blank, AskTokenKind::Group});
    next = close + 1;
    return true;
  }

  bool bracket_group(std::size_t open, bool blank, std::size_t& next) {
    std::size_t depth = 0;
    for (std::size_t i = open; i < s.size(); ++i) {
      if (s[i] == U'[') ++depth;
      else if (s[i] == U']' && --depth == 0) {
        std::string text = unicode::utf8_encode(std::u32string_view(s).substr(open, i + 1 - open));
        std::string low = unicode::lower(text);
        out.push_back({std::move(text), std::move(low), k_nan, blank, AskTokenKind::Group});
        next = i + 1;
        return true;
      }
    }
    return false;
  }

  bool sign_may_start_number(std::size_t i) const {
    const char32_t n = at(i + 1);
    if (!(is_ascii_digit(n) || (n == U'.' && is_ascii_digit(at(i + 2))))) return false;
    if (i == 0) return true;
    const char32_t b = s[i - 1];
    return unicode::is_white_space(b) || std::u32string_view(U"([{,=:;<>").find(b) != std::u32string_view::npos;
  }

  // The end of a number starting at `i` (after any sign). Groups of three digits after a comma with no
  // blank ("2,000", "-13,627,361") are thousands of the same number when the first group is 1 to 3
  // digits and not a lone 0 ("0,125" is no thousand). Three groups or more of three digits, none after
  // the first starting with 0 ("100,200,300"), are a list of numbers written without blanks, not one
  // number of hundreds of millions ("100,000,000" is one).
  std::size_t number_end(std::size_t i) const {
    const std::size_t start = i;
    while (is_ascii_digit(at(i))) ++i;
    // A number right after "digit," is an item of such a list: the number before it took no group.
    const bool list_item = start >= 2 && s[start - 1] == U',' && is_ascii_digit(s[start - 2]);
    if (i - start <= 3 && !(i - start == 1 && at(start) == U'0') && !list_item) {
      const std::size_t first = i;
      std::size_t groups = 0;
      bool zero_led = false;
      while (at(i) == U',' && is_ascii_digit(at(i + 1)) && is_ascii_digit(at(i + 2)) && is_ascii_digit(at(i + 3)) &&
             !is_ascii_digit(at(i + 4))) {
        zero_led = zero_led || at(i + 1) == U'0';
        ++groups;
        i += 4;
      }
      if (first - start == 3 && groups >= 2 && !zero_led) i = first;
      if (groups == 0) i = blank_groups_end(start, i);
    }
    if (at(i) == U'.' && is_ascii_digit(at(i + 1))) {
      ++i;
      while (is_ascii_digit(at(i))) ++i;
    }
    if (at(i) == U'e' || at(i) == U'E') {
      std::size_t j = i + 1;
      if (at(j) == U'+' || at(j) == U'-') ++j;
      if (is_ascii_digit(at(j))) {
        while (is_ascii_digit(at(j))) ++j;
        if (j >= s.size() || !is_letter(s[j])) i = j;
      }
    }
    return i;
  }

  // "700 000 m", "6 600 000 m": groups of three digits apart by single blanks after 1 to 3 digits are one
  // number where a unit follows them or the last group is 000, as a measure or a round figure is written.
  // A number after another and a blank is an item of a list of numbers ("412 418 425"), which groups nothing.
  std::size_t blank_groups_end(std::size_t start, std::size_t first) const {
    std::size_t lead = start;
    if (lead > 0 && (s[lead - 1] == U'-' || s[lead - 1] == U'+')) --lead;
    if (lead >= 2 && s[lead - 1] == U' ' && is_ascii_digit(s[lead - 2])) return first;
    std::size_t i = first;
    std::size_t groups = 0;
    while (at(i) == U' ' && is_ascii_digit(at(i + 1)) && is_ascii_digit(at(i + 2)) && is_ascii_digit(at(i + 3)) &&
           !is_ascii_digit(at(i + 4))) {
      ++groups;
      i += 4;
    }
    if (groups == 0) return first;
    std::size_t after = i;
    if (at(after) == U'.' && is_ascii_digit(at(after + 1)))
      for (++after; is_ascii_digit(at(after));) ++after;
    const bool round = after == i && at(i - 1) == U'0' && at(i - 2) == U'0' && at(i - 3) == U'0';
    while (at(after) == U' ') ++after;
    if (is_ascii_digit(at(after))) return first;
    if (!round) {
      if (!is_letter(at(after))) return first;
      const std::size_t end = word_end(after);
      if (!written_unit_word(unicode::utf8_encode(std::u32string_view(s).substr(after, end - after)))) return first;
    }
    return i;
  }

  // "Lambert-93", "Sentinel-2", "WGS-84": a capitalised word with a number after a hyphen is a name, not a
  // word and a value.
  std::size_t word_end(std::size_t i) const {
    const std::size_t start = i;
    const bool capital = unicode::is_upper(s[i]);
    ++i;
    while (i < s.size()) {
      const char32_t c = s[i];
      if (is_word_char(c)) ++i;
      else if ((c == U'-' || c == U'\'') && i + 1 < s.size() && is_letter(s[i + 1])) i += 2;
      else if (c == U'-' && capital && i - start >= 2 && is_ascii_digit(at(i + 1))) {
        std::size_t j = i + 1;
        while (is_ascii_digit(at(j))) ++j;
        if ((at(j) == U'.' || at(j) == U',') && is_ascii_digit(at(j + 1))) break;
        i = j;
      } else
        break;
    }
    return i;
  }

  void run() {
    std::size_t i = 0;
    while (i < s.size() && out.size() < k_ask_max_tokens) {
      const char32_t c = s[i];
      if (unicode::is_white_space(c)) {
        ++i;
        continue;
      }
      const bool blank = i == 0 || unicode::is_white_space(s[i - 1]);
      std::size_t next = 0;
      if (c == U'(' && i + 1 < s.size() && paren_group(i, blank, next)) {
        i = next;
        continue;
      }
      if (c == U'[') {
        if (bracket_group(i, blank, next)) {
          i = next;
        } else {
          push(i, i + 1, AskTokenKind::Sign, blank);
          ++i;
        }
        continue;
      }
      const bool signed_number = (c == U'+' || c == U'-') && sign_may_start_number(i);
      if (signed_number || is_ascii_digit(c) || (c == U'.' && is_ascii_digit(at(i + 1)))) {
        const std::size_t end = number_end(signed_number ? i + 1 : i);
        push(i, end, AskTokenKind::Number, blank);
        i = end;
      } else if (c == U'_' || is_letter(c)) {
        const std::size_t end = word_end(i);
        push(i, end, AskTokenKind::Word, blank);
        i = end;
      } else {
        push(i, i + 1, AskTokenKind::Sign, blank);
        ++i;
      }
    }
  }
};

// A number in words as English spells it, over the tokens from `at` (see `written_spelled_whole`).
WrittenSpelled spelled_number(const std::vector<AskToken>& tokens, std::size_t at) {
  return written_spelled_whole(tokens.size(), [&](std::size_t k) {
    return tokens[k].kind == AskTokenKind::Word ? std::string_view(tokens[k].lower) : std::string_view();
  }, at);
}

// "5.2 million", "300 thousand", "1.2bn", "two million", "twenty-five thousand": a number with the word
// of its scale is that one number. The decimal point is moved in the text, so "5.2 million" is exactly
// 5200000 and not the product's float.
void join_number_scales(std::vector<AskToken>& tokens) {
  std::vector<AskToken> out;
  out.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    AskToken& token = tokens[i];
    // A number in words with a scale ("two million five hundred thousand") is whole; without one it
    // stays words for the readers of numbers with units.
    if (token.kind == AskTokenKind::Word && written_number_word(token.lower)) {
      if (const WrittenSpelled spelled = spelled_number(tokens, i); spelled.scaled) {
        token.text = std::to_string(static_cast<long long>(spelled.value));
        token.lower = token.text;
        token.value = spelled.value;
        token.kind = AskTokenKind::Number;
        out.push_back(std::move(token));
        i += spelled.words - 1;
        continue;
      }
    }
    const bool number = token.kind == AskTokenKind::Number && token.text.find_first_of("eE") == std::string::npos;
    const std::size_t next = i + 1;
    const WrittenNumberScale* scale = nullptr;
    if (number && next < tokens.size() && tokens[next].kind == AskTokenKind::Word)
      for (const WrittenNumberScale& s : written_number_scales())
        if (tokens[next].lower == s.word && !(s.glued_only && tokens[next].blank_before)) scale = &s;
    if (scale == nullptr) {
      out.push_back(std::move(token));
      continue;
    }
    std::string digits = token.text;
    std::erase(digits, ',');
    std::string sign;
    if (digits.front() == '-' || digits.front() == '+') {
      if (digits.front() == '-') sign = "-";
      digits.erase(0, 1);
    }
    std::size_t point = digits.find('.');
    if (point == std::string::npos) point = digits.size();
    else digits.erase(point, 1);
    digits.append(static_cast<std::size_t>(scale->zeros), '0');
    point += static_cast<std::size_t>(scale->zeros);
    std::string whole = digits.substr(0, point);
    std::string fraction = digits.substr(point);
    while (whole.size() > 1 && whole.front() == '0') whole.erase(0, 1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    token.text = sign + whole + (fraction.empty() ? "" : "." + fraction);
    token.lower = token.text;
    token.value = num_read_decimal(token.text.substr(sign.size())).value_or(k_nan) * (sign.empty() ? 1 : -1);
    out.push_back(std::move(token));
    i = next;
  }
  tokens = std::move(out);
}

}  // namespace

bool ask_is_capitalised(const AskToken& token) {
  std::size_t pos = 0;
  return token.kind == AskTokenKind::Word && !token.text.empty() && unicode::is_upper(unicode::utf8_next(token.text, pos));
}

bool ask_ends_sentence(const AskToken& token) {
  return token.kind == AskTokenKind::Sign && (token.text == "." || token.text == "?" || token.text == "!");
}

bool ask_str_split_next(std::string_view text, char sep, std::size_t& pos, std::string_view& piece) {
  if (pos > text.size()) return false;
  std::size_t end = text.find(sep, pos);
  if (end == std::string_view::npos) end = text.size();
  piece = unicode::trim_white_space(text.substr(pos, end - pos));
  pos = end + 1;
  return true;
}

std::vector<AskToken> ask_tokenize(std::string_view text) {
  const std::u32string folded = fold(text);
  std::vector<AskToken> out;
  Cutter{folded, out}.run();
  join_number_scales(out);
  return out;
}

}  // namespace telvar
