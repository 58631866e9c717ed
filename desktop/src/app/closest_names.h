// The nearest names to a misspelt word, for refusals that suggest what was meant. Apart from the other
// name readings, which need the window's state, so that the action language links without a window.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvar::desktop {

// The candidates nearest to `word` by edit distance (ASCII case aside), in their order: those at the
// least distance, when that is at most a third of the word (at least 1); none when nothing is that near.
std::vector<std::string_view> action_closest_names(std::string_view word, std::span<const std::string_view> candidates);
// " (did you mean a or b?)" for a refusal that names a misspelt word; empty when there are none.
std::string action_did_you_mean(std::span<const std::string_view> names);

}  // namespace telvar::desktop
