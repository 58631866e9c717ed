// The window's theme and fonts: the palette columns, the visual styles, switching themes, and the
// font families with their fallback order, baked into ImGui's atlas without a window.
#include <cstring>
#include <memory>

#include "app/panel_kit.h"
#include "fig_contrast.h"
#include "theme/embedded_fonts.h"
#include "theme/palette.h"
#include "ui_test_support.h"

namespace telvar::desktop {
namespace {

using testing::HeadlessUi;

// The arrays follow the number order of PaletteColour, so adding or moving a colour shifts both.
// The two checks by name tie that order to the enumerators: accent has to be entry 9 and red_soft
// entry 13, or a named lookup gives a neighbour's colour while the loop still passes.
TEST(ThemePalette, BothColumnsByNumberAndName) {
  const std::uint32_t light[14] = {0xf6f4ef, 0xefece5, 0xffffff, 0xf7f5f1, 0xece8e0, 0xe2ded5, 0x19171f,
                                   0x57545f, 0x6b6772, 0xc8155a, 0xfbe4ed, 0x0f8055, 0xb03528, 0xfcece9};
  const std::uint32_t dark[14] = {0x0b0b10, 0x101017, 0x15151d, 0x1c1c26, 0x22222e, 0x262631, 0xeeedf3,
                                  0xa4a1ad, 0x8b8895, 0xf14887, 0x3a1628, 0x3ddc97, 0xff867a, 0x34181a};
  const Palette l = app_palette(false), d = app_palette(true);
  EXPECT_FALSE(l.dark);
  EXPECT_TRUE(d.dark);
  for (std::size_t i = 0; i < 14; ++i) {
    EXPECT_EQ(l[i], rgb_hex(light[i])) << i;
    EXPECT_EQ(d[i], rgb_hex(dark[i])) << i;
  }
  EXPECT_EQ(l[PaletteColour::accent], rgba(0xc8, 0x15, 0x5a));
  EXPECT_EQ(d[PaletteColour::red_soft], rgba(0x34, 0x18, 0x1a));
  EXPECT_EQ(colour_alpha(l[PaletteColour::bg]), 255);  // all opaque
}

// The sRGB channels of `ink` laid over the opaque `under` by its alpha.
std::array<double, 3> over(Colour ink, Colour under) {
  // An opaque ink has a = 1 and comes back as its own channels, whatever lies under it; alpha 0
  // gives the channels of `under`.
  const double a = colour_alpha(ink) / 255.0;
  std::array<double, 3> rgb{};
  // `*` binds before `>>`, and `>>` before `&`, so i = 2 shifts by 16 and then keeps one byte; the
  // alpha byte is not read here. The mix is made on the encoded sRGB values, not on linear light.
  // Accent red 240 at alpha 102 over red 28 gives (0.4 * 240 + 0.6 * 28) / 255 = 0.442.
  for (std::size_t i = 0; i < 3; ++i)
    rgb[i] = (a * (ink >> 8 * i & 0xFF) + (1 - a) * (under >> 8 * i & 0xFF)) / 255.0;
  return rgb;
}

// Every text colour of the window on each fill it is drawn on, in both themes: 4.5 : 1 at least.
TEST(ThemeContrast, EveryTextReadsOnEachFillItIsDrawnOn) {
  using P = PaletteColour;
  // `where` serves only the failure message; the measurement depends on `text` and `fills`.
  struct Row {
    const char* where;
    P text;
    std::vector<P> fills;
  };
  // The table is written by hand: a text drawn on a new fill is measured only once that fill
  // stands in its row.
  const Row rows[] = {
      {"titles, values, list rows, chips, banner messages", P::text,
       {P::bg, P::panel, P::card, P::raised, P::hover, P::red_soft}},
      {"purpose, meanings, units, topics, outline buttons, figure titles, unit hints", P::muted,
       {P::bg, P::panel, P::card, P::raised, P::hover, P::red_soft}},
      {"breadcrumb, small caps headings, key hints, notes, search places, search hint", P::faint,
       {P::bg, P::panel, P::card, P::raised, P::hover, P::accent_soft, P::red_soft}},
      {"brand, symbols, selected rows and chips, the overview row, the readings menu", P::accent,
       {P::panel, P::card, P::raised, P::hover, P::accent_soft, P::red_soft}},
      {"the Answer heading", P::green, {P::card}},
      {"other outcomes, the not-read banner, a figure not drawn", P::red, {P::card, P::raised, P::red_soft}},
  };
  for (bool dark : {false, true}) {
    const Palette p = app_palette(dark);
    // over(b, b) is only a way to unpack a colour into channels: mixed with itself, it gives
    // itself at whatever alpha.
    const auto ratio = [](const std::array<double, 3>& a, Colour b) {
      return test::fig_contrast(test::fig_luminance(a), test::fig_luminance(over(b, b)));
    };
    // The text is first laid over its fill, so a translucent text colour would be measured as it
    // appears and not at full strength.
    for (const Row& r : rows)
      for (P fill : r.fills)
        EXPECT_GE(ratio(over(p[r.text], p[fill]), p[fill]), 4.5)
            << r.where << ": colour " << static_cast<int>(r.text) << " on " << static_cast<int>(fill) << " dark " << dark;
    // The primary button's white label, at rest, under the pointer and held. (The disabled button's dimmed
    // label is left out on purpose: its dimness is what says the button cannot be pressed.)
    const PrimaryColours on = app_primary_button_colours(p, true);
    // The shade is a layer on top of the button's fill, so the label is measured against the mix
    // of the two. The resting button, which has no shade, is measured after this loop.
    for (bool held : {false, true}) {
      const std::array<double, 3> shaded = over(app_primary_button_shade(held), on.fill);
      const std::array<double, 3> label = over(on.label, on.fill);
      EXPECT_GE(test::fig_contrast(test::fig_luminance(label), test::fig_luminance(shaded)), 4.5) << dark;
    }
    EXPECT_GE(ratio(over(on.label, on.fill), on.fill), 4.5) << dark;
    // A selected chip's or tab's small label reads as the muted text does (6 : 1 and more), so that its
    // smoothed strokes still measure above 4.5 : 1.
    const ChipColours chip = app_chip_colours(p, true);
    EXPECT_GE(ratio(over(chip.text, chip.fill), chip.fill), 6.0) << dark;
    for (P fill : {P::bg, P::panel, P::card, P::raised, P::hover})
      EXPECT_GE(ratio(over(p[P::muted], p[fill]), p[fill]), 6.0) << dark;
    // Hints in the text boxes, on a field at rest and on a hovered one.
    const ImGuiStyle style = [&] {
      // A style object of its own takes the theme's values, so this test needs no ImGui context
      // and changes no shared state.
      ImGuiStyle s;
      theme_write_imgui_style(s, theme_visuals(dark), Spacing{});
      return s;
    }();
    // ImGui keeps style colours as floats; packing them back into bytes lets over() and ratio()
    // treat the hint like a palette colour, its alpha included.
    const Colour hint = ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_TextDisabled]);
    for (P field : {P::raised, P::hover}) EXPECT_GE(ratio(over(hint, p[field]), p[field]), 4.5) << dark;
    // Selected text in a field, and the chosen entry of a drop-down.
    for (P under : {P::raised, P::card}) {
      // The selection fill is translucent, so its final colour depends on what it covers, and each
      // ground is mixed separately. In the dark theme on a raised field, red is 0.4 * 240 + 0.6 *
      // 28 = 112.8 of 255.
      const std::array<double, 3> selected = over(theme_visuals(dark).selection_fill, p[under]);
      EXPECT_GE(test::fig_contrast(test::fig_luminance(over(p[P::text], p[under])), test::fig_luminance(selected)), 4.5)
          << dark;
    }
  }
}

