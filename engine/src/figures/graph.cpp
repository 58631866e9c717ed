// The network of an edge-list input, or of an output that lists edges: nodes on an ellipse or at the
// coordinates a matrix input gives numbered nodes, edges as lines with their weights, nodes the answer
// names filled, nodes the other inputs name ringed, and one number per node written under it, or beside
// it where an edge passes under or another number lies.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "base/num.h"
#include "base/unicode.h"
#include "kinds.h"
#include "charts.h"
#include "plot_kit.h"
#include "runtime/text.h"
#include "solve/coerce.h"
#include "style.h"
#include "text_width.h"
#include "values.h"

namespace telvar {

namespace {

constexpr std::size_t k_edges_max = 60;
constexpr std::size_t k_nodes_max = 32;
// A node's name may pass its ring: any four characters fit (four W, the widest, are 57.4 pixels), and
// longer names of narrow letters.
constexpr double k_node_name_room = 58;
constexpr std::size_t k_weights_written_max = 30;
constexpr std::size_t k_label_list_max = 64;
// Without coordinates the nodes stand evenly on an ellipse in the canvas's middle, the first at the top:
// a little above the canvas's half height, so that the values written under the lowest nodes stay on
// the canvas, and flatter than wide, as the canvas is.
constexpr double k_ring_centre_x = 300;
constexpr double k_ring_centre_y = 165;
constexpr double k_ring_radius_x = 136.25;
constexpr double k_ring_radius_y = 109;
// Up to this many nodes the discs are large enough for a name of four characters; more get smaller ones.
constexpr std::size_t k_large_discs_max = 16;
constexpr double k_large_disc_radius = 13;
constexpr double k_small_disc_radius = 9;
// A ringed node's ring stands this far outside its disc.
constexpr double k_ring_gap = 5;
// The lowest baseline room of the list under a crowded ring, above the canvas's caption band.
constexpr double k_list_bottom = 338;

struct FigGraphEdge {
  std::string u, v;
  std::optional<double> weight;
};

struct FigNodeLabels {
  std::string name;
  std::vector<std::string> labels;
};

struct Position {
  double x, y;
};

bool contains(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

// A JSON number token that is a signed 64-bit whole number, in decimal.
std::optional<std::string> whole_number_text(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const std::string& token = value.number_text();
  if (token.find_first_of(".eE") != std::string::npos) return std::nullopt;
  const std::optional<std::int64_t> n = value.as_int64();
  if (!n) return std::nullopt;
  return py_int_to_decimal(*n);
}

std::optional<std::string> name_text(const Json& value) {
  if (value.is_string()) return value.as_string();
  return whole_number_text(value);
}

// The node an answer's entry names: as name_text, and for a value declared to name things (its nodes,
// its facilities) also a number whose value is whole, as the model writes its node lists ("1.0"). A
// measure (a distance of 15.0) names no node.
std::optional<std::string> node_text(const Json& value, bool identifier) {
  if (std::optional<std::string> text = name_text(value)) return text;
  if (!identifier || !value.is_number()) return std::nullopt;
  const double x = value.as_double();
  if (!(std::fabs(x) < 9.0e15) || x != std::floor(x)) return std::nullopt;
  return py_int_to_decimal(static_cast<std::int64_t>(x));
}

// Decimal digits after at most one "+", within 64 bits unsigned.
std::optional<std::uint64_t> node_number(std::string_view name) {
  if (!name.empty() && name.front() == '+') name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

std::vector<std::string> split_pieces(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // A list may come in brackets, as a vector input is typed ("[0, 3]").
    if (i < text.size() && text[i] != ',' && text[i] != ';' && text[i] != ' ' && text[i] != '[' && text[i] != ']')
      continue;
    const std::string_view piece = unicode::trim_white_space(text.substr(start, i - start));
    if (!piece.empty()) pieces.emplace_back(piece);
    start = i + 1;
  }
  return pieces;
}

// --- Reading ---

// The edges to draw: those of the first edge-list input, else those an output lists.
struct GraphEdges {
  std::vector<FigGraphEdge> edges;
  std::string source;       // the input or output they come from
  bool from_input = false;
};

std::optional<GraphEdges> read_edges(const FigPlanState& plan) {
  GraphEdges read;
  for (const NamedInput& input : plan.request_inputs) {
    const std::optional<Coerced> coerced = fig_read_input(plan, input, "edges");
    if (!coerced || coerced->kind() != CoercedKind::Edges) continue;
    read.source = input.name;
    for (const CoercedEdge& e : coerced->as_edges()) read.edges.push_back({e.from, e.to, e.weight});
    read.from_input = !read.edges.empty();
    break;
  }
  if (!read.from_input) {
    for (const FigValue& v : plan.values) {
      if (!v.edges || !v.value.is_array()) continue;
      const std::vector<Json>& items = v.value.items();
      for (std::size_t i = 0; i < std::min(items.size(), k_edges_max); ++i) {
        const Json& e = items[i];
        if (!e.is_array() || e.size() < 2) return std::nullopt;
        auto end_name = [](const Json& j) { return j.is_string() ? j.as_string() : json_write(j); };
        read.edges.push_back({end_name(e.items()[0]), end_name(e.items()[1]), std::nullopt});
      }
      read.source = v.name;
    }
  }
  if (read.edges.empty() || read.edges.size() > k_edges_max) return std::nullopt;
  return read;
}

// The nodes in the order the edges first name them.
std::vector<std::string> node_names(const std::vector<FigGraphEdge>& edges) {
  std::vector<std::string> nodes;
  for (const FigGraphEdge& e : edges)
    for (const std::string* end : {&e.u, &e.v})
      if (!contains(nodes, *end)) nodes.push_back(*end);
  return nodes;
}

// What the answer says of the nodes: those it names, filled, and one number per node.
struct AnswerMarks {
  std::vector<std::string> filled;
  std::optional<FigNodeLabels> node_labels;
};

AnswerMarks answer_marks(const FigPlanState& plan, const std::vector<std::string>& nodes) {
  const std::size_t n = nodes.size();
  AnswerMarks marks;
  for (const FigValue& v : plan.values) {
    if (v.value.is_array()) {
      const std::vector<Json>& items = v.value.items();
      if (items.empty() || items.size() > k_label_list_max) continue;
      std::vector<std::optional<std::string>> texts;
      bool all_named = true, all_nodes = true;
      for (const Json& item : items) {
        texts.push_back(node_text(item, v.identifier));
        all_named = all_named && texts.back();
        all_nodes = all_nodes && texts.back() && contains(nodes, *texts.back());
      }
      if (items.size() == n && !marks.node_labels && !all_nodes) {
        if (const std::optional<std::vector<double>> numbers = fig_values_as_numbers(items)) {
          marks.node_labels = FigNodeLabels{v.name, {}};
          for (double x : *numbers) marks.node_labels->labels.push_back(fig_answer_number_text(x));
          continue;
        }
      }
      if (all_named && all_nodes && items.size() < n)
        for (const std::optional<std::string>& t : texts)
          if (!contains(marks.filled, *t)) marks.filled.push_back(*t);
      continue;
    }
    // A value declared to name a node is filled though the model writes it with a point ("5.0"); one
    // that only has a node word in its name must be written as a whole number or a name.
    const std::optional<std::string> text = node_text(v.value, v.identifier);
    if (!text || !contains(nodes, *text) || contains(marks.filled, *text)) continue;
    bool named = v.identifier;
    for (const char* word : {"best", "most", "node", "nearest", "farthest"})
      named = named || v.name.find(word) != std::string::npos;
    if (named) marks.filled.push_back(*text);
  }
  return marks;
}

// Nodes the other inputs name: only an input whose meaning (its symbol when it has none) names nodes,
// facilities, a source or a target; a count or a distance that happens to equal a node's number is none.
std::vector<std::string> ringed_nodes(const FigPlanState& plan, const std::vector<std::string>& nodes,
                                      std::string_view source) {
  std::vector<std::string> ringed;
  for (const NamedInput& input : plan.request_inputs) {
    if (input.name == source) continue;
    const FigInputInfo* info = fig_find_input_info(plan, input.name);
    if (!info || !fig_meaning_names_nodes(info->label.empty() ? info->symbol : info->label)) continue;
    const std::string text = fig_input_value_text(input.value).value_or("");
    std::vector<std::string> pieces;
    if (info->type == "text" || info->type == "integer" || info->type == "vector") {
      pieces = split_pieces(text);
      if (pieces.empty()) continue;
    } else if (info->type == "number") {
      pieces.emplace_back(unicode::trim_white_space(text));
    } else {
      continue;
    }
    if (pieces.size() >= nodes.size()) continue;
    bool named = true;
    for (const std::string& p : pieces) named = named && contains(nodes, p);
    if (!named) continue;
    for (const std::string& p : pieces)
      if (!contains(ringed, p)) ringed.push_back(p);
  }
  return ringed;
}

// --- Laying out ---

// Where the nodes stand: at the coordinates of the last matrix input that places every numbered node
// (on axes of equal scale), else evenly on the ring.
struct NodePlaces {
  std::vector<Position> at;
  bool from_coordinates = false;
  double parted = 0;  // the farthest a node was moved from its coordinates, in pixels
};

NodePlaces node_places(const FigPlanState& plan, const std::vector<std::string>& nodes) {
  const std::size_t n = nodes.size();
  std::optional<Coerced::Matrix> coords;
  std::vector<std::uint64_t> rows_of(n);
  for (const NamedInput& input : plan.request_inputs) {
    std::optional<Coerced> read = fig_read_input(plan, input, "matrix");
    if (!read || read->kind() != CoercedKind::Matrix) continue;
    const Coerced::Matrix& m = read->as_matrix();
    if (m.empty() || m.front().size() != 2) continue;
    std::vector<std::uint64_t> rows(n);
    bool fits = true;
    for (std::size_t k = 0; k < n && fits; ++k) {
      const std::optional<std::uint64_t> row = node_number(nodes[k]);
      fits = row && *row < m.size();
      if (fits) rows[k] = *row;
    }
    if (!fits) continue;
    coords = m;
    rows_of = std::move(rows);
  }

  NodePlaces places{std::vector<Position>(n), coords.has_value()};
  if (!coords) {
    for (std::size_t i = 0; i < n; ++i) {
      const double t = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n) - std::numbers::pi / 2;
      places.at[i] = {k_ring_centre_x + k_ring_radius_x * std::cos(t), k_ring_centre_y + k_ring_radius_y * std::sin(t)};
    }
    return places;
  }
  double x_min = NAN, x_max = NAN, y_min = NAN, y_max = NAN;
  for (std::size_t k = 0; k < n; ++k) {
    const std::vector<double>& row = (*coords)[rows_of[k]];
    x_min = std::fmin(x_min, row[0]);
    x_max = std::fmax(x_max, row[0]);
    y_min = std::fmin(y_min, row[1]);
    y_max = std::fmax(y_max, row[1]);
  }
  const FigPlaneRanges r = fig_equal_scale_ranges(x_min, x_max, y_min, y_max);
  for (std::size_t k = 0; k < n; ++k) {
    const std::vector<double>& row = (*coords)[rows_of[k]];
    places.at[k] = {fig_axis_map(fig_axis_across(r.x_low, r.x_high), row[0]),
                    fig_axis_map(fig_axis_up(r.y_low, r.y_high), row[1])};
  }
  return places;
}

// Discs at coordinates nearer than their reaches hide one another's numbers: each such pair is pushed
// apart along the line between them until they clear by 2 pixels (coincident nodes along a turn of their
// own), over a few rounds, each kept on the canvas. How far any node moved is kept for the caption.
void part_close_discs(NodePlaces& places, const std::vector<double>& reach) {
  const std::vector<Position> given = places.at;
  std::vector<Position>& at = places.at;
  for (int round = 0; round < 80; ++round) {
    bool moved = false;
    for (std::size_t i = 0; i < at.size(); ++i)
      for (std::size_t j = i + 1; j < at.size(); ++j) {
        double dx = at[j].x - at[i].x, dy = at[j].y - at[i].y;
        const double d = std::hypot(dx, dy), need = reach[i] + reach[j] + 2;
        if (d >= need - 0.05) continue;
        if (d < 1e-6) {
          const double turn = 2.399963 * static_cast<double>(j);  // the golden angle: no two alike
          dx = std::cos(turn), dy = std::sin(turn);
        } else {
          dx /= d, dy /= d;
        }
        const double push = (need - d) / 2;
        at[i] = {at[i].x - dx * push, at[i].y - dy * push};
        at[j] = {at[j].x + dx * push, at[j].y + dy * push};
        moved = true;
      }
    for (std::size_t k = 0; k < at.size(); ++k)
      at[k] = {std::clamp(at[k].x, reach[k] + 2, k_canvas_width - reach[k] - 2),
               std::clamp(at[k].y, 30 + reach[k], k_list_bottom - reach[k])};
    if (!moved) break;
  }
  for (std::size_t k = 0; k < at.size(); ++k)
    places.parted = std::max(places.parted, std::hypot(at[k].x - given[k].x, at[k].y - given[k].y));
}

// Where a node's value is written; an empty anchor when it is left off.
struct Placed {
  double x, y;
  std::string_view anchor;
};

struct ValuePlaces {
  std::vector<Placed> places;
  std::size_t left_off = 0;
  std::vector<std::size_t> listed;  // nodes whose value goes to the list under a crowded ring
  std::size_t listed_written = 0;
};

// The nodes' values, each at the first free place beside its node. `taken` holds the discs and gains each
// value placed.
ValuePlaces place_node_values(const FigNodeLabels& labels, const NodePlaces& nodes, double r,
                              const std::vector<std::array<double, 4>>& lines,
                              std::vector<std::array<double, 4>>& taken) {
  const std::vector<Position>& at = nodes.at;
  const std::size_t n = at.size();
  ValuePlaces placed;
  for (std::size_t k = 0; k < n; ++k) {
    // Under the node, else over it, right or left of it, then at its corners and a row farther out: the
    // first place on the canvas that no edge crosses and no disc or value covers; else the first that no
    // disc or value covers; else under it.
    const Position p = at[k];
    const double w = fig_text_width(labels.labels[k], k_value_font);
    struct Side {
      double x, y, left;
      std::string_view anchor;
    };
    std::vector<Side> sides;
    // Outwards along the ring's radius first: a crowded ring has room there and nowhere else.
    if (!nodes.from_coordinates) {
      const double dx = p.x - k_ring_centre_x, dy = p.y - k_ring_centre_y, length = std::max(std::hypot(dx, dy), 1e-9);
      const double ux = dx / length, uy = dy / length;
      const double ox = p.x + (r + 5) * ux, oy = p.y + (r + 5) * uy + 4.5 + (uy > 0.3 ? 6 : uy < -0.3 ? -6 : 0);
      // Kept whole on the canvas: pulled in, it goes a row over (or under) its disc.
      const double row = uy < 0 ? p.y - r - 4 : p.y + r + 11;
      if (ux > 0.3) {
        const double left = std::min(ox, k_canvas_width - 2 - w);
        sides.push_back({left, left < ox ? row : oy, left, "start"});
      } else if (ux < -0.3) {
        const double left = std::max(ox - w, 2.0);
        sides.push_back({left + w, left > ox - w ? row : oy, left, "end"});
      } else {
        sides.push_back({ox, oy, ox - w / 2, "middle"});
      }
    }
    for (const double out : {0.0, 14.0, 28.0}) {
      sides.push_back({p.x, p.y + r + 15 + out, p.x - w / 2, "middle"});
      sides.push_back({p.x, p.y - r - 6 - out, p.x - w / 2, "middle"});
      sides.push_back({p.x + r + 5 + out, p.y + 4.5, p.x + r + 5 + out, "start"});
      sides.push_back({p.x - r - 5 - out, p.y + 4.5, p.x - r - 5 - out - w, "end"});
      sides.push_back({p.x + r - 2 + out, p.y + r + 13 + out, p.x + r - 2 + out, "start"});
      sides.push_back({p.x - r + 2 - out, p.y + r + 13 + out, p.x - r + 2 - out - w, "end"});
      sides.push_back({p.x + r - 2 + out, p.y - r - 4 - out, p.x + r - 2 + out, "start"});
      sides.push_back({p.x - r + 2 - out, p.y - r - 4 - out, p.x - r + 2 - out - w, "end"});
    }
    const auto box_of = [&](const Side& s) { return std::array<double, 4>{s.left, s.y - 10, s.left + w, s.y + 3}; };
    const auto on_canvas = [&](const Side& s) { return s.left >= 2 && s.left + w <= k_canvas_width - 2 && s.y - 10 >= 24; };
    const auto off_taken = [&](const Side& s) {
      const auto b = box_of(s);
      return std::none_of(taken.begin(), taken.end(), [&](const auto& o) { return fig_boxes_overlap(b, o); });
    };
    const auto off_lines = [&](const Side& s) {
      const auto b = box_of(s);
      return std::none_of(lines.begin(), lines.end(), [&](const auto& l) { return fig_segment_crosses(l, b[0], b[1], b[2], b[3]); });
    };
    // A value nearer another node's disc than its own would be read as that node's.
    const auto owned = [&](const Side& s) {
      const auto b = box_of(s);
      const double own = fig_box_gap(b, p.x, p.y);
      for (std::size_t j = 0; j < n; ++j)
        if (j != k && fig_box_gap(b, at[j].x, at[j].y) < own + 4) return false;
      return true;
    };
    auto side = std::find_if(sides.begin(), sides.end(),
                             [&](const Side& s) { return on_canvas(s) && owned(s) && off_taken(s) && off_lines(s); });
    // On a crowded ring a value crossed by an edge reads as struck out: it goes to the list under the ring.
    if (side == sides.end() && !nodes.from_coordinates && n > k_large_discs_max) {
      placed.places.push_back({0, 0, {}});
      placed.listed.push_back(k);
      continue;
    }
    if (side == sides.end())
      side = std::find_if(sides.begin(), sides.end(), [&](const Side& s) { return on_canvas(s) && owned(s) && off_taken(s); });
    if (side == sides.end()) {
      placed.places.push_back({0, 0, {}});  // left off: no place reads as this node's
      ++placed.left_off;
      continue;
    }
    // A value of the answer's six digits stays on the canvas whole.
    const double shift = std::max(2 - side->left, 0.0) + std::min(k_canvas_width - 2 - (side->left + w), 0.0);
    placed.places.push_back({side->x + shift, side->y, side->anchor});
    const auto b = box_of(*side);
    taken.push_back({b[0] + shift - 4, b[1], b[2] + shift + 4, b[3]});
  }
  return placed;
}

// The list under the ring: "node: value" in rows below everything placed, by node number, as many as the
// canvas holds; the others left off.
std::string list_values_under_ring(const FigNodeLabels& labels, const std::vector<std::string>& nodes,
                                   ValuePlaces& values, std::vector<std::array<double, 4>>& taken) {
  std::string body;
  if (values.listed.empty()) return body;
  double lowest = 0;
  for (const auto& b : taken) lowest = std::max(lowest, b[3]);
  double x = 8, y = lowest + 16;
  for (const std::size_t k : values.listed) {
    const std::string entry = nodes[k] + ": " + labels.labels[k];
    const double w = fig_text_width(entry, k_value_font);
    if (x + w > k_canvas_width - 8) {
      x = 8;
      y += 16;
    }
    if (y + 3 > k_list_bottom) {
      ++values.left_off;
      continue;
    }
    fig_fragment(body, "<text class=\"{c}\" x=\"{}\" y=\"{}\" text-anchor=\"start\">", {x, y}, {k_value_text});
    fig_text_content_to(body, entry);
    body += "</text>";
    taken.push_back({x - 4, y - 10, x + w + 4, y + 3});
    x += w + 24;  // three blanks and more between entries, so that no two read as one
    ++values.listed_written;
  }
  return body;
}

// --- Drawing ---

// An edge as drawn: straight, or a quadratic curve through `bend` where the straight line would pass over
// the disc of a node it does not join (it would read as two edges meeting there).
struct EdgePath {
  Position a, b;
  std::optional<Position> bend;
  bool over_node = false;  // straight over a node it does not join: no bend tried cleared it
};

Position path_point(const EdgePath& p, double t) {
  if (!p.bend) return {p.a.x + (p.b.x - p.a.x) * t, p.a.y + (p.b.y - p.a.y) * t};
  const double u = 1 - t;
  return {u * u * p.a.x + 2 * u * t * p.bend->x + t * t * p.b.x, u * u * p.a.y + 2 * u * t * p.bend->y + t * t * p.b.y};
}

constexpr int k_path_pieces = 24;

// Clear of every other node's mark by `air` pixels (5 when drawing, 0 when asking whether it crosses one),
// and on the canvas.
bool path_clear(const EdgePath& p, const NodePlaces& places, const std::vector<double>& reach, std::size_t u,
                std::size_t v, double air = 5) {
  for (int i = 0; i <= k_path_pieces; ++i) {
    const Position q = path_point(p, static_cast<double>(i) / k_path_pieces);
    if (air > 0 && (q.x < 4 || q.x > k_canvas_width - 4 || q.y < 30 || q.y > k_list_bottom)) return false;
    for (std::size_t k = 0; k < places.at.size(); ++k)
      if (k != u && k != v && std::hypot(q.x - places.at[k].x, q.y - places.at[k].y) < reach[k] + air) return false;
  }
  return true;
}

// Straight where that passes no other node; else the least bend, to either side, that does; straight when
// none does.
EdgePath edge_path(const NodePlaces& places, const std::vector<double>& reach, std::size_t u, std::size_t v) {
  EdgePath straight{places.at[u], places.at[v], std::nullopt};
  const double dx = straight.b.x - straight.a.x, dy = straight.b.y - straight.a.y, length = std::hypot(dx, dy);
  if (u == v || length < 1 || path_clear(straight, places, reach, u, v)) return straight;
  const Position mid{(straight.a.x + straight.b.x) / 2, (straight.a.y + straight.b.y) / 2};
  for (const double sag : {12.0, 20.0, 30.0, 45.0, 65.0}) {  // the curve's distance from the chord at its middle
    for (const double side : {1.0, -1.0}) {
      EdgePath bent = straight;
      bent.bend = Position{mid.x - side * dy / length * 2 * sag, mid.y + side * dx / length * 2 * sag};
      if (path_clear(bent, places, reach, u, v)) return bent;
    }
  }
  straight.over_node = !path_clear(straight, places, reach, u, v, 0);
  return straight;
}


// Each weight beside its edge, just clear of every edge, disc, value and the weights before, in the label
// text that the theme lightens on the dark card.
void draw_weights(std::string& body, const std::vector<FigGraphEdge>& edges,
                  const std::vector<std::array<double, 4>>& lines, std::vector<std::array<double, 4>>& taken) {
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (!edges[i].weight) continue;
    // Written as every other number of the page ("643,578", never "6.436e+05").
    const std::string weight = fig_measure_text(*edges[i].weight, 4);
    const double hw = fig_text_width(weight, k_legend_font) / 2;
    const auto [bx, cy] = figkit_beside_segment(lines[i], hw, 6.5, lines, taken);
    // Beside an edge at the ring's side a long weight would run off the canvas: it is kept on it.
    const double cx = std::clamp(bx, hw + 2, std::max(hw + 2, k_canvas_width - 2 - hw));
    // A space's width between two numbers side by side, so that "44" and "2" never read as "442".
    taken.push_back({cx - hw - 4, cy - 6.5, cx + hw + 4, cy + 6.5});
    figkit_plate_if_struck(body, lines, cx, cy, hw);
    fig_fragment(body, "<text class=\"{c}\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">", {cx, cy + 3.4},
                 {k_legend_text});
    fig_text_content_to(body, weight);
    body += "</text>";
  }
}

// Each node's ring, disc, name and value.
void draw_nodes(std::string& body, const std::vector<std::string>& nodes, const NodePlaces& places, double r,
                const AnswerMarks& marks, const std::vector<std::string>& ringed, const ValuePlaces& values) {
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const Position p = places.at[k];
    if (contains(ringed, nodes[k]))
      fig_fragment(body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"{}\"/>", {p.x, p.y, r + k_ring_gap},
                   {k_outline_class});
    body += "<circle class=\"";
    body += contains(marks.filled, nodes[k]) ? k_dot_colours.series(0) : k_dot_colours.muted();
    fig_fragment(body, "\" cx=\"{}\" cy=\"{}\" r=\"{:.0}\"/>", {p.x, p.y, r});
    fig_fragment(body, "<text class=\"{c}\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">", {p.x, p.y + 4.5},
                 {k_node_text});
    fig_text_content_to(body, figkit_cut_to_width(nodes[k], k_bold_font, k_node_name_room));
    body += "</text>";
    if (marks.node_labels && !values.places[k].anchor.empty()) {
      const Placed& at = values.places[k];
      fig_fragment(body, "<text class=\"{c}\" x=\"{}\" y=\"{}\" text-anchor=\"", {at.x, at.y}, {k_value_text});
      body += at.anchor;
      body += "\">";
      fig_text_content_to(body, marks.node_labels->labels[k]);
      body += "</text>";
    }
  }
}

