// The figure font sets: their faces come from the embedded files, and text laid out with them lands
// on those faces only, whatever fonts the computer has.
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <string>

#include "theme/figure_fonts.h"
#include "desktop_test_support.h"

namespace telvar::desktop {
namespace {

// The family of the face that the layout picks for `families` (a CSS-like list) with this set.
std::string resolved_family(const SvgOptions& set, const char* families, const char* text = "Figure 12") {
  // A fresh map, not the shared default one, so the configuration set on it stays with this call.
  // The FreeType kind is asked for because the cast on the next line needs a map backed by
  // fontconfig.
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  // Set before any context or layout exists, so every font lookup below searches the set's own
  // configuration.
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), set.fontdb->fontconfig);
  PangoContext* context = pango_font_map_create_context(map);
  PangoLayout* layout = pango_layout_new(context);
  // The px suffix makes the size absolute, so the resolution of the context does not change it.
  PangoFontDescription* description = pango_font_description_from_string("12px");
  pango_font_description_set_family(description, families);
  pango_layout_set_font_description(layout, description);
  pango_layout_set_text(layout, text, -1);
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  // Only the first run of the first line is looked at; a later run that fell back to another face
  // would go unseen. With no line or no run the result stays empty, which matches none of the
  // expected names.
  auto* run = line != nullptr && line->runs != nullptr ? static_cast<PangoLayoutRun*>(line->runs->data) : nullptr;
  std::string family;
  if (run != nullptr) {
    PangoFontDescription* used = pango_font_describe(run->item->analysis.font);
    // Copied into the string here, because the name belongs to the description freed next.
    family = pango_font_description_get_family(used);
    pango_font_description_free(used);
  }
  // The layout took its own copy of the description, while the line and its run belong to the
  // layout, so they must not be used after the unref below.
  pango_font_description_free(description);
  g_object_unref(layout);
  g_object_unref(context);
  g_object_unref(map);
  return family;
}

struct FaceRow { const char* family; const char* style; int weight; };

TEST(FigureFonts, FacesInOrderWithTheirNames) {
  (void)testing::test_local_app_data();
  const FaceRow plain[] = {{"Liberation Sans", "Regular", 400}, {"Liberation Sans", "Bold", 700},
                           {"DejaVu Sans", "Book", 400},        {"DejaVu Sans", "Bold", 700}};
  const FaceRow mono[] = {{"DejaVu Sans", "Book", 400}, {"DejaVu Sans", "Bold", 700}, {"DejaVu Sans Mono", "Book", 400}};
  // A failed ASSERT leaves only this lambda: it keeps the loop from indexing past a shorter face
  // list, and the check of the other set still runs.
  auto check = [](const SvgOptions& set, std::span<const FaceRow> rows) {
    ASSERT_EQ(set.fontdb->faces.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(set.fontdb->faces[i].family, rows[i].family) << i;
      EXPECT_EQ(set.fontdb->faces[i].style, rows[i].style) << i;
      EXPECT_EQ(set.fontdb->faces[i].weight, rows[i].weight) << i;
    }
  };
  check(data_figure_fonts(), plain);
  check(data_figure_fonts_mono(), mono);
  EXPECT_EQ(&data_figure_fonts(), &data_figure_fonts());  // built once, then shared
}

TEST(FigureFonts, OptionsAndGenericFamilies) {
  (void)testing::test_local_app_data();
  const SvgOptions& plain = data_figure_fonts();
  EXPECT_EQ(plain.font_family, "Liberation Sans");
  EXPECT_EQ(plain.dpi, 96);
  EXPECT_EQ(plain.font_size, 12);
  EXPECT_EQ(plain.fontdb->sans_serif, "Liberation Sans");
  EXPECT_EQ(plain.fontdb->serif, "Times New Roman");  // not remapped: no face of the set carries it
  EXPECT_EQ(plain.fontdb->monospace, "Courier New");
  EXPECT_EQ(plain.fontdb->cursive, "Comic Sans MS");
  const SvgOptions& mono = data_figure_fonts_mono();
  EXPECT_EQ(mono.font_family, "DejaVu Sans");
  EXPECT_EQ(mono.fontdb->serif, "DejaVu Sans");
  EXPECT_EQ(mono.fontdb->sans_serif, "DejaVu Sans");
  EXPECT_EQ(mono.fontdb->monospace, "DejaVu Sans Mono");
  // A generic name can stay unmapped here too: the mono set holds only DejaVu faces.
  EXPECT_EQ(mono.fontdb->fantasy, "Impact");
}

TEST(FigureFonts, TextLandsOnTheEmbeddedFacesOnly) {
  (void)testing::test_local_app_data();
  struct Row { const SvgOptions* set; const char* families; const char* expected; };
  const Row rows[] = {
      {&data_figure_fonts_mono(), "system-ui, sans-serif", "DejaVu Sans"},
      {&data_figure_fonts_mono(), "serif", "DejaVu Sans"},
      {&data_figure_fonts_mono(), "ui-monospace, Menlo, Consolas, monospace", "DejaVu Sans Mono"},
      {&data_figure_fonts(), "Liberation Sans, DejaVu Sans", "Liberation Sans"},
      {&data_figure_fonts(), "sans-serif", "Liberation Sans"},
  };
  for (const Row& r : rows) EXPECT_EQ(resolved_family(*r.set, r.families), r.expected) << r.families;
  // Whatever is asked for, the face comes from the set, even for a family this computer has.
  for (const char* other : {"Times New Roman", "Noto Sans Mono", "DejaVu Serif", "DejaVu Sans Mono"}) {
    const std::string fallback = resolved_family(data_figure_fonts(), other);
    // Either face will do, as the test does not fix which one a missing family falls back to.
    // DejaVu Sans Mono counts as missing here, since only the mono set has it.
    EXPECT_TRUE(fallback == "Liberation Sans" || fallback == "DejaVu Sans") << other << " -> " << fallback;
  }
  // A prefix test: rfind from position 0 gives 0 for both DejaVu Sans and DejaVu Sans Mono, but
  // npos for DejaVu Serif or an empty name.
  EXPECT_EQ(resolved_family(data_figure_fonts_mono(), "DejaVu Serif").rfind("DejaVu Sans", 0), 0u);
}

}  // namespace
}  // namespace telvar::desktop
