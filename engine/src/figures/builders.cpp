#include "builders.h"

#include <algorithm>
#include <map>

#include "base/num.h"
#include "charts.h"
#include "plot_kit.h"
#include "tables.h"

namespace telvar {

std::optional<FigSketch> fig_build_value_bars(const FigPlanState& plan, std::size_t minimum) {
  for (const FigValue& v : plan.values) {
    const Json& obj = v.value;
    if (v.identifier || !obj.is_object() || (obj.find("re") && obj.find("im"))) continue;
    if (obj.size() < minimum || obj.size() > 30) continue;
    std::vector<std::string> categories;
    FigBarSeries series{v.name, {}};
    std::string items;
    for (const auto& [key, item] : obj.pairs()) {
      const std::optional<double> x = fig_json_finite(item);
      if (!x) continue;
      categories.push_back(fig_cut_text(key, 10));
      series.values.push_back(*x);
      if (!items.empty()) items += ", ";
      items += key + " " + fig_measure_text(*x, 4);
    }
    if (categories.size() < minimum) continue;
    const std::string label = fig_value_label(plan.values, {v.name, std::nullopt});
    const std::string bare = fig_label_before_paren(label);
    FigSketch sketch;
    sketch.title = fig_computed_title(bare);
    sketch.body = fig_bars_one_highlight(categories, series, std::nullopt, "", label, plan.headline);
    sketch.caption = fig_capitalize(bare) + " for your inputs: " + items + ".";
    return sketch;
  }
  return std::nullopt;
}

std::optional<FigSketch> fig_build_answer_bars(const FigPlanState& plan, std::size_t minimum) {
  // Groups by unit, in the order of each unit's first value.
  std::vector<std::string> units;
  std::vector<std::vector<const FigValue*>> groups;
  for (const FigValue& v : plan.values) {
    if (v.identifier || !fig_json_finite(v.value)) continue;
    const auto found = std::find(units.begin(), units.end(), v.unit);
    if (found == units.end()) {
      units.push_back(v.unit);
      groups.push_back({&v});
    } else {
      groups[static_cast<std::size_t>(found - units.begin())].push_back(&v);
    }
  }
  if (groups.empty()) return std::nullopt;
  std::size_t best = 0;
  for (std::size_t g = 1; g < groups.size(); ++g)
    if (groups[g].size() > groups[best].size()) best = g;
  std::vector<const FigValue*>& group = groups[best];
  if (group.size() < minimum) return std::nullopt;
  group.resize(std::min<std::size_t>(group.size(), 12));

  std::vector<std::string> categories;
  FigBarSeries series;
  std::string items;
  for (const FigValue* v : group) {
    const double x = *fig_json_finite(v->value);
    // Each bar named by its meaning (the symbol where none is declared); the caption adds the symbol.
    categories.push_back(fig_cut_text(fig_capitalize(fig_label_before_paren(fig_value_label_or_name(plan.values, v->name))), 12));
    series.values.push_back(x);
    if (!items.empty()) items += "; ";
    items += v->name;
    if (!fig_meaning_is_symbol(v->label, v->name)) items += " (" + v->label + ")";
    items += " = " + fig_answer_number_text(x);
  }
  const std::string& unit = units[best];
  const std::string y_label = unit.empty() || unit == "1" ? "Value" : "Value (" + unit + ")";
  FigSketch sketch;
  sketch.body = fig_bars_one_highlight(categories, series, std::nullopt, "", y_label, plan.headline);
  sketch.title = group.size() == 1
                     ? fig_computed_title(fig_label_before_paren(fig_value_label(plan.values, {group[0]->name, {}})))
                     : "The computed values side by side";
  sketch.caption =
      std::string(group.size() == 1 ? "The answer" : "Every answer of one unit") + " for your inputs: " + items + ".";
  return sketch;
}

std::optional<FigSketch> fig_build_matrix(const FigPlanState& plan) {
  for (const FigValue& v : plan.values) {
    if (v.name.find("edge") != std::string::npos) continue;
    const std::optional<std::vector<std::vector<double>>> rows = fig_value_as_matrix(v.value);
    if (!rows || rows->size() * rows->front().size() <= 1) continue;
    const std::size_t r = rows->size(), c = rows->front().size();
    std::vector<std::string> row_labels, column_labels;
    for (std::size_t i = 1; i <= r; ++i) row_labels.push_back(std::to_string(i));
    for (std::size_t j = 1; j <= c; ++j) column_labels.push_back(std::to_string(j));
    FigSketch sketch;
    sketch.title = fig_computed_title(fig_cut_text(v.label.empty() ? v.name : v.label, 60)) + " (" +
                   std::to_string(r) + " x " + std::to_string(c) + ")";
    sketch.body = fig_build_heatmap(*rows, row_labels, column_labels, plan.headline);
    sketch.caption = "Each cell is one entry of " + v.name +
                     " for your inputs (row by row; shade by size and sign).";
    return sketch;
  }
  return std::nullopt;
}

}  // namespace telvar
