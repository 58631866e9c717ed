// The answer's list outputs as a picture: lists taken at each entry of an input list drawn as curves over
// that input; one strictly rising list with fractional companions of its length drawn as curves over it;
// or else the first list (with up to two look-alikes) entry by entry, as
// bars up to 40 entries and as a line beyond.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "charts.h"
#include "kinds.h"
#include "plan_state.h"
#include "plot_kit.h"
#include "solve/coerce.h"
#include "style.h"

namespace telvar {

namespace {

constexpr std::size_t k_list_max = 400;
constexpr std::size_t k_series_max = 3;
constexpr std::size_t k_paired_min = 4;
constexpr std::size_t k_dots_max = 200;
constexpr std::size_t k_stems_max = 40;
constexpr std::size_t k_bars_max = 40;
constexpr std::size_t k_caption_numbers = 8;

struct ListOutput {
  const FigValue* value;
  std::vector<double> numbers;
};

bool fractional(double v) { return v - std::trunc(v) != 0; }

bool whole_numbered(const std::vector<double>& numbers) {
  return std::none_of(numbers.begin(), numbers.end(), fractional);
}

bool strictly_rising(const std::vector<double>& numbers) {
  for (std::size_t i = 1; i < numbers.size(); ++i)
    if (!(numbers[i] > numbers[i - 1])) return false;
  return true;
}

// Names that share a head or a tail of three characters, are equal, or are both very short.
bool related_names(std::string_view a, std::string_view b) {
  if (a == b || (a.size() < 3 && b.size() < 3)) return true;
  Result<std::u32string> da = unicode::utf8_decode(a), db = unicode::utf8_decode(b);
  if (!da || !db) return false;
  const std::u32string& ua = *da;
  const std::u32string& ub = *db;
  const std::size_t n = std::min(ua.size(), ub.size());
  if (n < 3) return false;
  std::size_t head = 0, tail = 0;
  while (head < n && ua[head] == ub[head]) ++head;
  while (tail < n && ua[ua.size() - 1 - tail] == ub[ub.size() - 1 - tail]) ++tail;
  return head >= 3 || tail >= 3;
}

FigAxis padded_axis(double lo, double hi, double from, double to) {
  fig_range_pad(lo, hi);
  fig_range_widen(lo, hi, 0.06);
  return FigAxis{lo, hi, from, to, false};
}

// The numbers the curves stand over: a list output, or the request's list that the outputs are taken at.
struct PairedAxis {
  std::vector<double> numbers;
  std::string label;  // axis label, unit included
  std::string name;
  bool from_input = false;
};

FigSketch paired_picture(const FigPlanState& plan, const PairedAxis& x, const std::vector<const ListOutput*>& ys) {
  const auto [x_lo, x_hi] = std::minmax_element(x.numbers.begin(), x.numbers.end());
  double y_lo = 0, y_hi = 0;
  for (const ListOutput* y : ys)
    for (double v : y->numbers) {
      y_lo = std::min(y_lo, v);
      y_hi = std::max(y_hi, v);
    }
  const FigAxis xa = padded_axis(*x_lo, *x_hi, k_plot_frame.left, k_plot_frame.right);
  const FigAxis ya = padded_axis(y_lo, y_hi, k_plot_frame.bottom, k_plot_frame.top);
  const std::string& x_label = x.label;
  const std::string y_label =
      ys.size() == 1 ? fig_value_label(plan.values, {ys.front()->value->name, std::nullopt}) : "Value";
  // An input's entries may come in any order; the curve runs through them from left to right.
  std::vector<std::size_t> order(x.numbers.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return x.numbers[a] < x.numbers[b]; });

  std::string body;
  figkit_axes(body, xa, ya, x_label, y_label, plan.headline);
  const double y0 = fig_axis_map(ya, 0);
  std::vector<FigLegendEntry> legend;
  std::vector<std::string> names;
  for (std::size_t s = 0; s < ys.size(); ++s) {
    const std::vector<double>& yv = ys[s]->numbers;
    std::vector<std::optional<FigPoint>> points;
    points.reserve(yv.size());
    for (const std::size_t i : order) points.push_back(FigPoint{x.numbers[i], yv[i]});
    body += "<path class=\"";
    body += k_line_colours.accent(s);
    body += "\" d=\"" + fig_path_data(points, xa, ya) + "\"/>";
    for (std::size_t i = 0; i < std::min(points.size(), k_dots_max); ++i) {
      const double px = fig_axis_map(xa, points[i]->x), py = fig_axis_map(ya, points[i]->y);
      if (points.size() <= k_stems_max)
        fig_fragment(body, "<line class=\"{c}\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>", {px, y0, px, py},
                     {k_grid_class});
      body += "<circle class=\"";
      body += k_dot_colours.accent(s);
      fig_fragment(body, "\" cx=\"{}\" cy=\"{}\" r=\"3.5\"/>", {px, py});
    }
    legend.push_back({ys[s]->value->name, std::string(k_bar_colours.accent(s))});
    names.push_back(ys[s]->value->name);
  }
  if (ys.size() >= 2) fig_legend(body, legend);