TEST(ThemeVisuals, LightAndDarkColumns) {
  // `get` is a plain function pointer, so the lambdas in the rows must not capture anything. One
  // getter reads both themes, which keeps the light and dark expectations on the same field.
  struct Row { const char* what; Colour light, dark; Colour (*get)(const Visuals&); };
  // The dark accent here is 0xF0347A while the dark palette's accent is 0xF14887; only the light
  // theme expects one value, 0xC8155A, in both places. A change to one must not be copied to the
  // other unthinkingly.
  const Row rows[] = {
      {"accent", rgb_hex(0xC8155A), rgb_hex(0xF0347A), [](const Visuals& v) { return v.accent; }},
      {"panel", rgb_hex(0xF6F4EF), rgb_hex(0x0B0B10), [](const Visuals& v) { return v.panel_fill; }},
      {"window", rgb_hex(0xFFFFFF), rgb_hex(0x15151D), [](const Visuals& v) { return v.window_fill; }},
      {"window border", rgb_hex(0xE2DED5), rgb_hex(0x262631), [](const Visuals& v) { return v.window_stroke.colour; }},
      {"faint", rgb_hex(0xEFECE5), rgb_hex(0x101017), [](const Visuals& v) { return v.faint_background; }},
      {"field", rgb_hex(0xF7F5F1), rgb_hex(0x1C1C26), [](const Visuals& v) { return v.field_background; }},
      {"warning", rgb_hex(0xFF6400), rgb_hex(0xFF8F00), [](const Visuals& v) { return v.warning_text; }},
      {"error", rgb_hex(0xFF0000), rgb_hex(0xFF0000), [](const Visuals& v) { return v.error_text; }},
      // 60 % of the accent; the selection at 22 % (light) and 40 % (dark), rounded: 56 and 102.
      {"hovered border", rgba(0xC8, 0x15, 0x5A, 153), rgba(0xF0, 0x34, 0x7A, 153),
       [](const Visuals& v) { return v.hovered.border.colour; }},
      {"selection", rgba(0xC8, 0x15, 0x5A, 56), rgba(0xF0, 0x34, 0x7A, 102),
       [](const Visuals& v) { return v.selection_fill; }},
      {"window shadow", rgba(0, 0, 0, 40), rgba(0, 0, 0, 140), [](const Visuals& v) { return v.window_shadow.colour; }},
      {"popup shadow", rgba(0, 0, 0, 30), rgba(0, 0, 0, 120), [](const Visuals& v) { return v.popup_shadow.colour; }},
      {"inactive fill", rgb_hex(0xF7F5F1), rgb_hex(0x1C1C26), [](const Visuals& v) { return v.inactive.fill; }},
      {"hovered fill", rgb_hex(0xECE8E0), rgb_hex(0x22222E), [](const Visuals& v) { return v.hovered.fill; }},
      {"label text", rgb_hex(0x19171F), rgb_hex(0xEEEDF3), [](const Visuals& v) { return v.noninteractive.text.colour; }},
      {"open text", rgb_hex(0x000000), rgb_hex(0xD2D2D2), [](const Visuals& v) { return v.open.text.colour; }},
  };
  const Visuals l = theme_visuals(false), d = theme_visuals(true);
  for (const Row& r : rows) {
    EXPECT_EQ(r.get(l), r.light) << r.what;
    EXPECT_EQ(r.get(d), r.dark) << r.what;
  }
  // These widths and shadow sizes are checked in one theme each, unlike the rows above.
  EXPECT_EQ(l.hovered.text.width, 1.5f);
  EXPECT_EQ(l.active.text.width, 2.0f);
  EXPECT_EQ(d.window_shadow.offset_y, 10);
  EXPECT_EQ(d.window_shadow.blur, 40);
  EXPECT_EQ(l.text_cursor.width, 2);
}

