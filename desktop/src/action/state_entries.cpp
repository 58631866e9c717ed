// The entries of the state snapshot's lists that need no window: a search hit and an input field, which
// the sentence reader builds too.
#include "action/state_snapshot.h"

#include <fmt/format.h>

#include "data/capability_spec.h"
#include "search/search_hit.h"

namespace telvar::desktop {

Json action_state_texts_json(const std::vector<std::string>& texts) {
  Json list = Json::array();
  for (const std::string& text : texts) list.push_back(Json(text));
  return list;
}

Json action_state_hit_json(const SearchHit& hit, std::size_t position) {
  Json entry = Json::object();
  entry.set("index", Json(position + 1));
  entry.set("name", Json(hit.title));
  entry.set("model", Json(hit.model_display));
  entry.set("topic", Json(hit.topic));
  entry.set("open", Json(fmt::format("{}/{}", hit.model_id, hit.key)));  // as the page's "path" writes it
  return entry;
}

std::optional<Json> action_state_field_json(std::vector<InputField>::const_iterator& at,
                                            std::vector<InputField>::const_iterator end,
                                            const std::optional<std::string>& target) {
  while (at != end && target && at->symbol == *target) ++at;
  if (at == end) return std::nullopt;
  const InputField& field = *at++;
  Json entry = Json::object();
  entry.set("symbol", Json(field.symbol));
  entry.set("meaning", Json(field.meaning));
  entry.set("value", Json(field.value));
  entry.set("unit", Json(data_input_unitless(field) ? std::string() : field.unit));
  entry.set("unit_default", Json(data_input_unitless(field) ? std::string() : field.si_unit));
  entry.set("type", Json(field.type));
  entry.set("optional", Json(!field.required));
  entry.set("choices", action_state_texts_json(field.choices));
  return entry;
}

}  // namespace telvar::desktop
