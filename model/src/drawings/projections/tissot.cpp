// Tissot ellipses on the central meridian: the indicatrix re-solved for every projection the capability
// offers at 0°, 20°, 40° and 60°, each drawn with the returned k across and h up at one common pixel
// scale; and the answer's own ellipse at the stated point, sheared where the meridian meets the parallel
// at an angle.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "base/num.h"
#include "drawings/frame_marks.h"
#include "drawings/projections/projection_figures.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "solve/answer.h"
#include "solve/figure_context.h"
#include "solve/pack.h"

namespace telvar::model {

namespace {

constexpr std::size_t k_rows_max = 6;
constexpr std::array<double, 4> k_latitudes = {0, 20, 40, 60};
constexpr std::array<std::string_view, 4> k_latitude_headers = {"0°", "20°", "40°", "60°"};
constexpr double k_stated_column_x = 470;
// How far the stated point's ellipse may reach from its centre: within its cell of the right column.
constexpr double k_stated_reach = 28;

struct Entry {
  bool valid = false;
  double k = 0.0, h = 0.0;
};

// The indicatrix at the stated point as a closed path round (x, y): the images of two perpendicular radii
// of the unit circle are conjugate semi-diameters, k along the parallel and h along the meridian, which
// meet at theta (degrees). Every projection offered draws its parallels straight across, and its meridians
// lean toward the central one going poleward (lat and lon of one sign: up and inward).
std::string sheared_ellipse(double x, double y, double s, double k, double h, double theta, double lat, double lon) {
  constexpr int k_steps = 48;
  const double t = theta * std::numbers::pi / 180;
  const double lean = lat * lon > 0 ? -1.0 : lat * lon < 0 ? 1.0 : 0.0;
  const double mx = lean * std::cos(t), my = -std::sin(t);  // the meridian's direction on the page, y down
  std::string d;
  for (int i = 0; i < k_steps; ++i) {
    const double u = 2 * std::numbers::pi * i / k_steps;
    const double px = x + s * (k * std::cos(u) + h * std::sin(u) * mx), py = y + s * h * std::sin(u) * my;
    fig_fragment(d, i == 0 ? "M{},{}" : " L{},{}", {px, py});
  }
  return d + " Z";
}

double column_x(std::size_t c) { return (static_cast<double>(c) + 0.5) * 68 + 160; }

std::string blanks_for_underscores(std::string text) {
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

Entry indicatrix(FigureContext& ctx, const std::string& projection, double lat) {
  const NamedInput inputs[] = {
      {"projection", InputValue::text(projection)}, {"lat", InputValue::real(lat)}, {"lon", InputValue::real(0)}};
  const std::optional<Answer> answer = engine_resolve_inputs(ctx, ctx.key, inputs);
  if (!answer) return {};
  const auto k = engine_answer_number(*answer, "k"), h = engine_answer_number(*answer, "h");
  if (!k || !h || !(*k > 0) || !(*h > 0)) return {};
  return {true, *k, *h};
}

}  // namespace

double mfig_tissot_pixel_scale(double m) { return std::min(27.0, std::max(8.0, 27 / m)); }

std::optional<Figure> mfig_tissot_ellipses(FigureContext& ctx) {
  const std::optional<Coerced> stated = engine_ctx_input(ctx, "projection");
  const auto lat = engine_si_find(ctx.answer->si, "lat");
  if (!stated || stated->kind() != CoercedKind::Text || !lat) return std::nullopt;
  const std::string& projection = stated->as_text();
  const Capability* cap = pack_capability(*ctx.model, ctx.key);
  if (!cap) return std::nullopt;
  const auto spec =
      std::find_if(cap->inputs.begin(), cap->inputs.end(), [](const InputSpec& s) { return s.symbol == "projection"; });
  if (spec == cap->inputs.end() || spec->choices.empty()) return std::nullopt;
  const std::span<const std::string> choices(spec->choices.data(), std::min(spec->choices.size(), k_rows_max));

  const Answer& answer = *ctx.answer;
  const auto k = engine_answer_number(answer, "k"), h = engine_answer_number(answer, "h");
  const auto areal = engine_answer_number(answer, "s"), theta = engine_answer_number(answer, "theta_prime");
  const auto a = engine_answer_number(answer, "a"), b = engine_answer_number(answer, "b");
  const auto omega = engine_answer_number(answer, "omega");
  const double lon = engine_si_find(ctx.answer->si, "lon").value_or(0);
  if (!k || !h || !areal || !theta || !a || !b || !omega || !(*k > 0) || !(*h > 0)) return std::nullopt;

  std::vector<std::array<Entry, 4>> rows;
  double m = std::max({1.0, *a, *k, *h});
  for (const std::string& choice : choices) {
    std::array<Entry, 4>& row = rows.emplace_back();
    for (std::size_t c = 0; c < k_latitudes.size(); ++c) {
      row[c] = indicatrix(ctx, choice, k_latitudes[c]);
      if (row[c].valid) m = std::max({m, row[c].k, row[c].h});
    }
  }
  const double s = mfig_tissot_pixel_scale(m);
  // The stated point's ellipse (semi-major axis a) keeps within its cell of the right column, clear of the
  // header above and the rows beside: at a scale of its own where the common one would overrun it.
  const double stated_s = std::min(s, k_stated_reach / std::max({1.0, *a, *k, *h}));

  // The headline on as many lines as the canvas needs (a long name and point run past its edge), the
  // columns under it.
  const std::string name = blanks_for_underscores(projection);
  const std::string point = mfig_num6(*lat) + "°, " + mfig_num6(lon) + "°";
  const std::vector<std::string> headline =
      figkit_centred_break(k_canvas_width - 32, k_bold_text,
                           name + " at " + point + ": h = " + mfig_measure6(*h) + ", k = " + mfig_measure6(*k) +
                               ", areal scale " + mfig_num6(*areal));
  // The point over its column keeps clear of the "60°" beside it and of the canvas's edge: on two lines,
  // latitude over longitude and the rows one line lower, where one line would run into either (the
  // edge pushed a wide one onto "60°": "60°79.99°, 179.9°").
  const double last_header_end = column_x(k_latitude_headers.size() - 1) +
                                 fig_text_width(k_latitude_headers.back(), k_legend_font) / 2;
  const double point_room =
      2 * std::min(k_stated_column_x - last_header_end - 8, k_canvas_width - 4 - k_stated_column_x);
  const bool point_split = fig_text_width(point, k_bold_font) > point_room;
  const double top = 16 * static_cast<double>(headline.size() - 1) + (point_split ? 14 : 0);
  const double height = 64 * static_cast<double>(rows.size()) + 76 + top;
  FigCanvas canvas{{}, k_canvas_width, height};
  for (std::size_t i = 0; i < headline.size(); ++i)
    figkit_text_in_bounds(canvas, 16, 22 + 16 * static_cast<double>(i), "start", k_bold_text, headline[i]);
  for (std::size_t c = 0; c < k_latitude_headers.size(); ++c)
    figkit_text_in_bounds(canvas, column_x(c), 46 + top, "middle", k_legend_text, k_latitude_headers[c]);
  if (point_split) {
    figkit_text_in_bounds(canvas, k_stated_column_x, 32 + top, "middle", k_bold_text, mfig_num6(*lat) + "°,");
    figkit_text_in_bounds(canvas, k_stated_column_x, 46 + top, "middle", k_bold_text, mfig_num6(lon) + "°");
  } else {
    figkit_text_in_bounds(canvas, k_stated_column_x, 46 + top, "middle", k_bold_text, point);
  }

  std::optional<std::size_t> ringed;
  for (std::size_t i = 0; i < choices.size() && !ringed; ++i)
    if (mfig_equal_ascii_case(choices[i], projection)) ringed = i;

  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double y = 90 + top + 64 * static_cast<double>(i);
    figkit_text_in_bounds(canvas, 150, y + 5, "end", k_legend_text, blanks_for_underscores(choices[i]));
    for (std::size_t c = 0; c < 4; ++c) {
      const double x = column_x(c);
      fig_fragment(canvas.body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"{}\" stroke-dasharray=\"3 3\"/>",
                   {x, y, s}, {k_line_colours.muted()});
      const Entry& e = rows[i][c];
      if (!e.valid) continue;
      fig_fragment(canvas.body, "<ellipse class=\"{c}\" cx=\"{}\" cy=\"{}\" rx=\"{}\" ry=\"{}\"/>",
                   {x, y, e.k * s, e.h * s}, {k_line_colours.accent(2)});
    }
    if (ringed != i) continue;
    const double x = k_stated_column_x;
    fig_fragment(canvas.body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"{}\" stroke-dasharray=\"3 3\"/>",
                 {x, y, stated_s}, {k_line_colours.muted()});
    canvas.body += "<path class=\"" + std::string(k_line_colours.accent(0)) + "\" d=\"" +
                   sheared_ellipse(x, y, stated_s, *k, *h, *theta, *lat, lon) + "\"/>";
    fig_fragment(canvas.body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"3\"/>", {x, y}, {k_marker_class});
  }

