// Tissot ellipses on the central meridian: the indicatrix re-solved for every projection the capability
// offers at 0°, 20°, 40° and 60°, and for the stated projection at the stated latitude, each drawn with
// the returned k across and h up at one common pixel scale.
#include <algorithm>
#include <array>
#include <cmath>

#include "base/num.h"
#include "figures/plot_kit.h"
#include "figures/projections/projection_figures.h"
#include "solve/answer.h"
#include "solve/figure_context.h"
#include "solve/pack.h"

namespace telvar::model {

namespace {

// Limits the figure to 6 rows of 5 cells, so at most 30 re-solves.
constexpr std::size_t k_rows_max = 6;
// The headers below are matched to these values by index, so both arrays must change together.
constexpr std::array<double, 4> k_latitudes = {0, 20, 40, 60};
constexpr std::array<std::string_view, 4> k_latitude_headers = {"0°", "20°", "40°", "60°"};
constexpr double k_stated_column_x = 470;

// A default entry is an invalid cell: no ellipse is drawn for it and it does not influence the
// scale.
struct Entry {
  bool valid = false;
  double k = 0.0, h = 0.0;
};

// Centres of the fixed columns, 68 px apart: 194, 262, 330 and 398. The stated column at 470
// stands a little further off.
double column_x(std::size_t c) { return (static_cast<double>(c) + 0.5) * 68 + 160; }

std::string blanks_for_underscores(std::string text) {
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

// Folds only A to Z; other bytes, such as those of accented letters, must match exactly.
bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// A failed re-solve, a missing output, or a scale that is not positive (NaN included) gives an
// invalid entry rather than an error, so one bad cell does not end the figure.
Entry indicatrix(FigureContext& ctx, const std::string& projection, double lat) {
  const NamedInput inputs[] = {{"projection", InputValue::text(projection)},
                               {"lat", InputValue::real(lat)},
                               {"lon", InputValue::real(0)}};
  const std::optional<Answer> answer = engine_resolve_inputs(ctx, ctx.key, inputs);
  if (!answer) return {};
  const auto k = engine_answer_number(*answer, "k"), h = engine_answer_number(*answer, "h");
  if (!k || !h || !(*k > 0) || !(*h > 0)) return {};
  return {true, *k, *h};
}

}  // namespace

// Pixels for scale 1, chosen so that the largest semi-axis m is 27 px: m = 2 gives 13.5. From m =
// 3.375 upwards the result stays at 8, which keeps the unit circle visible.
double mfig_tissot_pixel_scale(double m) { return std::min(27.0, std::max(8.0, 27 / m)); }

std::optional<Figure> mfig_tissot_ellipses(FigureContext& ctx) {
  const std::optional<Coerced> stated = engine_ctx_input(ctx, "projection");
  const auto lat = engine_si_find(ctx.answer->si, "lat");
  if (!stated || stated->kind() != CoercedKind::Text || !lat) return std::nullopt;
  const std::string& projection = stated->as_text();
  const Capability* cap = pack_capability(*ctx.model, ctx.key);
  if (!cap) return std::nullopt;
  const auto spec = std::find_if(cap->inputs.begin(), cap->inputs.end(),
                                 [](const InputSpec& s) { return s.symbol == "projection"; });
  if (spec == cap->inputs.end() || spec->choices.empty()) return std::nullopt;
  // A view into the capability's own list, not a copy, cut to the first rows.
  const std::span<const std::string> choices(spec->choices.data(), std::min(spec->choices.size(), k_rows_max));

  const std::array<double, 5> latitudes = {k_latitudes[0], k_latitudes[1], k_latitudes[2], k_latitudes[3], *lat};
  std::vector<std::array<Entry, 5>> rows;
  // Starts at 1 so that the dashed unit circle counts as well and the scale stays at 27 px when
  // all returned values are smaller.
  double m = 1;
  for (const std::string& choice : choices) {
    // This reference is used only until the next emplace_back, which may move the rows.
    std::array<Entry, 5>& row = rows.emplace_back();
    // The fifth cell, at the stated latitude, is solved for every projection and enters the scale,
    // although only the matching row draws it.
    for (std::size_t c = 0; c < latitudes.size(); ++c) {
      row[c] = indicatrix(ctx, choice, latitudes[c]);
      if (row[c].valid) m = std::max({m, row[c].k, row[c].h});
    }
  }
  const double s = mfig_tissot_pixel_scale(m);

  // Rows are 64 px apart with the first centre at 90; the rest leaves room for the headings above
  // and the legend below. Six rows give 460 px.
  const double height = 64 * static_cast<double>(rows.size()) + 76;
  FigCanvas canvas{{}, 520, height};
  for (std::size_t c = 0; c < k_latitude_headers.size(); ++c)
    figkit_text_in_bounds(canvas, column_x(c), 46, "middle", "kop-lt", k_latitude_headers[c]);
  figkit_text_in_bounds(canvas, k_stated_column_x, 46, "middle", "kop-bt", mfig_num6(*lat) + "°");

  // Stays empty when the stated projection is not among the rows shown, and the figure is then
  // given up further down.
  std::optional<std::size_t> ringed;
  for (std::size_t i = 0; i < choices.size() && !ringed; ++i)
    if (same_ignoring_ascii_case(choices[i], projection)) ringed = i;

  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double y = 90 + 64 * static_cast<double>(i);
    figkit_text_in_bounds(canvas, 150, y + 5, "end", "kop-lt", blanks_for_underscores(choices[i]));
    for (std::size_t c = 0; c < 5; ++c) {
      const bool stated_column = c == 4;
      // An empty optional is unequal to every index, so without a match the stated column stays
      // blank.
      if (stated_column && ringed != i) continue;
      const double x = stated_column ? k_stated_column_x : column_x(c);
      // Drawn before the validity test, so a cell without a result still shows its unit circle.
      fig_fragment(canvas.body, "<circle class=\"kop-c4\" cx=\"{}\" cy=\"{}\" r=\"{}\" stroke-dasharray=\"3 3\"/>",
                   {x, y, s});
      const Entry& e = rows[i][c];
      if (!e.valid) continue;
      // Opens a tag that the next append completes, so nothing may be added to the body between
      // the two. With s = 13.5, k = 2 and h = 0.5 the semi-axes are 27 and 6.75 px.
      canvas.body += stated_column ? "<ellipse class=\"kop-c\"" : "<ellipse class=\"kop-c3\"";
      fig_fragment(canvas.body, " cx=\"{}\" cy=\"{}\" rx=\"{}\" ry=\"{}\"/>", {x, y, e.k * s, e.h * s});
      if (stated_column) fig_fragment(canvas.body, "<circle class=\"kop-m\" cx=\"{}\" cy=\"{}\" r=\"3\"/>", {x, y});
    }
  }

