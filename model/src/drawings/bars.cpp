/*
 * Makes bar figures from plain lists: the helpers build the labels and series, and mfig_bar_figure
 * draws them and wraps the chart body.
 */
#include "bars.h"

namespace telvar::model {

std::vector<std::string> mfig_count_labels(std::size_t n) {
  std::vector<std::string> labels;
  labels.reserve(n);
  for (std::size_t i = 1; i <= n; ++i) labels.push_back(std::to_string(i));
  return labels;
}

// The spans in `bars` only borrow, so the labels and series behind them must outlive the call.
std::optional<Figure> mfig_bar_figure(const FigureContext& ctx, std::string_view title, const MfigBars& bars,
                                      std::string_view caption) {
  const std::string body =
      fig_bar_chart(bars.categories, bars.series, bars.highlighted, bars.x_label, bars.y_label, bars.note);
  if (body.empty()) return std::nullopt;
  return figkit_model_figure(ctx, "bars", title, caption, body, k_canvas_height);
}

FigBarSeries mfig_bar_series(std::string name, std::span<const double> values) {
  FigBarSeries series{std::move(name), {}};
  series.values.assign(values.begin(), values.end());
  return series;
}

}  // namespace telvar::model
