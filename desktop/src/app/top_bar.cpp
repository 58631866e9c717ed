/*
 * Draws the top bar and the contents of the About window in ImGui's immediate mode: each call
 * submits the widgets afresh and reports what was clicked in its return value, so the caller is
 * the one to act on a click. The bar is laid out in one row, and the screen rectangles of its
 * controls go into the caller's element list under fixed names. The small text functions hold the
 * wording and the arithmetic apart from the drawing and touch no ImGui state. The two drawing
 * functions have to run inside an open ImGui window, as they read its cursor, padding and
 * remaining space.
 */
#include "app/top_bar.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/answer_panel.h"
#include "app/line_breaks.h"
#include "app/navigation_panel.h"
#include "app/panel_kit.h"
#include "diagnostics/identity.h"
#include "window/data_folder.h"
#include "theme/fonts.h"

namespace telvar::desktop {

std::string_view app_theme_switch_label(bool dark) { return dark ? "\xE2\x98\x80  Light" : "\xE2\x98\xBE  Dark"; }

std::string_view app_nav_toggle_hover(bool navigation_shown) {
  return navigation_shown ? "Hide the navigation" : "Show the navigation";
}

float app_top_bar_title_width(float width) {
  // The first constant is the room kept for the two buttons at the right end. A width of 800 gives
  // 590; a width of 250 would give 40 and is raised to 60.
  constexpr float k_right_buttons = 210, k_least = 60;
  return std::max(width - k_right_buttons, k_least);
}

std::string app_about_counts_line(const std::vector<IndexModel>& index) {
  std::uint64_t total = 0;
  for (const IndexModel& model : index) total += app_model_capability_count(model);
  // The singular wording reads front(), which needs an element. An empty index takes the last
  // return instead and reads "0 models, 0 capabilities."
  if (index.size() == 1)
    return fmt::format(
        "{} capabilities in {} topics (model version {}). The other models of the family come as programs of "
        "their own, each with its own window.",
        app_group_digits(total), index.front().topics.size(), index.front().version);
  return fmt::format("{} models, {} capabilities.", index.size(), app_group_digits(total));
}

std::string_view app_renderer_display_name(std::optional<Renderer> renderer) {
  // The empty case has to go first, since the switch dereferences the optional.
  if (!renderer) return "none";
  switch (*renderer) {
    case Renderer::Dx12: return "Direct3D 12";
    case Renderer::Vulkan: return "Vulkan";
    case Renderer::Gl: return "OpenGL ES";
    case Renderer::Glow: return "OpenGL";
  }
  // Reached only by a value outside the four enumerators. With no default in the switch, a
  // compiler can warn when a new renderer is left out of it.
  return "none";
}

std::string app_about_renderer_line(std::optional<Renderer> in_use, Renderer window_renderer) {
  // The two names have separate sources: the long one follows the renderer in use and may be
  // "none", the one in brackets follows the window's renderer.
  return fmt::format("Drawn with {} ({}).", app_renderer_display_name(in_use), renderer_name(window_renderer));
}

namespace {

void line(std::string_view text, Colour colour, float size) {
  FontScope font(FontFamily::Proportional, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  app_wrapped_text(text);
  ImGui::PopStyleColor();
}

}  // namespace

namespace {

// A button without a frame: `text` in `colour` at `size` points in `family`.
bool frameless_button(std::string_view text, FontFamily family, float size, Colour colour) {
  FontScope font(family, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  // A zero colour has zero alpha, so no background shows at rest, under the pointer or while
  // pressed.
  ImGui::PushStyleColor(ImGuiCol_Button, Colour{0});
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, Colour{0});
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, Colour{0});
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);  // the theme frames every button
  // ImGui reads the label up to a terminating zero, which a string_view does not promise; the copy
  // adds it.
  const std::string label(text);
  const bool clicked = ImGui::Button(label.c_str());
  ImGui::PopStyleVar();
  // Four colours and one style variable were pushed, on separate stacks. The counts must match, or
  // the style leaks into the widgets drawn after this one.
  ImGui::PopStyleColor(4);
  return clicked;
}

}  // namespace

