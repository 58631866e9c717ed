// The detour figure: the stated network at its stated coordinates on an equal-aspect map, the straight
// line from origin to destination dashed over it, the edges of the shortest route drawn apart from the
// others, and the returned distances and ratio in the key, the note and the caption.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawings/frame_marks.h"
#include "drawings/network_drawing.h"
#include "drawings/point_marks.h"
#include "drawings/points.h"
#include "figures/style.h"
#include "formula/v.h"
#include "kernels/network.h"
#include "network_figures.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

double edge_length(const MfigEdge& e, std::span<const double> xs, std::span<const double> ys) {
  return std::hypot(xs[e.b] - xs[e.a], ys[e.b] - ys[e.a]);
}

// The edges on a shortest route of the returned length (every such route where several tie): those whose
// ends lie at distances from the origin and to the destination that add up to it with the edge. The
// distances are the model's own, over the network the capability reads (each edge as long as its straight
// line); only nodes within the route's length of an end can lie on it, so the search stops there. None
// where the model refuses the network.
std::vector<bool> route_edges(std::span<const MfigEdge> edges, std::span<const double> xs, std::span<const double> ys,
                              std::size_t origin, std::size_t destination, double network) {
  std::vector<bool> on(edges.size(), false);
  // Relative to the route's own length: a network of tiny coordinates (all lengths under 1e-9) would
  // otherwise put every edge on the route.
  const double slack = 1e-9 * std::fabs(network);
  try {
    const V segments = list_of();
    for (const MfigEdge& e : edges)
      segments.method("append", tuple_of(V(static_cast<long long>(e.a)), V(static_cast<long long>(e.b)),
                                         V(edge_length(e, xs, ys))));
    const V graph = orv_parse_edges(segments, V(static_cast<long long>(xs.size())));
    const V cutoff(network + slack);
    const V from = orv_shortest_paths_within(graph, V(static_cast<long long>(origin)), cutoff);
    const V to = orv_shortest_paths_within(graph, V(static_cast<long long>(destination)), cutoff);
    const auto at = [](const V& distances, std::size_t i) {
      return distances[V(static_cast<long long>(i))].py().as_float();
    };
    for (std::size_t i = 0; i < edges.size(); ++i) {
      const double l = edge_length(edges[i], xs, ys);
      on[i] = std::fabs(at(from, edges[i].a) + l + at(to, edges[i].b) - network) <= slack ||
              std::fabs(at(from, edges[i].b) + l + at(to, edges[i].a) - network) <= slack;
    }
  } catch (const PyRaise&) {
    on.assign(edges.size(), false);
  }
  return on;
}

// Edges are straight between their nodes (their lengths are those distances), so one may pass over a node
// it does not join; drawn, that reads as a road through the node. The caption names each such pass.
std::string passes_note(const PlotFrame& frame, std::span<const MfigEdge> edges, std::span<const double> xs,
                        std::span<const double> ys) {
  constexpr double k_over = 4;  // pixels from the line: the dot's radius, where the line covers the dot
  std::vector<std::string> passes;
  for (const MfigEdge& e : edges) {
    const double ax = mfig_px(frame, xs[e.a]), ay = mfig_py(frame, ys[e.a]);
    const double bx = mfig_px(frame, xs[e.b]), by = mfig_py(frame, ys[e.b]);
    const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    if (!(length2 > 0)) continue;
    std::vector<std::string> over;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      if (i == e.a || i == e.b) continue;
      const double px = mfig_px(frame, xs[i]), py = mfig_py(frame, ys[i]);
      const double t = ((px - ax) * dx + (py - ay) * dy) / length2;
      if (!(t > 0 && t < 1)) continue;
      if (std::hypot(ax + t * dx - px, ay + t * dy - py) <= k_over) over.push_back(std::to_string(i));
    }
    if (!over.empty())
      passes.push_back(std::to_string(e.a) + "–" + std::to_string(e.b) + " over node" + (over.size() > 1 ? "s " : " ") +
                       mfig_join_texts(over));
  }
  if (passes.empty()) return "";
  return " Edges drawn over a node they do not join (they do not meet it there): " + mfig_join_texts(passes) + ".";
}

}  // namespace

