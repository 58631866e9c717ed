/*
 * Turns the engine's JSON search replies into hits named from the model index, and runs the
 * desktop's two searches on top of that. Both go through search_with_memo, which trims the text
 * and calls the lambda only when the memo has no match, then orders and cuts what it returns. The
 * search for text written whole differs in the query it sends and in the memo it uses.
 */
#include "search/capability_search.h"

#include <cmath>

#include "ask/search.h"
#include "base/json.h"
#include "data/model_index.h"
#include "diagnostics/identity.h"
#include "runner/registration.h"

namespace telvar::desktop {

namespace {

// A reply element's score; 0 when it has none or it is not finite.
float item_score(const Json& item) {
  const Json* score = item.find("score");
  const double value = score && score->is_number() ? score->as_double() : 0.0;
  // A NaN is neither above nor below another score, so letting one through would leave
  // search_hit_order without a consistent order to sort by.
  return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

}  // namespace

SearchHit search_hit_build(std::string_view model_id, std::string_view key, std::string_view name,
                           std::string_view topic, float score) {
  SearchHit hit{std::string(key), {}, {}, {}, std::string(model_id), score};
  const IndexModel* model = index_find_model(data_model_index(), model_id);
  if (model) {
    hit.model_display = model->display;
    for (const IndexTopic& index_topic : model->topics) {
      for (const IndexCap& cap : index_topic.caps) {
        if (cap.id != key) continue;
        hit.title = cap.title;
        hit.topic = index_topic.name;
        return hit;
      }
    }
  } else {
    hit.model_display = hit.model_id;
  }
  // Reached both for an unknown model and for a known model whose topics lack the key;
  // model_display is already set in either case.
  hit.title = name.empty() ? key : name;
  hit.topic = topic;
  return hit;
}

std::vector<SearchHit> search_hits_from_reply(std::string_view reply) {
  std::vector<SearchHit> hits;
  Result<Json> parsed = json_parse(reply);
  if (!parsed || !parsed->is_array()) return hits;
  hits.reserve(parsed->size());
  for (const Json& item : parsed->items()) {
    const std::string* key = item.find_string("key");
    if (!key) continue;
    hits.push_back(search_hit_build(k_model_id, *key, item.string_or("name"), item.string_or("topic"), item_score(item)));
  }
  return hits;
}

float search_reply_score(std::string_view reply, std::string_view key) {
  Result<Json> parsed = json_parse(reply);
  if (!parsed || !parsed->is_array()) return 0.0f;
  for (const Json& item : parsed->items())
    if (const std::string* k = item.find_string("key"); k && *k == key) return item_score(item);
  return 0.0f;
}

std::vector<SearchHit> search_capabilities(std::string_view text, std::size_t limit) {
  return search_with_memo(
      text, limit,
      [limit](std::string_view query) {
        return search_hits_from_reply(ask_search(model::model_get(), query, limit));
      },
      search_memo());
}

std::string search_reply_written(std::string_view text, std::size_t limit) {
  // The space ends the last word. It has to be added here because search_with_memo has already
  // trimmed the query it passes on.
  return ask_search(model::model_get(), std::string(text) + " ", limit);
}

std::vector<SearchHit> search_capabilities_written(std::string_view text, std::size_t limit) {
  // A memo matches on text and limit alone, so sharing search_memo() would let one kind of search
  // answer with the other's hits.
  static SearchMemo memo;
  return search_with_memo(
      text, limit,
      [limit](std::string_view query) {
        return search_hits_from_reply(search_reply_written(query, limit));
      },
      memo);
}

}  // namespace telvar::desktop