// Submits the row from left to right, then jumps to the right end for the last two buttons. The
// state is taken by value and only read: a click on the theme switch changes nothing here but the
// result.
TopBarClick app_top_bar(const Palette& palette, TopBarState state, const std::optional<std::string>& title,
                        const PageRect& screen, ElementList& elements) {
  constexpr float k_gap = 14, k_title_height = 40, k_title_size = 14;
  TopBarClick click = TopBarClick::None;
  // Reads the rectangle of the item submitted last, so it must be called before the next widget. A
  // control with no part inside the screen adds no element.
  auto record = [&](const char* name) {
    if (auto seen = app_visible_part({ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}, screen))
      elements.emplace_back(name, *seen);
  };
  // Measured before the first widget, while the whole row is still free; the centring below relies
  // on that height.
  const float row_height = ImGui::GetContentRegionAvail().y;
  auto centre = [&](float height) {
    // In a row 60 high an item of 30 starts 15 below the top padding. An item taller than the row
    // starts at the padding itself. The padding is added because the cursor position counts from
    // the window's edge, not from its content.
    ImGui::SetCursorPosY(std::max((row_height - height) / 2, 0.0f) + ImGui::GetStyle().WindowPadding.y);
  };
  const Colour muted = palette[PaletteColour::muted];

  centre(30);
  if (frameless_button("\xE2\x98\xB0", FontFamily::Proportional, 16, muted)) click = TopBarClick::Navigation;
  // The text goes through "%s" so that it is never read as a format string.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(app_nav_toggle_hover(state.navigation_shown)).c_str());
  record("nav_button");
  ImGui::SameLine();
  // SameLine puts the cursor back at the height of the line, so the centring is repeated after
  // each one.
  centre(30);
  if (frameless_button(k_maker, FontFamily::Bold, 18, palette[PaletteColour::accent])) click = TopBarClick::Home;
  if (ImGui::IsItemHovered()) {
    ImGui::SetTooltip("Home");
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  }
  record("home_button");
  // The breadcrumb: the model's name and the page's title after it.
  std::optional<PageRect> breadcrumb;
  // Grows one rectangle around the breadcrumb's parts. The first part is taken as it is, so a
  // missing model name leaves the title's rectangle alone, and with neither part nothing is
  // recorded.
  auto crumb = [&] {
    const PageRect item{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    breadcrumb = breadcrumb ? app_rect_union(*breadcrumb, item) : item;
  };
  if (const IndexModel* model = index_find_model(data_model_index(), k_model_id)) {
    ImGui::SameLine();
    centre(20);
    FontScope font(FontFamily::Proportional, 15);
    ImGui::PushStyleColor(ImGuiCol_Text, palette[PaletteColour::text]);
    ImGui::TextUnformatted(model->display.c_str());
    ImGui::PopStyleColor();
    crumb();
  }
  ImGui::SameLine(0, k_gap);
  const float box_width = app_top_bar_title_width(ImGui::GetContentRegionAvail().x);
  centre(k_title_height);
  // The child is opened even without a title and must be closed whatever BeginChild returns. Its
  // contents are clipped to the box, and NoInputs lets the pointer pass through.
  ImGui::BeginChild("title", ImVec2(box_width, k_title_height), false,
                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoInputs);
  if (title) {
    ImGui::SetCursorPosY(k_title_height / 2 - 9);
    ImGui::PushStyleColor(ImGuiCol_Text, palette[PaletteColour::faint]);
    ImGui::TextUnformatted("/");
    ImGui::PopStyleColor();
    ImGui::SameLine();
    app_cut_label(*title, FontFamily::Proportional, k_title_size, ImGui::GetContentRegionAvail().x,
                  palette[PaletteColour::text]);
    // Called before EndChild, after which the last item would be the whole box and not the label.
    crumb();
  }
  ImGui::EndChild();
  if (breadcrumb)
    if (auto seen = app_visible_part(*breadcrumb, screen)) elements.emplace_back("breadcrumb", *seen);

  // The right end, laid out from the right: About, then the theme switch left of it.
  const std::string theme(app_theme_switch_label(state.dark));
  const float pad = 2 * ImGui::GetStyle().FramePadding.x;
  const FontAt at = ui_font(FontFamily::Proportional, 13);
  const float about_width = ui_text_extent(at, "About") + pad, theme_width = ui_text_extent(at, theme) + pad;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // With the content ending at 1000, About 60 wide, a spacing of 8 and the theme switch 80 wide,
  // the switch starts at 852 and About ends at the right edge.
  ImGui::SameLine(std::max(ImGui::GetWindowContentRegionMax().x - about_width - spacing - theme_width,
                           ImGui::GetCursorPosX()));
  centre(28);
  if (app_outline_button(palette[PaletteColour::border], muted, theme)) click = TopBarClick::Theme;
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Switch the theme");
  record("theme_button");
  ImGui::SameLine();
  centre(28);
  if (app_outline_button(palette[PaletteColour::border], muted, "About")) click = TopBarClick::About;
  record("about_button");
  return click;
}

// Everything sits in one ImGui group, so the caller can treat it as a single item. The result is
// true only in the frame of the click.
bool app_about_contents(const Palette& palette, Renderer renderer) {
  constexpr float k_column = 460, k_gap = 8, k_small = 12.5f, k_fonts_size = 11.5f;
  const float body = text_style(TextStyle::Body).size;
  const Colour muted = palette[PaletteColour::muted], faint = palette[PaletteColour::faint];
  ImGui::BeginGroup();
  // An item of no height that holds the group at the full column width even when all the lines are
  // shorter.
  ImGui::Dummy(ImVec2(k_column, 0));
  // The wrap position counts from the window's edge, so the cursor is added: a column starting at
  // 16 wraps at 476.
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
  // A button 60 wide is moved 400 to the right and ends at the column's edge; one wider than the
  // column is not moved.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(k_column - close_width, 0.0f));
  const bool closed = app_outline_button(palette[PaletteColour::border], muted, "Close");
  ImGui::EndGroup();
  return closed;
}

}  // namespace telvar::desktop
