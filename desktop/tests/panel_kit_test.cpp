// The shared widgets of the panels: their layout maths and colours, and their behaviour in frames
// run without a window (clicks, disabled buttons, elided text, the modal overlay, animation).
#include "app/panel_kit.h"
#include "theme/palette.h"
#include "ui_test_support.h"

namespace telvar::desktop {
namespace {

using testing::HeadlessUi;

const char* const k_ellipsis = "\xE2\x80\xA6";

TEST(PanelKitLayout, ColoursOfChipsAndPrimaryButtons) {
  for (bool dark : {false, true}) {
    const Palette p = app_palette(dark);
    const ChipColours on = app_chip_colours(p, true), off = app_chip_colours(p, false);
    EXPECT_EQ(on.text, dark ? rgba(0xf5, 0x7f, 0xab) : rgba(0xa0, 0x11, 0x48));
    EXPECT_EQ(on.fill, p[PaletteColour::accent_soft]);
    EXPECT_EQ(on.outline, (p[PaletteColour::accent] & 0xFFFFFFu) | 128u << 24);  // half opacity, rounded
    EXPECT_EQ(off.text, p[PaletteColour::text]);
    EXPECT_EQ(off.fill, p[PaletteColour::raised]);
    EXPECT_EQ(off.outline, p[PaletteColour::border]);
    const PrimaryColours enabled = app_primary_button_colours(p, true), disabled = app_primary_button_colours(p, false);
    EXPECT_EQ(enabled.fill, rgba(0xdf, 0x26, 0x6d));
    EXPECT_EQ(enabled.label, rgba(255, 255, 255));
    EXPECT_EQ(disabled.fill, p[PaletteColour::accent_soft]);
    EXPECT_EQ(disabled.label, (p[PaletteColour::accent] & 0xFFFFFFu) | 191u << 24);  // 0.75 of 255, rounded
  }
}

TEST(PanelKitLayout, ListRowGeometry) {
  const ListRowLayout row = app_list_row_layout(ImVec2(100, 40), 200);
  EXPECT_EQ(row.max.x, 300);
  EXPECT_EQ(row.max.y, 67);  // 27 high
  EXPECT_EQ(row.bar_min.x, 100);
  EXPECT_EQ(row.bar_min.y, 46);
  EXPECT_EQ(row.bar_max.x, 103);
  EXPECT_EQ(row.bar_max.y, 61);
  EXPECT_EQ(row.text_position.x, 110);
  EXPECT_EQ(row.text_position.y, 40 + 13.5f - 9);
  EXPECT_EQ(row.text_max_width, 182);
  EXPECT_EQ(app_chip_size(ImVec2(40, 15)).y, 28);
}

TEST(PanelKitLayout, SectionHeadingsInCapitals) {
  EXPECT_EQ(app_section_heading_text("Holds when"), "HOLDS WHEN");
  EXPECT_EQ(app_section_heading_text("straße"), "STRASSE");  // full Unicode mapping
  EXPECT_EQ(app_section_heading_text("élan"), "ÉLAN");
  EXPECT_EQ(app_section_heading_text("latitude φ, longitude λ; ω ᾳ"), "LATITUDE φ, LONGITUDE λ; ω ᾳ");
}

class PanelKit : public HeadlessUi {};

TEST_F(PanelKit, ElidedTextFitsAndEndsWithAnEllipsis) {
  const std::string text = "Geodesic destination on the ellipsoid by Gauss-Legendre quadrature";
  const FontAt at = ui_font(FontFamily::Proportional, 13.5f);
  auto width = [&](const std::string& s) { return at.font->CalcTextSizeA(at.size, 1e9f, 0, s.c_str()).x; };
  EXPECT_EQ(app_elide_to_width("Short", 13.5f, 200, false), "Short");
  const std::string cut = app_elide_to_width(text, 13.5f, 120, false);
  EXPECT_LE(width(cut), 120);
  EXPECT_GT(width(cut), 100);  // as much of the text as fits
  EXPECT_EQ(cut.substr(cut.size() - 3), k_ellipsis);
  EXPECT_EQ(text.rfind(cut.substr(0, cut.size() - 3), 0), 0u);
  // Cut at a character, never inside one.
  const std::string greek = app_elide_to_width("αβγδεζηθικλμνξοπρστυφχψω", 13.5f, 60, false);
  EXPECT_EQ(greek.size() % 2, 1u);  // two bytes a letter, three for the ellipsis
  // A row narrower than 28 points still gets a text row of 10 points.
  EXPECT_EQ(app_elide_to_width(text, 13.5f, 2, false), app_elide_to_width(text, 13.5f, 10, false));
  EXPECT_NE(app_elide_to_width(text, 13.5f, 100, true), app_elide_to_width(text, 13.5f, 100, false));
}

// Titles of one place cut at a word to a cell's width never read alike: the compactness page's two sweeps
// differ only in their entry, which a cut at the cell's edge lost ("…(not repeating the first)…" twice).
class PageLayoutTitles : public HeadlessUi {};

TEST_F(PageLayoutTitles, CutTitlesOfOnePlaceStayApart) {
  const std::string a = "4 pi A / P^2 as x coordinates of the vertices in order (not repeating the first), entry 2 varies",
                    b = "4 pi A / P^2 as x coordinates of the vertices in order (not repeating the first), entry 3 varies",
                    c = "Compactness of five shapes";
  const FontAt at = ui_font(FontFamily::Bold, 13.5f);
  auto width = [&](std::string_view s) { return at.font->CalcTextSizeA(at.size, 1e9f, 0, s.data(), s.data() + s.size()).x; };
  for (const float room : {180.0f, 300.0f, 420.0f}) {
    const std::vector<std::string> shown = app_cut_apart(
        {a, b, c}, [&](std::string_view t) { return app_elide_at_word(t, 13.5f, room, true); },
        [&](std::string_view t) { return width(t) <= room; });
    EXPECT_NE(shown[0], shown[1]) << room;
    EXPECT_NE(shown[0].find("2"), std::string::npos) << room << ": " << shown[0];
    EXPECT_NE(shown[1].find("3"), std::string::npos) << room << ": " << shown[1];
    EXPECT_EQ(shown[2], c);
    for (const std::string& s : shown) EXPECT_LE(width(s), room) << s;
  }
}

// The reading banner's title in a narrow window ends at a whole word with "…".
class PageLayoutBanner : public HeadlessUi {};

TEST_F(PageLayoutBanner, ALongTitleEndsAtAWholeWord) {
  const std::string title =
      "Lambert conformal conic projection (two standard parallels): coordinates, scale factor and convergence";
  const FontAt at = ui_font(FontFamily::Bold, 13.5f);
  auto width = [&](const std::string& s) { return at.font->CalcTextSizeA(at.size, 1e9f, 0, s.c_str()).x; };
  for (const float room : {150.0f, 260.0f, 400.0f, 520.0f}) {
    const std::string cut = app_elide_at_word(title, 13.5f, room, true);
    SCOPED_TRACE(cut);
    EXPECT_LE(width(cut), room);
    ASSERT_EQ(cut.substr(cut.size() - 3), k_ellipsis);
    const std::string kept = cut.substr(0, cut.size() - 3);
    // The kept words are the title's own, ending where a word ends, with no blank or stop left over.
    EXPECT_EQ(title.rfind(kept, 0), 0u);
    EXPECT_NE(std::string_view(" ,:").find(title[kept.size()]), std::string_view::npos);
    EXPECT_EQ(std::string_view(" ,:").find(kept.back()), std::string_view::npos);
  }
  EXPECT_EQ(app_elide_at_word(title, 13.5f, 2000, true), title);
  // One word longer than the room is cut inside it, as the character cut does.
  const std::string word(40, 'W');
  EXPECT_EQ(app_elide_at_word(word, 13.5f, 100, true), app_elide_to_width(word, 13.5f, 100, true));
}

TEST_F(PanelKit, ChipsHaveOneSizeWhateverTheirSelection) {
  const Palette p = app_palette(false);
  UiResponse on, off;
  frame([&] {
    on = app_chip_button(p, "Figures", true);
    off = app_chip_button(p, "Figures", false);
  });
  EXPECT_FLOAT_EQ(on.max.x - on.min.x, off.max.x - off.min.x);
  EXPECT_FLOAT_EQ(on.max.y - on.min.y, 28);
  EXPECT_FLOAT_EQ(off.max.y - off.min.y, 28);
}

TEST_F(PanelKit, DisabledPrimaryButtonIgnoresClicks) {
  const Palette p = app_palette(true);
  for (bool enabled : {true, false}) {
    UiResponse r;
    bool clicked = false;
    auto draw = [&] {
      r = app_primary_button(p, "Compute", ImVec2(120, 34), enabled);
      clicked = clicked || r.clicked;
    };
    frame(draw);
    EXPECT_GE(r.max.x - r.min.x, 120);
    EXPECT_GE(r.max.y - r.min.y, 34);
    const ImVec2 centre((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
    pointer(centre, false);
    frame(draw);
    EXPECT_TRUE(r.hovered) << enabled;
    pointer(centre, true);
    frame(draw);
    pointer(centre, false);
    frame(draw);
    EXPECT_EQ(clicked, enabled);
  }
}

TEST_F(PanelKit, ListRowClicksAndElides) {
  const Palette p = app_palette(false);
  UiResponse r;
  bool clicked = false;
  auto draw = [&] {
    r = ui_list_row(p, "Geodesic destination", ListRowLook::selected);
    clicked = clicked || r.clicked;
  };
  frame(draw);
  EXPECT_FLOAT_EQ(r.max.y - r.min.y, 27);
  const ImVec2 centre((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
  pointer(centre, true);
  frame(draw);
  pointer(centre, false);
  frame(draw);
  EXPECT_TRUE(clicked);
}

TEST_F(PanelKit, AnimatedValueMovesOverItsTime) {
  std::vector<float> values;
  auto step = [&](bool target) {
    frame([&] { values.push_back(app_animate_toward(ImGui::GetID("nav"), target, 0.1f)); });
  };
  step(true);   // first sight: already there
  step(false);  // 1/60 s of 0.1 s per frame
  step(false);
  for (int i = 0; i < 10; ++i) step(false);
  ASSERT_EQ(values.size(), 13u);
  EXPECT_EQ(values[0], 1);
  EXPECT_NEAR(values[1], 1 - 1.0 / 6, 1e-5);
  EXPECT_NEAR(values[2], 1 - 2.0 / 6, 1e-5);
  EXPECT_EQ(values.back(), 0);
}

TEST_F(PanelKit, DropDownListsStopAtTheComboHeight) {
  ImVec2 list_size(0, 0);
  bool opened = false;
  auto draw = [&] {
    if (app_begin_combo("ellipsoid", "WGS84")) {
      opened = true;
      for (int i = 0; i < 60; ++i) ImGui::Selectable(("choice " + std::to_string(i)).c_str());
      list_size = ImGui::GetWindowSize();
      ImGui::EndCombo();
    }
  };
  frame(draw);
  pointer(ImVec2(40, 20), true);  // on the combo box at the window's top left
  frame(draw);
  pointer(ImVec2(40, 20), false);
  for (int i = 0; i < 3; ++i) frame(draw);
  ASSERT_TRUE(opened);
  EXPECT_FLOAT_EQ(list_size.y, 320);
}

TEST_F(PanelKit, ModalAsksToCloseOnBackdropClickOrEscape) {
  ModalResult result;
  auto draw = [&] {
    ModalFrame f;
    f.backdrop = rgba(0, 0, 0, 190);
    f.fill = app_palette(true)[PaletteColour::card];
    app_begin_modal("enlarged", f);
    ImGui::Dummy(ImVec2(200, 100));
    result = app_end_modal();
  };
  for (int i = 0; i < 3; ++i) frame(draw);  // auto-sized frames settle after their first frame
  EXPECT_NEAR((result.min.x + result.max.x) / 2, 500, 1);  // centred in the 1000 x 700 window
  EXPECT_NEAR((result.min.y + result.max.y) / 2, 350, 1);
  EXPECT_FALSE(result.close_asked);
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg]), rgba(0, 0, 0, 190));

  const ImVec2 inside(500, 350), outside(20, 20);
  pointer(inside, true);
  frame(draw);
  EXPECT_FALSE(result.close_asked);
  pointer(inside, false);
  frame(draw);
  pointer(outside, true);
  frame(draw);
  EXPECT_TRUE(result.close_asked);
  pointer(outside, false);
  frame(draw);
  EXPECT_FALSE(result.close_asked);
  escape(true);
  frame(draw);
  EXPECT_TRUE(result.close_asked);
}

}  // namespace
}  // namespace telvar::desktop
