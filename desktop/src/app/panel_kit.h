// The small widgets that the panels share, and the few pieces of Dear ImGui's missing vocabulary that
// they need (pill-shaped buttons, pointer shapes, elided text, an animated value, a modal overlay
// with a backdrop). None keeps state of its own between frames or changes the App: buttons return
// what the toolkit reports, and the panel that owns one decides what a click queues. Every function
// here, widget, layout or adaptation, is named app_*.
#pragma once

#include <string>
#include <string_view>

#include "imgui.h"
#include "theme/palette.h"

namespace telvar::desktop {

// What a widget reports for this frame.
struct UiResponse {
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  bool hovered = false;
  bool clicked = false;
};

// --- Widgets ---

UiResponse app_chip_button(const Palette& palette, std::string_view text, bool selected);
void app_section_heading(Colour colour, std::string_view text);
bool app_outline_button(Colour border, Colour text_colour, std::string_view text);
UiResponse app_primary_button(const Palette& palette, std::string_view label, ImVec2 min_size, bool enabled);
UiResponse ui_list_row(const Palette& palette, std::string_view text, bool selected, bool accent);
void ui_paint_elided_text(ImVec2 position, std::string_view text, float size, Colour colour, float max_width,
                          bool bold);

// --- Layout and colours of the widgets (pure, for the panels and the tests) ---

inline constexpr float k_chip_text_size = 13;
inline constexpr float k_chip_height = 28;
inline constexpr float k_chip_padding_x = 12;
// A chip's size from its text's size: the same whether selected or not.
ImVec2 app_chip_size(ImVec2 text_size);

struct ChipColours {
  Colour text, fill, outline;
};
ChipColours app_chip_colours(const Palette& palette, bool selected);

struct PrimaryColours {
  Colour fill, label;
};
PrimaryColours app_primary_button_colours(const Palette& palette, bool enabled);

// "Holds when" -> "HOLDS WHEN" (Unicode upper-casing).
std::string app_section_heading_text(std::string_view text);

struct ListRowLayout {
  ImVec2 min, max;              // the clickable area, the available width by 27 high
  ImVec2 bar_min, bar_max;      // the accent bar of a selected row
  ImVec2 text_position;         // top left of the text
  float text_max_width = 0;
};
inline constexpr float k_list_row_height = 27;
inline constexpr float k_list_row_text_size = 13.5f;
ListRowLayout app_list_row_layout(ImVec2 top_left, float width);

// The text cut at a character boundary so that it and a final "…" fit in `max_width` (never taken
// below 10) at `size` points in the proportional or the bold family; unchanged when it fits.
std::string app_elide_to_width(std::string_view text, float size, float max_width, bool bold);

// --- Adaptations of the toolkit ---

// A value moving toward `target` (0 or 1) over `seconds`, kept under `id` in the current window's
// storage; gives the current value, 0..1. Zero seconds jumps at once.
float app_animate_toward(ImGuiID id, bool target, float seconds);

// A drop-down whose list is at most the theme's combo height tall (the toolkit counts items instead).
// Call ImGui::EndCombo() when it returns true.
bool app_begin_combo(const char* label, const char* preview);

// A modal overlay: a backdrop over the whole window that takes the pointer, and a centred frame
// holding the contents. Call both in every frame the overlay is up, with its contents between them:
// `app_begin_modal` opens the overlay when it is not yet open; `app_end_modal` reports the frame's
// rectangle and whether the user asked to close it, and the caller decides whether to show it again.
struct ModalFrame {
  Colour backdrop = rgba(0, 0, 0, 100);
  Colour fill = 0;
  Colour border = 0;
  float padding = 20;
  float rounding = 16;
};
struct ModalResult {
  ImVec2 min, max;        // the frame
  bool close_asked = false;  // backdrop clicked, or Escape while this overlay is on top
};
void app_begin_modal(const char* id, const ModalFrame& frame);
ModalResult app_end_modal();

}  // namespace telvar::desktop
