#include "builders.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <map>

#include "base/num.h"
#include "base/unicode.h"
#include "charts.h"
#include "plot_kit.h"
#include "tables.h"

namespace telvar {

namespace {

// A text of at most n characters that keeps its start and its end ("Half…width"), for names that a cut
// at the end would make alike.
std::string ends_kept(std::string_view text, std::size_t n) {
  const Result<std::u32string> decoded = unicode::utf8_decode(text);
  if (!decoded || decoded->size() <= n || n < 5) return fig_cut_text(text, n);
  const std::size_t head = (n - 1) / 2, tail = n - 1 - head;
  return unicode::utf8_encode(decoded->substr(0, head)) + "\u2026" +
         unicode::utf8_encode(decoded->substr(decoded->size() - tail));
}

// A symbol that is itself a word ("vertices", "alpha"): letters only, three or more.
bool is_word(std::string_view symbol) {
  return symbol.size() > 2 &&
         std::all_of(symbol.begin(), symbol.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The bars' names in words: each meaning's head, drawn in the room the chart leaves under a bar (two lines
// where one is too narrow). Names that are drawn alike try the whole meaning, then both ends of the head
// in one line's characters, then their symbols.
std::vector<std::string> bar_names(std::span<const FigValue* const> group) {
  const double room = fig_bar_name_room(group.size());
  // The characters of one line (its tick font is monospaced), at most 12.
  const std::size_t chars =
      std::clamp<std::size_t>(static_cast<std::size_t>(room / fig_text_width("0", k_tick_font)), 5, 12);
  std::vector<std::string> names, drawn;
  for (const FigValue* v : group)
    names.push_back(fig_meaning_is_symbol(v->label, v->name) ? v->name
                                                               : fig_capitalize(fig_label_before_paren(v->label)));
  const auto draw = [room](const std::string& name) {
    std::string lines;
    for (const std::string& line : fig_bar_name_lines(name, room)) lines += line + "\n";
    return lines;
  };
  for (const std::string& name : names) drawn.push_back(draw(name));
  const auto alike = [&drawn](std::size_t i) { return std::count(drawn.begin(), drawn.end(), drawn[i]) > 1; };
  for (const int stage : {0, 1, 2}) {
    std::vector<bool> redo(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) redo[i] = alike(i);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!redo[i]) continue;
      const FigValue& v = *group[i];
      const bool worded = stage < 2 && !fig_meaning_is_symbol(v.label, v.name) && !(stage == 1 && is_word(v.name));
      names[i] = !worded    ? v.name
                 : stage == 0 ? fig_capitalize(v.label)
                              : ends_kept(fig_capitalize(fig_label_before_paren(v.label)), chars);
      drawn[i] = draw(names[i]);
    }
  }
  // A name cut short, or a formula's head broken at its bracket ("e /"): where every bar's symbol is itself
  // a word drawn whole ("components", "gamma"), the symbols name all the bars, alike; the caption pairs
  // each symbol with its meaning.
  const bool broken = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
    return draw(name).find("\u2026") != std::string::npos ||
           (!name.empty() && std::string_view("/+-*=").find(name.back()) != std::string_view::npos);
  });
  // Two bars wide: the chart alternates its names between two lines where one bar's room cuts them.
  const bool symbols_whole = std::all_of(group.begin(), group.end(), [&](const FigValue* v) {
    return is_word(v->name) && fig_text_width(v->name, k_tick_font) <= fig_bar_name_wide_room(group.size());
  });
  if (broken && symbols_whole)
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = group[i]->name;
  return names;
}

}  // namespace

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
      categories.push_back(key);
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

