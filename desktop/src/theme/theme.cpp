// --- Index ---
// Visuals          theme_visuals: the palette columns and widget states
// ImGui style      theme_write_imgui_style
// Applying         app_apply_theme, ui_look
#include "theme/theme.h"

#include <algorithm>
#include <utility>

#include "imgui.h"
#include "window/context_record.h"

namespace telvar::desktop {

// --- Visuals ---

Visuals theme_visuals(bool dark) {
  // Fields not assigned here, such as the roundings, the cursor blink times and the clip margin,
  // keep their header defaults and so are the same in both themes.
  Visuals v;
  v.dark = dark;
  // The light value comes first, the dark one second; swapping them compiles silently and gives
  // each theme the other's colour.
  const auto pick = [dark](std::uint32_t light, std::uint32_t dark_hex) { return rgb_hex(dark ? dark_hex : light); };
  v.accent = pick(0xC8155A, 0xF0347A);
  v.panel_fill = pick(0xF6F4EF, 0x0B0B10);
  v.window_fill = pick(0xFFFFFF, 0x15151D);
  const Colour border = pick(0xE2DED5, 0x262631);
  v.window_stroke = {1, border};
  v.faint_background = pick(0xEFECE5, 0x101017);
  v.field_background = pick(0xF7F5F1, 0x1C1C26);
  v.hyperlink = v.accent;
  v.warning_text = pick(0xFF6400, 0xFF8F00);
  v.error_text = rgb_hex(0xFF0000);
  v.selection_fill = colour_faded(v.accent, dark ? 0.4f : 0.22f);
  v.selection_stroke = {1, v.accent};
  v.text_cursor = {2, v.accent};
  // Offset right, offset down, blur, spread, colour: the window shadow falls 10 straight down with
  // a blur of 40. The dark theme needs a higher alpha (140 against 40) for a shadow to show on its
  // dark fills.
  v.window_shadow = {0, 10, 40, 0, rgba(0, 0, 0, dark ? 140 : 40)};
  v.popup_shadow = {0, 6, 18, 0, rgba(0, 0, 0, dark ? 120 : 30)};

  const Colour text = pick(0x19171F, 0xEEEDF3);
  const Colour raised = pick(0xECE8E0, 0x22222E);
  // Each state lists border, text, fill. The fills and borders step from resting to hovered to
  // active, while only the open state departs from the common text colour.
  v.noninteractive = {{1, border}, {1, text}, v.window_fill};
  v.inactive = {{1, border}, {1, text}, v.field_background};
  v.hovered = {{1, colour_faded(v.accent, 0.6f)}, {1.5f, text}, raised};
  v.active = {{1, v.accent}, {2, text}, raised};
  v.open = {{1, v.accent}, {1, pick(0x000000, 0xD2D2D2)}, raised};
  return v;
}

// --- ImGui style ---

namespace {

// Hands the packed value to ImGui as it is, so Colour must keep the channel order of ImGui's own
// packed colours.
ImVec4 vec(Colour c) { return ImGui::ColorConvertU32ToFloat4(c); }

}  // namespace

void theme_write_imgui_style(ImGuiStyle& style, const Visuals& v, const Spacing& s) {
  // This also resets the colour table to the toolkit's dark defaults, so a slot left out below
  // would look dark in the light theme too. Style changes made elsewhere before this call are
  // lost.
  style = ImGuiStyle();  // the toolkit's usual values for everything not set below

  style.WindowRounding = v.window_rounding;
  style.PopupRounding = v.menu_rounding;
  style.ChildRounding = v.widget_rounding;
  style.FrameRounding = v.widget_rounding;
  style.GrabRounding = v.widget_rounding;
  style.TabRounding = v.widget_rounding;
  style.ScrollbarRounding = v.widget_rounding;
  style.WindowBorderSize = v.window_stroke.width;
  style.PopupBorderSize = v.window_stroke.width;
  // ImGui has one frame border width for every state, so the resting one is used.
  style.FrameBorderSize = v.inactive.border.width;

  style.ItemSpacing = ImVec2(s.item_x, s.item_y);
  // ImGui's widget height is its text plus twice the vertical padding: padding for the height asked
  // for at the body text size (the toolkit has no minimum height of its own).
  const float body = text_style(TextStyle::Body).size;
  // With the defaults, (30 - 14.5) / 2 = 7.75 exceeds button_y = 6, and a body-text widget is 14.5
  // + 2 * 7.75 = 30 high. Below an interact_height of 26.5, button_y wins.
  style.FramePadding = ImVec2(s.button_x, std::max(s.button_y, (s.interact_height - body) / 2));
  style.ScrollbarSize = s.bar_width;
  style.GrabMinSize = s.handle_min_length;

  ImVec4* c = style.Colors;
  const Colour clear = 0;
  c[ImGuiCol_Text] = vec(v.noninteractive.text.colour);
  // Hints in text boxes: dimmer than typed text, still 4.5 : 1 on a field and a hovered one.
  c[ImGuiCol_TextDisabled] = vec(colour_faded(v.noninteractive.text.colour, 0.65f));
  c[ImGuiCol_WindowBg] = vec(v.window_fill);
  // Transparent, so a child area shows the fill of the window behind it.
  c[ImGuiCol_ChildBg] = vec(clear);
  c[ImGuiCol_PopupBg] = vec(v.window_fill);
  c[ImGuiCol_Border] = vec(v.window_stroke.colour);
  c[ImGuiCol_BorderShadow] = vec(clear);
  c[ImGuiCol_FrameBg] = vec(v.inactive.fill);
  c[ImGuiCol_FrameBgHovered] = vec(v.hovered.fill);
  c[ImGuiCol_FrameBgActive] = vec(v.active.fill);
  c[ImGuiCol_TitleBg] = vec(v.panel_fill);
  c[ImGuiCol_TitleBgActive] = vec(v.panel_fill);
  c[ImGuiCol_TitleBgCollapsed] = vec(v.panel_fill);
  c[ImGuiCol_MenuBarBg] = vec(v.panel_fill);
  c[ImGuiCol_ScrollbarBg] = vec(clear);  // floating bars
  // The handle takes a background colour, and is 60 % opaque while hovered or dragged.
  c[ImGuiCol_ScrollbarGrab] = vec(colour_faded(v.noninteractive.border.colour, s.opacity_at_rest));
  c[ImGuiCol_ScrollbarGrabHovered] = vec(colour_faded(v.noninteractive.border.colour, s.opacity_interacting));
  c[ImGuiCol_ScrollbarGrabActive] = vec(colour_faded(v.noninteractive.border.colour, s.opacity_interacting));
  c[ImGuiCol_CheckMark] = vec(v.accent);
  c[ImGuiCol_SliderGrab] = vec(v.accent);
  c[ImGuiCol_SliderGrabActive] = vec(v.accent);
  c[ImGuiCol_Button] = vec(v.inactive.fill);
  c[ImGuiCol_ButtonHovered] = vec(v.hovered.fill);
  c[ImGuiCol_ButtonActive] = vec(v.active.fill);
  // Selected rows are drawn with the header colours, hence the selection fill here.
  c[ImGuiCol_Header] = vec(v.selection_fill);
  c[ImGuiCol_HeaderHovered] = vec(v.hovered.fill);
  c[ImGuiCol_HeaderActive] = vec(v.active.fill);
  c[ImGuiCol_Separator] = vec(v.window_stroke.colour);
  c[ImGuiCol_SeparatorHovered] = vec(v.hovered.border.colour);
  c[ImGuiCol_SeparatorActive] = vec(v.active.border.colour);
  c[ImGuiCol_ResizeGrip] = vec(v.window_stroke.colour);
  c[ImGuiCol_ResizeGripHovered] = vec(v.hovered.border.colour);
  c[ImGuiCol_ResizeGripActive] = vec(v.active.border.colour);
  c[ImGuiCol_Tab] = vec(v.inactive.fill);
  c[ImGuiCol_TabHovered] = vec(v.hovered.fill);
  c[ImGuiCol_TabActive] = vec(v.open.fill);
  c[ImGuiCol_TabUnfocused] = vec(v.inactive.fill);
  c[ImGuiCol_TabUnfocusedActive] = vec(v.open.fill);
  c[ImGuiCol_PlotLines] = vec(v.accent);
  c[ImGuiCol_PlotLinesHovered] = vec(v.accent);
  c[ImGuiCol_PlotHistogram] = vec(v.accent);
  c[ImGuiCol_PlotHistogramHovered] = vec(v.accent);
  c[ImGuiCol_TableHeaderBg] = vec(v.faint_background);
  c[ImGuiCol_TableBorderStrong] = vec(v.window_stroke.colour);
  c[ImGuiCol_TableBorderLight] = vec(v.window_stroke.colour);
  c[ImGuiCol_TableRowBg] = vec(clear);
  c[ImGuiCol_TableRowBgAlt] = vec(v.faint_background);
  c[ImGuiCol_TextSelectedBg] = vec(v.selection_fill);
  c[ImGuiCol_DragDropTarget] = vec(v.accent);
  c[ImGuiCol_NavHighlight] = vec(v.accent);
  c[ImGuiCol_NavWindowingHighlight] = vec(v.accent);
  c[ImGuiCol_NavWindowingDimBg] = vec(rgba(0, 0, 0, 100));
  c[ImGuiCol_ModalWindowDimBg] = vec(rgba(0, 0, 0, 100));  // the toolkit's default backdrop
}

// --- Applying ---

namespace {

UiLook& look_of(ImGuiContext& context) { return context_record<UiLook>(context); }

void set_text_and_spacing(ThemeStyle& style) {
  // The count must match both the TextStyle enumerators and the length of text_styles, as the
  // enumerator's value is the index.
  for (int t = 0; t < 5; ++t) style.text_styles[t] = text_style(static_cast<TextStyle>(t));
  // Drops any spacing changed through ui_look_edit; the animate flag is left alone.
  style.spacing = Spacing{};
}

}  // namespace

const UiLook& ui_look(ImGuiContext& context) { return look_of(context); }
// Edits change only the record: ImGui's style follows when theme_write_imgui_style is called with
// them, whereas app_apply_theme first rebuilds the chosen theme's visuals and both spacings.
UiLook& ui_look_edit(ImGuiContext& context) { return look_of(context); }

void app_apply_theme(ImGuiContext& context, bool dark) {
  UiLook& look = look_of(context);
  // Must come before in_use() is read below, which selects the style by this flag.
  look.dark = dark;
  (dark ? look.dark_style : look.light).visuals = theme_visuals(dark);
  set_text_and_spacing(look.light);
  set_text_and_spacing(look.dark_style);

  // GetStyle works on the current context, so the target is made current for the write and the
  // caller's is then put back.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(&context);
  // The visuals hold a value here because they were just filled for the same flag; the other
  // theme's may still be empty.
  theme_write_imgui_style(ImGui::GetStyle(), *look.in_use().visuals, look.in_use().spacing);
  ImGui::SetCurrentContext(previous);
}

}  // namespace telvar::desktop
