#include "app/navigation_panel.h"

#include <fmt/format.h>

#include <algorithm>

namespace telvar::desktop {

NavSearchStep app_nav_search_step(std::size_t selected, std::size_t hit_count, const NavSearchKeys& keys) {
  NavSearchStep step;
  step.selected = keys.text_changed ? 0 : selected;
  if (keys.down && step.selected + 1 < hit_count) ++step.selected;
  if (keys.up && step.selected > 0) --step.selected;
  step.clear_search = keys.escape;
  if (keys.enter_left_field && step.selected < hit_count) step.choose = step.selected + 1;
  return step;
}

std::size_t app_model_capability_count(const IndexModel& model) {
  std::size_t n = 0;
  for (const IndexTopic& topic : model.topics) n += topic.caps.size();
  return n;
}

std::string app_nav_overview_text(const IndexModel& model) {
  return fmt::format("Overview \xC2\xB7 {} capabilities", app_model_capability_count(model));
}

bool app_nav_topic_revealed(std::string_view reveal_model, std::string_view reveal_capability,
                            std::string_view model_id, const IndexTopic& topic) {
  if (reveal_model != model_id || reveal_capability.empty()) return false;
  return std::any_of(topic.caps.begin(), topic.caps.end(),
                     [&](const IndexCap& cap) { return cap.id == reveal_capability; });
}

}  // namespace telvar::desktop