// The values in one part, or in two where their sizes lie more than 20 times apart: then the larger ones
// and the smaller ones, split where the sizes jump most, each keeping its order. On one axis the smaller
// ones would be hairlines under the larger (a ratio of 0.12 beside counts of 15, 1 beside 255).
std::vector<std::vector<const FigValue*>> size_parts(const std::vector<const FigValue*>& group) {
  std::vector<double> sizes;
  for (const FigValue* v : group)
    if (const double x = std::fabs(*fig_json_finite(v->value)); x > 0) sizes.push_back(x);
  std::sort(sizes.begin(), sizes.end());
  if (sizes.size() < 2 || !(sizes.back() > 20 * sizes.front())) return {group};
  double cut = 0, jump = 0;
  for (std::size_t i = 1; i < sizes.size(); ++i)
    if (sizes[i] / sizes[i - 1] > jump) {
      jump = sizes[i] / sizes[i - 1];
      cut = sizes[i];
    }
  std::vector<std::vector<const FigValue*>> parts(2);
  for (const FigValue* v : group) parts[std::fabs(*fig_json_finite(v->value)) >= cut ? 0 : 1].push_back(v);
  return parts;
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

  // Values that six digits write alike are written with the digits that tell them apart.
  std::vector<double> numbers;
  for (const FigValue* v : group) numbers.push_back(*fig_json_finite(v->value));
  const unsigned apart = fig_apart_digits(numbers);
  std::string items;
  for (const FigValue* v : group) {
    if (!items.empty()) items += "; ";
    items += v->name;
    if (!fig_meaning_is_symbol(v->label, v->name)) items += " (" + v->label + ")";
    const double x = *fig_json_finite(v->value);
    items += " = " + (apart > 6 ? fig_measure_text(x, apart) : fig_answer_number_text(x));
  }
  const std::string& unit = units[best];
  const std::string y_label = unit.empty() || unit == "1" ? "Value" : "Value (" + unit + ")";
  FigSketch sketch;
  // Each bar named by its meaning (the symbol where none is declared); the caption adds the symbol.
  std::vector<std::string> panels;
  for (const std::vector<const FigValue*>& part : size_parts(group)) {
    FigBarSeries series;
    for (const FigValue* v : part) series.values.push_back(*fig_json_finite(v->value));
    panels.push_back(fig_bars_one_highlight(bar_names(part), series, std::nullopt, "", y_label,
                                            panels.empty() ? plan.headline : ""));
  }
  if (panels.size() == 1) {
    sketch.body = std::move(panels.front());
  } else {
    std::tie(sketch.body, sketch.height) = figkit_stack_panels(panels);
  }
  sketch.title = group.size() == 1
                     ? fig_computed_title(fig_label_before_paren(fig_value_label(plan.values, {group[0]->name, {}})))
                     : "The computed values side by side";
  sketch.caption = std::string(group.size() == 1 ? "The answer" : "Every answer of one unit") +
                   " for your inputs: " + items + "." +
                   (panels.size() > 1 ? " The larger values above, the smaller below, each on its own scale." : "");
  return sketch;
}

std::optional<FigSketch> fig_build_matrix(const FigPlanState& plan) {
  for (const FigValue& v : plan.values) {
    if (v.name.find("edge") != std::string::npos) continue;
    const std::optional<std::vector<std::vector<double>>> rows = fig_value_as_matrix(v.value);
    if (!rows || rows->size() * rows->front().size() <= 1) continue;
    const std::size_t r = rows->size(), c = rows->front().size();
    // Rows and columns as the inputs count them: from 0 where an input says so ("row 0 to the north",
    // "outlet row (from 0, north)"), else from 1.
    const bool from_zero = std::any_of(plan.input_infos.begin(), plan.input_infos.end(), [](const FigInputInfo& info) {
      return info.label.find("row 0") != std::string::npos || info.label.find("from 0") != std::string::npos;
    });
    const std::size_t base = from_zero ? 0 : 1;
    std::vector<std::string> row_labels, column_labels;
    for (std::size_t i = 0; i < r; ++i) row_labels.push_back(std::to_string(i + base));
    for (std::size_t j = 0; j < c; ++j) column_labels.push_back(std::to_string(j + base));
    FigSketch sketch;
    sketch.title = fig_computed_title(fig_title_part(v.label.empty() ? v.name : v.label)) + " (" +
                   std::to_string(r) + " × " + std::to_string(c) + ")";
    sketch.body = fig_build_heatmap(*rows, row_labels, column_labels, plan.headline);
    sketch.caption = "Each cell is one entry of " + v.name +
                     " for your inputs (row by row" + (from_zero ? ", rows and columns numbered from 0 as in the inputs" : "") +
                     "; shade by size and sign).";
    return sketch;
  }
  return std::nullopt;
}

}  // namespace telvar
