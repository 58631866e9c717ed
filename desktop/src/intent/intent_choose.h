// Lists on screen: searching the capabilities ("look up moran"), choosing a search result or another
// reading of the asked question ("choose the second result", "try another reading"), and reading
// which entry a clause names ("the third", "result 4", "#2", "the last one").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "intent/intent_screen.h"
#include "intent/intent_words.h"

namespace telvar::desktop {

// The search phrases, in their order.
std::span<const std::string_view> intent_search_phrases();
IntentAnswer intent_read_search(const std::vector<IntentWord>& words, std::string_view view);
IntentAnswer intent_read_choose(const std::vector<IntentWord>& words, const IntentScreen& screen);
// The entry the words name; `count` is what "last" and "bottom" name.
std::optional<std::uint64_t> intent_read_ordinal(const std::vector<IntentWord>& words, std::uint64_t count);

}  // namespace telvar::desktop
