/*
 * Judges whether a typed word is a slip for a known one by a capped edit distance. ask_is_typo
 * relies on ask_typo_edits, which decodes the start of both words into characters, turns away
 * pairs that the rule bars outright and sends the rest to ask_edit_distance_within. The cap comes
 * from the typed word's length alone, so swapping the two arguments can change the answer.
 */
#include "ask/typo.h"

#include <algorithm>
#include <vector>

#include "base/unicode.h"

namespace telvar {

namespace {

constexpr std::size_t k_compared_chars = 40;

std::u32string first_chars(std::string_view text) {
  std::u32string out;
  std::size_t pos = 0;
  while (pos < text.size() && out.size() < k_compared_chars) out.push_back(unicode::utf8_next(text, pos));
  return out;
}

}  // namespace

std::optional<std::size_t> ask_edit_distance_within(std::u32string_view a, std::u32string_view b, std::size_t limit) {
  const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (gap > limit) return std::nullopt;
  // Three rows are enough: last holds the distances for one character of a fewer than row, and
  // before those for two fewer, which a swap needs.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    bool all_beyond = row[0] > limit;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // A swap costs one edit on top of the texts before both characters: "form" against "from"
      // gives before[1] + 1 = 1, where two changes would cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) row[j] = std::min(row[j], before[j - 2] + 1);
      all_beyond = all_beyond && row[j] > limit;
    }
    // A swap reaches back two rows: the walk ends once two rows in a row are all beyond the limit.
    if (all_beyond && std::all_of(last.begin(), last.end(), [&](std::size_t v) { return v > limit; }))
      return std::nullopt;
    std::swap(before, last);
    std::swap(last, row);
  }
  if (last[b.size()] > limit) return std::nullopt;
  return last[b.size()];
}

std::size_t ask_typo_limit(std::size_t chars) {
  if (chars < 3) return 0;
  if (chars < 7) return 1;
  return 2;
}

std::optional<std::size_t> ask_typo_edits(std::string_view typed, std::string_view known) {
  if (typed == known) return 0;
  const std::u32string a = first_chars(typed);
  const std::u32string b = first_chars(known);
  const std::size_t limit = ask_typo_limit(a.size());
  // Past this check both words have a first character, which the comparison of a[0] and b[0]
  // needs.
  if (limit == 0 || b.size() < 2) return std::nullopt;
  const auto digit = [](char32_t c) { return c >= '0' && c <= '9'; };
  if (std::any_of(a.begin(), a.end(), digit) || std::any_of(b.begin(), b.end(), digit)) return std::nullopt;
  // The first letter stays: "altitude" is a word of its own, no typo of "latitude".
  if (a[0] != b[0]) return std::nullopt;
  if (a.size() == 3) {
    // Three characters: the last two swapped, nothing else.
    if (b.size() != 3) return std::nullopt;
    const bool swapped = a[1] == b[2] && a[2] == b[1];
    if (!swapped || a == b) return std::nullopt;
    return 1;
  }
  return ask_edit_distance_within(a, b, limit);
}

bool ask_is_typo(std::string_view typed, std::string_view known) {
  const std::optional<std::size_t> edits = ask_typo_edits(typed, known);
  return edits && *edits > 0;
}

}  // namespace telvar
