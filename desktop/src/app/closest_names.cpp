#include "app/closest_names.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/action.h"

namespace telvar::desktop {

namespace {

// Edits between two words over bytes, ASCII case aside: an insertion, a deletion, a replacement or two
// neighbours swapped count one each (the optimal string alignment distance).
std::size_t edit_distance(std::string_view a, std::string_view b) {
  const auto same = [](char x, char y) { return action_ascii_equal(std::string_view(&x, 1), std::string_view(&y, 1)); };
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

}  // namespace

std::vector<std::string_view> action_closest_names(std::string_view word, std::span<const std::string_view> candidates) {
  // Past a few hundred bytes a word is no misspelling of a name, and the table would only cost time.
  constexpr std::size_t k_longest_word = 256;
  std::vector<std::string_view> closest;
  if (word.empty() || word.size() > k_longest_word) return closest;
  std::size_t least = std::max<std::size_t>(1, word.size() / 3);
  for (std::string_view candidate : candidates) {
    const std::size_t distance = edit_distance(word, candidate);
    if (distance > least) continue;
    if (distance < least) closest.clear();
    least = distance;
    closest.push_back(candidate);
  }
  return closest;
}

std::string action_did_you_mean(std::span<const std::string_view> names) {
  if (names.empty()) return {};
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i)
    list += fmt::format("{}{}", i == 0 ? "" : i + 1 == names.size() ? " or " : ", ", names[i]);
  return fmt::format(" (did you mean {}?)", list);
}

}  // namespace telvar::desktop
