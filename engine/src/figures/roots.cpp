// The complex outputs of an answer in the complex plane at equal scale, each traced as a line while the
// first ranked input varies, with the unit circle for reference when the answer speaks of a radius.
//
// --- Body ---
// --- Planning ---

#include "kinds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/num.h"
#include "budget.h"
#include "charts.h"
#include "plot_kit.h"
#include "style.h"

namespace telvar {

namespace {

// Limits the outputs followed to the first four complex ones, in the answer's order.
constexpr std::size_t k_traced_max = 4;
// A cap on the samples along the varied input; the budget often sets a lower number.
constexpr std::uint64_t k_trace_samples_max = 31;

// Tests only that both keys are there. Their values may still be unreadable, which named_parts
// reports later.
bool complex_object(const Json& value) { return value.is_object() && value.find("re") && value.find("im"); }

// The first match wins. The pointer leads into the caller's values and is null when the name is
// absent.
const FigValue* find_value(std::span<const FigValue> values, std::string_view name) {
  for (const FigValue& v : values)
    if (v.name == name) return &v;
  return nullptr;
}

// Empty both when the output is missing and when its value has no usable complex parts, so callers
// treat the two cases alike.
std::optional<std::pair<double, double>> named_parts(std::span<const FigValue> values, std::string_view name) {
  const FigValue* v = find_value(values, name);
  if (!v) return std::nullopt;
  return fig_complex_parts(v->value);
}

// The smallest and largest of the values that are numbers.
std::pair<double, double> extent(std::span<const double> xs) {
  // Starts inverted, so the first number sets both ends. With no number at all it would return
  // infinity and minus infinity; fig_build_roots avoids this by seeding its lists with 0.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (double x : xs) {
    if (std::isnan(x)) continue;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  return {lo, hi};
}

}  // namespace

// --- Body ---

std::string fig_build_roots(std::span<const FigRootTrace> traces, std::span<const FigComplexPoint> points,
                            bool unit_circle, std::string_view headline) {
  // Starting with 0 keeps the origin in view and gives the extents at least one number when there
  // are no traces or points.
  std::vector<double> across{0.0}, up{0.0};
  for (const FigRootTrace& t : traces)
    for (const auto& [re, im] : t.points) {
      across.push_back(re);
      up.push_back(im);
    }
  for (const FigComplexPoint& p : points) {
    across.push_back(p.re);
    up.push_back(p.im);
  }
  if (unit_circle)
    for (double v : {-1.0, 1.0}) {
      across.push_back(v);
      up.push_back(v);
    }
  const auto [x_lo, x_hi] = extent(across);
  const auto [y_lo, y_hi] = extent(up);
  const FigPlaneRanges r = fig_equal_scale_ranges(x_lo, x_hi, y_lo, y_hi);
  const FigAxis x = fig_axis_across(r.x_low, r.x_high);
  const FigAxis y = fig_axis_up(r.y_low, r.y_high);

  std::string body;
  figkit_axes(body, x, y, "Real part", "Imaginary part", headline);
  // Opens the group closed after the traces. Circle and lines are cut at the frame, while the
  // markers and their labels come later and are not.
  figkit_clip_to_frame(body);
  if (unit_circle) {
    // The radius is the canvas distance between 0 and 1 along the real axis. One radius serves for
    // both directions only because the two axes have equal scale.
    const double px0 = fig_axis_map(x, 0.0);
    body += "<circle class=\"";
    body += k_line_colours.muted();
    fig_fragment(body, "\" stroke-dasharray=\"5 4\" cx=\"{}\" cy=\"{}\" r=\"{}\"/>",
                 {px0, fig_axis_map(y, 0.0), std::fabs(fig_axis_map(x, 1.0) - px0)});
  }
  for (std::size_t i = 0; i < traces.size(); ++i) {
    std::vector<std::optional<FigPoint>> line;
    line.reserve(traces[i].points.size());
    for (const auto& [re, im] : traces[i].points) line.push_back(FigPoint{re, im});
    const std::string d = fig_path_data(line, x, y);
    // A trace without anything to draw is skipped, but the colours follow i, so the others keep
    // theirs.
    if (d.empty()) continue;
    body += "<path class=\"";
    body += k_line_colours.series(i);
    body += "\" d=\"" + d + "\"/>";
  }
  body += "</g>";
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Each further label is moved down by 16, so labels of roots that lie close together do not
    // cover each other: they sit at py - 8, py + 8, py + 24 for the first three points.
    const double px = fig_axis_map(x, points[i].re), py = fig_axis_map(y, points[i].im);
    fig_fragment(body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"6\"/><text class=\"{c}\" x=\"{}\" y=\"{}\">",
                 {px, py, px + 9, py - 8 + 16 * static_cast<double>(i)}, {k_marker_class, k_mark_text});
    fig_text_content_to(body, points[i].name + " = " + fig_complex_text(points[i].re, points[i].im));
    body += "</text>";
  }
  return body;
}

