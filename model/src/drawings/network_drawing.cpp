#include "network_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "figures/document.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "solve/figure_context.h"

namespace telvar::model {

NetworkLayout mfig_ring_layout(std::size_t n, double width, double height, MfigPoint centre, double radius) {
  NetworkLayout layout;
  layout.width = width;
  layout.height = height;
  layout.centre = centre;
  const double step = 2 * std::numbers::pi / static_cast<double>(n);
  const double turn = n % 2 == 0 ? std::numbers::pi / static_cast<double>(n) : 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double theta = step * static_cast<double>(i) - std::numbers::pi / 2 + turn;
    layout.positions.push_back({centre.x + radius * std::cos(theta), centre.y + radius * std::sin(theta)});
  }
  return layout;
}

namespace {

std::optional<std::size_t> node_number(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::size_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
    if (n > k_edge_node_max) return std::nullopt;  // before it could overflow
  }
  return n;
}

// Boxes that only touch (within a pixel, less than the error of the width estimates) do not overlap.
constexpr double k_label_gap = 10;

bool overlaps_any(const MfigBox& box, std::span<const MfigBox> others) {
  return std::any_of(others.begin(), others.end(), [&](const MfigBox& o) {
    return box.left < o.right - 1 && o.left < box.right - 1 && box.top < o.bottom - 1 && o.top < box.bottom - 1;
  });
}

}  // namespace

std::optional<std::vector<MfigEdge>> mfig_parse_edges(const FigureContext& ctx) {
  const std::optional<Coerced> edges = engine_ctx_input(ctx, "edges");
  if (!edges || edges->kind() != CoercedKind::Edges || edges->as_edges().empty()) return std::nullopt;
  std::vector<MfigEdge> out;
  for (const CoercedEdge& e : edges->as_edges()) {
    const auto a = node_number(e.from);
    const auto b = node_number(e.to);
    if (!a || !b) return std::nullopt;
    out.push_back({*a, *b, e.weight});
  }
  return out;
}

void mfig_network_edge(NetworkLayout& layout, std::size_t a, std::size_t b, std::string_view class_name,
                       std::string_view label) {
  const MfigPoint p = layout.positions[a];
  const MfigPoint q = layout.positions[b];
  layout.body += "<path class=\"";
  layout.body += class_name;
  fig_fragment(layout.body, "\" d=\"M{},{} L{},{}\"/>", {p.x, p.y, q.x, q.y});
  layout.edge_lines.push_back({p.x, p.y, q.x, q.y});
  if (!label.empty()) layout.pending_edge_labels.emplace_back(layout.edge_lines.size() - 1, std::string(label));
}

void mfig_network_edge_labels(NetworkLayout& layout) {
  // The node discs with room for a ring round them.
  std::vector<std::array<double, 4>> taken;
  for (const MfigPoint& d : layout.positions) taken.push_back({d.x - 15, d.y - 15, d.x + 15, d.y + 15});
  // And the node labels of a figure that wrote them first.
  for (const MfigBox& b : layout.node_labels) taken.push_back({b.left, b.top, b.right, b.bottom});
  for (const auto& [edge, label] : layout.pending_edge_labels) {
    const double hw = fig_text_width(label, k_legend_font) / 2;
    const auto [cx, cy] = figkit_beside_segment(layout.edge_lines[edge], hw, 6.5, layout.edge_lines, taken);
    // A space's width between two numbers side by side, so that "49" and "8" never read as "498".
    taken.push_back({cx - hw - 4, cy - 6.5, cx + hw + 4, cy + 6.5});
    layout.edge_labels.push_back({cx - hw - 4, cy - 6.5, cx + hw + 4, cy + 6.5});
    figkit_text_in_bounds(layout, cx, cy + 3.4, "middle", k_legend_text, label);
  }
  layout.pending_edge_labels.clear();
}

