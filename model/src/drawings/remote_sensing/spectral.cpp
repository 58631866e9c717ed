// The spectral indices of one pixel as bars, and NDVI over the red and near-infrared plane, every value
// of the plane from a solve of the model.
#include <algorithm>
#include <string>
#include <vector>

#include "drawings/bars.h"
#include "drawings/grids.h"
#include "figures/plot_kit.h"
#include "remote_sensing_figures.h"
#include "solve/figure_context.h"

namespace telvar::model {

// Draws the indices of the stated pixel in two ways. The bar figure uses only numbers already in
// the answer, while the field figure solves the model again at each point of a red by
// near-infrared grid and marks the stated pixel on it. Both return nothing when the values they
// need are absent, and the field also when too few solves succeed.
std::optional<Figure> mfig_spectral_index_bars(FigureContext& ctx) {
  const std::vector<NamedNumber> outputs = mfig_numeric_outputs(ctx.answer->values);
  if (outputs.empty()) return std::nullopt;
  std::vector<std::string> names;
  std::vector<double> values;
  std::vector<std::size_t> every;
  for (const NamedNumber& o : outputs) {
    // Taken before the name is added, so the size is this bar's own index: 0, 1, 2 and so on.
    every.push_back(names.size());
    names.push_back(o.name);
    values.push_back(o.value);
  }
  const FigBarSeries series[] = {mfig_bar_series("", values)};
  const std::string caption =
      "All " + std::to_string(outputs.size()) + " indices the model returns for the stated reflectances (" +
      fig_join(mfig_stated_input_texts(ctx), ", ") + "): " + mfig_named_numbers_text(outputs, 6) + ".";
  const std::string_view title = ctx.key == "orv_vegetation_indices"
                                     ? "Vegetation indices of one pixel"
                                     : "Water, moisture, burn and built-up indices of one pixel";
  return mfig_bar_figure(ctx, title, {names, series, every, "index", "value", ""}, caption);
}

std::optional<Figure> mfig_ndvi_field(FigureContext& ctx) {
  const std::optional<double> red = engine_si_find(ctx.answer->si, "red");
  const std::optional<double> nir = engine_si_find(ctx.answer->si, "nir");
  const std::optional<double> ndvi = engine_answer_number(*ctx.answer, "NDVI");
  if (!red || !nir || !ndvi) return std::nullopt;
  // The axes reach at least 0.5 and 0.6 and stretch for a brighter pixel, so a red of 0.7 ends its
  // axis at 0.7 and the mark stays within it.
  const double rmax = std::max(*red, 0.5), nmax = std::max(*nir, 0.6);
  std::vector<double> reds, nirs;
  // Sixteen red values and thirteen near-infrared ones, both ends included: at the default reach
  // the steps are about 0.033 and 0.05.
  for (int i = 0; i <= 15; ++i) reds.push_back(rmax * i / 15);
  for (int j = 0; j <= 12; ++j) nirs.push_back(nmax * j / 12);

  std::size_t runs = 0;
  // Indexed by red first, then near-infrared, in the order of the two axis lists.
  std::vector<std::vector<std::optional<double>>> field(reds.size());
  for (std::size_t i = 0; i < reds.size(); ++i) {
    for (const double n : nirs) {
      std::optional<double> v;
      // A failed solve or an answer without NDVI leaves v empty, yet it is still stored below, so
      // every red value keeps its 13 entries and later ones do not shift.
      if (const std::optional<Answer> answer = engine_resolve_numbers(ctx, {{"red", reds[i]}, {"nir", n}}))
        v = engine_answer_number(*answer, "NDVI");
      runs += v.has_value();
      field[i].push_back(v);
    }
  }
  // Fewer than 20 values out of the 208 solves are too few to show as a field.
  if (runs < 20) return std::nullopt;
  const std::string body = figkit_heat_grid(reds, nirs, field, *red, *nir, "red reflectance",
                                            "near-infrared reflectance", "NDVI " + mfig_num6(*ndvi));
  if (body.empty()) return std::nullopt;
  const std::string caption =
      "NDVI returned by the model over red reflectance 0 to " + mfig_num6(rmax) + " and near-infrared 0 to " +
      mfig_num6(nmax) + " (" + std::to_string(runs) +
      " runs; other inputs as stated): vegetation (bright near-infrared, dark red) is high, bare soil and water low. "
      "Marked: red " +
      mfig_num6(*red) + ", near-infrared " + mfig_num6(*nir) + ", NDVI " + mfig_num6(*ndvi) + ".";
  return figkit_model_figure(ctx, "field", "NDVI over the red and near-infrared plane", caption, body, k_canvas_height);
}

}  // namespace telvar::model
