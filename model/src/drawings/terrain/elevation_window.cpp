// The elevation window of the slope and the curvature and ruggedness capabilities as a shaded grid, with
// the downslope arrow or the list of every number the model returns. Nothing is re-solved.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "drawings/grids.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "solve/figure_context.h"
#include "terrain_figures.h"

namespace telvar::model {

std::optional<Figure> mfig_slope_aspect_horn(FigureContext& ctx) {
  const std::optional<Grid> window = engine_ctx_input_matrix(ctx, "window");
  if (!window || window->size() != 3) return std::nullopt;
  for (const std::vector<double>& row : *window)
    if (row.size() != 3) return std::nullopt;
  const std::optional<double> slope = engine_answer_number(*ctx.answer, "slope_deg");
  const std::optional<double> percent = engine_answer_number(*ctx.answer, "slope_percent");
  const std::optional<double> aspect = engine_answer_number(*ctx.answer, "aspect_deg");
  if (!slope || !percent || !aspect) return std::nullopt;

  FigCanvas canvas{"", k_canvas_width, 330};
  // The centre cell at (260, 170), its columns as wide as the values need; the downslope arrow starts at the
  // edge of the centre's value (a line through it would read as a digit) and the values it would strike
  // make way for it.
  const double cw = std::min(std::max(80.0, mfig_matrix_cell_width_for(*window)), (k_canvas_width - 16) / 3.0);
  const double a = *aspect * 0.017453292519943295, sa = std::sin(a), ca = std::cos(a);
  const double half_w = (cw - 9) / 2 + 3, half_h = 10;  // the widest value's box, and a little more
  const double start = std::min(std::fabs(sa) > 1e-12 ? half_w / std::fabs(sa) : 1e9,
                                std::fabs(ca) > 1e-12 ? half_h / std::fabs(ca) : 1e9);
  const std::array<double, 4> arrow{260 + start * sa, 170 - start * ca, 260 + (start + 75) * sa,
                                    170 - (start + 75) * ca};
  const bool downhill = *slope > 1e-9;
  const MfigHeatmapTexts written =
      mfig_matrix_heatmap(canvas, 260 - 1.5 * cw, 50, 80, *window, "", false,
                          downhill ? std::span(&arrow, 1) : std::span<const std::array<double, 4>>(), cw, true);
  if (downhill) mfig_pixel_arrow(canvas.body, arrow[0], arrow[1], arrow[2], arrow[3], MfigArrowRole::answer);
  figkit_text_in_bounds(canvas, 16, 22, "start", k_bold_text,
                        "slope " + mfig_fmt_num(*slope) + " (" + mfig_num6(*percent) + " %)");
  figkit_text_in_bounds(canvas, k_plot_frame.right, 22, "end", k_value_text,
                        "aspect " + mfig_fmt_num(*aspect) + " (downslope)");
  const std::optional<double> cell_size = engine_si_find(ctx.answer->si, "cell_size");
  if (!cell_size) return std::nullopt;
  const std::string offset = written.offset == 0 ? std::string() : ", " + mfig_offset_note(written.offset) + " m";
  figkit_text_in_bounds(canvas, 260, 312, "middle", k_legend_text,
                        "cell size " + mfig_measure4(*cell_size) + " m, north at the top" + offset);
  const std::string caption =
      "The 3 × 3 elevation window (cell size " + mfig_measure6(*cell_size) +
      " m, north at the top; values as given" + offset +
      ", shaded from faintest at the lowest to strongest at the highest) and the slope and aspect the model returns for its centre: slope " +
      mfig_fmt_num(*slope) + " (" + mfig_num6(*percent) + " %), aspect " + mfig_fmt_num(*aspect) +
      " clockwise from north, drawn as an arrow pointing downslope." + mfig_hidden_note(written.hidden, "elevations");
  return figkit_model_figure(ctx, "window", "Slope and aspect of an elevation window", caption, canvas.body, 330);
}

std::optional<Figure> mfig_terrain_window(FigureContext& ctx) {
  const std::optional<Grid> window = engine_ctx_input_matrix(ctx, "window");
  if (!window || window->size() > 12 || window->front().size() > 12) return std::nullopt;
  for (const std::vector<double>& row : *window)
    if (row.size() != window->front().size()) return std::nullopt;
  const std::vector<NamedNumber> outputs = mfig_numeric_outputs(ctx.answer->values);

  const double rows = static_cast<double>(window->size()), cols = static_cast<double>(window->front().size());
  const double c = std::min({300 / cols, 240 / rows, 80.0});
  const double height = std::max(static_cast<double>(outputs.size()) * 26 + 60, rows * c + 90);
  FigCanvas canvas{"", k_canvas_width, height};
  std::vector<std::string> returned;
  double widest = fig_class_text_width("returned", k_bold_text);
  for (const NamedNumber& out : outputs) {
    returned.push_back(out.name + " = " + mfig_measure6(out.value));
    widest = std::max(widest, fig_class_text_width(returned.back(), k_value_text));
  }
  // Columns as wide as the values need, in the room the returned list leaves.
  const double cw = std::max(c, std::min(mfig_matrix_cell_width_for(*window), (k_canvas_width - 8 - 70 - widest) / cols));
  // The heat map's label says any round number its values are written less; the caption says it again.
  const MfigHeatmapTexts written =
      mfig_matrix_heatmap(canvas, 40, 60, c, *window, "window (input)", false, {}, cw, true);
  const std::string offset = written.offset == 0 ? std::string() : ", " + mfig_offset_note(written.offset);
  figkit_text_in_bounds(canvas, cols * cw + 70, 64, "start", k_bold_text, "returned");
  for (std::size_t i = 0; i < returned.size(); ++i)
    figkit_text_in_bounds(canvas, cols * cw + 70, 90 + 24 * static_cast<double>(i), "start", k_value_text,
                          returned[i]);

  const std::string_view title =
      ctx.key == "orv_terrain_curvature" ? "Terrain curvature of a window" : "Terrain ruggedness of a window";
  std::string cell_sentence;
  if (const std::optional<double> cell_size = engine_si_find(ctx.answer->si, "cell_size"))
    cell_sentence = " Cell size " + mfig_measure6(*cell_size) + " m.";
  const std::string caption =
      "The elevation window as a heat map (rows and columns as given" + offset +
      "; each cell shaded by its value, faintest at the lowest and strongest at the highest) and what the model "
      "returns for it: " +
      mfig_named_numbers_text(outputs, 6) + "." + cell_sentence + mfig_hidden_note(written.hidden, "elevations");
  return figkit_model_figure(ctx, "matrix", title, caption, canvas.body, height);
}

}  // namespace telvar::model
