// Words for the intent reader's tests: a sentence cut at single blanks, each piece one word.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "intent/intent_words.h"

namespace telvar::desktop {

inline std::vector<IntentWord> words_of(std::string_view text) {
  std::vector<IntentWord> words;
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t blank = text.find(' ', from);
    if (blank == std::string_view::npos) blank = text.size();
    if (blank > from) words.push_back(intent_word(text.substr(from, blank - from)));
    from = blank + 1;
  }
  return words;
}

}  // namespace telvar::desktop
