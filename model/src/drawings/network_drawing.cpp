#include "network_drawing.h"

#include <algorithm>
#include <limits>
#include <array>
#include <cmath>
#include <numbers>

#include "figures/document.h"
#include "figures/plot_kit.h"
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

// A node's disc, and the ring that marks a chosen node round it.
constexpr double k_disc_radius = 10;
constexpr double k_ring_radius = 15;
// The air kept on each side of a node label: two spaces' width.
constexpr double k_label_gap = 10;

// Boxes that only touch (within a pixel, less than the error of the width estimates) do not overlap.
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

namespace {

struct EdgeLabelPlace {
  double cx = 0, cy = 0, hw = 0;
  std::size_t edge = 0;
  bool on_taken = false;  // on a disc or a label before it: no free place was found
};

double segment_distance(const std::array<double, 4>& s, double x, double y) {
  const double dx = s[2] - s[0], dy = s[3] - s[1], length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(((x - s[0]) * dx + (y - s[1]) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(s[0] + t * dx - x, s[1] + t * dy - y);
}

// Where each waiting edge label goes: its centre and half width, beside its edge.
std::vector<EdgeLabelPlace> edge_label_places(const NetworkLayout& layout) {
  // The node discs with room for a ring round them.
  std::vector<std::array<double, 4>> taken;
  for (const MfigPoint& d : layout.positions)
    taken.push_back({d.x - k_ring_radius, d.y - k_ring_radius, d.x + k_ring_radius, d.y + k_ring_radius});
  // And the node labels of a figure that wrote them first.
  for (const MfigBox& b : layout.node_labels) taken.push_back({b.left, b.top, b.right, b.bottom});
  std::vector<EdgeLabelPlace> places;
  for (const auto& [edge, label] : layout.pending_edge_labels) {
    const double hw = fig_text_width(label, k_legend_font) / 2;
    const auto [cx, cy] = figkit_beside_segment(layout.edge_lines[edge], hw, 6.5, layout.edge_lines, taken);
    const bool on_taken = std::any_of(taken.begin(), taken.end(), [&](const std::array<double, 4>& b) {
      return fig_boxes_overlap({cx - hw, cy - 6.5, cx + hw, cy + 6.5}, b);
    });
    // A space's width between two numbers side by side, so that "49" and "8" never read as "498".
    taken.push_back({cx - hw - 4, cy - 6.5, cx + hw + 4, cy + 6.5});
    places.push_back({cx, cy, hw, edge, on_taken});
  }
  return places;
}

void write_edge_labels(NetworkLayout& layout, std::span<const EdgeLabelPlace> places) {
  for (std::size_t k = 0; k < places.size(); ++k) {
    const EdgeLabelPlace& p = places[k];
    layout.edge_labels.push_back({p.cx - p.hw - 4, p.cy - 6.5, p.cx + p.hw + 4, p.cy + 6.5});
    figkit_plate_if_struck(layout.body, layout.edge_lines, p.cx, p.cy, p.hw);
    figkit_text_in_bounds(layout, p.cx, p.cy + 3.4, "middle", k_legend_text, layout.pending_edge_labels[k].second);
  }
  layout.pending_edge_labels.clear();
}

}  // namespace

void mfig_network_edge_labels(NetworkLayout& layout) { write_edge_labels(layout, edge_label_places(layout)); }

bool mfig_network_edge_labels_clear(NetworkLayout& layout) {
  const std::vector<EdgeLabelPlace> places = edge_label_places(layout);
  // Clear: off every line, and beside its own edge, nearer to it than to any other line and no farther
  // than the places beside it reach (a label moved a text's width along reads as another edge's).
  const bool clear = std::none_of(places.begin(), places.end(), [&](const EdgeLabelPlace& p) {
    const double own = segment_distance(layout.edge_lines[p.edge], p.cx, p.cy);
    return p.on_taken || own > p.hw + 6.5 + 17 ||
           std::any_of(layout.edge_lines.begin(), layout.edge_lines.end(), [&](const std::array<double, 4>& line) {
             return fig_segment_crosses(line, p.cx - p.hw, p.cy - 6.5, p.cx + p.hw, p.cy + 6.5) ||
                    (line != layout.edge_lines[p.edge] && segment_distance(line, p.cx, p.cy) < own);
           });
  });
  if (clear) write_edge_labels(layout, places);
  layout.pending_edge_labels.clear();
  return clear;
}

namespace {

// --- A node's label: its text, the places tried and the one chosen ---

// A label's anchor lies out along the radius past the disc by the text's own height (a farther label
// gets a leader), and steps farther a line at a time.
constexpr double k_label_air = 12;
constexpr double k_label_reach = k_disc_radius + k_label_air;
constexpr double k_outward_line = 16;
constexpr int k_outward_steps = 4;
// A radius whose sideways part (of its unit vector) is below this is taken as pointing up or down: its
// label is centred on it.
constexpr double k_side_lean = 0.3;
// The text's extent from its baseline: the capitals' tops above, the descenders below; the baseline
// dropped so that one line sits centred on the radius; the second line's baseline below the first.
constexpr double k_cap_height = 9.5;
constexpr double k_descent = 3;
constexpr double k_centring_drop = 5;
constexpr double k_line_height = 15;
// The canvas's edges a label keeps off, and the room the key row along the bottom takes (its discs' tops
// 22 px above the foot, its texts' a little lower) with a few pixels' air above it for a chosen place.
constexpr double k_canvas_margin = 6;
constexpr double k_canvas_top = 2;
constexpr double k_key_row_room = 24;
constexpr double k_key_row_clear = k_key_row_room + 4;
// A pixel of touching forgiven, as the overlap test forgives it.
constexpr double k_touch = 1;
// Rows above and below the disc: clear of it by a few pixels, searched a few rows out in steps.
constexpr double k_row_clear = k_disc_radius + 4;
constexpr double k_row_baseline_lift = 1.5;
constexpr double k_row_step = 6;
constexpr double k_row_search = 96;
// Beside the disc, the baseline set so that the text's middle is at the disc's, a row or two up and down.
constexpr double k_beside_drop = 4.5;
constexpr double k_beside_step = 8;
constexpr double k_beside_search = 32;
// Inside the ring, up and down in turn by a few pixels.
constexpr double k_inward_step = 4;
constexpr int k_inward_tries = 24;
// Covering a disc or a label itself outweighs any covering of the gaps kept round the labels.
constexpr double k_cover_weight = 1000;

// The label as drawn: a " (" starts a second line.
struct NodeLabelText {
  std::string_view first;
  std::string_view second;
  double width = 0;  // of the wider line
};

NodeLabelText node_label_text(std::string_view label) {
  const std::size_t cut = label.find(" (");
  NodeLabelText text{label.substr(0, cut),
                     cut == std::string_view::npos ? std::string_view{} : label.substr(cut + 1)};
  text.width = std::max(fig_text_width(text.first, k_bold_font), fig_text_width(text.second, k_bold_font));
  return text;
}

struct LabelPlace {
  std::string_view anchor;
  double x = 0;
  double y = 0;
  MfigBox box;
};

// The judge of places for node i's label among what the layout holds already.
class NodeLabelPlaces {
 public:
  NodeLabelPlaces(const NetworkLayout& layout, std::size_t i, const NodeLabelText& text)
      : layout_(layout), i_(i), p_(layout.positions[i]), text_(text), taken_(layout.node_labels) {
    taken_.insert(taken_.end(), layout.edge_labels.begin(), layout.edge_labels.end());
    for (const MfigPoint& d : layout.positions)
      taken_.push_back({d.x - k_disc_radius, d.y - k_disc_radius, d.x + k_disc_radius, d.y + k_disc_radius});
  }

  // The text kept on the canvas: its left edge at the margin or more and its right edge at the margin
  // from the right or less; in y from the top of the capitals to the foot of the descenders.
  LabelPlace place(std::string_view anchor, double tx, double y) const {
    const double w = text_.width;
    const double left = anchor == "start" ? tx : anchor == "end" ? tx - w : tx - w / 2;
    const double right_edge = k_canvas_width - k_canvas_margin;
    const double shift = left < k_canvas_margin  ? k_canvas_margin - left
                         : left + w > right_edge ? right_edge - (left + w)
                                                 : 0.0;
    return LabelPlace{anchor, tx + shift, y,
                      {left + shift, y - k_cap_height, left + shift + w,
                       y + (text_.second.empty() ? k_descent : k_line_height + k_descent)}};
  }

  // The key row along the bottom and the canvas's top edge bound every place, the last resort too.
  bool inside(const LabelPlace& a) const {
    return a.box.bottom <= layout_.height - k_key_row_room && a.box.top >= k_canvas_top;
  }

  bool off_taken(const LabelPlace& a) const { return !overlaps_any(a.box, taken_); }

  // A reader pairs a label with the disc nearest to it, from its edge and from its middle: a long text
  // that ends by its own disc while it runs under the next one reads as that one's ("8: demand 40" under
  // node 9).
  bool nearest_own(const LabelPlace& a) const { return own_lead(a) > 0; }

  // How much nearer the text lies to its own disc than to the nearest other, from its edge and from its
  // middle, the lesser of the two (pixels, with a pixel of touching forgiven); at most 0 where another
  // disc is as near.
  double own_lead(const LabelPlace& a) const {
    // The gap from the text to a disc's square, and from its middle to the disc's centre.
    const auto disc_gap = [&](const MfigPoint& q) {
      return std::hypot(std::max({0.0, a.box.left - q.x - k_disc_radius, q.x - k_disc_radius - a.box.right}),
                        std::max({0.0, a.box.top - q.y - k_disc_radius, q.y - k_disc_radius - a.box.bottom}));
    };
    const double mx = (a.box.left + a.box.right) / 2, my = (a.box.top + a.box.bottom) / 2;
    const double own = disc_gap(p_), own_middle = std::hypot(mx - p_.x, my - p_.y);
    double lead = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < layout_.positions.size(); ++k)
      if (k != i_)
        lead = std::min({lead, disc_gap(layout_.positions[k]) - own - k_touch,
                         std::hypot(mx - layout_.positions[k].x, my - layout_.positions[k].y) - own_middle});
    return lead;
  }

  std::ptrdiff_t crossings(const LabelPlace& a) const {
    return std::count_if(layout_.edge_lines.begin(), layout_.edge_lines.end(), [&](const auto& e) {
      return fig_segment_crosses(e, a.box.left + k_touch, a.box.top + k_touch, a.box.right - k_touch,
                                 a.box.bottom - k_touch);
    });
  }

  // The leader a place far from its disc needs (the disc's rim to the text's nearest point), if any.
  std::optional<std::array<double, 4>> leader_of(const MfigBox& box) const {
    const double nx = std::clamp(p_.x, box.left, box.right), ny = std::clamp(p_.y, box.top, box.bottom);
    const double reach = std::hypot(nx - p_.x, ny - p_.y);
    if (!(reach - k_disc_radius > k_label_air)) return std::nullopt;
    return std::array<double, 4>{p_.x + k_disc_radius * (nx - p_.x) / reach,
                                 p_.y + k_disc_radius * (ny - p_.y) / reach, nx, ny};
  }

  // A leader that passes through another label (a node's or an edge's weight) or another disc ties the
  // wrong texts together.
  bool leader_clear(const LabelPlace& a) const {
    const std::optional<std::array<double, 4>> leader = leader_of(a.box);
    if (!leader) return true;
    const std::size_t own = layout_.node_labels.size() + layout_.edge_labels.size() + i_;
    for (std::size_t k = 0; k < taken_.size(); ++k)
      if (k != own && fig_segment_crosses(*leader, taken_[k].left, taken_[k].top, taken_[k].right, taken_[k].bottom))
        return false;
    return true;
  }

  // A leader through the text of another node's label itself, not only the air kept round it: its end
  // there reads as that label's.
  bool leader_through_text(const LabelPlace& a) const {
    const std::optional<std::array<double, 4>> leader = leader_of(a.box);
    if (!leader) return false;
    return std::any_of(layout_.node_labels.begin(), layout_.node_labels.end(), [&](const MfigBox& b) {
      return fig_segment_crosses(*leader, b.left + k_label_gap, b.top + k_touch, b.right - k_label_gap,
                                 b.bottom - k_touch);
    });
  }

  // A place that a leader drawn before runs through: plated over it, the text would end that leader and
  // read as that leader's node's.
  bool on_leader(const LabelPlace& a) const {
    return std::any_of(layout_.leader_lines.begin(), layout_.leader_lines.end(), [&](const auto& l) {
      return fig_segment_crosses(l, a.box.left + k_touch, a.box.top + k_touch, a.box.right - k_touch,
                                 a.box.bottom - k_touch);
    });
  }

  // A place is free off the discs, the labels before and the edges (a text crossed by an edge hides
  // both), nearest its own disc, reached by a leader through nothing else, and with a few pixels' air
  // above the key row.
  bool free(const LabelPlace& a) const {
    return off_taken(a) && nearest_own(a) && a.box.bottom <= layout_.height - k_key_row_clear && inside(a) &&
           crossings(a) == 0 && leader_clear(a);
  }

  // Crowded all round: how much of the discs and labels themselves the place covers, then of the gaps
  // kept round the labels.
  double covered(const LabelPlace& a) const {
    std::vector<MfigBox> tight = taken_;
    for (std::size_t k = 0; k < layout_.node_labels.size(); ++k)
      tight[k] = {tight[k].left + k_label_gap, tight[k].top + k_touch, tight[k].right - k_label_gap,
                  tight[k].bottom - k_touch};
    const auto area_over = [](const MfigBox& box, std::span<const MfigBox> boxes) {
      double area = 0;
      for (const MfigBox& o : boxes)
        area += std::max(0.0, std::min(box.right, o.right) - std::max(box.left, o.left)) *
                std::max(0.0, std::min(box.bottom, o.bottom) - std::max(box.top, o.top));
      return area;
    };
    return k_cover_weight * area_over(a.box, tight) + area_over(a.box, taken_);
  }

 private:
  const NetworkLayout& layout_;
  std::size_t i_;
  MfigPoint p_;
  const NodeLabelText& text_;
  std::vector<MfigBox> taken_;
};

void draw_node_disc(NetworkLayout& layout, MfigPoint p, std::string_view class_name, bool ring) {
  if (ring)
    fig_fragment(layout.body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"{:.0}\"/>", {p.x, p.y, k_ring_radius},
                 {k_outline_class});
  layout.body += "<circle class=\"";
  layout.body += class_name;
  fig_fragment(layout.body, "\" cx=\"{}\" cy=\"{}\" r=\"{:.0}\"/>", {p.x, p.y, k_disc_radius});
}

// The first place tried: out along the radius (u its unit vector), the text leaning away from the ring
// and a two-line label above the radius raised by its second line.
struct FirstLabelPlace {
  std::string_view anchor;
  double x = 0;
  double y = 0;
};

FirstLabelPlace first_label_place(MfigPoint p, MfigPoint u, bool two_lines) {
  const std::string_view anchor = u.x > k_side_lean ? "start" : u.x < -k_side_lean ? "end" : "middle";
  double ty = p.y + k_label_reach * u.y + k_centring_drop;
  if (two_lines && u.y < -k_side_lean) ty -= k_line_height;
  return {anchor, p.x + k_label_reach * u.x, ty};
}

// The places to try, in order: outwards along the radius a line at a time; else rows above and below
// the disc, the text beside it, over it or kept on the canvas, nearest first; else beside the disc a row
// or two up and down, the side away from the centre first; else inside the ring up and down in turn by a
// few pixels. Only places inside the canvas and above the key row.
std::vector<LabelPlace> label_places(const NodeLabelPlaces& judge, MfigPoint p, MfigPoint u, bool two_lines) {
  const auto [outwards, first_x, ty] = first_label_place(p, u, two_lines);
  const MfigBox disc{p.x - k_disc_radius, p.y - k_disc_radius, p.x + k_disc_radius, p.y + k_disc_radius};

  std::vector<LabelPlace> places;
  if (!overlaps_any(judge.place(outwards, first_x, ty).box, {&disc, 1}))
    for (int k = 0; k <= k_outward_steps; ++k)
      places.push_back(judge.place(outwards, p.x + (k_label_reach + k_outward_line * k) * u.x,
                                   ty + k_outward_line * k * u.y));
  const double lift = two_lines ? k_line_height : 0;
  for (double row = 0; row <= k_row_search; row += k_row_step)
    for (const double y : {p.y - k_row_clear - k_row_baseline_lift - row - lift, p.y + k_row_clear + k_cap_height + row})
      for (const auto& [anchor, x] : {std::pair<std::string_view, double>{"middle", p.x},
                                      {"end", p.x + k_disc_radius},
                                      {"start", p.x - k_disc_radius}})
        places.push_back(judge.place(anchor, x, y));
  using Side = std::array<std::pair<std::string_view, double>, 2>;
  const Side right_first{{{"start", p.x + k_row_clear}, {"end", p.x - k_row_clear}}};
  const Side left_first{{{"end", p.x - k_row_clear}, {"start", p.x + k_row_clear}}};
  for (double row = 0; row <= k_beside_search; row += k_beside_step)
    for (const double y : {p.y + k_beside_drop - row, p.y + k_beside_drop + row})
      for (const auto& [anchor, x] : u.x >= 0 ? right_first : left_first) places.push_back(judge.place(anchor, x, y));
  const LabelPlace inward = judge.place(outwards == "start" ? "end" : outwards == "end" ? "start" : "middle",
                                        p.x - k_label_reach * u.x, ty);
  for (int k = 0; k <= k_inward_tries; ++k)
    places.push_back(
        judge.place(inward.anchor, inward.x, ty + (k % 2 == 0 ? k_inward_step : -k_inward_step) * ((k + 1) / 2)));
  std::erase_if(places, [&](const LabelPlace& a) { return !judge.inside(a); });
  // The places that need no leader first: a leader takes room that the labels of the discs next to it
  // need, and a later label put on it reads as neither's.
  std::stable_partition(places.begin(), places.end(), [&](const LabelPlace& a) { return !judge.leader_of(a.box); });
  return places;
}

// The first place free of everything; else one off the discs, the labels and the leaders drawn before,
// nearest its own disc, with no leader through another label's text and struck by the fewest lines; else
// the one off the discs, labels and leaders, with no leader through another label or its air, that lies
// most nearly by its own disc rather than another; else one off the discs, labels and leaders, nearest its
// own disc and struck by the fewest lines; else one off the discs and labels, nearest its own disc and
// struck by the fewest lines, a leader under it counted too; else the first off the discs and labels; else
// the one covering the least. A leader's end on another label, or a label on an earlier leader, reads as
// the other's, which no plate mends: they come after a place a few pixels nearer the next disc than its
// own (leaders had crossed the ends of "0: 255.071" and "15: Σd = 15,648,564" on dense rings).
std::optional<LabelPlace> best_label_place(const NodeLabelPlaces& judge, const std::vector<LabelPlace>& places) {
  auto found = std::find_if(places.begin(), places.end(), [&](const LabelPlace& a) { return judge.free(a); });
  const auto fewest_struck = [&](auto eligible, auto struck) {
    auto best = places.end();
    std::ptrdiff_t fewest = 0;
    for (auto it = places.begin(); it != places.end(); ++it) {
      if (!judge.off_taken(*it) || !eligible(*it)) continue;
      const std::ptrdiff_t n = struck(*it);
      if (best == places.end() || n < fewest) {
        best = it;
        fewest = n;
      }
    }
    return best;
  };
  // A leader through another label counts as much as a line through this one; so does, twice, a leader
  // through this one.
  const auto struck = [&](const LabelPlace& a) { return judge.crossings(a) + (judge.leader_clear(a) ? 0 : 1); };
  if (found == places.end())
    found = fewest_struck(
        [&](const LabelPlace& a) {
          return !judge.on_leader(a) && judge.nearest_own(a) && !judge.leader_through_text(a);
        },
        struck);
  if (found == places.end()) {
    double best = -std::numeric_limits<double>::infinity();
    for (auto it = places.begin(); it != places.end(); ++it) {
      if (!judge.off_taken(*it) || judge.on_leader(*it) || !judge.leader_clear(*it)) continue;
      const double lead = judge.own_lead(*it);
      if (lead > best) {
        best = lead;
        found = it;
      }
    }
  }
  if (found == places.end())
    found = fewest_struck([&](const LabelPlace& a) { return !judge.on_leader(a) && judge.nearest_own(a); }, struck);
  if (found == places.end())
    found = fewest_struck([&](const LabelPlace& a) { return judge.nearest_own(a); },
                          [&](const LabelPlace& a) { return struck(a) + (judge.on_leader(a) ? 1 : 0); });
  if (found == places.end())
    found = std::find_if(places.begin(), places.end(), [&](const LabelPlace& a) { return judge.off_taken(a); });
  if (found != places.end()) return *found;
  if (places.empty()) return std::nullopt;
  return *std::min_element(places.begin(), places.end(), [&](const LabelPlace& a, const LabelPlace& b) {
    return judge.covered(a) < judge.covered(b);
  });
}

void draw_node_label(NetworkLayout& layout, const NodeLabelPlaces& judge, const LabelPlace& at,
                     const NodeLabelText& text) {
  // Two spaces' width on each side: labels of words and numbers ("8: → 7, 8" beside "7 facility") need
  // more than a space between them to read as two. A pixel above and below, for the overlap test forgives
  // a pixel of touching.
  layout.node_labels.push_back(
      {at.box.left - k_label_gap, at.box.top - k_touch, at.box.right + k_label_gap, at.box.bottom + k_touch});
  // Where every place near its disc lies on a line (a dense ring with chords), the text gets a plate in the
  // card's colour over the lines drawn so far, so that none strikes it through; later leaders keep off it.
  constexpr double k_plate_side = 2;  // a little wider than the text, which ends at its last glyph
  if (judge.crossings(at) > 0)
    figkit_value_plate(layout.body, {at.box.left - k_plate_side, at.box.top - k_touch, at.box.right + k_plate_side,
                                     at.box.bottom + k_touch});
  figkit_text_in_bounds(layout, at.x, at.y, at.anchor, k_bold_text, text.first);
  if (!text.second.empty())
    figkit_text_in_bounds(layout, at.x, at.y + k_line_height, at.anchor, k_legend_text, text.second);
  // A label that had to go farther from its disc than its own height is tied to it by a leader.
  if (const std::optional<std::array<double, 4>> leader = judge.leader_of(at.box)) {
    fig_fragment(layout.body, "<line class=\"{c}\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>",
                 {(*leader)[0], (*leader)[1], (*leader)[2], (*leader)[3]}, {k_leader_class});
    // A later label keeps off the leader as off an edge: struck through, it reads as neither's.
    layout.edge_lines.push_back(*leader);
    layout.leader_lines.push_back(*leader);
  }
}

}  // namespace

void mfig_network_node_marked(NetworkLayout& layout, std::size_t i, std::string_view class_name, bool ring,
                              std::string_view label) {
  const MfigPoint p = layout.positions[i];
  draw_node_disc(layout, p, class_name, ring);
  // The unit vector from the ring's centre out through the node.
  const double dx = p.x - layout.centre.x;
  const double dy = p.y - layout.centre.y;
  const double length = std::max(std::hypot(dx, dy), 1e-9);
  const MfigPoint outwards{dx / length, dy / length};

  const NodeLabelText text = node_label_text(label);
  const NodeLabelPlaces judge(layout, i, text);
  const std::vector<LabelPlace> places = label_places(judge, p, outwards, !text.second.empty());
  // With no place inside the canvas, the first one tried.
  const FirstLabelPlace first = first_label_place(p, outwards, !text.second.empty());
  const LabelPlace at = best_label_place(judge, places).value_or(judge.place(first.anchor, first.x, first.y));
  draw_node_label(layout, judge, at, text);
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
