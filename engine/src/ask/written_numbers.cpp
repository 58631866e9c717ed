#include "ask/written_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <functional>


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

constexpr WrittenNumberScale k_number_scales[] = {
    {"thousand", 3, false}, {"million", 6, false}, {"billion", 9, false}, {"bn", 9, true},
};

// The number read from words, or nothing; `end` is one past the last word taken. A whole number is read
// by the one grammar of spelled numbers; around it "half" and "point five".
std::optional<WrittenNumber> read_number_words(const std::vector<WrittenWord>& words, std::size_t start,
                                              std::size_t& end) {
  const auto number = [&](double value, std::size_t stop) {
    end = stop;
    return WrittenNumber{written_number_text(value), std::nullopt, value, 1};
  };
  const auto lower = [&](std::size_t k) { return k < words.size() ? std::string_view(words[k].lower) : ""; };
  // "one half", "a half", "half a": a half.
  if ((lower(start) == "one" || written_is_article(lower(start))) && lower(start + 1) == "half")
    return number(0.5, start + 2);
  if (lower(start) == "half" && written_is_article(lower(start + 1))) return number(0.5, start + 2);
  const WrittenSpelled whole = written_spelled_whole(words.size(), lower, start);
  std::size_t at = start + whole.words;
  if (lower(at) == "point") {
    // "point five" is 0.5 as "zero point five" is; reading "five" alone would set ten times the value.
    std::string digits;
    std::size_t next = at + 1;
    for (; next < words.size(); ++next) {
      const auto digit = written_number_word(words[next].lower);
      if (!digit || *digit >= 10) break;
      digits += static_cast<char>('0' + static_cast<int>(*digit));
    }
    if (!digits.empty()) return number(whole.value + read_double("0." + digits).value_or(0), next);
  }
  if (whole.words == 0) return std::nullopt;
  return number(whole.value, at);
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

std::span<const WrittenNumberScale> written_number_scales() { return k_number_scales; }

WrittenSpelled written_spelled_whole(std::size_t count, const std::function<std::string_view(std::size_t)>& lower_at,
                                     std::size_t at) {
  const auto word_at = [&](std::size_t k) { return k < count ? lower_at(k) : std::string_view(); };
  const auto value_at = [&](std::size_t k) { return written_number_word(word_at(k)); };
  const auto scale_at = [&](std::size_t k) -> double {
    for (const WrittenNumberScale& s : k_number_scales)
      if (!s.glued_only && word_at(k) == s.word) return std::pow(10.0, s.zeros);
    return 0;
  };
  std::size_t k = at;
  // Tens then units ("twenty five"), or one word; "a" counts one before "hundred" or a scale ("a thousand").
  const auto below_hundred = [&](double& value) {
    if (written_is_article(word_at(k)) && (word_at(k + 1) == "hundred" || scale_at(k + 1) > 0)) {
      value = 1;
      ++k;
      return true;
    }
    const auto first = value_at(k);
    if (!first) return false;
    value = *first;
    ++k;
    if (const auto unit = value_at(k); *first >= 20 && std::fmod(*first, 10) == 0 && unit && *unit > 0 && *unit < 10) {
      value += *unit;
      ++k;
    }
    return true;
  };
  // "three hundred and forty", "twelve hundred".
  const auto below_thousand = [&](double& value) {
    if (!below_hundred(value)) return false;
    if (value > 0 && word_at(k) == "hundred") {
      value *= 100;
      ++k;
      const std::size_t before = k;
      if (word_at(k) == "and") ++k;
      if (double rest = 0; below_hundred(rest) && rest < 100) value += rest;
      else k = before;
    }
    return true;
  };
  WrittenSpelled read;
  double last_scale = 0;  // the scale of the group before; 0 before the first
  std::size_t end = at;
  for (bool first = true;; first = false) {
    // "one thousand and five": an "and" leads only the last group, below a hundred.
    const bool joined = !first && word_at(k) == "and";
    if (joined) ++k;
    double group = 0;
    if (!(joined ? below_hundred(group) : below_thousand(group))) break;
    const double scale = scale_at(k);
    if (scale > 0 && !joined && group > 0 && (last_scale == 0 || scale < last_scale)) {
      read.value += group * scale;
      last_scale = scale;
      read.scaled = true;
      end = ++k;
      continue;
    }
    // A scale out of order ("two thousand three thousand") starts the next number.
    if (scale > 0) break;
    read.value += group;
    end = k;
    break;
  }
  read.words = end - at;
  return read;
}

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
