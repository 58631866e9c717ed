// One outline in degrees at three latitudes: the stated polygon and the same shape moved 30° and 60°
// toward its pole (those that fit the latitudes the capability takes), drawn alike, each with a bar of the
// geodesic area the model returns for it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawings/grids.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "geodesy_figures.h"
#include "map_points.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

constexpr double k_width = k_canvas_width;
constexpr double k_height = 300;
constexpr double k_outline_px = 120;  // the larger extent of the outline
constexpr double k_outline_centre_y = 130;
constexpr double k_bar_margin = 30;
// The polygon capability takes vertices up to 88° from the equator; a position beyond it is left out
// rather than refused, which would cost the whole figure.
constexpr double k_latitude_limit = 88;
constexpr double k_shifts[] = {0, 30, 60};

struct Shape {
  std::vector<double> lats;  // shifted
  double shift = 0;
  double area = 0;       // m²
  double perimeter = 0;  // m
};

}  // namespace

std::optional<PolygonCells> mfig_polygon_cells(std::span<const double> lats, std::span<const double> lons,
                                               std::size_t k) {
  if (k == 0 || lats.empty() || lons.empty()) return std::nullopt;
  const auto [lon_lo, lon_hi] = std::minmax_element(lons.begin(), lons.end());
  const auto [lat_lo, lat_hi] = std::minmax_element(lats.begin(), lats.end());
  PolygonCells cells;
  cells.lon_min = *lon_lo;
  cells.lat_min = *lat_lo;
  cells.dlon = *lon_hi - *lon_lo;
  cells.dlat = *lat_hi - *lat_lo;
  cells.scale = k_outline_px / std::max({cells.dlon, cells.dlat, 1e-12});
  cells.width = k_width / static_cast<double>(k);
  cells.bar_room = cells.width - k_bar_margin;
  return cells;
}

std::vector<MfigPoint> mfig_polygon_cell_outline(const PolygonCells& cells, std::size_t i, std::span<const double> lats,
                                                 std::span<const double> lons) {
  const double cx = cells.centre_x(i);
  std::vector<MfigPoint> outline;
  const std::size_t n = std::min(lats.size(), lons.size());
  for (std::size_t j = 0; j < n; ++j)
    outline.push_back({cx - cells.dlon * cells.scale / 2 + (lons[j] - cells.lon_min) * cells.scale,
                       k_outline_centre_y + cells.dlat * cells.scale / 2 - (lats[j] - cells.lat_min) * cells.scale});
  return outline;
}

