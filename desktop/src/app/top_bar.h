// The top bar and the About window: the texts that follow the theme, the navigation and the model
// index, and the renderer line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/page_geometry.h"
#include "data/model_index.h"
#include "window/renderer.h"
#include "theme/palette.h"

namespace telvar::desktop {

inline constexpr std::string_view k_about_local_line =
    "Everything is computed on this computer. The app makes no network connection.";
inline constexpr std::string_view k_about_keys_line =
    "Enter ask \xC2\xB7 Shift+Enter new line \xC2\xB7 \xE2\x86\x91 \xE2\x86\x93 earlier questions \xC2\xB7 Ctrl+K "
    "search \xC2\xB7 Ctrl+L ask box \xC2\xB7 Ctrl+Enter compute \xC2\xB7 Esc close";
inline constexpr std::string_view k_about_fonts_line =
    "Fonts: DejaVu under the Bitstream Vera and Arev licences; Liberation and Noto under the SIL Open Font "
    "License 1.1.";

// "☾  Dark" in the light theme, "☀  Light" in the dark one.
std::string_view app_theme_switch_label(bool dark);

// "Hide the navigation" while it is shown, else "Show the navigation".
std::string_view app_nav_toggle_hover(bool navigation_shown);

// The width of the title box in a row `width` wide: never below 60 points.
float app_top_bar_title_width(float width);

// The counts line: "{} capabilities in {} topics (model version {})." and a sentence on the family
// for an index of one model, "{} models, {} capabilities." otherwise.
std::string app_about_counts_line(const std::vector<IndexModel>& index);

// "Direct3D 12", "Vulkan", "OpenGL ES", "OpenGL", or "none" before any renderer started.
std::string_view app_renderer_display_name(std::optional<Renderer> renderer);

// "Drawn with {} ({})." with the renderer in use and the code of the window's renderer.
std::string app_about_renderer_line(std::optional<Renderer> in_use, Renderer window_renderer);

// The controls of the top bar that a click can reach.
enum class TopBarClick { None, Navigation, Home, Theme, About };

// Draws the top bar's row: the navigation toggle, the home button, the model's name, the open
// capability's title (none on other pages), the theme switch and About. Records "nav_button",
// "home_button", "theme_button" and "about_button" cut to `screen`; gives the control clicked.
struct TopBarState {
  bool navigation_shown = false;  // the toggle offers to hide the navigation
  bool dark = false;              // the theme switch offers the light theme
};
TopBarClick app_top_bar(const Palette& palette, TopBarState state, const std::optional<std::string>& title,
                        const PageRect& screen, ElementList& elements);

// The About window's contents in a column 460 points wide; true when its Close button was clicked.
bool app_about_contents(const Palette& palette, Renderer renderer);

}  // namespace telvar::desktop