  FigSketch sketch;
  const std::string a = ys.size() == 1 ? fig_title_part(fig_label_before_paren(y_label)) : "Value";
  // Over an input the output's own meaning already names it ("K(d) at each distance").
  if (x.from_input)
    sketch.title = ys.size() == 1 ? fig_computed_title(fig_label_before_paren(y_label))
                                  : "The computed " + fig_join(names, ", ");
  else
    sketch.title = a + " against " + fig_label_mid_sentence(fig_title_part(fig_label_before_paren(x_label)));
  sketch.body = std::move(body);
  sketch.caption = "The computed " + fig_join(names, " and ") + " plotted against " + x.name + " (" +
                   std::to_string(x.numbers.size()) +
                   (x.from_input ? " points, " + x.name + " as you entered it)." : " points, from your inputs).");
  return sketch;
}

// The word after "at each " in a meaning ("K(d) at each distance" gives "distance"); empty when none.
std::string_view taken_at_word(std::string_view meaning) {
  constexpr std::string_view k_at_each = "at each ";
  const std::size_t at = meaning.find(k_at_each);
  if (at == std::string_view::npos) return {};
  const std::string_view rest = meaning.substr(at + k_at_each.size());
  std::size_t end = 0;
  while (end < rest.size() && std::isalpha(static_cast<unsigned char>(rest[end]))) ++end;
  return rest.substr(0, end);
}

// The request's list that a list output is taken at, entry for entry: "K(d) at each distance" beside the
// input "distances at which to evaluate K". Its entries, not their numbers 1, 2, 3, place the output's;
// they must be distinct, or two outputs would stand at one place.
std::optional<PairedAxis> taken_at_input(const FigPlanState& plan, const ListOutput& list) {
  const std::string_view word = taken_at_word(list.value->label);
  if (word.empty()) return std::nullopt;
  for (const NamedInput& input : plan.request_inputs) {
    const std::optional<Coerced> read = fig_read_input(plan, input, "vector");
    if (!read || read->kind() != CoercedKind::Vector) continue;
    const FigInputInfo& info = *fig_find_input_info(plan, input.name);
    const std::string_view head = std::string_view(info.label).substr(0, info.label.find(' '));
    if (head != word && head != std::string(word) + "s") continue;
    std::vector<double> numbers = read->as_vector();
    const auto finite = [](double v) { return std::isfinite(v); };
    if (numbers.size() != list.numbers.size() || !std::all_of(numbers.begin(), numbers.end(), finite)) continue;
    std::vector<double> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) continue;
    const bool unit = !info.unit.empty() && info.unit != "1";
    return PairedAxis{std::move(numbers), fig_capitalize(info.label) + (unit ? " (" + info.unit + ")" : ""), input.name,
                      true};
  }
  return std::nullopt;
}

// Whether the entries of the list are the nodes of the capability's network, which its edges number from
// 0: its meaning says "each node", or it says of each nothing else and runs beside a list of as many
// entries that does ("distance to it" beside "nearest facility of each node").
bool entries_are_nodes(const FigPlanState& plan, const FigValue& list) {
  if (std::none_of(plan.input_infos.begin(), plan.input_infos.end(),
                   [](const FigInputInfo& info) { return info.type == "edges"; }))
    return false;
  const auto each = [](const std::string& meaning) { return meaning.find("each ") != std::string::npos; };
  const auto each_node = [](const std::string& meaning) { return meaning.find("each node") != std::string::npos; };
  if (each_node(list.label)) return true;
  if (each(list.label)) return false;
  return std::any_of(plan.values.begin(), plan.values.end(), [&](const FigValue& v) {
    return v.value.is_array() && v.value.size() == list.value.size() && each_node(v.label);
  });
}

// The first list with up to two that look like it: as long, of its unit, whole-numbered alike, of a related
// name and of a like size.
std::vector<const ListOutput*> companions(const std::vector<ListOutput>& lists) {
  const ListOutput& first = lists.front();
  const std::size_t n = first.numbers.size();
  const bool whole = whole_numbered(first.numbers);
  // The largest size of a list: lists of sizes more than 10 times apart share no axis (G near 0.15 beside
  // z scores of 2.6 leaves the G bars flat), and the first is drawn alone on its own scale.
  const auto size = [](const std::vector<double>& numbers) {
    double most = 0;
    for (const double x : numbers) most = std::max(most, std::fabs(x));
    return most;
  };
  std::vector<const ListOutput*> members{&first};
  for (std::size_t i = 1; i < lists.size() && members.size() < k_series_max; ++i) {
    const ListOutput& l = lists[i];
    const double a = size(l.numbers), b = size(first.numbers);
    if (l.numbers.size() == n && l.value->unit == first.value->unit && whole_numbered(l.numbers) == whole &&
        related_names(l.value->name, first.value->name) && !(std::max(a, b) > 10 * std::min(a, b)))
      members.push_back(&l);
  }
  return members;
}