std::optional<Figure> mfig_polygon_area_latitudes(FigureContext& ctx) {
  const std::optional<std::vector<double>> lats = engine_ctx_input_vector(ctx, "lats");
  const std::optional<std::vector<double>> lons = engine_ctx_input_vector(ctx, "lons");
  if (!lats || !lons || lats->size() != lons->size() || lats->size() < 3) return std::nullopt;
  double sum = 0;
  for (const double lat : *lats) sum += lat;
  const double sigma = sum / static_cast<double>(lats->size()) < 0 ? -1 : 1;  // toward the nearer pole
  // Drawn at continuous longitudes, so that a shape across 180° keeps its width (the model gets them as
  // stated).
  std::vector<double> drawn_lons = *lons;
  for (std::size_t j = 1; j < drawn_lons.size(); ++j)
    drawn_lons[j] = mfig_continuous_lon(drawn_lons[j], drawn_lons[j - 1]);

  std::vector<Shape> shapes;
  std::vector<std::string> left_out;
  for (const double s : k_shifts) {
    Shape shape{*lats, s, 0, 0};
    for (double& lat : shape.lats) lat += sigma * s;
    const auto beyond = [](double lat) { return std::fabs(lat) > k_latitude_limit; };
    if (std::any_of(shape.lats.begin(), shape.lats.end(), beyond)) {
      left_out.push_back(mfig_num6(s) + "°");
      continue;
    }
    std::optional<Answer> rerun;
    const Answer* answer = ctx.answer;
    if (s != 0) {
      const std::string_view names[] = {"ellipsoid"};
      const NamedOverride overrides[] = {{"lats", mfig_floats_to_json(shape.lats)},
                                         {"lons", mfig_floats_to_json(*lons)}};
      rerun = engine_resolve_inputs(ctx, ctx.key, mfig_rerun_inputs(ctx, names, overrides));
      if (!rerun) return std::nullopt;
      answer = &*rerun;
    }
    const auto values = mfig_output_numbers(*answer, {"area", "perimeter"});
    if (!values) return std::nullopt;
    shape.area = (*values)[0];
    shape.perimeter = (*values)[1];
    shapes.push_back(std::move(shape));
  }

  FigCanvas canvas{"", k_width, k_height};
  std::vector<std::string> texts;
  if (const auto cells = mfig_polygon_cells(*lats, drawn_lons, shapes.size())) {
    double largest = 0, longest = 0;
    for (const Shape& shape : shapes) {
      largest = std::max(largest, shape.area);
      longest = std::max(longest, shape.perimeter);
    }
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      const Shape& shape = shapes[i];
      const double cx = cells->centre_x(i);
      // Every position is drawn from the stated latitudes: the same picture in each cell.
      std::string d;
      for (const MfigPoint& p : mfig_polygon_cell_outline(*cells, i, *lats, drawn_lons))
        fig_fragment(d, d.empty() ? "M{},{} " : "L{},{} ", {p.x, p.y});
      canvas.body += "<path class=\"" + std::string(k_band_colours.series(i % 3)) + "\" d=\"" + d + "Z\"/>";
      canvas.body += "<path class=\"" + std::string(k_line_colours.series(i % 3)) + "\" d=\"" + d + "Z\"/>";
      const auto [lat_lo, lat_hi] = std::minmax_element(shape.lats.begin(), shape.lats.end());
      // On two lines: three cells side by side leave no room for the whole phrase on one.
      figkit_text_in_bounds(canvas, cx, 34, "middle", k_bold_text, "latitudes");
      // With the digits that tell the ends apart: a polygon a metre across read "51.5° to 51.5°".
      const double ends[] = {*lat_lo, *lat_hi};
      const unsigned digits = mfig_digits_telling_apart(ends, 4, 15);
      figkit_text_in_bounds(canvas, cx, 54, "middle", k_bold_text,
                            mfig_num(*lat_lo, digits) + "° to " + mfig_num(*lat_hi, digits) + "°");
      const double bar = largest > 0 ? shape.area * cells->bar_room / largest : 0;
      canvas.body += "<rect class=\"" + std::string(k_bar_colours.series(i % 3));
      fig_fragment(canvas.body, "\" x=\"{}\" y=\"236\" width=\"{}\" height=\"12\"/>", {cx - cells->bar_room / 2, bar});
      figkit_text_in_bounds(canvas, cx, 226, "middle", k_value_text, mfig_area_text(shape.area, 4, largest));
      figkit_text_in_bounds(canvas, cx, 268, "middle", k_legend_text,
                            "perimeter " + mfig_length_text(shape.perimeter, 4, longest));
      texts.push_back("moved " + mfig_num6(shape.shift) + "°: " + mfig_area_text(shape.area, 6, largest) + ", perimeter " +
                      mfig_length_text(shape.perimeter, 6, longest));
    }
  }
  figkit_text_in_bounds(canvas, k_plot_frame.right, 292, "end", k_legend_text,
                        "the same shape in degrees; bars: the area");

  const std::string caption =
      "The stated polygon (latitudes " + mfig_number_list_text(*lats) + ", longitudes " + mfig_number_list_text(*lons) +
      ") and the same shape moved 30° and 60° toward the pole, each with the geodesic area and perimeter the "
      "model returns: " +
      fig_join(texts, "; ") + ". The same span of degrees encloses less ground toward the pole." +
      (left_out.empty() ? ""
                        : " Not drawn: moved " + fig_join(left_out, " and ") + ", which would pass " +
                              mfig_num6(k_latitude_limit) + "° of latitude.");
  // The title counts the positions drawn, not those promised.
  constexpr std::string_view k_counts[] = {"no", "one", "two", "three"};
  const std::string title = "Geodesic area of one shape at " + std::string(k_counts[shapes.size()]) +
                            (shapes.size() == 1 ? " latitude" : " latitudes");
  return figkit_model_figure(ctx, "polygons", title, caption, canvas.body, k_height);
}

}  // namespace telvar::model