// What the drawing does with the edges' weights: there are none, they are written on their edges, or
// they are left off as too many to read.
enum class EdgeWeights { none, written, left_off };

std::string graph_caption(const GraphEdges& read, EdgeWeights weights, const NodePlaces& places,
                          const AnswerMarks& marks, const std::vector<std::string>& ringed, const ValuePlaces& values,
                          bool bent, const std::vector<std::string>& over_nodes) {
  const std::size_t n = places.at.size();
  std::string caption = "The " + std::to_string(read.edges.size()) + " edges as given" +
                        (weights == EdgeWeights::written    ? " (weights written on them)"
                         : weights == EdgeWeights::left_off ? " (their weights left off: too many to read)"
                                                            : "") +
                        ", drawn " +
                        (places.from_coordinates ? "at the given coordinates" : "with the nodes on a circle") +
                        (places.parted >= 0.5 ? " (nodes nearer than their discs moved apart, none by more than " +
                                                    num_format_sig(std::round(places.parted), 4) + " pixels)"
                                              : "") +
                        (bent ? "; an edge that would pass over a node it does not join is bent around it" : "") +
                        (over_nodes.empty() ? ""
                                            : "; where no bend clears the nodes, an edge runs straight over a node "
                                              "it does not join and does not meet it there (" +
                                                  fig_join(over_nodes, ", ") + ")") +
                        ".";
  if (!marks.filled.empty()) caption += " Filled: nodes named by the answer (" + fig_join(marks.filled, ", ") + ").";
  if (!ringed.empty()) caption += " Ringed: nodes named in the inputs (" + fig_join(ringed, ", ") + ").";
  if (marks.node_labels && values.left_off < n)
    caption += " Beside each node: its " + marks.node_labels->name +
               (values.listed_written ? " (listed under the ring by node number at " +
                                            std::to_string(values.listed_written) +
                                            " nodes, where every place beside them lay on an edge)"
                                      : std::string()) +
               (values.left_off ? " (left off at " + std::to_string(values.left_off) +
                                      " nodes, where no place beside them was free)"
                                : std::string()) +
               ".";
  else if (marks.node_labels)
    caption += " The nodes are too close for their " + marks.node_labels->name + " to be written beside them.";
  return caption;
}

}  // namespace

