// The desktop's search of this model's capabilities through the engine's search: hits named with the
// titles and topics of the model index, in one fixed order, a repeated query answered from the memo.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "search/search_hit.h"

namespace telvar::desktop {

// A hit of model `model_id`: the title and topic of the model index, else the engine's name (the key when
// that is empty) and topic; the model's display name, else its id.
SearchHit search_hit_build(std::string_view model_id, std::string_view key, std::string_view name,
                           std::string_view topic, float score);

// The hits of an engine search reply (a JSON list of {"key", "name", "topic", "score"}) in the reply's
// order; elements without a text key are skipped, and a reply that is no list gives none.
std::vector<SearchHit> search_hits_from_reply(std::string_view reply);
// The score the first of those hits with `key` would have, found without building the hits; 0 when none.
float search_reply_score(std::string_view reply, std::string_view key);

// At most `limit` hits for the trimmed text, best first; a blank text gives none without a search.
std::vector<SearchHit> search_capabilities(std::string_view text, std::size_t limit);
// The same for a text written whole (a sentence, a question): its last word is no prefix still being
// typed, as it is in the search box ("which UTM zone am I in" matched "in" to "inverse").
std::vector<SearchHit> search_capabilities_written(std::string_view text, std::size_t limit);
// The engine's search reply for a text written whole: its last word is no prefix.
std::string search_reply_written(std::string_view text, std::size_t limit);

}  // namespace telvar::desktop