// --- Applying a theme to a context ---

class ThemeApply : public HeadlessUi {};

// Compares the colours and just the metrics listed below. A further metric that the theme writes
// has to be added here before the switching test can notice it.
bool same_style(const ImGuiStyle& a, const ImGuiStyle& b) {
  // The colours are compared byte for byte, with no tolerance: a rounding difference after a
  // switch counts as a different look.
  for (int i = 0; i < ImGuiCol_COUNT; ++i)
    if (std::memcmp(&a.Colors[i], &b.Colors[i], sizeof(ImVec4)) != 0) return false;
  return a.WindowRounding == b.WindowRounding && a.FrameRounding == b.FrameRounding &&
         a.PopupRounding == b.PopupRounding && a.ItemSpacing.x == b.ItemSpacing.x &&
         a.ItemSpacing.y == b.ItemSpacing.y && a.FramePadding.x == b.FramePadding.x &&
         a.FramePadding.y == b.FramePadding.y && a.ScrollbarSize == b.ScrollbarSize &&
         a.GrabMinSize == b.GrabMinSize && a.FrameBorderSize == b.FrameBorderSize;
}

TEST_F(ThemeApply, SwitchingBackAndForthGivesTheSameLook) {
  app_apply_theme(*context_, true);
  // GetStyle returns a reference to the live style, so the look is copied; a reference would
  // change with the next theme and the comparison would pass against itself.
  const ImGuiStyle dark_first = ImGui::GetStyle();
  app_apply_theme(*context_, false);
  const ImGuiStyle light = ImGui::GetStyle();
  app_apply_theme(*context_, true);
  EXPECT_TRUE(same_style(ImGui::GetStyle(), dark_first));
  // Guards the check above: if same_style could not tell the themes apart, the round trip would
  // prove nothing.
  EXPECT_FALSE(same_style(light, dark_first));
  EXPECT_TRUE(ui_look(*context_).dark);

  // The dark theme was applied last, so these are the dark values, read from the live style.
  const ImGuiStyle& s = ImGui::GetStyle();
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_WindowBg]), rgb_hex(0x15151D));
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[ImGuiCol_CheckMark]), rgb_hex(0xF0347A));
  EXPECT_EQ(s.WindowRounding, 14);
  EXPECT_EQ(s.PopupRounding, 10);
  EXPECT_EQ(s.FrameRounding, 8);
  EXPECT_EQ(s.ItemSpacing.x, 8);
  EXPECT_EQ(s.FramePadding.x, 12);
  // A framed widget is the font size plus the padding above and below: 14.5 + 2 * 7.75 = 30. These
  // values are exact in binary, so an exact comparison holds.
  EXPECT_EQ(14.5f + 2 * s.FramePadding.y, 30);  // widgets 30 high at the body size
  EXPECT_EQ(s.ScrollbarSize, 10);
}

