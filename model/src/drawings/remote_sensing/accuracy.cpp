// The accuracies the model returns for a stated error matrix: per class as bars, and the matrix itself
// as a heat map beside them.
#include <algorithm>
#include <string>
#include <vector>

#include "drawings/bars.h"
#include "drawings/grids.h"
#include "drawings/plot_frame.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "remote_sensing_figures.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

// Turns the solved answer's per-class accuracies and its two totals into figures, with no further
// solve asked for here. Both figure functions read the two lists through accuracies_of, so they
// share one rule for when the lists are usable. The bar figure hands the lists on as two series,
// while the matrix figure first lays out the stated counts and then fits the accuracies into
// whatever width remains. A missing value or a size that does not match ends either function with
// no figure.
struct Accuracies {
  std::vector<double> producers;
  std::vector<double> users;
};

// Both lists of equal length; nothing when either is missing.
std::optional<Accuracies> accuracies_of(const Answer& answer) {
  std::optional<std::vector<double>> producers = figkit_value_numbers(answer.values, "producers");
  std::optional<std::vector<double>> users = figkit_value_numbers(answer.values, "users");
  // Equal lengths let the callers use one class index for both lists and test the size of
  // producers alone.
  if (!producers || !users || producers->size() != users->size()) return std::nullopt;
  return Accuracies{std::move(*producers), std::move(*users)};
}

}  // namespace

std::optional<Figure> mfig_classification_accuracy_bars(FigureContext& ctx) {
  const std::optional<Accuracies> acc = accuracies_of(*ctx.answer);
  // An empty list has nothing to draw, and more than 20 classes are refused.
  if (!acc || acc->producers.empty() || acc->producers.size() > 20) return std::nullopt;
  const std::size_t n = acc->producers.size();
  const std::optional<double> overall = engine_answer_number(*ctx.answer, "overall");
  const std::optional<double> kappa = engine_answer_number(*ctx.answer, "kappa");
  if (!overall || !kappa) return std::nullopt;
  const std::vector<std::string> classes = mfig_count_labels(n);
  const FigBarSeries series[] = {mfig_bar_series("producer's", acc->producers), mfig_bar_series("user's", acc->users)};
  const std::string note = "overall " + mfig_num6(*overall) + ", κ = " + mfig_num6(*kappa);
  const std::string caption =
      "Per-class accuracies the model returns for the stated " + std::to_string(n) + " × " + std::to_string(n) +
      " error matrix (rows: classified, columns: reference): producer's accuracy " +
      mfig_number_list_text(acc->producers) + "; user's accuracy " + mfig_number_list_text(acc->users) + "; overall " +
      mfig_num6(*overall) + ", κ = " + mfig_num6(*kappa) + ".";
  return mfig_bar_figure(ctx, "Producer's and user's accuracy by class",
                         {classes, series, {}, "class", "accuracy", note}, caption);
}