// --- Planning ---

std::optional<FigSketch> fig_plan_complex_roots(FigBudget& budget, const FigPlanState& plan,
                                                const SweepInput* sweep) {
  // Works in two stages: the values already in the answer become marked points, then re-solves
  // along the sweep become lines. Without a sweep only the points are drawn, and without a complex
  // output there is no figure.
  std::vector<std::string> names;
  for (const FigValue& v : plan.values) {
    if (names.size() == k_traced_max) break;
    if (complex_object(v.value)) names.push_back(v.name);
  }
  if (names.empty()) return std::nullopt;

  std::vector<FigComplexPoint> points;
  for (const std::string& name : names)
    if (const auto parts = named_parts(plan.values, name)) points.push_back({name, parts->first, parts->second});

  std::vector<FigRootTrace> traces;
  // One trace for each name at the same index, also for an output without a point, because other
  // samples may still give it a value.
  for (const std::string& name : names) traces.push_back({name, {}});
  if (sweep) {
    const std::uint64_t r = fig_budget_remaining(budget);
    // Takes three tenths of the budget but at least nine solves where there are that many: 20 left
    // give 9, 60 give 18, and 200 give 60, which is cut to 31. Below three the count becomes 2,
    // and the budget test in the loop stops any solve that cannot be paid for.
    const std::uint64_t c = std::max(std::min<std::uint64_t>(r, 9), r * 3 / 10);
    const std::uint64_t k = std::min(c < 3 ? 2 : c, k_trace_samples_max);
    const std::vector<double> samples = fig_sweep_samples(*sweep, static_cast<std::size_t>(k));
    struct RootSample {
      double x;
      std::vector<std::optional<std::pair<double, double>>> parts;
    };
    std::vector<RootSample> solved;
    // Solves in bisection order rather than from one end, so that if the budget runs out early the
    // samples done are spread over the range.
    for (const std::size_t index : fig_bisection_order(samples.size())) {
      if (fig_budget_remaining(budget) == 0) break;
      const std::optional<Answer> answer =
          fig_budget_solve(budget, fig_vary_input_value(plan.request_inputs, *sweep, samples[index]));
      // A failed solve drops this sample for all outputs; the rest still form the lines.
      if (!answer) continue;
      const std::vector<FigValue> values = fig_answer_values(*budget.model, budget.key, *answer);
      RootSample s{samples[index], {}};
      for (const std::string& name : names) s.parts.push_back(named_parts(values, name));
      solved.push_back(std::move(s));
    }
    // Brings the samples back into ascending order of the input. Without it the lines would jump
    // to and fro in the order of solving.
    std::stable_sort(solved.begin(), solved.end(),
                     [](const RootSample& a, const RootSample& b) { return a.x < b.x; });
    // An output without a value at some sample gets no point there, and no gap is recorded either.
    for (const RootSample& s : solved)
      for (std::size_t j = 0; j < names.size(); ++j)
        if (s.parts[j]) traces[j].points.push_back(*s.parts[j]);
  }

  // Any value whose label contains "radius", or whose name is exactly that, turns on the circle
  // and its sentence in the caption.
  const bool unit_circle = std::any_of(plan.values.begin(), plan.values.end(), [](const FigValue& v) {
    return v.label.find("radius") != std::string::npos || v.name == "radius";
  });

  FigSketch sketch;
  sketch.body = fig_build_roots(traces, points, unit_circle, plan.headline);
  sketch.title = "The roots in the complex plane";
  if (sweep) sketch.title += " as " + fig_sweep_name(*sweep) + " varies";
  if (points.empty()) {
    sketch.caption = "Your inputs give no root that can be drawn.";
  } else {
    sketch.caption = "Your inputs give ";
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i > 0) sketch.caption += ", ";
      sketch.caption += points[i].name + " = " + fig_complex_text(points[i].re, points[i].im);
    }
    sketch.caption += ".";
  }
  if (sweep) {
    const auto [low, high] = fig_sweep_range(*sweep);
    sketch.caption += " The lines trace each root as " + fig_sweep_reader_name(*sweep) + " runs from " +
                      num_format_sig(low, 4) + " to " + num_format_sig(high, 4) + " (the other inputs as entered).";
  }
  if (unit_circle) sketch.caption += " Dashed: the unit circle.";
  return sketch;
}

}  // namespace telvar
