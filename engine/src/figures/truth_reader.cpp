/*
 * Scans short texts byte by byte and accepts them only if every token belongs to an assignment
 * list or to a boolean formula. Both parsers share the ASCII character tests and stop with nothing
 * at the first token that does not fit. What they return are names with byte offsets into the
 * caller's text, so the offsets hold only for that same text. Token order and bracket nesting in a
 * formula are not examined.
 */
#include "truth_reader.h"

#include <algorithm>
#include <array>

#include "base/unicode.h"

namespace telvar {

namespace {

// Longer texts are no small boolean problem, and the readers stay cheap on any input.
constexpr std::size_t k_text_max = 400;
// Bounds a caller's table at 2^6 = 64 rows.
constexpr std::size_t k_variables_max = 6;

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool name_start(char c) { return ascii_letter(c) || c == '_'; }
bool name_char(char c) { return ascii_letter(c) || ascii_digit(c) || c == '_'; }
// Vertical tab is left out on purpose: it separates nothing.
bool blank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool separator(char c) { return blank(c) || c == ',' || c == ';'; }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool operator_char(char32_t c) {
  static constexpr std::array<char32_t, 13> k_ops = {U'!',     U'&',     U'^',     U'|',     U'~',
                                                     U'\u00AC', U'\u2192', U'\u2194', U'\u21D2', U'\u21D4',
                                                     U'\u2227', U'\u2228', U'\u2295'};
  return std::find(k_ops.begin(), k_ops.end(), c) != k_ops.end();
}

}  // namespace

// Each pass of the loop reads one name, "=" or ":", and one value. 'a=1, b=0' gives the value
// spans [2, 3) and [7, 8). Separators before the first entry and after the last are accepted.
std::optional<std::vector<FigTruthAssignment>> fig_truth_parse_assignments(std::string_view text) {
  if (text.empty() || text.size() > k_text_max) return std::nullopt;
  std::vector<FigTruthAssignment> list;
  std::size_t pos = 0;
  const std::size_t n = text.size();
  while (true) {
    while (pos < n && separator(text[pos])) ++pos;
    if (pos == n) {
      if (list.empty()) return std::nullopt;
      return list;
    }
    if (!name_start(text[pos])) return std::nullopt;
    const std::size_t name_begin = pos;
    while (pos < n && name_char(text[pos])) ++pos;
    const std::string_view name = text.substr(name_begin, pos - name_begin);
    while (pos < n && blank(text[pos])) ++pos;
    if (pos == n || (text[pos] != '=' && text[pos] != ':')) return std::nullopt;
    ++pos;
    while (pos < n && blank(text[pos])) ++pos;
    // The whole run of letters and digits is taken before it is checked, so "1b" or "10" is
    // refused rather than read as 1.
    const std::size_t value_begin = pos;
    while (pos < n && (ascii_letter(text[pos]) || ascii_digit(text[pos]))) ++pos;
    if (pos == value_begin) return std::nullopt;
    const std::string value = ascii_lower(text.substr(value_begin, pos - value_begin));
    if (!one_of(value, {"0", "1", "t", "f", "true", "false"})) return std::nullopt;
    // Names are compared with their case, so a and A are two variables.
    for (const FigTruthAssignment& a : list)
      if (a.name == name) return std::nullopt;
    if (list.size() == k_variables_max) return std::nullopt;
    list.push_back({std::string(name), value_begin, pos});
    if (pos == n) return list;
  }
}

std::optional<FigTruthFormula> fig_truth_parse_formula(std::string_view text) {
  if (text.size() > k_text_max) return std::nullopt;
  FigTruthFormula out;
  std::size_t operators = 0;
  std::size_t pos = 0;
  const std::size_t n = text.size();
  while (pos < n) {
    const char b = text[pos];
    if (name_start(b)) {
      const std::size_t start = pos;
      while (pos < n && name_char(text[pos])) ++pos;
      const std::string_view word = text.substr(start, pos - start);
      const std::string lower = ascii_lower(word);
      // Operator words match in any letter case, while variable names keep theirs.
      if (one_of(lower, {"and", "or", "not", "xor", "iff", "nor", "nand", "xnor", "implies"}))
        ++operators;
      else if (lower != "true" && lower != "false")
        out.occurrences.push_back({start, pos, std::string(word)});
      continue;
    }
    if (b == '0' || b == '1') {
      ++pos;
      // A constant must stand alone: "10", "0.5" and "1a" each make the text no formula.
      if (pos < n && (text[pos] == '.' || ascii_letter(text[pos]) || ascii_digit(text[pos]))) return std::nullopt;
      continue;
    }
    // A bare "=" is refused, so an assignment list never reads as a formula.
    if (b == '-' || b == '=') {
      if (pos + 1 >= n || text[pos + 1] != '>') return std::nullopt;
      ++operators;
      pos += 2;
      continue;
    }
    if (b == '<') {
      const std::string_view rest = text.substr(pos);
      if (!rest.starts_with("<->") && !rest.starts_with("<=>")) return std::nullopt;
      ++operators;
      pos += 3;
      continue;
    }
    // Decodes a whole code point and moves `pos` past it, since several operators take more than
    // one byte.
    const char32_t c = unicode::utf8_next(text, pos);
    if (c == U'(' || c == U')' || unicode::is_white_space(c)) continue;
    if (!operator_char(c)) return std::nullopt;
    // "&&" counts twice, which is harmless because the total is only compared with zero.
    ++operators;
  }
  for (const FigTruthOccurrence& o : out.occurrences) out.variables.push_back(o.name);
  std::sort(out.variables.begin(), out.variables.end());
  out.variables.erase(std::unique(out.variables.begin(), out.variables.end()), out.variables.end());
  if (operators == 0 || out.variables.empty() || out.variables.size() > k_variables_max) return std::nullopt;
  return out;
}

// Anything but the three true words gives false, so the value should be one the assignment parser
// accepted.
bool fig_truth_value(std::string_view value) {
  const std::string lower = ascii_lower(value);
  return lower == "1" || lower == "t" || lower == "true";
}

}  // namespace telvar
