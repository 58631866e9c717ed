#include "app/model_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/navigation_panel.h"

namespace telvar::desktop {

std::string app_model_counts_line(const IndexModel& model) {
  return fmt::format("{} capabilities in {} topics \xC2\xB7 version {}", app_model_capability_count(model),
                     model.topics.size(), model.version);
}

std::size_t app_model_page_columns(float width) {
  constexpr float k_scroll_bar = 6, k_column = 340;
  constexpr double k_most = 3;
  const double fit = std::floor((width - k_scroll_bar) / k_column);
  return static_cast<std::size_t>(std::clamp(std::isfinite(fit) ? fit : 1.0, 1.0, k_most));
}

}  // namespace telvar::desktop
