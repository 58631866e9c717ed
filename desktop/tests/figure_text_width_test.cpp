// The widths that figure layouts measure text with (a table read from the font files at build time)
// against the widths the renderer's text layout gives the same text with the embedded figure fonts.
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <string>

#include "desktop_test_support.h"
#include "figures/text_width.h"
#include "theme/figure_fonts.h"

namespace telvar::desktop {
namespace {

// The width the figure renderer's layout gives `text` in the families and weight a figure names.
double laid_out_width(PangoLayout* layout, const char* families, int weight, double size, const std::string& text) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, families);
  pango_font_description_set_weight(description, static_cast<PangoWeight>(weight));
  pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  pango_layout_set_text(layout, text.c_str(), -1);
  PangoRectangle logical{};
  pango_layout_get_extents(layout, nullptr, &logical);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

TEST(FigureOverlapTextWidth, AgreesWithTheFigureRenderersLayout) {
  (void)testing::test_local_app_data();
  const SvgOptions& fonts = data_figure_fonts_mono();
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), fonts.fontdb->fontconfig);
  PangoContext* context = pango_font_map_create_context(map);
  pango_context_set_round_glyph_positions(context, FALSE);
  PangoLayout* layout = pango_layout_new(context);
  struct Row {
    FigFont font;
    const char* families;
    int weight;
  };
  const Row rows[] = {{k_legend_font, "system-ui, sans-serif", 400},
                      {k_bold_font, "system-ui, sans-serif", 600},
                      {k_title_font, "system-ui, sans-serif", 600},
                      {k_tick_font, "ui-monospace,Menlo,Consolas,monospace", 400},
                      {k_mark_font, "ui-monospace,Menlo,Consolas,monospace", 600}};
  const std::string texts[] = {"0.7391", "-80°", "255", "N", "Geodesic (WGS84)", "rank-size fit",
                               "13 km² ± 5", "ϕ = 51.5°, λ = −0.13°", "density gradient e^(−bx)", "Ωμ→∞"};
  for (const Row& row : rows)
    for (const std::string& text : texts) {
      const double ours = fig_text_width(text, row.font);
      const double laid = laid_out_width(layout, row.families, row.weight, row.font.size, text);
      // Kerning only narrows a text, by at most a pixel or so on these.
      EXPECT_NEAR(ours, laid, 0.5 + 0.02 * laid) << text << " at " << row.font.size << " px, weight " << row.weight;
      EXPECT_GE(ours + 0.25, laid) << text;
    }
  g_object_unref(layout);
  g_object_unref(context);
  g_object_unref(map);
}

}  // namespace
}  // namespace telvar::desktop