TEST(ThemeApplyFresh, OtherThemeKeepsTextStylesButNoVisualsUntilChosen) {
  // A context of its own, not the fixture's, so that no theme has been applied to it before the
  // first call.
  ImGuiContext* context = ImGui::CreateContext();
  app_apply_theme(*context, true);
  // Held by reference on purpose: the checks after the second app_apply_theme read the changed
  // look through it.
  const UiLook& look = ui_look(*context);
  EXPECT_TRUE(look.dark_style.visuals.has_value());
  EXPECT_FALSE(look.light.visuals.has_value());
  // The text styles and spacing must be in place for both themes even though only the dark one has
  // been chosen so far.
  for (const ThemeStyle* style : {&look.light, &look.dark_style}) {
    EXPECT_EQ(style->text_styles[static_cast<int>(TextStyle::Heading)].size, 22);
    EXPECT_EQ(style->text_styles[static_cast<int>(TextStyle::Heading)].family, FontFamily::Bold);
    EXPECT_EQ(style->text_styles[static_cast<int>(TextStyle::Small)].size, 12.5f);
    EXPECT_EQ(style->spacing.combo_height, 320);
  }
  app_apply_theme(*context, false);
  EXPECT_TRUE(look.light.visuals.has_value());
  EXPECT_FALSE(look.dark);
  // The checks above are all EXPECT, which carry on after a failure, so the context is destroyed
  // in either case. `look` must not be read past this point.
  ImGui::DestroyContext(context);
}

