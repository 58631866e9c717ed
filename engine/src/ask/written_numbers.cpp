#include "ask/written_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>


namespace telvar {

namespace {

constexpr WrittenNumberWord k_number_words[] = {
    {"zero", 0},      {"one", 1},        {"two", 2},        {"three", 3},     {"four", 4},
    {"five", 5},      {"six", 6},        {"seven", 7},      {"eight", 8},     {"nine", 9},
    {"ten", 10},      {"eleven", 11},    {"twelve", 12},    {"thirteen", 13}, {"fourteen", 14},
    {"fifteen", 15},  {"sixteen", 16},   {"seventeen", 17}, {"eighteen", 18}, {"nineteen", 19},
    {"twenty", 20},   {"thirty", 30},    {"forty", 40},     {"fifty", 50},    {"sixty", 60},
    {"seventy", 70},  {"eighty", 80},    {"ninety", 90},
};

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<double> read_double(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Trailing zeros of a fraction, then a bare trailing point.
void trim_fraction(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  while (text.back() == '0') text.pop_back();
  while (text.back() == '.') text.pop_back();
}

// The number read from words, or nothing; `end` is one past the last word taken.
std::optional<WrittenNumber> read_number_words(const std::vector<WrittenWord>& words, std::size_t start,
                                              std::size_t& end) {
  double total = 0;
  double group = 0;
  bool seen = false;
  std::size_t at = start;
  const auto multiplier = [](std::string_view w) { return w == "hundred" || w == "thousand" || w == "million"; };
  if (words[start].lower == "a" && start + 1 < words.size() && multiplier(words[start + 1].lower)) {
    group = 1;
    at = start + 1;
  }
  const auto number = [](double value, std::size_t stop, std::size_t& end_out) {
    end_out = stop;
    return WrittenNumber{written_number_text(value), std::nullopt, value, 1};
  };
  std::size_t taken = start;  // one past the last word taken
  for (; at < words.size(); ++at) {
    const std::string& w = words[at].lower;
    if (auto value = written_number_word(w)) {
      group += *value;
      seen = true;
    } else if (multiplier(w) && (seen || group > 0)) {
      if (w == "hundred") {
        group *= 100;
      } else {
        total += group * (w == "thousand" ? 1000 : 1000000);
        group = 0;
      }
    } else if (w == "half") {
      if (at > 0 && (words[at - 1].lower == "one" || words[at - 1].lower == "a")) return number(0.5, at + 1, end);
      if (at == start && at + 1 < words.size() && written_is_article(words[at + 1].lower))
        return number(0.5, at + 2, end);
      break;
    } else if (w == "point" && (seen || at == start)) {
      // "point five" is 0.5 as "zero point five" is; reading "five" alone would set ten times the value.
      std::string digits;
      std::size_t next = at + 1;
      for (; next < words.size(); ++next) {
        const auto digit = written_number_word(words[next].lower);
        if (!digit || *digit >= 10) break;
        digits += static_cast<char>('0' + static_cast<int>(*digit));
      }
      if (digits.empty()) break;
      return number(total + group + read_double("0." + digits).value_or(0), next, end);
    } else {
      break;
    }
    taken = at + 1;
  }
  if (!seen && group <= 0 && total <= 0) return std::nullopt;
  return number(total + group, taken, end);
}

}  // namespace

bool written_is_numeral(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty() || !(ascii_digit(text.front()) || text.front() == '.') || text.back() == '.') return false;
  std::size_t at = 0;
  std::size_t mantissa_digits = 0;
  while (at < text.size() && ascii_digit(text[at])) ++at, ++mantissa_digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && ascii_digit(text[at])) ++at, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t first = at;
    while (at < text.size() && ascii_digit(text[at])) ++at;
    if (at == first) return false;
  }
  return at == text.size();
}

std::span<const WrittenNumberWord> written_number_words() { return k_number_words; }

std::optional<double> written_number_word(std::string_view word) {
  const auto one_word = [](std::string_view w) -> std::optional<double> {
    for (const WrittenNumberWord& row : k_number_words)
      if (row.word == w) return row.value;
    return std::nullopt;
  };
  // Tens and units are written with a hyphen: "twenty-five".
  if (const std::size_t dash = word.find('-'); dash != std::string_view::npos) {
    const auto tens = one_word(word.substr(0, dash));
    const auto unit = one_word(word.substr(dash + 1));
    if (tens && *tens >= 20 && unit && *unit >= 1 && *unit <= 9) return *tens + *unit;
    return std::nullopt;
  }
  return one_word(word);
}

bool written_is_article(std::string_view word) { return word == "a" || word == "an"; }

std::optional<WrittenNumber> written_number_at(const std::vector<WrittenWord>& words, std::size_t start) {
  if (start >= words.size()) return std::nullopt;
  std::optional<WrittenNumber> number;
  std::size_t end = start + 1;
  if (const WrittenWord& word = words[start]; written_is_numeral(word.lower)) {
    std::string_view digits = word.lower;
    const bool negative = digits.front() == '-';
    if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
    const auto value = read_double(digits);
    if (!value) return std::nullopt;
    std::string_view text = word.typed;
    while (text.starts_with('+')) text.remove_prefix(1);
    number = WrittenNumber{std::string(text), std::nullopt, negative ? -*value : *value, 1};
  } else {
    number = read_number_words(words, start, end);
    if (!number) return std::nullopt;
    number->used = end - start;
  }
  if (auto unit = written_unit_at(words, end)) {
    number->unit = unit->text;
    number->used += unit->used;
  }
  return number;
}

std::string written_number_text(double x) {
  if (x == 0 || !std::isfinite(x)) return "0";
  const double magnitude = std::fabs(x);
  // Twelve significant digits, the answer's own rounding: a small change to a coordinate in metres or
  // degrees is kept, and the float's noise (0.1 * 3) is not.
  if (magnitude >= 0.0001 && magnitude < 1e9) {
    const int decimals = std::clamp(11 - static_cast<int>(std::floor(std::log10(magnitude))), 0, 15);
    std::string text = fmt::format("{:.{}f}", x, decimals);
    trim_fraction(text);
    return text == "-0" ? "0" : text;
  }
  const std::string text = fmt::format("{:.11e}", x);
  const std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  trim_fraction(mantissa);
  return fmt::format("{}e{}", mantissa, std::stoi(text.substr(e + 1)));
}

}  // namespace telvar
