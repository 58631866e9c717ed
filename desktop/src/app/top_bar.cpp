#include "app/top_bar.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/answer_panel.h"
#include "app/navigation_panel.h"

namespace telvar::desktop {

std::string_view app_theme_switch_label(bool dark) { return dark ? "\xE2\x98\x80  Light" : "\xE2\x98\xBE  Dark"; }

std::string_view app_nav_toggle_hover(bool navigation_shown) {
  return navigation_shown ? "Hide the navigation" : "Show the navigation";
}

float app_top_bar_title_width(float width) {
  constexpr float k_right_buttons = 210, k_least = 60;
  return std::max(width - k_right_buttons, k_least);
}

std::string app_about_counts_line(const std::vector<IndexModel>& index) {
  std::uint64_t total = 0;
  for (const IndexModel& model : index) total += app_model_capability_count(model);
  if (index.size() == 1)
    return fmt::format(
        "{} capabilities in {} topics (model version {}). The other models of the family come as programs of "
        "their own, each with its own window.",
        app_group_digits(total), index.front().topics.size(), index.front().version);
  return fmt::format("{} models, {} capabilities.", index.size(), app_group_digits(total));
}

std::string_view app_renderer_display_name(std::optional<Renderer> renderer) {
  if (!renderer) return "none";
  switch (*renderer) {
    case Renderer::Dx12: return "Direct3D 12";
    case Renderer::Vulkan: return "Vulkan";
    case Renderer::Gl: return "OpenGL ES";
    case Renderer::Glow: return "OpenGL";
  }
  return "none";
}

std::string app_about_renderer_line(std::optional<Renderer> in_use, Renderer window_renderer) {
  return fmt::format("Drawn with {} ({}).", app_renderer_display_name(in_use), renderer_name(window_renderer));
}

}  // namespace telvar::desktop