// --- Fonts ---

// One embedded font on its own, to compare a family's glyphs with.
class SingleFont {
 public:
  SingleFont(EmbeddedFont which, float size) {
    // Pairs of first and last code point, ended by 0. ImGui keeps the pointer and reads the ranges
    // when the atlas is built, so the array must outlive this statement; static ensures that.
    static const ImWchar ranges[] = {0x0020, 0x2AFF, 0};
    ImFontConfig config;
    // The bytes are embedded in the program. Without this the atlas would take ownership and try
    // to free memory it did not allocate.
    config.FontDataOwnedByAtlas = false;
    const auto bytes = embedded_font_bytes(which);
    font_ = atlas_.AddFontFromMemoryTTF(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                        size, &config, ranges);
    atlas_.Build();
  }
  // Returns null for a character the font lacks. The ordinary FindGlyph would give the fallback
  // glyph instead, and first_missing could never find a gap.
  const ImFontGlyph* glyph(ImWchar c) const { return font_->FindGlyphNoFallback(c); }

 private:
  // The atlas owns the font that font_ points to, so glyph pointers are good only while this
  // object lives.
  ImFontAtlas atlas_;
  ImFont* font_ = nullptr;
};

class ThemeFonts : public HeadlessUi {};

// The -1 keeps a missing glyph from equalling a real one, but two missing glyphs do compare equal;
// callers therefore need a character that at least one side is known to have.
float advance(const ImFontGlyph* g) { return g != nullptr ? g->AdvanceX : -1; }

// The first code point in [from, to] that `lacking` has no glyph for and `having` has.
ImWchar first_missing(const SingleFont& lacking, const SingleFont& having, ImWchar from, ImWchar to) {
  // `to` must stay below the largest ImWchar, or ++c would wrap round and the loop would not end.
  // A return of 0 means no such character, which callers check before using it.
  for (ImWchar c = from; c <= to; ++c)
    if (lacking.glyph(c) == nullptr && having.glyph(c) != nullptr) return c;
  return 0;
}

TEST_F(ThemeFonts, FamiliesAreBakedAndTheBodyTextIsTheDefault) {
  const ImGuiIO& io = ImGui::GetIO();
  EXPECT_TRUE(io.Fonts->IsBuilt());
  EXPECT_EQ(io.FontDefault, ui_font(TextStyle::Body).font);
  for (int f = 0; f < k_font_family_count; ++f) {
    // The cast relies on the families being numbered from 0 to k_font_family_count - 1 without
    // gaps.
    const FontAt small = ui_font(static_cast<FontFamily>(f), 12.5f);
    const FontAt large = ui_font(static_cast<FontFamily>(f), 22);
    // ASSERT rather than EXPECT, because the lines below dereference the pointer.
    ASSERT_NE(small.font, nullptr);
    EXPECT_NE(small.font, large.font) << f;  // two baked sizes
    EXPECT_EQ(small.size, 12.5f);
    EXPECT_NE(small.font->FindGlyphNoFallback(0x2026), nullptr);
    EXPECT_EQ(small.font->EllipsisChar, 0x2026);
  }
  // The signs the window's buttons use: menu, sun, moon, close cross, drop-down arrow.
  const ImFont* proportional = ui_font(FontFamily::Proportional, 16).font;
  for (ImWchar sign : {0x2630, 0x2600, 0x263E, 0x2715, 0x25BE})
    EXPECT_NE(proportional->FindGlyphNoFallback(sign), nullptr) << std::hex << sign;
  // The toolkit's own default font stays in the set.
  EXPECT_EQ(io.Fonts->Fonts[0]->FindGlyphNoFallback(0x2211), nullptr);
  // Installing again keeps the atlas as it is.
  ImFont* before = ui_font(FontFamily::Math, 14).font;
  // The fixture has already installed the fonts; the same pointer afterwards shows that the baked
  // font was not replaced, so pointers held elsewhere stay good.
  app_install_fonts(*context_);
  EXPECT_EQ(ui_font(FontFamily::Math, 14).font, before);
}

