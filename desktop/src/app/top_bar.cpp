#include "app/top_bar.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/answer_panel.h"
#include "app/navigation_panel.h"
#include "app/panel_kit.h"
#include "data/data_folder.h"
#include "launch/identity.h"
#include "theme/fonts.h"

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

namespace {

void line(std::string_view text, Colour colour, float size) {
  FontScope font(FontFamily::Proportional, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextWrapped("%.*s", static_cast<int>(text.size()), text.data());
  ImGui::PopStyleColor();
}

}  // namespace

bool app_about_contents(const Palette& palette, Renderer renderer) {
  constexpr float k_column = 460, k_gap = 8, k_small = 12.5f, k_fonts_size = 11.5f;
  const float body = text_style(TextStyle::Body).size;
  const Colour muted = palette[PaletteColour::muted], faint = palette[PaletteColour::faint];
  ImGui::BeginGroup();
  ImGui::Dummy(ImVec2(k_column, 0));
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + k_column);
  {
    FontScope font(FontFamily::Bold, 24);
    const std::string name = app_name();
    ImGui::PushStyleColor(ImGuiCol_Text, palette[PaletteColour::accent]);
    ImGui::TextUnformatted(name.c_str());
    ImGui::PopStyleColor();
  }
  line(fmt::format("Version {}", k_version), muted, body);
  ImGui::Dummy(ImVec2(0, k_gap));
  line(app_about_counts_line(data_model_index()), palette[PaletteColour::text], body);
  line(k_about_local_line, palette[PaletteColour::text], body);
  ImGui::Dummy(ImVec2(0, k_gap));
  app_section_heading(faint, "Keyboard");
  line(k_about_keys_line, muted, k_small);
  ImGui::Dummy(ImVec2(0, k_gap));
  app_section_heading(faint, "This computer");
  line(app_about_renderer_line(app_renderer_in_use(), renderer), muted, k_small);
  line(fmt::format("Crash reports and the log: {}", data_folder().string()), muted, k_small);
  ImGui::Dummy(ImVec2(0, k_gap));
  line(k_about_fonts_line, faint, k_fonts_size);
  ImGui::Dummy(ImVec2(0, k_gap));
  ImGui::PopTextWrapPos();
  // The Close button at the right end of the column.
  const float close_width = ImGui::CalcTextSize("Close").x + 2 * ImGui::GetStyle().FramePadding.x;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(k_column - close_width, 0.0f));
  const bool closed = app_outline_button(palette[PaletteColour::border], muted, "Close");
  ImGui::EndGroup();
  return closed;
}

}  // namespace telvar::desktop
