// The autocorrelation networks the dispatcher draws itself: the units y on a ring and the pairs the
// stated weights link, coloured and labelled by what each statistic looks at. Nothing is re-solved; the
// join counts are recounted from the inputs and drawn only when they agree with the answer.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "drawings/network_drawing.h"
#include "figures/style.h"
#include "figures/values.h"
#include "solve/figure_context.h"
#include "spatial_statistics_figures.h"

namespace telvar::model {

namespace {

constexpr std::size_t k_ring_nodes_max = 24;
// The most units whose local Gi labels carry their values beside their z-scores.
constexpr std::size_t k_gi_values_shown_max = 12;

struct Units {
  std::vector<double> y;
  Coerced::Matrix W;
  double mean = 0;
  NetworkLayout layout;
  std::vector<std::pair<std::size_t, std::size_t>> links;  // i < j, i ascending, then j
};

std::optional<Units> read_units(const FigureContext& ctx) {
  auto y = engine_ctx_input_vector(ctx, "y");
  auto W = engine_ctx_input_matrix(ctx, "W");
  if (!y || !W) return std::nullopt;
  const std::size_t n = y->size();
  if (n < 2 || n > k_ring_nodes_max || W->size() != n) return std::nullopt;
  for (const std::vector<double>& row : *W)
    if (row.size() != n) return std::nullopt;
  Units u{std::move(*y), std::move(*W), 0, mfig_ring_layout(n, k_canvas_width, 420, {260, 217}, 135), {}};
  u.mean = std::accumulate(u.y.begin(), u.y.end(), 0.0) / static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (u.W[i][j] != 0 || u.W[j][i] != 0) u.links.emplace_back(i, j);
  return u;
}

std::string unit(std::size_t i) { return std::to_string(i + 1); }

// The digits the nodes' values are written with: 4, or as many as keep different values apart (1,000.003
// beside 1,000 at 4 digits would read as equal, and as on the wrong side of the mean).
unsigned value_digits(std::span<const double> y) {
  std::vector<std::pair<std::string, double>> texts;
  for (const double v : y) texts.emplace_back(mfig_num4(v), v);
  std::sort(texts.begin(), texts.end());
  for (std::size_t i = 1; i < texts.size(); ++i)
    if (texts[i].first == texts[i - 1].first && texts[i].second != texts[i - 1].second) return mfig_apart_digits(y);
  return 4;
}

std::string_view above_or_below(const Units& u, std::size_t i) {
  return u.y[i] >= u.mean ? k_dot_colours.accent(0) : k_dot_colours.accent(2);
}

constexpr MfigKeyView k_mean_keys[] = {{k_dot_colours.accent(0), "above the mean"},
                                       {k_dot_colours.accent(2), "below the mean"}};

}  // namespace

std::optional<Figure> mfig_general_g_network(FigureContext& ctx) {
  std::optional<Units> u = read_units(ctx);
  if (!u) return std::nullopt;
  const auto G = engine_answer_number(*ctx.answer, "G");
  const auto EG = engine_answer_number(*ctx.answer, "EG");
  const auto VG = engine_answer_number(*ctx.answer, "VG");
  const auto z = engine_answer_number(*ctx.answer, "z_norm");
  if (!G || !EG || !VG || !z) return std::nullopt;
  // G and its expectation with the digits that keep them apart: the verdict below rests on their order.
  const double pair[] = {*G, *EG};
  const unsigned apart = mfig_apart_digits(pair);
  for (const auto& [i, j] : u->links) mfig_network_edge(u->layout, i, j, k_line_colours.muted(), "");
  const unsigned digits = value_digits(u->y);
  for (std::size_t i = 0; i < u->y.size(); ++i)
    mfig_network_node_marked(u->layout, i, above_or_below(*u, i), false, unit(i) + ": " + mfig_num(u->y[i], digits));
  mfig_network_node(u->layout, k_mean_keys);
  const std::string caption = "Units with values y = " + mfig_number_list_text(u->y) +
                              " linked by the stated weights (a layout without meaning). The model returns General G = " +
                              mfig_num(*G, apart) + " against its expectation " + mfig_num(*EG, apart) + " (variance " +
                              fig_answer_number_text(*VG) + ", z = " + fig_answer_number_text(*z) + "): " +
                              (*G > *EG ? "high values cluster" : "low values cluster") + ".";
  return figkit_model_figure(ctx, "network", "Clustering of high values: General G", caption, u->layout.body, 420);
}

std::optional<Figure> mfig_gearys_c_network(FigureContext& ctx) {
  std::optional<Units> u = read_units(ctx);
  if (!u) return std::nullopt;
  const auto C = engine_answer_number(*ctx.answer, "C");
  const auto z_norm = engine_answer_number(*ctx.answer, "z_norm");
  const auto z_rand = engine_answer_number(*ctx.answer, "z_rand");
  if (!C || !z_norm || !z_rand) return std::nullopt;
  for (const auto& [i, j] : u->links) {
    const double d = u->y[i] - u->y[j];
    // A square past the largest double is written as the square of the difference.
    const std::string square = std::isfinite(d * d) ? mfig_num4(d * d) : "(" + mfig_num4(std::fabs(d)) + ")²";
    mfig_network_edge(u->layout, i, j, k_line_colours.muted(), "Δ² = " + square);
  }
  const unsigned digits = value_digits(u->y);
  const auto label_nodes = [&](NetworkLayout& layout) {
    for (std::size_t i = 0; i < u->y.size(); ++i)
      mfig_network_node_marked(layout, i, above_or_below(*u, i), false, unit(i) + ": y = " + mfig_num(u->y[i], digits));
  };
  // The squares first, the nodes' labels moving off them; kept where no leader drawn after strikes one.
  // Else the nodes' labels first and the squares off them and their leaders; else no squares at all.
  NetworkLayout squares_first = u->layout;
  bool squares_written = mfig_network_edge_labels_clear(squares_first);
  if (squares_written) {
    const std::size_t edges = squares_first.edge_lines.size();
    label_nodes(squares_first);
    for (std::size_t k = edges; k < squares_first.edge_lines.size(); ++k)
      for (const MfigBox& b : squares_first.edge_labels)
        squares_written = squares_written &&
                          !fig_segment_crosses(squares_first.edge_lines[k], b.left + 4, b.top, b.right - 4, b.bottom);
  }
  if (squares_written) {
    u->layout = std::move(squares_first);
  } else {
    label_nodes(u->layout);
    squares_written = mfig_network_edge_labels_clear(u->layout);
  }
  mfig_network_node(u->layout, k_mean_keys);
  const std::string caption =
      "The " + std::to_string(u->y.size()) + " units y = " + mfig_number_list_text(u->y) +
      " as a network of their neighbour links (W; a layout without meaning); " +
      (squares_written ? std::string("on each link the squared difference of the two values (from the inputs). ")
                       : std::string("the squared differences of linked values are not written: the links are too "
                                     "many for them to stand clear of one another. ")) +
      "Geary's C compares these with the overall variance; the model returns "
      "C = " + mfig_num6(*C) + " (" + (*C < 1 ? "below 1: neighbours are alike" : "above 1: neighbours differ") +
      "), z = " + mfig_num6(*z_norm) + " under normality, " + mfig_num6(*z_rand) + " under randomisation.";
  return figkit_model_figure(ctx, "network", "Neighbour differences behind Geary's C", caption, u->layout.body, 420);
}

std::optional<Figure> mfig_local_gi_network(FigureContext& ctx) {
  std::optional<Units> u = read_units(ctx);
  if (!u) return std::nullopt;
  const std::size_t n = u->y.size();
  const auto Gs = figkit_value_numbers(ctx.answer->values, "Gs");
  const auto Zs = figkit_value_numbers(ctx.answer->values, "Zs");
  if (!Gs || !Zs || Gs->size() != n || Zs->size() != n) return std::nullopt;
  for (const auto& [i, j] : u->links) mfig_network_edge(u->layout, i, j, k_line_colours.muted(), "");
  const unsigned digits = value_digits(u->y);
  // Past a dozen units, labels with both numbers crowd the ring: they fall inside it, over the links and
  // each other's leaders, far from their discs. There a node shows its z only; its y is in the caption.
  const bool values_shown = n <= k_gi_values_shown_max;
  for (std::size_t i = 0; i < n; ++i) {
    const double z = (*Zs)[i];
    const std::string_view cls = z > 1.96    ? k_dot_colours.accent(0)
                                 : z < -1.96 ? k_dot_colours.accent(2)
                                             : k_dot_colours.muted();
    mfig_network_node_marked(u->layout, i, cls, false,
                             unit(i) + ": " + (values_shown ? "y=" + mfig_num(u->y[i], digits) + ", " : "") + "z=" +
                                 mfig_num6(z));
  }
  constexpr MfigKeyView keys[] = {{k_dot_colours.accent(0), "hot spot, z > 1.96"},
                                  {k_dot_colours.accent(2), "cold spot, z < −1.96"},
                                  {k_dot_colours.muted(), "neither"}};
  mfig_network_node(u->layout, keys);
  const std::string statistic = engine_ctx_input_text(ctx, "statistic").value_or("");
  const std::string caption =
      "Local Getis-Ord statistics (" + statistic + ") on the units with values y = " + mfig_number_list_text(u->y) +
      " linked by W (a layout without meaning): each node shows " +
      (values_shown ? "its value and " : "") +
      "the z-score the model returns, coloured hot (z > 1.96) or cold (z < −1.96); returned G values: " +
      mfig_number_list_text(*Gs) + ".";
  return figkit_model_figure(ctx, "network", "Hot and cold spots: local Gi", caption, u->layout.body, 420);
}

std::optional<Figure> mfig_join_counts_network(FigureContext& ctx) {
  std::optional<Units> u = read_units(ctx);
  if (!u) return std::nullopt;
  const auto black = [&](std::size_t i) { return u->y[i] != 0; };  // exact: 1e-13 is black
  double bb = 0, bw = 0, ww = 0;
  for (const auto& [i, j] : u->links) {
    if (black(i) && black(j)) {
      mfig_network_edge(u->layout, i, j, k_line_colours.accent(0), "BB");
      ++bb;
    } else if (!black(i) && !black(j)) {
      mfig_network_edge(u->layout, i, j, k_line_colours.accent(1), "WW");
      ++ww;
    } else {
      mfig_network_edge(u->layout, i, j, k_line_colours.accent(2), "BW");
      ++bw;
    }
  }
  const auto BB = engine_answer_number(*ctx.answer, "BB");
  const auto BW = engine_answer_number(*ctx.answer, "BW");
  const auto WW = engine_answer_number(*ctx.answer, "WW");
  const auto J = engine_answer_number(*ctx.answer, "J");
  // The links drawn must be the joins the model counted.
  if (!BB || !BW || !WW || !J || *BB != bb || *BW != bw || *WW != ww) return std::nullopt;
  mfig_network_edge_labels(u->layout);
  for (std::size_t i = 0; i < u->y.size(); ++i)
    mfig_network_node_marked(u->layout, i, black(i) ? k_black_node_class : k_white_node_class, true,
                             unit(i) + ": " + (black(i) ? "B" : "W"));
  constexpr MfigKeyView keys[] = {{k_black_node_class, "B (1)"}, {k_white_node_class, "W (0)"}};
  mfig_network_node(u->layout, keys);
  const std::string caption =
      "Binary map y = " + mfig_number_list_text(u->y) +
      " (1 = black B, 0 = white W) on the links of the stated weights (a layout without meaning); each link is "
      "labelled with the kind of join it is. The model counts BB = " + mfig_num6(bb) + ", BW = " + mfig_num6(bw) +
      ", WW = " + mfig_num6(ww) + " of J = " + mfig_num6(*J) + " joins.";
  return figkit_model_figure(ctx, "network", "Join counts on a binary map", caption, u->layout.body, 420);
}

}  // namespace telvar::model