TEST_F(ThemeFonts, GlyphsComeFromTheFirstFontOfTheFamilyThatHasThem) {
  // Glyphs are told apart by their advance, which grows with the font size, so the single fonts
  // and the families must all be baked at this one size.
  const float size = 22;
  const SingleFont ui(EmbeddedFont::LiberationSans, size), sans(EmbeddedFont::DejaVuSans, size);
  const SingleFont ui_bold(EmbeddedFont::LiberationSansBold, size);
  const SingleFont serif(EmbeddedFont::DejaVuSerif, size), serif_it(EmbeddedFont::DejaVuSerifItalic, size);
  const ImFont& proportional = *ui_font(FontFamily::Proportional, size).font;
  const ImFont& bold = *ui_font(TextStyle::Heading).font;
  const ImFont& math_it = *ui_font(FontFamily::MathIt, size).font;
  // The heading font is looked up by text style, not by `size`; at another size its advances could
  // not be compared with ui_bold's.
  ASSERT_EQ(bold.FontSize, 22);  // headings are baked at their own size

  EXPECT_EQ(advance(proportional.FindGlyphNoFallback('A')), advance(ui.glyph('A')));
  EXPECT_NE(advance(ui.glyph('A')), advance(sans.glyph('A')));  // the comparison tells them apart
  // The character is searched for, not written in, so the test does not depend on knowing the
  // fonts' exact coverage. Being absent from the first font, it can only come from a later one in
  // the family.
  const ImWchar math_op = first_missing(ui, sans, 0x2200, 0x22FF);
  ASSERT_NE(math_op, 0) << "Liberation Sans lacks no operator that DejaVu Sans has";
  EXPECT_EQ(advance(proportional.FindGlyphNoFallback(math_op)), advance(sans.glyph(math_op)));

  EXPECT_EQ(advance(bold.FindGlyphNoFallback('H')), advance(ui_bold.glyph('H')));

  EXPECT_EQ(advance(math_it.FindGlyphNoFallback('x')), advance(serif_it.glyph('x')));
  // The same fallback for the italic mathematics: a character the italic serif lacks must come
  // from the upright serif.
  const ImWchar upright = first_missing(serif_it, serif, 0x0020, 0x2AFF);
  ASSERT_NE(upright, 0);
  EXPECT_EQ(advance(math_it.FindGlyphNoFallback(upright)), advance(serif.glyph(upright)));
}

TEST_F(ThemeFonts, FontScopeSetsTheSizeAndRestoresIt) {
  // The font size is read inside a frame, where ImGui has a current font and window.
  frame([] {
    const float before = ImGui::GetFontSize();
    {
      // The braces matter: each FontScope restores the size in its destructor, so the sizes run
      // 14.5, 13, 12.5, 13, 14.5 as the blocks open and close.
      FontScope outer(FontFamily::Proportional, 13);
      EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 13);
      {
        FontScope inner(FontFamily::Proportional, 12.5f);  // the same baked font at another size
        EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 12.5f);
      }
      EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 13);
    }
    EXPECT_FLOAT_EQ(ImGui::GetFontSize(), before);
    EXPECT_FLOAT_EQ(before, 14.5f);
  });
}

}  // namespace
}  // namespace telvar::desktop
