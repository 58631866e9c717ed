// The group counts and totals that the segregation indices are computed from, with each unit's share.
#include <string>
#include <vector>

#include "drawings/bars.h"
#include "drawings/grids.h"
#include "drawings/plot_frame.h"
#include "solve/figure_context.h"
#include "urban_figures.h"

namespace telvar::model {

std::optional<Figure> mfig_segregation_shares(FigureContext& ctx) {
  const std::optional<std::vector<double>> x = engine_ctx_input_vector(ctx, "x");
  const std::optional<std::vector<double>> t = engine_ctx_input_vector(ctx, "t");
  // The share loop below indexes t by x's positions, so unequal lengths have to be turned away
  // before it; a missing, empty or over-long input gives no figure.
  if (!x || !t || x->size() != t->size() || x->empty() || x->size() > 24) return std::nullopt;
  const std::vector<std::string> units = mfig_count_labels(x->size());
  const FigBarSeries series[] = {mfig_bar_series("total population t", *t), mfig_bar_series("group count x", *x)};
  const std::vector<NamedNumber> outputs = mfig_numeric_outputs(ctx.answer->values);

  std::vector<std::string> shares;
  // A group of 30 in a total of 120 gives 100 * 30 / 120 = 25, written with a percent sign. A
  // total of zero, below zero or NaN fails the comparison and gives a dash, so nothing is divided
  // by zero and the list still has one entry per unit.
  for (std::size_t i = 0; i < x->size(); ++i)
    shares.push_back((*t)[i] > 0 ? mfig_num4(100 * (*x)[i] / (*t)[i]) + " %" : "-");
  const std::string caption = "Group count x = " + mfig_number_list_text(*x) +
                              " within totals t = " + mfig_number_list_text(*t) + " in each areal unit (shares " +
                              fig_join(shares, ", ") + "). The model returns " + mfig_named_numbers_text(outputs, 6) +
                              ".";
  // Any key other than the evenness one takes the second title, so a further id routed to this
  // builder would need its own case here.
  const std::string_view title = ctx.key == "orv_segregation_evenness" ? "Group shares behind the evenness indices"
                                                                       : "Group shares behind isolation and exposure";
  return mfig_bar_figure(ctx, title, {units, series, {}, "areal unit", "population", ""}, caption);
}

}  // namespace telvar::model