  figkit_text_in_bounds(canvas, k_plot_frame.right, height - 8, "end", k_legend_text,
                        "dashed: scale 1; across k, up h");

  if (!ringed) return std::nullopt;
  const std::string caption =
      "Tissot's indicatrix on the central meridian at latitudes 0°, 20°, 40° and 60° for each projection the model "
      "offers: each ellipse has the returned parallel scale k as its horizontal semi-axis and the meridian scale h as "
      "its vertical one (perpendicular on the central meridian), the dashed circle is scale 1, all at one scale. "
      "Right column, ringed" + std::string(stated_s < s ? " and at a smaller scale of its own (its dashed circle is scale 1)" : "") +
      ": " + name + " at the stated point, latitude " + mfig_fmt_num(*lat) + ", longitude " + mfig_fmt_num(lon) +
      ", where the model returns h = " + mfig_num6(*h) + " along the meridian and k = " + mfig_num6(*k) +
      " along the parallel, meeting at " + mfig_fmt_num(*theta) + ": the ellipse's semi-axes are a = " + mfig_num6(*a) +
      " and b = " + mfig_num6(*b) + ", its greatest angular distortion " + mfig_fmt_num(*omega) + ".";
  return figkit_model_figure(ctx, "ellipses", "Tissot ellipses along the central meridian", caption, canvas.body,
                             height);
}

}  // namespace telvar::model
