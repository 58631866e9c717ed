// --- Index ---
// Names and families   the registered fonts, the family lists, text styles
// Glyph ranges         the code points baked
// Installing           app_install_fonts
// Lookup               ui_font, FontScope
#include "theme/fonts.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <string>
#include <vector>

#include "imgui.h"

namespace telvar::desktop {

// --- Names and families ---

namespace {

constexpr NamedFont k_named_fonts[] = {
    {"ui", EmbeddedFont::LiberationSans},      {"ui-bold", EmbeddedFont::LiberationSansBold},
    {"ui-mono", EmbeddedFont::NotoSansMono},   {"sans", EmbeddedFont::DejaVuSans},
    {"bold", EmbeddedFont::DejaVuSansBold},    {"mono", EmbeddedFont::DejaVuSansMono},
    {"serif", EmbeddedFont::DejaVuSerif},      {"serif-it", EmbeddedFont::DejaVuSerifItalic},
    {"serif-bf", EmbeddedFont::DejaVuSerifBold},
};

constexpr std::string_view T = k_toolkit_font;
constexpr std::string_view k_proportional[] = {"ui", "sans", T};
constexpr std::string_view k_monospace[] = {"ui-mono", "mono", T, "sans"};
// The named families continue with the proportional list as it stands after the insertions above.
constexpr std::string_view k_bold[] = {"ui-bold", "bold", "sans", "ui", "sans", T};
constexpr std::string_view k_math[] = {"serif", "ui", "sans", T};
constexpr std::string_view k_math_it[] = {"serif-it", "serif", "ui", "sans", T};
constexpr std::string_view k_math_bf[] = {"serif-bf", "serif", "ui", "sans", T};

constexpr float k_baked[] = {14.5f, 22.0f};

}  // namespace

std::string_view font_family_name(FontFamily family) {
  switch (family) {
    case FontFamily::Proportional: return "proportional";
    case FontFamily::Monospace: return "monospace";
    case FontFamily::Bold: return "bold";
    case FontFamily::Math: return "math";
    case FontFamily::MathIt: return "math-it";
    case FontFamily::MathBf: return "math-bf";
  }
  return {};
}

std::span<const NamedFont> app_font_names() { return k_named_fonts; }

std::span<const std::string_view> font_family_members(FontFamily family) {
  switch (family) {
    case FontFamily::Proportional: return k_proportional;
    case FontFamily::Monospace: return k_monospace;
    case FontFamily::Bold: return k_bold;
    case FontFamily::Math: return k_math;
    case FontFamily::MathIt: return k_math_it;
    case FontFamily::MathBf: return k_math_bf;
  }
  return {};
}

TextStyleSpec text_style(TextStyle style) {
  switch (style) {
    case TextStyle::Heading: return {22.0f, FontFamily::Bold};
    case TextStyle::Body: return {14.5f, FontFamily::Proportional};
    case TextStyle::Button: return {14.0f, FontFamily::Proportional};
    case TextStyle::Small: return {12.5f, FontFamily::Proportional};
    case TextStyle::Monospace: return {14.0f, FontFamily::Monospace};
  }
  return {14.5f, FontFamily::Proportional};
}

std::span<const float> font_baked_sizes() { return k_baked; }

// --- Glyph ranges ---

namespace {

// Text of the interface, formulas and units: Latin, Greek, punctuation, scripts, letter-like
// symbols, arrows, mathematical operators, bracket pieces and shapes, and the few symbols of the
// window's buttons. Baking every glyph of every font at every size would make the atlas too large for
// small GPUs.
constexpr ImWchar k_ranges[] = {
    0x0020, 0x024F,  // Basic Latin to Latin Extended-B
    0x02B0, 0x02FF,  // modifier letters
    0x0300, 0x036F,  // combining marks (accents)
    0x0370, 0x03FF,  // Greek
    0x1D43, 0x1D6A,  // raised and lowered small letters (the powers and indices of written formulas)
    0x1D9C, 0x1DBF,
    0x2000, 0x206F,  // general punctuation
    0x2070, 0x209F,  // superscripts and subscripts
    0x20A0, 0x20BF,  // currency
    0x2100, 0x214F,  // letter-like symbols
    0x2150, 0x218F,  // number forms
    0x2190, 0x21FF,  // arrows
    0x2200, 0x22FF,  // mathematical operators
    0x2300, 0x23FF,  // technical: ceilings, floors, bracket pieces
    0x25A0, 0x25FF,  // geometric shapes
    0x2600, 0x2600,  // the light theme's sun
    0x2630, 0x2630,  // the navigation toggle
    0x263E, 0x263E,  // the dark theme's moon
    0x2715, 0x2715,  // the close cross
    0x27C0, 0x27EF,  // mathematical brackets
    0x2A00, 0x2AFF,  // supplemental operators
    0x2C7C, 0x2C7C,  // a lowered j
    0xFFFD, 0xFFFD,  // replacement character
    0,
};
constexpr ImWchar k_toolkit_ranges[] = {0x0020, 0x00FF, 0};

EmbeddedFont font_named(std::string_view name) {
  for (const NamedFont& f : k_named_fonts)
    if (f.name == name) return f.font;
  return EmbeddedFont::DejaVuSans;  // not reached: the lists name registered fonts only
}

// Tells the fonts of this program apart from others in the same atlas, and finds them again.
std::string baked_name(FontFamily family, float size) {
  return "telvar:" + std::string(font_family_name(family)) + "@" + std::to_string(size);
}

}  // namespace

// --- Installing ---

namespace {

ImFont* add_family(ImFontAtlas& atlas, FontFamily family, float size) {
  std::vector<std::string_view> seen;
  ImFont* font = nullptr;
  for (std::string_view member : font_family_members(family)) {
    if (std::find(seen.begin(), seen.end(), member) != seen.end()) continue;  // adds no glyph twice
    seen.push_back(member);
    ImFontConfig config;
    config.MergeMode = font != nullptr;
    config.SizePixels = size;
    config.OversampleH = 2;
    config.OversampleV = 1;
    if (member == k_toolkit_font) {
      config.GlyphRanges = k_toolkit_ranges;
      atlas.AddFontDefault(&config);
      continue;
    }
    config.FontDataOwnedByAtlas = false;  // static data of the program
    config.GlyphRanges = k_ranges;
    const std::string name = font == nullptr ? baked_name(family, size) : std::string(member);
    std::snprintf(config.Name, sizeof config.Name, "%s", name.c_str());
    const std::span<const unsigned char> bytes = embedded_font_bytes(font_named(member));
    ImFont* added = atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(bytes.data()),
                                               static_cast<int>(bytes.size()), size, &config);
    if (font == nullptr) font = added;
  }
  return font;
}

// The baked fonts sit in the atlas after the toolkit's own, family by family, size by size; the
// name check tells them from the fonts of a context that has not installed them.
ImFont* find_baked(const ImFontAtlas& atlas, FontFamily family, std::size_t size_index) {
  static const auto names = [] {
    std::array<std::string, k_font_family_count * std::size(k_baked)> all;
    for (int f = 0; f < k_font_family_count; ++f)
      for (std::size_t i = 0; i < std::size(k_baked); ++i)
        all[f * std::size(k_baked) + i] = baked_name(static_cast<FontFamily>(f), k_baked[i]);
    return all;
  }();
  const std::size_t slot = static_cast<std::size_t>(family) * std::size(k_baked) + size_index;
  if (atlas.Fonts.Size <= static_cast<int>(slot + 1)) return nullptr;
  ImFont* font = atlas.Fonts[static_cast<int>(slot + 1)];
  return font->ConfigData != nullptr && names[slot] == font->ConfigData->Name ? font : nullptr;
}

}  // namespace