std::optional<FigSketch> fig_build_graph(const FigPlanState& plan) {
  const std::optional<GraphEdges> read = read_edges(plan);
  if (!read) return std::nullopt;
  const std::vector<FigGraphEdge>& edges = read->edges;
  const std::vector<std::string> nodes = node_names(edges);
  if (nodes.size() > k_nodes_max) return std::nullopt;
  const std::size_t n = nodes.size();
  NodePlaces places = node_places(plan, nodes);
  const AnswerMarks marks = answer_marks(plan, nodes);
  const std::vector<std::string> ringed = ringed_nodes(plan, nodes, read->source);
  const double r = n <= k_large_discs_max ? k_large_disc_radius : k_small_disc_radius;
  // How far each node's mark reaches from its centre: its disc, or the ring round it.
  std::vector<double> reach(n);
  for (std::size_t k = 0; k < n; ++k) reach[k] = contains(ringed, nodes[k]) ? r + k_ring_gap : r;
  if (places.from_coordinates) part_close_discs(places, reach);

  std::string body;
  figkit_top_note(body, plan.headline);
  bool weighted = false;
  auto index_of = [&](const std::string& name) {
    for (std::size_t k = 0; k < n; ++k)
      if (nodes[k] == name) return k;
    return std::size_t{0};
  };
  // One segment per edge (a bent edge's middle half, where its weight goes), then the pieces of the bent
  // edges, which the values and weights keep clear of as well.
  std::vector<std::array<double, 4>> lines, bent_pieces;
  std::vector<std::string> over_nodes;
  for (const FigGraphEdge& e : edges) {
    const EdgePath path = edge_path(places, reach, index_of(e.u), index_of(e.v));
    if (path.over_node) over_nodes.push_back(e.u + "–" + e.v);
    if (path.bend) {
      fig_fragment(body, "<path class=\"{c}\" d=\"M{},{} Q{},{} {},{}\"/>",
                   {path.a.x, path.a.y, path.bend->x, path.bend->y, path.b.x, path.b.y}, {k_outline_class});
      const Position p = path_point(path, 0.25), q = path_point(path, 0.75);
      lines.push_back({p.x, p.y, q.x, q.y});
      for (int i = 0; i < k_path_pieces; ++i) {
        const Position from = path_point(path, static_cast<double>(i) / k_path_pieces);
        const Position to = path_point(path, static_cast<double>(i + 1) / k_path_pieces);
        bent_pieces.push_back({from.x, from.y, to.x, to.y});
      }
    } else {
      fig_fragment(body, "<line class=\"{c}\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>",
                   {path.a.x, path.a.y, path.b.x, path.b.y}, {k_outline_class});
      lines.push_back({path.a.x, path.a.y, path.b.x, path.b.y});
    }
    weighted = weighted || e.weight;
  }
  lines.insert(lines.end(), bent_pieces.begin(), bent_pieces.end());
  // The discs (with their rings) and the node values are placed before the weights, each clear of the
  // others, so that no number lies on another or on a disc.
  std::vector<std::array<double, 4>> taken;
  for (std::size_t k = 0; k < n; ++k)
    taken.push_back(
        {places.at[k].x - reach[k], places.at[k].y - reach[k], places.at[k].x + reach[k], places.at[k].y + reach[k]});
  ValuePlaces values =
      marks.node_labels ? place_node_values(*marks.node_labels, places, r, lines, taken) : ValuePlaces{};
  const std::string list_body = marks.node_labels ? list_values_under_ring(*marks.node_labels, nodes, values, taken) : "";
  const EdgeWeights weights = !weighted                                ? EdgeWeights::none
                              : edges.size() <= k_weights_written_max ? EdgeWeights::written
                                                                      : EdgeWeights::left_off;
  if (weights == EdgeWeights::written) draw_weights(body, edges, lines, taken);
  draw_nodes(body, nodes, places, r, marks, ringed, values);
  body += list_body;

  FigSketch sketch;
  sketch.title = read->from_input ? "The network of " + read->source + " (" + std::to_string(n) + " nodes, " +
                                        std::to_string(edges.size()) + " edges)"
                                  : "The computed " + read->source + " as a graph";
  sketch.body = std::move(body);
  sketch.caption = graph_caption(*read, weights, places, marks, ringed, values, !bent_pieces.empty(), over_nodes);
  return sketch;
}

}  // namespace telvar
