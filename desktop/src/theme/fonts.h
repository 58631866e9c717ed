// The window's fonts: nine embedded files under short names, grouped into font families in which each
// glyph comes from the first font of the family that has it, and text at any size in points.
//
// Dear ImGui bakes a font at one pixel size and has no families. Here every family is one baked font
// whose glyphs are merged from its members in order (a member never replaces a glyph that an earlier
// one gave), baked at a few sizes; text at another size scales the nearest baked size at or above it.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "theme/embedded_fonts.h"

struct ImFont;
struct ImGuiContext;

namespace telvar::desktop {

enum class FontFamily { Proportional, Monospace, Bold, Math, MathIt, MathBf };
inline constexpr int k_font_family_count = 6;

// "proportional", "monospace", "bold", "math", "math-it", "math-bf".
std::string_view font_family_name(FontFamily family);

// A registered font: its short name and file.
struct NamedFont {
  std::string_view name;
  EmbeddedFont font;
};
std::span<const NamedFont> app_font_names();

// The toolkit's own default font, the last fallback of every family.
inline constexpr std::string_view k_toolkit_font = "toolkit-default";

// The fonts of a family, tried in this order for every glyph; names repeat as the lists are built.
std::span<const std::string_view> font_family_members(FontFamily family);

enum class TextStyle { Heading, Body, Button, Small, Monospace };
struct TextStyleSpec {
  float size;  // points
  FontFamily family;
};
TextStyleSpec text_style(TextStyle style);

// The sizes at which each family is baked, in points, ascending.
std::span<const float> font_baked_sizes();

// Registers the fonts and families on top of the toolkit's default font and builds the glyph atlas;
// proportional text at the body size becomes the default. Does nothing when `context` has them.
void app_install_fonts(ImGuiContext& context);

// A baked font and the size to draw it at, for the draw list's text calls (which take both).
struct FontAt {
  ImFont* font = nullptr;
  float size = 0;
};
// In the current context, which must have the fonts installed.
FontAt ui_font(FontFamily family, float size);
inline FontAt ui_font(TextStyle style) {
  const TextStyleSpec spec = text_style(style);
  return ui_font(spec.family, spec.size);
}

// One run of text on one line, unbounded: its horizontal extent, and how far below the top of the laid-out
// text the baseline of its first glyph lies (nothing for a text without glyphs).
float ui_text_extent(const FontAt& at, std::string_view text);
std::optional<float> ui_first_baseline(const FontAt& at, std::string_view text);

// Widgets drawn while it lives use the family at the size (a scope, as ImGui's own font push).
class FontScope {
 public:
  FontScope(FontFamily family, float size);
  explicit FontScope(TextStyle style);
  ~FontScope();
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  ImFont* font_;
  float saved_scale_;
};

}  // namespace telvar::desktop