void app_install_fonts(ImGuiContext& context) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(&context);
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas& atlas = *io.Fonts;
  if (find_baked(atlas, FontFamily::Proportional, 0) == nullptr) {
    atlas.Clear();
    atlas.AddFontDefault();  // the toolkit's own font stays in the set
    for (int f = 0; f < k_font_family_count; ++f)
      for (float size : k_baked) add_family(atlas, static_cast<FontFamily>(f), size);
    atlas.Build();
    for (ImFont* font : atlas.Fonts)
      if (font->FindGlyphNoFallback(0x2026) != nullptr) font->EllipsisChar = 0x2026;  // "…"
    io.FontDefault = ui_font(TextStyle::Body).font;
  }
  ImGui::SetCurrentContext(previous);
}

// --- Lookup ---

FontAt ui_font(FontFamily family, float size) {
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  // The smallest baked size that is not below `size`: scaling down keeps glyphs sharp.
  std::size_t index = std::size(k_baked) - 1;
  for (std::size_t i = 0; i < std::size(k_baked); ++i) {
    if (k_baked[i] >= size) {
      index = i;
      break;
    }
  }
  ImFont* font = find_baked(atlas, family, index);
  if (font == nullptr) font = ImGui::GetFont();  // fonts not installed: still draws
  return {font, size};
}

float ui_text_extent(const FontAt& at, std::string_view text) {
  if (text.empty()) return 0;  // an empty view may have no data, which the toolkit takes as a C string
  return at.font->CalcTextSizeA(at.size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

std::optional<float> ui_first_baseline(const FontAt& at, std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Glyphs are baked relative to the top of the line: the baseline lies the font's ascent below it.
  return at.font->Ascent * (at.size / at.font->FontSize);
}

FontScope::FontScope(FontFamily family, float size) {
  const FontAt at = ui_font(family, size);
  font_ = at.font;
  saved_scale_ = font_->Scale;
  font_->Scale = at.size / font_->FontSize;
  ImGui::PushFont(font_);
}

FontScope::FontScope(TextStyle style) : FontScope(text_style(style).family, text_style(style).size) {}

FontScope::~FontScope() {
  // The scale first: when the font below on the stack is this same font, popping re-reads its size.
  font_->Scale = saved_scale_;
  ImGui::PopFont();
}

}  // namespace telvar::desktop