  const Answer& answer = *ctx.answer;
  // These belong to the stated longitude, while the ellipses were solved at longitude 0; the two
  // can differ, so the caption gives both.
  const auto k = engine_answer_number(answer, "k"), h = engine_answer_number(answer, "h");
  const auto areal = engine_answer_number(answer, "s");
  if (!k || !h || !areal) return std::nullopt;
  const std::string name = blanks_for_underscores(projection);
  figkit_text_in_bounds(canvas, 16, 22, "start", "kop-bt",
                        name + " at " + mfig_num6(*lat) + "°: h = " + mfig_num4(*h) + ", k = " + mfig_num4(*k) +
                            ", areal scale " + mfig_num4(*areal));
  figkit_text_in_bounds(canvas, 504, height - 8, "end", "kop-lt", "dashed: scale 1; across k, up h");

  const auto theta = engine_answer_number(answer, "theta_prime");
  // The caption quotes the ringed cell, so the figure needs it; ringed is tested first because the
  // row lookup depends on it.
  if (!ringed || !rows[*ringed][4].valid || !theta) return std::nullopt;
  const Entry& at_point = rows[*ringed][4];
  const std::string caption =
      "Tissot's indicatrix on the central meridian at latitudes 0°, 20°, 40° and 60° for each projection the model "
      "offers: each ellipse has the returned parallel scale k as its horizontal semi-axis and the meridian scale h as "
      "its vertical one (perpendicular on the central meridian), the dashed circle is scale 1, all at one scale. "
      "Right column, ringed: " +
      name + " at latitude " + mfig_fmt_num(*lat) + " on the central meridian, h = " + mfig_num6(at_point.h) +
      ", k = " + mfig_num6(at_point.k) + ". The returned values for the stated longitude are h = " + mfig_num6(*h) +
      ", k = " + mfig_num6(*k) + ", angle between them " + mfig_fmt_num(*theta) + ".";
  return figkit_model_figure(ctx, "ellipses", "Tissot ellipses along the central meridian", caption, canvas.body,
                             height);
}

}  // namespace telvar::model