FigSketch entry_picture(const FigPlanState& plan, const std::vector<ListOutput>& lists) {
  const ListOutput& first = lists.front();
  const std::size_t n = first.numbers.size();
  // Nodes as the inputs number them; other entries counted from 1, as a reader counts a list.
  const bool nodes = entries_are_nodes(plan, *first.value);
  const std::size_t base = nodes ? 0 : 1;
  const std::string axis = nodes ? "Node" : "Entry";
  const std::vector<const ListOutput*> members = companions(lists);
  std::vector<std::string> names;
  for (const ListOutput* m : members) names.push_back(m->value->name);

  const std::string& unit = first.value->unit;
  const std::string value_label =
      members.size() == 1 ? fig_value_label(plan.values, {first.value->name, std::nullopt})
                          : "Value" + (unit.empty() || unit == "1" ? std::string() : " (" + unit + ")");
  std::string body;
  if (n <= k_bars_max) {
    std::vector<std::string> categories;
    for (const FigValue& v : plan.values) {
      if (!v.value.is_array() || v.value.size() != n) continue;
      const std::vector<Json>& items = v.value.items();
      if (!std::all_of(items.begin(), items.end(), [](const Json& j) { return j.is_string(); })) continue;
      for (const Json& j : items) categories.push_back(j.as_string());
      break;
    }
    if (categories.empty())
      for (std::size_t i = 0; i < n; ++i) categories.push_back(std::to_string(i + base));
    std::vector<FigBarSeries> series;
    for (const ListOutput* m : members)
      series.push_back({m->value->name, std::vector<std::optional<double>>(m->numbers.begin(), m->numbers.end())});
    body = fig_bar_chart(categories, series, {}, axis, value_label, plan.headline);
  } else {
    std::vector<FigLineSeries> series;
    for (const ListOutput* m : members) {
      FigLineSeries line{m->value->name, {}};
      line.points.reserve(n);
      for (std::size_t i = 0; i < n; ++i) line.points.push_back(FigPoint{static_cast<double>(i + base), m->numbers[i]});
      series.push_back(std::move(line));
    }
    body = fig_line_chart(series, {}, static_cast<double>(base), static_cast<double>(n - 1 + base), axis, value_label,
                          std::nullopt, "",
                          plan.headline, {.discrete = true});
  }

  std::vector<std::string> shown;
  for (std::size_t i = 0; i < std::min(n, k_caption_numbers); ++i) shown.push_back(fig_answer_number_text(first.numbers[i]));
  FigSketch sketch;
  sketch.title = members.size() == 1 ? fig_computed_title(fig_label_before_paren(value_label))
                                     : "The computed " + fig_join(names, ", ");
  sketch.body = std::move(body);
  sketch.caption = "Every entry of " + fig_join(names, ", ") + " as computed for your inputs (" + std::to_string(n) +
                   (nodes ? " entries, one per node, nodes numbered from 0 as in the edges" : " entries") + (members.size() > 1 ? ", " + first.value->name + " first" : "") + ": " +
                   fig_join(shown, ", ") + (n > k_caption_numbers ? ", ..." : "") + ").";
  return sketch;
}

}  // namespace

std::optional<FigSketch> fig_build_series(const FigPlanState& plan) {
  std::vector<ListOutput> lists;
  for (const FigValue& v : plan.values) {
    if (v.identifier || !v.value.is_array() || v.value.size() < 2 || v.value.size() > k_list_max) continue;
    if (std::optional<std::vector<double>> numbers = fig_values_as_numbers(v.value.items()))
      lists.push_back({&v, std::move(*numbers)});
  }
  if (lists.empty()) return std::nullopt;
  if (std::optional<PairedAxis> over = taken_at_input(plan, lists.front()))
    return paired_picture(plan, *over, companions(lists));

  for (const ListOutput& x : lists) {
    if (x.numbers.size() < k_paired_min || !strictly_rising(x.numbers)) continue;
    std::vector<const ListOutput*> ys;
    for (const ListOutput& y : lists) {
      if (ys.size() == k_series_max) break;
      if (y.value->name != x.value->name && y.numbers.size() == x.numbers.size() &&
          std::any_of(y.numbers.begin(), y.numbers.end(), fractional))
        ys.push_back(&y);
    }
    if (!ys.empty())
      return paired_picture(
          plan, {x.numbers, fig_value_label(plan.values, {x.value->name, std::nullopt}), x.value->name}, ys);
  }
  return entry_picture(plan, lists);
}

}  // namespace telvar
