// The window's look: a light and a dark visual style with one accent colour, rounded widgets, soft
// shadows, larger text and roomier spacing than the toolkit's. Dear ImGui holds one style; the two
// themes' styles are kept here per GUI context, and the chosen one is written into ImGui's.
#pragma once

#include <array>
#include <optional>

#include "theme/colour.h"
#include "theme/fonts.h"

struct ImGuiContext;
struct ImGuiStyle;

namespace telvar::desktop {

struct Stroke {
  float width = 0;
  Colour colour = 0;
};

struct Shadow {
  float offset_x = 0;
  float offset_y = 0;
  float blur = 0;
  float spread = 0;
  Colour colour = 0;
};

// One state of the widgets; the fill serves both the strong and the weak backgrounds.
struct WidgetLook {
  Stroke border;
  Stroke text;
  Colour fill = 0;
};

// The complete visual style of one theme.
struct Visuals {
  bool dark = false;
  Colour accent = 0;
  Colour panel_fill = 0;
  Colour window_fill = 0;
  Stroke window_stroke;
  Colour faint_background = 0;  // striped rows
  Colour field_background = 0;  // text fields and code
  Colour hyperlink = 0;
  Colour warning_text = 0;
  Colour error_text = 0;
  Colour selection_fill = 0;
  Stroke selection_stroke;
  Stroke text_cursor;
  float cursor_on_seconds = 0.5f;
  float cursor_off_seconds = 0.5f;
  Shadow window_shadow;
  Shadow popup_shadow;
  float window_rounding = 14;
  float menu_rounding = 10;
  float widget_rounding = 8;
  float resize_corner = 12;
  float clip_margin = 3;
  WidgetLook noninteractive;
  WidgetLook inactive;
  WidgetLook hovered;
  WidgetLook active;
  WidgetLook open;
};

// Spacing and interaction, the same in both themes.
struct Spacing {
  float item_x = 8, item_y = 8;
  float button_x = 12, button_y = 6;
  float interact_height = 30;
  float combo_height = 320;
  bool selectable_labels = false;
  // Scroll bars float over the content.
  float bar_width = 10;
  float bar_allocated = 6;
  float bar_thin_width = 2;
  float handle_min_length = 12;
  float bar_inner_margin = 4;
  float bar_outer_margin = 0;
  float opacity_at_rest = 1;      // pointer away or over the area
  float opacity_interacting = 0.6f;  // the bar hovered or dragged
};

struct ThemeStyle {
  std::optional<Visuals> visuals;  // written only when this theme is chosen
  std::array<TextStyleSpec, 5> text_styles{};  // by TextStyle
  Spacing spacing;
  bool animate = true;  // false: every animation of the panel kit jumps to its end at once
};

// The per-context record: the theme in use and both themes' styles.
struct UiLook {
  bool dark = false;
  ThemeStyle light;
  ThemeStyle dark_style;
  const ThemeStyle& in_use() const { return dark ? dark_style : light; }
};

// The visual style of a theme, built from its palette column.
Visuals theme_visuals(bool dark);

// Makes the theme the context's (fixed, whatever the system's), rewrites that theme's visual style,
// sets the text styles and spacing of both, and writes the result into ImGui's style.
void app_apply_theme(ImGuiContext& context, bool dark);

// The context's look, as the last app_apply_theme left it (both themes light and empty before).
const UiLook& ui_look(ImGuiContext& context);
UiLook& ui_look_edit(ImGuiContext& context);

// ImGui's style for these visuals and spacing (exposed for the tests).
void theme_write_imgui_style(ImGuiStyle& style, const Visuals& visuals, const Spacing& spacing);

}  // namespace telvar::desktop
