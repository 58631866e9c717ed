// The bar figures of the model: lists of an answer or of a request drawn as the engine's grouped bar
// chart and wrapped as a model figure of kind "bars".
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "figures/charts.h"
#include "figures/document.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// "1", "2", ..., "n".
std::vector<std::string> mfig_count_labels(std::size_t n);

// The chart 340 high; nothing when the chart has nothing to draw.
struct MfigBars {
  std::span<const std::string> categories;
  std::span<const FigBarSeries> series;
  std::span<const std::size_t> highlighted;
  std::string_view x_label;
  std::string_view y_label;
  std::string_view note;
};
std::optional<Figure> mfig_bar_figure(const FigureContext& ctx, std::string_view title, const MfigBars& bars,
                                      std::string_view caption);

// The values as a bar series, every one present.
FigBarSeries mfig_bar_series(std::string name, std::span<const double> values);

}  // namespace telvar::model