void mfig_network_node_marked(NetworkLayout& layout, std::size_t i, std::string_view class_name, bool ring,
                              std::string_view label) {
  const MfigPoint p = layout.positions[i];
  if (ring)
    fig_fragment(layout.body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"15\"/>", {p.x, p.y}, {k_outline_class});
  layout.body += "<circle class=\"";
  layout.body += class_name;
  fig_fragment(layout.body, "\" cx=\"{}\" cy=\"{}\" r=\"10\"/>", {p.x, p.y});

  const double dx = p.x - layout.centre.x;
  const double dy = p.y - layout.centre.y;
  const double length = std::max(std::hypot(dx, dy), 1e-9);
  const double ux = dx / length;
  const double uy = dy / length;
  const std::string_view outwards = ux > 0.3 ? "start" : ux < -0.3 ? "end" : "middle";

  const std::size_t cut = label.find(" (");
  const std::string_view first = label.substr(0, cut);
  const std::string_view second = cut == std::string_view::npos ? std::string_view{} : label.substr(cut + 1);
  const double w = std::max(fig_text_width(first, k_bold_font), fig_text_width(second, k_bold_font));
  double ty = p.y + 22 * uy + 5;
  if (!second.empty() && uy < -0.3) ty -= 15;

  struct Placed {
    std::string_view anchor;
    double x = 0;
    double y = 0;
    MfigBox box;
  };
  // The text kept on the canvas: its left edge at 6 or more and its right edge at 514 or less; in y from
  // the top of the capitals to the foot of the descenders.
  const auto place = [&](std::string_view anchor, double tx, double y) {
    const double left = anchor == "start" ? tx : anchor == "end" ? tx - w : tx - w / 2;
    const double shift = left < 6 ? 6 - left : left + w > 514 ? 514 - (left + w) : 0.0;
    return Placed{anchor, tx + shift, y, {left + shift, y - 9.5, left + shift + w, y + (second.empty() ? 3 : 18)}};
  };
  std::vector<MfigBox> taken = layout.node_labels;
  taken.insert(taken.end(), layout.edge_labels.begin(), layout.edge_labels.end());
  for (const MfigPoint& d : layout.positions) taken.push_back({d.x - 10, d.y - 10, d.x + 10, d.y + 10});
  // A reader pairs a label with the disc nearest to it, from its edge and from its middle: a long text that
  // ends by its own disc while it runs under the next one reads as that one's ("8: demand 40" under node 9).
  const auto nearest_own = [&](const Placed& a) {
    // The gap from the text to a disc's square, and from its middle to the disc's centre.
    const auto disc_gap = [&](const MfigPoint& q) {
      return std::hypot(std::max({0.0, a.box.left - q.x - 10, q.x - 10 - a.box.right}),
                        std::max({0.0, a.box.top - q.y - 10, q.y - 10 - a.box.bottom}));
    };
    const double mx = (a.box.left + a.box.right) / 2, my = (a.box.top + a.box.bottom) / 2;
    const double own = disc_gap(p), own_middle = std::hypot(mx - p.x, my - p.y);
    for (std::size_t k = 0; k < layout.positions.size(); ++k)
      if (k != i && (disc_gap(layout.positions[k]) <= own + 1 ||
                     std::hypot(mx - layout.positions[k].x, my - layout.positions[k].y) <= own_middle))
        return false;
    return true;
  };
  // The key row along the bottom (its discs' tops 22 px above the foot, its texts' a little lower) and the
  // canvas's top edge bound every place, the last resort too.
  const auto inside = [&](const Placed& a) { return a.box.bottom <= layout.height - 24 && a.box.top >= 2; };
  const auto crossings = [&](const Placed& a) {
    return std::count_if(layout.edge_lines.begin(), layout.edge_lines.end(), [&](const auto& e) {
      return fig_segment_crosses(e, a.box.left + 1, a.box.top + 1, a.box.right - 1, a.box.bottom - 1);
    });
  };
  // The leader a place far from its disc needs (the disc's rim to the text's nearest point), if any.
  const auto leader_of = [&](const MfigBox& box) -> std::optional<std::array<double, 4>> {
    const double nx = std::clamp(p.x, box.left, box.right), ny = std::clamp(p.y, box.top, box.bottom);
    const double reach = std::hypot(nx - p.x, ny - p.y);
    if (!(reach - 10 > 12)) return std::nullopt;  // the text's own height: the usual gap outwards is 12
    return std::array<double, 4>{p.x + 10 * (nx - p.x) / reach, p.y + 10 * (ny - p.y) / reach, nx, ny};
  };
  // A leader that passes through another label (a node's or an edge's weight) or another disc ties the
  // wrong texts together.
  const auto leader_clear = [&](const Placed& a) {
    const std::optional<std::array<double, 4>> leader = leader_of(a.box);
    if (!leader) return true;
    const std::size_t own = layout.node_labels.size() + layout.edge_labels.size() + i;
    for (std::size_t k = 0; k < taken.size(); ++k)
      if (k != own && fig_segment_crosses(*leader, taken[k].left, taken[k].top, taken[k].right, taken[k].bottom))
        return false;
    return true;
  };
  // A place is free off the discs, the labels before and the edges (a text crossed by an edge hides both),
  // nearest its own disc, reached by a leader through nothing else, and with a few pixels' air above the
  // key row.
  const auto free = [&](const Placed& a) {
    return !overlaps_any(a.box, taken) && nearest_own(a) && a.box.bottom <= layout.height - 28 && inside(a) &&
           crossings(a) == 0 && leader_clear(a);
  };

  Placed at = place(outwards, p.x + 22 * ux, ty);
  const MfigBox disc{p.x - 10, p.y - 10, p.x + 10, p.y + 10};
  // Outwards along the radius a line at a time; else rows above and below the disc, the text beside it,
  // over it or kept on the canvas, nearest first; else inside the ring up and down in turn by a few
  // pixels. The first place free of everything wins; else the first free of discs and labels.
  std::vector<Placed> places;
  if (!overlaps_any(at.box, {&disc, 1}))
    for (int k = 0; k <= 4; ++k) places.push_back(place(outwards, p.x + (22 + 16.0 * k) * ux, ty + 16.0 * k * uy));
  const double lift = second.empty() ? 0 : 15;
  for (double row = 0; row <= 96; row += 6)
    for (const double y : {p.y - 14 - 1.5 - row - lift, p.y + 14 + 9.5 + row})
      for (const auto& [anchor, x] : {std::pair<std::string_view, double>{"middle", p.x}, {"end", p.x + 10}, {"start", p.x - 10}})
        places.push_back(place(anchor, x, y));
  // Beside the disc a row or two up and down, the side away from the centre first.
  for (double row = 0; row <= 32; row += 8)
    for (const double y : {p.y + 4.5 - row, p.y + 4.5 + row})
      for (const auto& [anchor, x] : ux >= 0 ? std::array<std::pair<std::string_view, double>, 2>{{{"start", p.x + 14}, {"end", p.x - 14}}}
                                             : std::array<std::pair<std::string_view, double>, 2>{{{"end", p.x - 14}, {"start", p.x + 14}}})
        places.push_back(place(anchor, x, y));
  const Placed inward = place(outwards == "start" ? "end" : outwards == "end" ? "start" : "middle", p.x - 22 * ux, ty);
  for (int k = 0; k <= 24; ++k) places.push_back(place(inward.anchor, inward.x, ty + (k % 2 == 0 ? 4.0 : -4.0) * ((k + 1) / 2)));
  std::erase_if(places, [&](const Placed& a) { return !inside(a); });
  // The places that need no leader first: a leader takes room that the labels of the discs next to it
  // need, and a later label put on it reads as neither's.
  std::stable_partition(places.begin(), places.end(), [&](const Placed& a) { return !leader_of(a.box); });
  auto found = std::find_if(places.begin(), places.end(), free);
  // Else off the discs and labels, nearest its own disc and struck by the fewest lines.
  if (found == places.end()) {
    std::ptrdiff_t fewest = 0;
    for (auto it = places.begin(); it != places.end(); ++it) {
      if (overlaps_any(it->box, taken) || !nearest_own(*it)) continue;
      // A leader through another label counts as much as a line through this one.
      const std::ptrdiff_t struck = crossings(*it) + (leader_clear(*it) ? 0 : 1);
      if (found == places.end() || struck < fewest) {
        found = it;
        fewest = struck;
      }
    }
  }
  if (found == places.end())
    found = std::find_if(places.begin(), places.end(), [&](const Placed& a) { return !overlaps_any(a.box, taken); });
  if (found != places.end()) {
    at = *found;
  } else if (!places.empty()) {
    // Crowded all round: the place that covers the least of the discs and labels themselves, then of
    // the gaps kept round the labels.
    std::vector<MfigBox> tight = taken;
    for (std::size_t k = 0; k < layout.node_labels.size(); ++k)
      tight[k] = {tight[k].left + k_label_gap, tight[k].top + 1, tight[k].right - k_label_gap, tight[k].bottom - 1};
    const auto area_over = [](const MfigBox& a, std::span<const MfigBox> boxes) {
      double area = 0;
      for (const MfigBox& o : boxes)
        area += std::max(0.0, std::min(a.right, o.right) - std::max(a.left, o.left)) *
                std::max(0.0, std::min(a.bottom, o.bottom) - std::max(a.top, o.top));
      return area;
    };
    const auto covered = [&](const Placed& a) { return 1000 * area_over(a.box, tight) + area_over(a.box, taken); };
    at = *std::min_element(places.begin(), places.end(),
                           [&](const Placed& a, const Placed& b) { return covered(a) < covered(b); });
  }
  // Two spaces' width on each side: labels of words and numbers ("8: → 7, 8" beside "7 facility") need
  // more than a space between them to read as two.
  // A pixel above and below, for the overlap test forgives a pixel of touching.
  layout.node_labels.push_back({at.box.left - k_label_gap, at.box.top - 1, at.box.right + k_label_gap, at.box.bottom + 1});
  // Where every place near its disc lies on a line (a dense ring with chords), the text gets a plate in the
  // card's colour over the lines drawn so far, so that none strikes it through; later leaders keep off it.
  if (crossings(at) > 0) figkit_value_plate(layout.body, {at.box.left - 2, at.box.top - 1, at.box.right + 2, at.box.bottom + 1});
  figkit_text_in_bounds(layout, at.x, at.y, at.anchor, k_bold_text, first);
  if (!second.empty()) figkit_text_in_bounds(layout, at.x, at.y + 15, at.anchor, k_legend_text, second);
  // A label that had to go farther from its disc than its own height is tied to it by a leader.
  if (const std::optional<std::array<double, 4>> leader = leader_of(at.box)) {
    fig_fragment(layout.body, "<line class=\"{c}\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>",
                 {(*leader)[0], (*leader)[1], (*leader)[2], (*leader)[3]}, {k_leader_class});
    // A later label keeps off the leader as off an edge: struck through, it reads as neither's.
    layout.edge_lines.push_back(*leader);
  }
}