std::optional<Figure> mfig_detour_index(FigureContext& ctx) {
  const std::optional<Coerced::Matrix> coords = engine_ctx_input_matrix(ctx, "coords");
  if (!coords) return std::nullopt;
  for (const std::vector<double>& row : *coords)
    if (row.size() != 2) return std::nullopt;
  const auto edges = mfig_parse_edges(ctx);
  const auto origin_value = mfig_answer_number(ctx, "origin");
  const auto destination_value = mfig_answer_number(ctx, "destination");
  if (!edges || !origin_value || !destination_value) return std::nullopt;
  const std::size_t n = coords->size();
  const std::size_t o = mfig_node_number(*origin_value);
  const std::size_t d = mfig_node_number(*destination_value);
  if (o >= n || d >= n) return std::nullopt;
  for (const MfigEdge& e : *edges)
    if (e.a >= n || e.b >= n) return std::nullopt;
  const auto network = engine_answer_number(*ctx.answer, "network_distance");
  const auto straight = engine_answer_number(*ctx.answer, "euclidean_distance");
  const auto detour = engine_answer_number(*ctx.answer, "detour_index");
  if (!network || !straight || !detour) return std::nullopt;

  const std::vector<double> xs = mfig_first_column(*coords);
  const std::vector<double> ys = mfig_second_column(*coords);
  std::optional<PlotFrame> frame = mfig_map_frame(xs, ys);
  if (!frame) return std::nullopt;
  // The other edges in the muted grey first, the route over them in the accent: the route that gives the
  // returned distance reads apart from roads it does not take.
  const std::vector<bool> on_route = route_edges(*edges, xs, ys, o, d, *network);
  const std::string route_label = "shortest route " + mfig_num6(*network);
  for (const bool route : {false, true})
    for (std::size_t i = 0; i < edges->size(); ++i) {
      if (on_route[i] != route) continue;
      const MfigEdge& e = (*edges)[i];
      const MfigPoint link[] = {{xs[e.a], ys[e.a]}, {xs[e.b], ys[e.b]}};
      mfig_frame_line(*frame, link, route ? 2 : 3, route ? route_label : "other edges");
    }
  const MfigPoint line[] = {{xs[o], ys[o]}, {xs[d], ys[d]}};
  mfig_frame_dashed_line(*frame, line, 0, "straight line " + mfig_num6(*straight));
  mfig_frame_dots(*frame, mfig_points_from_xy(xs, ys), 3, "");
  // Every node kept clear of the names, so that no name stands on another node; the origin and the
  // destination named first, the others then where room is left (the caption lists any left unnamed).
  for (std::size_t i = 0; i < n; ++i)
    if (mfig_drawable(*frame, xs[i], ys[i])) {
      const double px = mfig_px(*frame, xs[i]), py = mfig_py(*frame, ys[i]);
      frame->marks.push_back({px - 4, py - 4, px + 4, py + 4});
    }
  std::vector<std::size_t> order{o};
  if (d != o) order.push_back(d);
  for (std::size_t i = 0; i < n; ++i)
    if (i != o && i != d) order.push_back(i);
  std::vector<std::size_t> unnamed;
  for (const std::size_t i : order) {
    const std::string role = i == o ? " origin" : i == d ? " destination" : "";
    if (!mfig_text_at(*frame, xs[i], ys[i], 0, -10, "middle", k_legend_text, std::to_string(i) + role))
      unnamed.push_back(i);
  }
  std::sort(unnamed.begin(), unnamed.end());
  const std::string crossings = passes_note(*frame, *edges, xs, ys);
  const std::string body = mfig_frame_finish(std::move(*frame), "x", "y", "detour index " + mfig_num6(*detour));
  const std::string caption = "Nodes at the stated coordinates joined by the edges given: from node " +
                              std::to_string(o) + " to node " + std::to_string(d) +
                              " the model returns a network distance " + mfig_num6(*network) +
                              (std::find(on_route.begin(), on_route.end(), true) != on_route.end()
                                   ? " (the edges of the shortest route drawn in colour, the others grey)"
                                   : "") +
                              " against a straight-line distance " + mfig_num6(*straight) + ", a detour index of " +
                              mfig_num6(*detour) + "." + crossings + mfig_unnumbered_note(unnamed, "Nodes");
  return figkit_model_figure(ctx, "map", "Network path against the straight line", caption, body, k_canvas_height);
}

}  // namespace telvar::model
