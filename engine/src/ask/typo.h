// The one rule by which a typed word stands for a known word despite a slip of the keys, shared by the
// search and by every reader of words: counted in characters, a character changed, added or left out and
// two neighbours swapped are one edit each. A word of four characters or more may be one edit off below
// seven characters and two from seven on; a word of three only by a swap ("teh" for "the"). Shorter words
// are never typos, nor is a word with a digit ("lat2" is no typo of "lat1"), and a typo keeps the first
// character unless it swaps the first two ("tile" is no typo of "file").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace telvar {

// The edits between the two texts (the optimal string alignment distance) when at most `limit`, else none.
std::optional<std::size_t> ask_edit_distance_within(std::u32string_view a, std::u32string_view b, std::size_t limit);

// The most edits that a typed word of `chars` characters may be off (0: none; a word of three: a swap).
std::size_t ask_typo_limit(std::size_t chars);

// The edits by which the typed word misses the known one under the rule above, or none when it is no
// typo of it; 0 for the same text. Texts past 40 characters are compared by their first 40.
std::optional<std::size_t> ask_typo_edits(std::string_view typed, std::string_view known);

// True when the typed word is a typo of the known one (and not the known one itself).
bool ask_is_typo(std::string_view typed, std::string_view known);

}  // namespace telvar