std::optional<Figure> mfig_error_matrix(FigureContext& ctx) {
  const std::optional<Grid> matrix = engine_ctx_input_matrix(ctx, "matrix");
  const std::optional<Accuracies> acc = accuracies_of(*ctx.answer);
  if (!matrix || !acc || matrix->size() > 12) return std::nullopt;
  const std::size_t k = matrix->size();
  // Rows of uneven length are refused, because the layout below uses k for both the row count and
  // the column count.
  for (const std::vector<double>& row : *matrix)
    if (row.size() != k) return std::nullopt;
  // One accuracy per matrix row is needed for the two grids to line up; accuracies_of has already
  // matched users to producers.
  if (acc->producers.size() != k) return std::nullopt;

  const double kd = static_cast<double>(k);
  // Row height: 4 classes give 62.5, capped to 60, while 12 classes give about 20.8, so the matrix
  // is never taller than 250.
  const double cell = std::min(250 / kd, 60.0);
  // Columns as wide as the counts need (every count is the input the accuracies come from), within the
  // canvas; the accuracies beside take the room left, down to the two digits a cell must hold.
  const double mw = std::min(std::max({cell, mfig_matrix_cell_width_for(*matrix), 26.0}), (k_canvas_width - 36 - 8) / kd);
  // The 90 beyond the rows is 60 above them for the headline and headers, and 30 below for the
  // column numbers.
  FigCanvas canvas{"", k_canvas_width, kd * cell + 90};
  const MfigHeatmapTexts counts =
      mfig_matrix_heatmap(canvas, 36, 60, cell, *matrix, "error matrix (input)", false, {}, mw);
  // The accuracies start 40 to the right of the matrix, which itself begins at 36.
  const double ax = kd * mw + 76;
  const Grid pairs = mfig_pair_rows(acc->producers, acc->users, 0, k);
  // Each of the two columns takes the width its numbers need or half the room left, whichever is
  // less, but is never narrower than a cell is high.
  const double c2w = std::max(cell, std::min(mfig_matrix_cell_width_for(pairs), (canvas.width - 8 - ax) / 2));
  // The lower bound of cell can push the pair past the canvas when little room is left, so the fit
  // is tested again here, along with the width a value such as 0.88 needs.
  const bool beside = ax + 2 * c2w <= canvas.width - 8 && c2w >= mfig_matrix_cell_width_for(Grid{{0.88}});
  // Stays zero when the accuracies are not drawn, so the caption's hidden count covers only cells
  // that were attempted.
  std::size_t accuracies_hidden = 0;
  if (beside) {
    accuracies_hidden = mfig_matrix_heatmap(canvas, ax, 60, cell, pairs, "", false, {}, c2w).hidden;
    figkit_text_in_bounds(canvas, ax + c2w / 2, 52, "middle", k_legend_text, "prod.");
    figkit_text_in_bounds(canvas, ax + 1.5 * c2w, 52, "middle", k_legend_text, "user's");
  }
  for (std::size_t i = 0; i < k; ++i) {
    // Row numbers step by cell and column numbers by mw, since a column may be wider than a row is
    // high.
    const double mid = (static_cast<double>(i) + 0.5) * cell;
    figkit_text_in_bounds(canvas, 28, 60 + mid + 5, "end", k_legend_text, std::to_string(i + 1));
    figkit_text_in_bounds(canvas, 36 + (static_cast<double>(i) + 0.5) * mw, kd * cell + 78, "middle", k_legend_text,
                          std::to_string(i + 1));
  }
  const std::optional<double> overall = engine_answer_number(*ctx.answer, "overall");
  const std::optional<double> kappa = engine_answer_number(*ctx.answer, "kappa");
  // Leaving this late is harmless: the canvas is local and is simply dropped.
  if (!overall || !kappa) return std::nullopt;
  figkit_text_in_bounds(canvas, 16, 22, "start", k_bold_text,
                        "overall " + mfig_num6(*overall) + ", κ = " + mfig_num6(*kappa));
  const std::string hidden =
      mfig_hidden_note(counts.hidden, "counts") + mfig_hidden_note(accuracies_hidden, "accuracies");
  const std::string caption =
      "The stated " + std::to_string(k) + " × " + std::to_string(k) +
      " error matrix as a heat map (rows: classified, columns: reference; shaded by its largest count)" +
      (beside ? " beside the producer's and user's accuracies the model returns for each class ("
              : "; the producer's and user's accuracies the model returns for each class, too wide to stand beside it "
                "and drawn as bars in the other figure, are ") +
      mfig_number_list_text(acc->producers) + "; " + mfig_number_list_text(acc->users) + (beside ? ")" : "") +
      "; overall " + mfig_num6(*overall) + ", κ = " + mfig_num6(*kappa) + "." + hidden;
  return figkit_model_figure(ctx, "matrix", beside ? "The error matrix and the per-class accuracies" : "The error matrix", caption, canvas.body,
                             canvas.height);
}

}  // namespace telvar::model
