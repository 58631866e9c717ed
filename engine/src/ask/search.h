// The search box behind the navigation: the capabilities that best match a few typed words, best first,
// each with a snippet. The last word may still be being typed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace telvar {

struct Model;

// A compact JSON array of {"key", "name", "kind", "topic", "score", "snippet"}; never fails.
std::string ask_search(const Model& model, std::string_view text, std::size_t limit);

// A score as shown: widened, rounded half away from zero to three decimals.
double ask_search_score(float score);

// The first n characters of a text, or all of it.
std::string ask_take_chars(std::string_view text, std::size_t n);

}  // namespace telvar