void mfig_network_node(NetworkLayout& layout, std::span<const MfigKeyView> entries) {
  double x = 16;
  for (const auto& [class_name, label] : entries) {
    layout.body += "<circle class=\"";
    layout.body += class_name;
    fig_fragment(layout.body, "\" cx=\"{}\" cy=\"{}\" r=\"6\"/>", {x + 6, layout.height - 16});
    figkit_text_in_bounds(layout, x + 16, layout.height - 12, "start", k_legend_text, label);
    x += fig_text_width(label, k_legend_font) + 30;
  }
}

std::optional<std::vector<std::size_t>> mfig_node_indices(std::span<const double> values, std::size_t n) {
  std::vector<std::size_t> out;
  for (const double v : values) {
    if (!(v >= 0) || !(v < static_cast<double>(n))) return std::nullopt;
    out.push_back(static_cast<std::size_t>(v));
  }
  return out;
}

std::optional<std::size_t> mfig_argmax(std::size_t n, std::span<const double> values) {
  if (n == 0) return std::nullopt;
  std::size_t best = 0;
  for (std::size_t i = 1; i < n; ++i)
    if (!(values[i] < values[best])) best = i;
  return best;
}

std::vector<std::string> mfig_node_value_texts(std::span<const double> values, std::size_t first) {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < values.size(); ++k)
    out.push_back("node " + std::to_string(first + k) + " " + mfig_num6(values[k]));
  return out;
}

std::vector<MfigKey> mfig_facility_keys(std::span<const std::size_t> facilities,
                                        std::span<const std::string_view> classes, std::size_t first,
                                        std::size_t most) {
  std::vector<MfigKey> out;
  for (std::size_t k = 0; k < std::min(facilities.size(), most); ++k)
    out.push_back({std::string(classes[(first + k) % classes.size()]),
                   "served by facility " + std::to_string(facilities[k])});
  return out;
}

std::vector<MfigKeyView> mfig_key_entries_view(std::span<const MfigKey> keys) {
  std::vector<MfigKeyView> out;
  for (const MfigKey& k : keys) out.emplace_back(k.class_name, k.label);
  return out;
}

std::size_t mfig_node_number(double value) {
  if (!(value > 0)) return 0;
  return value < 1e15 ? static_cast<std::size_t>(value) : static_cast<std::size_t>(1e15);  // far beyond any node
}

std::string mfig_join_texts(std::span<const std::string> texts) {
  std::string out;
  for (const std::string& t : texts) {
    if (!out.empty()) out += ", ";
    out += t;
  }
  return out;
}

}  // namespace telvar::model
