// The ring of nodes that the network figures share (placement, edges, marked nodes, key row, the edge
// reader and the list steps), the accessibility networks, the autocorrelation rings, the detour map and
// the maximal covering curve, on real solves of the model (answers edited where a case needs a value the
// capabilities refuse).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <span>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/unicode.h"
#include "fig_render.h"
#include "figure_context_support.h"
#include "drawings/dispatch.h"
#include "figures/document.h"
#include "drawings/network_drawing.h"
#include "figures/planner.h"
#include "figures/style.h"
#include "figures/values.h"
#include "drawings/networks/network_figures.h"
#include "drawings/spatial_statistics/spatial_statistics_figures.h"

namespace telvar::model {
namespace {

using testing_support::svg_attr_numbers;
using testing_support::svg_has_text;
using testing_support::SolvedContext;

bool has(std::string_view svg, std::string_view what) { return svg.find(what) != std::string_view::npos; }

// The disc of node i of an n-node ring of the accessibility figure, with its class.
std::string disc(std::size_t n, std::size_t i, std::string_view class_name) {
  const MfigPoint p = mfig_ring_layout(n, 520, 430, {260, 222}, 140).positions[i];
  std::string out = "<circle class=\"" + std::string(class_name);
  fig_fragment(out, "\" cx=\"{}\" cy=\"{}\" r=\"10\"/>", {p.x, p.y});
  return out;
}

// "0-1; 1-2; ...; (n-2)-(n-1)"
std::string path_edges(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i + 1 < n; ++i) out += (i ? "; " : "") + std::to_string(i) + "-" + std::to_string(i + 1) + " 1";
  return out;
}

// --- The ring and its drawing steps ---

TEST(ModelFigureNetworkDrawing, RingPlacement) {
  struct Case {
    std::size_t n;
    double radius;
    MfigPoint centre;
    std::size_t node;
    const char* at;
  };
  const Case cases[] = {
      {3, 140, {260, 222}, 0, "260.0,82.0"},   {3, 140, {260, 222}, 1, "381.2,292.0"},
      {3, 140, {260, 222}, 2, "138.8,292.0"},  {4, 140, {260, 222}, 0, "359.0,123.0"},  // turned by pi/4
      {5, 135, {260, 217}, 0, "260.0,82.0"},   {6, 135, {260, 217}, 0, "327.5,100.1"},
  };
  for (const Case& c : cases) {
    const NetworkLayout layout = mfig_ring_layout(c.n, 520, 420, c.centre, c.radius);
    ASSERT_EQ(layout.positions.size(), c.n);
    std::string at;
    fig_fragment(at, "{},{}", {layout.positions[c.node].x, layout.positions[c.node].y});
    EXPECT_EQ(at, c.at) << c.n << " nodes, node " << c.node;
  }
}

TEST(ModelFigureNetworkDrawing, EdgeLabelsAndMarkedNodes) {
  NetworkLayout layout = mfig_ring_layout(3, 520, 430, {260, 222}, 140);
  mfig_network_edge(layout, 1, 2, "kop-c4", "");
  EXPECT_EQ(layout.body, R"(<path class="kop-c4" d="M381.2,292.0 L138.8,292.0"/>)");
  layout.body.clear();
  // The label waits for every edge, then stands above the middle (260, 292), its box 6.5 px each way of a
  // centre 9.5 px up, so clear of the line.
  mfig_network_edge(layout, 1, 2, "kop-c4", "12.5");
  EXPECT_FALSE(svg_has_text(layout.body, "12.5"));
  mfig_network_edge_labels(layout);
  EXPECT_TRUE(has(layout.body, R"(<text class="kop-lt" x="260.0" y="285.9" text-anchor="middle">12.5</text>)"))
      << layout.body;

  // Above the centre: "middle", two lines standing above the node.
  layout.body.clear();
  mfig_network_node_marked(layout, 0, "kop-d", true, "3: P = 0.25 (A 10, d 4)");
  EXPECT_TRUE(has(layout.body, R"(<circle class="kop-k" cx="260.0" cy="82.0" r="15"/><circle class="kop-d")"));
  EXPECT_TRUE(has(layout.body, R"(y="50.0" text-anchor="middle">3: P = 0.25</text>)")) << layout.body;
  EXPECT_TRUE(has(layout.body, R"(y="65.0" text-anchor="middle">(A 10, d 4)</text>)"));

  // Right of the centre: "start", one line without " (".
  layout.positions = {{290, 122}, {390, 222}};
  layout.centre = {260, 222};
  layout.body.clear();
  mfig_network_node_marked(layout, 1, "kop-d4", false, "1: y=3(2)");
  EXPECT_TRUE(has(layout.body, R"(x="412.0" y="227.0" text-anchor="start">1: y=3(2)</text>)")) << layout.body;
}

// The extent of every element starting with `head` as drawn: rects by their attributes, texts by their
// anchor and 7.8 px a character (13 px bold), from the capitals' top to just under the baseline.
std::vector<MfigBox> drawn_boxes(std::string_view svg, std::string_view head) {
  std::vector<MfigBox> out;
  for (std::size_t at = svg.find(head); at != std::string_view::npos; at = svg.find(head, at + 1)) {
    const std::string_view element = svg.substr(at, svg.find("</", at) - at);
    const double x = svg_attr_numbers(element, head, "x").at(0);
    const double y = svg_attr_numbers(element, head, "y").at(0);
    if (head.starts_with("<rect")) {
      out.push_back({x, y, x + svg_attr_numbers(element, head, "width").at(0), y + 16});
      continue;
    }
    const double w = 7.8 * static_cast<double>(unicode::utf8_count(element.substr(element.find('>') + 1)));
    const double left = has(element, "\"end\"") ? x - w : has(element, "\"middle\"") ? x - w / 2 : x;
    out.push_back({left, y - 9.5, left + w, y + 1.5});
  }
  return out;
}

// A straight line drawn (an edge's "M x,y L x,y" path or a leader's <line>), or an opaque plate, with its
// place in the drawing's order.
struct Drawn {
  std::size_t at = 0;
  std::array<double, 4> shape{};  // a line's ends, or a plate's left, top, right, bottom
};
std::vector<Drawn> drawn_shapes(std::string_view svg, bool plates) {
  std::vector<Drawn> out;
  for (std::size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at + 1)) {
    const std::string element(svg.substr(at, svg.find('>', at) - at));
    Drawn d{at, {}};
    if (plates) {
      if (!element.starts_with("<rect class=\"kop-vp\"")) continue;
      const double x = svg_attr_numbers(element, "<rect", "x").at(0), y = svg_attr_numbers(element, "<rect", "y").at(0);
      d.shape = {x, y, x + svg_attr_numbers(element, "<rect", "width").at(0), y + svg_attr_numbers(element, "<rect", "height").at(0)};
    } else if (element.starts_with("<path class=\"kop-")) {
      const std::size_t m = element.find("d=\"M");
      if (m == std::string::npos ||
          std::sscanf(element.c_str() + m, "d=\"M%lf,%lf L%lf,%lf\"", &d.shape[0], &d.shape[1], &d.shape[2], &d.shape[3]) != 4)
        continue;
    } else if (element.starts_with("<line")) {
      d.shape = {svg_attr_numbers(element, "<line", "x1").at(0), svg_attr_numbers(element, "<line", "y1").at(0),
                 svg_attr_numbers(element, "<line", "x2").at(0), svg_attr_numbers(element, "<line", "y2").at(0)};
    } else {
      continue;
    }
    out.push_back(d);
  }
  return out;
}

// Labels struck through by a drawn line (an edge or another label's leader), a pixel inside each box; a
// line under an opaque plate that holds the label is hidden by it.
std::size_t struck_labels(std::span<const MfigBox> labels, std::string_view svg) {
  const std::vector<Drawn> lines = drawn_shapes(svg, false), plates = drawn_shapes(svg, true);
  std::size_t count = 0;
  for (const MfigBox& b : labels) {
    std::size_t hidden_before = 0;
    for (const Drawn& p : plates)
      if (p.shape[0] <= b.left + 1 && p.shape[1] <= b.top + 1 && p.shape[2] >= b.right - 1 && p.shape[3] >= b.bottom - 1)
        hidden_before = std::max(hidden_before, p.at);
    count += std::any_of(lines.begin(), lines.end(), [&](const Drawn& l) {
      return l.at > hidden_before && fig_segment_crosses(l.shape, b.left + 1, b.top + 1, b.right - 1, b.bottom - 1);
    });
  }
  return count;
}

// Pairs of boxes overlapping by more than a pixel both ways.
std::size_t overlapping_pairs(const std::vector<MfigBox>& a, const std::vector<MfigBox>& b, bool same) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = same ? i + 1 : 0; j < b.size(); ++j)
      count += a[i].left < b[j].right - 1 && b[j].left < a[i].right - 1 && a[i].top < b[j].bottom - 1 &&
               b[j].top < a[i].bottom - 1;
  return count;
}

TEST(ModelFigureNetworkDrawing, CrowdedRingsKeepLabelsApart) {
  // 24 nodes: the pairs either side of the top and of the bottom meet, and long side labels are kept on
  // the canvas only by lying over their own disc.
  for (const std::string_view value : {": Σd = 288", ": y=10, z=-0.2581"}) {
    NetworkLayout layout = mfig_ring_layout(24, 520, 420, {260, 217}, 135);
    std::vector<MfigBox> discs;
    for (std::size_t i = 0; i < 24; ++i) {
      mfig_network_node_marked(layout, i, "kop-d4", false, std::to_string(i) + std::string(value));
      const MfigPoint p = layout.positions[i];
      discs.push_back({p.x - 10, p.y - 10, p.x + 10, p.y + 10});
    }
    const std::vector<MfigBox> labels = drawn_boxes(layout.body, "<text class=\"kop-bt\"");
    ASSERT_EQ(labels.size(), 24u);
    EXPECT_EQ(overlapping_pairs(labels, labels, true), 0u) << value << "\n" << layout.body;
    EXPECT_EQ(overlapping_pairs(labels, discs, false), 0u) << value << "\n" << layout.body;
    for (const MfigBox& b : labels) EXPECT_TRUE(b.left >= 5 && b.right <= 515) << value;
  }

  // 4 nodes: the two diagonals cross at the centre, the sides join them; each label stands beside its own
  // edge, off every edge, every disc and every other label, however wide it is.
  for (const std::string_view wide : {"6", "Δ² = 0.0001234"}) {
    NetworkLayout square = mfig_ring_layout(4, 520, 430, {260, 222}, 140);
    const std::pair<std::size_t, std::size_t> ends[] = {{0, 2}, {1, 3}, {0, 1}, {2, 3}};
    for (const auto& [a, b] : ends) mfig_network_edge(square, a, b, "kop-c4", wide);
    mfig_network_edge_labels(square);
    const std::vector<double> xs = svg_attr_numbers(square.body, "<text", "x");
    const std::vector<double> ys = svg_attr_numbers(square.body, "<text", "y");
    ASSERT_EQ(xs.size(), 4u);
    const double w = fig_text_width(wide, k_legend_font);  // weights are written in plain label text
    std::vector<MfigBox> boxes;
    for (std::size_t k = 0; k < 4; ++k) {
      const MfigBox box{xs[k] - w / 2, ys[k] - 9.9, xs[k] + w / 2, ys[k] + 3.1};
      boxes.push_back(box);
      for (const std::array<double, 4>& line : square.edge_lines)
        EXPECT_FALSE(fig_segment_crosses(line, box.left, box.top, box.right, box.bottom)) << wide << " " << k;
      for (const MfigPoint& p : square.positions)
        EXPECT_FALSE(box.left < p.x + 10 && p.x - 10 < box.right && box.top < p.y + 10 && p.y - 10 < box.bottom);
      // Beside its own edge: the centre within a label's reach of the line.
      const MfigPoint p = square.positions[ends[k].first], q = square.positions[ends[k].second];
      const double cx = xs[k], cy = ys[k] - 3.4;
      EXPECT_LE(std::fabs((q.x - p.x) * (cy - p.y) - (q.y - p.y) * (cx - p.x)) / std::hypot(q.x - p.x, q.y - p.y),
                w / 2 + 10)
          << wide << " " << k;
    }
    EXPECT_EQ(overlapping_pairs(boxes, boxes, true), 0u) << square.body;
  }
}

TEST(ModelFigureNetworkDrawing, KeyRowAndListSteps) {
  NetworkLayout layout = mfig_ring_layout(2, 520, 430, {260, 222}, 140);
  const MfigKeyView keys[] = {{"kop-d", "stores"}, {"kop-d2", "shopper's origin"}};
  mfig_network_node(layout, keys);
  // The second key 30 px past the first one's text, "stores" 39.9 px wide in the legend font.
  EXPECT_EQ(svg_attr_numbers(layout.body, "<circle", "cx"), (std::vector<double>{22, 91.9}));
  EXPECT_EQ(svg_attr_numbers(layout.body, "<circle", "cy"), (std::vector<double>{414, 414}));

  EXPECT_EQ(mfig_node_indices(std::vector<double>{0, 2.9}, 3), (std::vector<std::size_t>{0, 2}));
  EXPECT_FALSE(mfig_node_indices(std::vector<double>{3}, 3));
  EXPECT_FALSE(mfig_node_indices(std::vector<double>{-0.5}, 3));
  EXPECT_EQ(mfig_argmax(3, std::vector<double>{1, 5, 5}), 2u);
  EXPECT_FALSE(mfig_argmax(0, std::vector<double>{}));

  const std::string_view classes[] = {"kop-d", "kop-d2", "kop-d3", "kop-d4"};
  const std::vector<std::size_t> six{5, 1, 7, 2, 0, 4};
  const std::vector<MfigKey> facility_keys = mfig_facility_keys(six, classes, 0, 4);
  ASSERT_EQ(facility_keys.size(), 4u);
  EXPECT_EQ(mfig_key_entries_view(facility_keys)[3], (MfigKeyView{"kop-d4", "served by facility 2"}));
  EXPECT_EQ(mfig_node_value_texts(std::vector<double>{1e-13, 2.5}, 0),
            (std::vector<std::string>{"node 0 0", "node 1 2.5"}));
}

TEST(ModelFigureNetworkDrawing, EdgeReader) {
  struct Case {
    const char* edges;
    std::optional<std::size_t> last_b;
  };
  const Case cases[] = {
      {"0-60", 60}, {"0-61", std::nullopt}, {"0- +7 ", 7}, {"0-+", std::nullopt}, {"0-a", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::vector<NamedInput> inputs{{"edges", InputValue::text(c.edges)}};
    const Answer answer;
    const FigureContext ctx{&model_get(), "orv_shimbel_index", inputs, &answer, std::nullopt, 0, 400};
    const auto edges = mfig_parse_edges(ctx);
    EXPECT_EQ(edges ? std::optional(edges->back().b) : std::nullopt, c.last_b) << c.edges;
  }
}

// --- Accessibility networks ---

TEST(ModelFigureNetworks, LengthLabelsUnnamedNodesAndSize) {
  SolvedContext s("orv_shimbel_index", {{"edges", "0-1 2.5; 1-2 1; 0-2 1; 2-3 1"}});
  const auto fig = mfig_network_accessibility(s.ctx);
  ASSERT_TRUE(fig) << s.answer.message;
  EXPECT_EQ(fig->title, "Shimbel accessibility of each node");
  EXPECT_TRUE(test::fig_renders(fig->svg));
  EXPECT_TRUE(svg_has_text(fig->svg, "2.5"));
  s.inputs[0].value = InputValue::text("0-1; 1-2; 0-2; 2-3");  // the same answer over edges without lengths
  const auto unlabelled = mfig_network_accessibility(s.ctx);
  ASSERT_TRUE(unlabelled);
  // The four lengths are the only texts the edges without a length lose.
  EXPECT_EQ(test::fig_count(fig->svg, "<text"), test::fig_count(unlabelled->svg, "<text") + 4);
  EXPECT_FALSE(svg_has_text(unlabelled->svg, "2.5"));

  SolvedContext n24("orv_shimbel_index", {{"edges", path_edges(24)}});
  ASSERT_EQ(n24.answer.outcome, Outcome::Solved) << n24.answer.message;
  EXPECT_TRUE(mfig_network_accessibility(n24.ctx));
  SolvedContext n25("orv_shimbel_index", {{"edges", path_edges(25)}});
  ASSERT_EQ(n25.answer.outcome, Outcome::Solved) << n25.answer.message;
  EXPECT_FALSE(mfig_network_accessibility(n25.ctx));

  // Node 4 is named by no edge but is a node of the ring all the same.
  SolvedContext gap("orv_p_median", {{"edges", "0-1 1; 1-2 1; 2-3 1; 3-5 1; 4-5 1"},
                                     {"demand", "[1, 1, 1, 1, 1, 1]"}, {"candidates", "[0, 5]"}, {"p", "1"}});
  ASSERT_EQ(gap.answer.outcome, Outcome::Solved) << gap.answer.message;
  const auto pm = mfig_network_accessibility(gap.ctx);
  ASSERT_TRUE(pm);
  EXPECT_TRUE(svg_has_text(pm->svg, "4: demand 1"));
  SolvedContext short_demand("orv_p_median", {{"edges", "0-1 1; 1-2 1"}, {"demand", "[1, 1, 1]"},
                                              {"candidates", "[0, 1]"}, {"p", "1"}});
  ASSERT_EQ(short_demand.answer.outcome, Outcome::Solved);
  short_demand.inputs[1].value = InputValue::text("[1, 1]");
  EXPECT_FALSE(mfig_network_accessibility(short_demand.ctx));
}

TEST(ModelFigureNetworks, HuffStoresAndOrigin) {
  SolvedContext s("orv_huff_model", {{"edges", "0-1 1; 1-2 1; 2-3 4"}, {"origin", "2"}, {"stores", "3, 1"},
                                     {"attractiveness", "10, 5"}, {"alpha", "1"}, {"beta", "2"}});
  ASSERT_EQ(s.answer.outcome, Outcome::Solved) << s.answer.message;
  s.set_value("probabilities", *json_parse("[0.25, 0.75]"));
  const auto fig = mfig_network_accessibility(s.ctx);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(svg_has_text(fig->svg, "3: P = 0.25"));
  EXPECT_TRUE(svg_has_text(fig->svg, "(A 10, d 4)"));
  EXPECT_TRUE(has(fig->svg, disc(4, 2, "kop-d2")));
  EXPECT_TRUE(svg_has_text(fig->svg, "2: origin"));

  s.set_si("origin", 4);  // beyond the nodes
  EXPECT_FALSE(mfig_network_accessibility(s.ctx));
  s.set_si("origin", 1);  // a store as well: drawn as the store
  const auto both = mfig_network_accessibility(s.ctx);
  ASSERT_TRUE(both);
  EXPECT_TRUE(has(both->svg, disc(4, 1, "kop-d")));
  EXPECT_FALSE(svg_has_text(both->svg, "1: origin"));
}

TEST(ModelFigureNetworks, ClosestFacilitySlotsAndKey) {
  // Unequal lengths, so that no node has two nearest facilities.
  SolvedContext s("orv_closest_facility", {{"edges", "0-1 1; 1-2 1.1; 2-3 1.2; 3-4 1.3; 4-5 1.4; 5-6 1.5; 6-7 1.6; 7-8 1.7"},
                                           {"facilities", "[5, 1, 7, 2, 0]"}});
  ASSERT_EQ(s.answer.outcome, Outcome::Solved) << s.answer.message;
  const auto fig = mfig_network_accessibility(s.ctx);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(has(fig->svg, disc(9, 0, "kop-d")));   // served by 0, fifth in the list: slot 0
  EXPECT_TRUE(has(fig->svg, disc(9, 5, "kop-d")));   // facility 5, first: slot 0
  EXPECT_TRUE(has(fig->svg, disc(9, 1, "kop-d2")));  // facility 1, second
  EXPECT_TRUE(has(fig->svg, disc(9, 8, "kop-d3")));  // served by 7
  for (const char* key : {"served by facility 5", "served by facility 1", "served by facility 7", "served by facility 2"})
    EXPECT_TRUE(svg_has_text(fig->svg, key)) << key;
  EXPECT_FALSE(svg_has_text(fig->svg, "served by facility 0"));
  EXPECT_TRUE(svg_has_text(fig->svg, "0 facility"));
}

// A 24-node ring with chords and weights of one digit: the labels round the lowest discs need rows of
// their own above the key, and a weight must never read as a node's number.
TEST(ModelFigureNetworks, CrowdedRingKeepsLabelsOffTheKeyAndApartFromWeights) {
  std::string edges;
  for (std::size_t i = 0; i < 24; ++i) edges += std::to_string(i) + "-" + std::to_string((i + 1) % 24) + " " + std::to_string(1 + i * 7 % 5) + "; ";
  for (std::size_t i = 0; i < 12; i += 3) edges += std::to_string(i) + "-" + std::to_string(i + 12) + " " + std::to_string(3 + i % 4) + "; ";
  for (std::size_t i = 1; i < 24; i += 4) edges += std::to_string(i) + "-" + std::to_string((i + 5) % 24) + " 2; ";
  edges.resize(edges.size() - 2);
  const std::string demand = "[3, 16, 29, 5, 18, 31, 7, 20, 33, 9, 22, 35, 11, 24, 37, 13, 26, 39, 15, 28, 4, 17, 30, 6]";
  struct Case {
    const char* key;
    std::vector<std::pair<std::string, std::string>> more;
  };
  const Case cases[] = {
      {"orv_shimbel_index", {}},
      {"orv_service_area", {{"source", "0"}, {"cutoff", "6"}}},
      {"orv_p_median", {{"demand", demand}, {"candidates", "[0, 3, 6, 9, 12, 15, 18, 21]"}, {"p", "3"}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> inputs{{"edges", edges}};
    inputs.insert(inputs.end(), c.more.begin(), c.more.end());
    SolvedContext s(c.key, inputs);
    ASSERT_TRUE(s.solved()) << c.key << ": " << s.answer.message;
    const auto fig = mfig_network_accessibility(s.ctx);
    ASSERT_TRUE(fig) << c.key;
    const std::vector<MfigBox> labels = drawn_boxes(fig->svg, "<text class=\"kop-bt\"");
    const std::vector<MfigBox> plain = drawn_boxes(fig->svg, "<text class=\"kop-lt\"");  // weights and keys
    ASSERT_EQ(labels.size(), 24u) << c.key;  // the node labels alone are bold
    ASSERT_EQ(plain.size(), 34u + (c.key == std::string_view("orv_service_area") ? 3 : c.key == std::string_view("orv_p_median") ? 2 : 1));
    const double key_top = svg_attr_numbers(fig->svg, "<circle class=\"kop-d", "cy").back() - 6;
    for (const MfigBox& b : labels) EXPECT_LT(b.bottom, key_top) << c.key << "\n" << fig->svg;
    EXPECT_EQ(overlapping_pairs(labels, labels, true), 0u) << c.key;
    EXPECT_EQ(overlapping_pairs(labels, plain, false), 0u) << c.key << "\n" << fig->svg;
  }
}

// Dense rings with chords across them (the ones shortest paths take): no node label lies on an edge or on
// another label's leader, on the pages that label every node (one with no free place gets a plate over
// the lines under it).
TEST(ModelFigureNetworks, DenseRingLabelsStayOffLines) {
  const std::string chords[] = {
      "4-19 11; 14-4 4; 0-6 14; 6-5 15; 5-9 7; 6-17 12; 20-6 4; 22-6 8; 9-0 7; 13-5 4",
      "0-12 3; 3-15 2; 6-18 4; 9-21 5; 1-7 2; 13-19 3",
      "2-11 5; 5-20 4; 8-23 6; 16-3 3; 10-17 2; 0-9 4; 12-21 3",
  };
  std::string demand;
  for (std::size_t i = 0; i < 24; ++i) demand += (i ? ", " : "") + std::to_string(1 + i * 7 % 13);
  for (const std::string& more : chords) {
    std::string edges;
    for (std::size_t i = 0; i < 24; ++i) edges += std::to_string(i) + "-" + std::to_string((i + 1) % 24) + " " + std::to_string(1 + i * 5 % 9) + "; ";
    edges += more;
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> cases = {
        {"orv_shimbel_index", {{"edges", edges}}},
        {"orv_service_area", {{"edges", edges}, {"source", "0"}, {"cutoff", "12"}}},
        {"orv_p_median", {{"edges", edges}, {"demand", "[" + demand + "]"}, {"candidates", "[0, 3, 6, 9, 12, 15, 18, 21]"}, {"p", "3"}}},
    };
    for (const auto& [key, inputs] : cases) {
      SolvedContext s(key, inputs);
      ASSERT_TRUE(s.solved()) << key << ": " << s.answer.message;
      const auto fig = mfig_network_accessibility(s.ctx);
      ASSERT_TRUE(fig) << key;
      const std::vector<MfigBox> labels = drawn_boxes(fig->svg, "<text class=\"kop-bt\"");
      ASSERT_EQ(labels.size(), 24u) << key;
      EXPECT_EQ(struck_labels(labels, fig->svg), 0u) << key << " " << more << "\n" << fig->svg;
    }
  }
}

// The generic network figure on the worked examples: it rings the nodes that an input naming nodes
// holds (facilities, a facility node), never a count or a distance that equals a node's number.
TEST(TruthNetworkRings, WorkedExamplesRingOnlyNamedNodes) {
  struct Case {
    const char* key;
    std::vector<std::pair<std::string, std::string>> inputs;
    const char* ringed;  // the caption's list, or "" for no ring
  };
  const Case cases[] = {
      {"orv_maximal_covering_location",
       {{"edges", "0-1 2; 1-2 3; 0-2 6; 2-3 1; 3-4 4; 4-5 2; 1-5 7"},
        {"demand", "[10, 20, 15, 30, 5, 25]"},
        {"candidates", "[0, 1, 2, 3, 4, 5]"},
        {"p", "2"},
        {"coverage", "3"}},
       ""},
      {"orv_closest_facility", {{"edges", "0-1 2; 1-2 3; 0-2 6; 2-3 1; 3-4 4"}, {"facilities", "[0, 3]"}}, "0, 3"},
      {"orv_service_area", {{"edges", "0-1 2; 1-2 3; 0-2 6; 2-3 1; 3-4 4"}, {"source", "0"}, {"cutoff", "6"}}, "0"},
  };
  for (const Case& c : cases) {
    SolvedContext s(c.key, c.inputs);
    ASSERT_TRUE(s.solved()) << c.key << ": " << s.answer.message;
    const std::vector<Figure> figures = fig_plan(model_get(), c.key, s.inputs, std::nullopt, std::nullopt,
                                                 std::nullopt, std::nullopt, false);
    const Figure* graph = nullptr;
    for (const Figure& f : figures)
      if (f.kind == "graph") graph = &f;
    ASSERT_TRUE(graph) << c.key;
    const std::size_t at = graph->caption.find("Ringed: nodes named in the inputs (");
    if (!*c.ringed) {
      EXPECT_EQ(at, std::string::npos) << c.key << ": " << graph->caption;
      EXPECT_FALSE(has(graph->svg, "r=\"18.0\"")) << c.key;
      continue;
    }
    EXPECT_TRUE(has(graph->caption, std::string("Ringed: nodes named in the inputs (") + c.ringed + ").")) << graph->caption;
  }
}

TEST(ModelFigureNetworks, HighestAndMostAccessibleNodes) {
  SolvedContext g("orv_gravity_accessibility",
                  {{"edges", "0-1 1; 1-2 1"}, {"opportunities", "[1, 2, 3]"}, {"beta", "1"}, {"impedance", "power"}});
  ASSERT_EQ(g.answer.outcome, Outcome::Solved) << g.answer.message;
  g.set_value("accessibility", *json_parse("[3, 7, 7]"));
  const auto fig = mfig_network_accessibility(g.ctx);
  ASSERT_TRUE(fig);
  // Two nodes share the highest value: both are marked, neither reads as the only highest.
  EXPECT_TRUE(has(fig->svg, disc(3, 2, "kop-d")));
  EXPECT_TRUE(has(fig->svg, disc(3, 1, "kop-d")));
  EXPECT_TRUE(has(fig->svg, disc(3, 0, "kop-d4")));
  EXPECT_TRUE(svg_has_text(fig->svg, "highest: nodes 1 and 2"));
  g.set_value("accessibility", *json_parse("[3, 7, 7.5]"));
  const auto one = mfig_network_accessibility(g.ctx);
  ASSERT_TRUE(one);
  EXPECT_TRUE(has(one->svg, disc(3, 1, "kop-d4")));
  EXPECT_TRUE(svg_has_text(one->svg, "highest: node 2"));

  SolvedContext s("orv_shimbel_index", {{"edges", path_edges(5)}});
  ASSERT_EQ(s.answer.outcome, Outcome::Solved);
  s.set_value("most_accessible", Json(9));
  const auto shimbel = mfig_network_accessibility(s.ctx);
  ASSERT_TRUE(shimbel);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(has(shimbel->svg, disc(5, i, "kop-d4"))) << i;
  EXPECT_TRUE(svg_has_text(shimbel->svg, "most accessible: node 9"));

  SolvedContext a("orv_service_area", {{"edges", path_edges(5)}, {"source", "0"}, {"cutoff", "2"}});
  ASSERT_EQ(a.answer.outcome, Outcome::Solved);
  a.set_si("source", 7);
  const auto area = mfig_network_accessibility(a.ctx);
  ASSERT_TRUE(area);
  EXPECT_FALSE(has(area->svg, "<circle class=\"kop-k\""));
  EXPECT_TRUE(has(area->caption, "Service area from node 7 "));
}

// --- Autocorrelation rings ---

constexpr const char* k_w6 =
    "0, 1, 1, 0, 0, 0; 1, 0, 1, 0, 0, 0; 1, 1, 0, 1, 0, 0; 0, 0, 1, 0, 1, 1; 0, 0, 0, 1, 0, 1; 0, 0, 0, 1, 1, 0";

TEST(ModelFigureAutocorrelation, GeneralGAndGearysC) {
  SolvedContext g("orv_getis_ord_general_g", {{"y", "[10, 12, 11, 2, 3, 2]"}, {"W", k_w6}});
  ASSERT_EQ(g.answer.outcome, Outcome::Solved) << g.answer.message;
  const auto fig = mfig_general_g_network(g.ctx);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->slug, "orv-getis-ord-general-g-network");
  EXPECT_EQ(mfig_dispatch(g.ctx).front().slug, fig->slug);  // routed
  EXPECT_EQ(fig->title, "Clustering of high values: General G");
  EXPECT_TRUE(has(fig->svg, "viewBox=\"0 0 520 420\""));
  EXPECT_TRUE(has(fig->caption, "high values cluster."));
  EXPECT_TRUE(test::fig_renders(fig->svg));
  EXPECT_EQ(test::fig_count(fig->svg, "<path class=\"kop-c4\""), 7u);
  const auto eg = engine_answer_number(g.answer, "EG");
  g.set_value("G", Json(*eg));
  EXPECT_TRUE(has(mfig_general_g_network(g.ctx)->caption, "low values cluster."));

  SolvedContext c("orv_gearys_c", {{"y", "[8, 6, 6, 3, 2, 1]"}, {"W", k_w6}, {"transform", "row"}});
  ASSERT_EQ(c.answer.outcome, Outcome::Solved) << c.answer.message;
  c.set_value("C", Json(1.0));
  const auto geary = mfig_gearys_c_network(c.ctx);
  ASSERT_TRUE(geary);
  EXPECT_TRUE(has(geary->caption, "C = 1 (above 1: neighbours differ)"));
  EXPECT_TRUE(svg_has_text(geary->svg, "Δ² = 4"));  // 8 against 6
  EXPECT_TRUE(svg_has_text(geary->svg, "3: y = 6"));  // the mean 4.333: above
}

// The weights of n units on a grid of `columns`, linked to their eight neighbours (queen) or four (rook).
std::string grid_weights(std::size_t rows, std::size_t columns, bool queen) {
  std::string W;
  const std::size_t n = rows * columns;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const long dr = static_cast<long>(i / columns) - static_cast<long>(j / columns);
      const long dc = static_cast<long>(i % columns) - static_cast<long>(j % columns);
      const bool linked = i != j && std::labs(dr) <= 1 && std::labs(dc) <= 1 && (queen || dr == 0 || dc == 0);
      W += j ? ", " : (i ? "; " : "");
      W += linked ? "1" : "0";
    }
  }
  return W;
}

TEST(ModelFigureAutocorrelation, CrowdedLinksAndNearlyEqualValues) {
  // Geary's squared differences: on a sparse ring each stands clear of every link; on a crowded one
  // (16 units, 42 queen links) none is written over a link: they are left off and the caption says so.
  const std::regex link(R"re(<path class="kop-c4" d="M([-0-9.]+),([-0-9.]+) L([-0-9.]+),([-0-9.]+)"/>)re");
  const std::regex square(R"re(<text class="kop-lt" x="([-0-9.]+)" y="([-0-9.]+)"[^>]*>(Δ² = [^<]*)</text>)re");
  for (const bool crowded : {false, true}) {
    SolvedContext c("orv_gearys_c", {{"y", crowded ? "[10, 10.1, 10.2, 10.3, 10.4, 10.5, 10.6, 10.7, 10.8, 10.9, 11, "
                                                     "11.1, 11.2, 11.3, 11.4, 501.5]"
                                                   : "[8, 6, 6, 3, 2, 1]"},
                                      {"W", crowded ? grid_weights(4, 4, true) : std::string(k_w6)},
                                      {"transform", "row"}});
    ASSERT_EQ(c.answer.outcome, Outcome::Solved) << c.answer.message;
    const auto fig = mfig_gearys_c_network(c.ctx);
    ASSERT_TRUE(fig);
    std::vector<std::array<double, 4>> lines;
    for (auto it = std::sregex_iterator(fig->svg.begin(), fig->svg.end(), link); it != std::sregex_iterator(); ++it)
      lines.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    std::size_t written = 0;
    for (auto it = std::sregex_iterator(fig->svg.begin(), fig->svg.end(), square); it != std::sregex_iterator(); ++it) {
      ++written;
      const double x = std::stod((*it)[1]), y = std::stod((*it)[2]) - 3.4;
      const double hw = fig_text_width((*it)[3].str(), k_legend_font) / 2;
      for (const std::array<double, 4>& l : lines)
        EXPECT_FALSE(fig_segment_crosses(l, x - hw + 1, y - 5.5, x + hw - 1, y + 5.5)) << (*it)[3] << " crowded " << crowded;
    }
    EXPECT_EQ(written, crowded ? 0u : lines.size());
    EXPECT_EQ(has(fig->caption, "squared differences of linked values are not written"), crowded) << fig->caption;
  }

  // Nearly equal values: the nodes' values keep the digits that tell them apart, and General G's caption
  // writes G apart from its expectation and the answer's variance of 2.5e-26, no 0.
  SolvedContext g("orv_getis_ord_general_g",
                  {{"y", "[1000.001, 1000.002, 1000.003, 1000.002, 1000.001, 1000, 999.999, 999.998, 999.997, 999.998, "
                         "999.999, 1000]"},
                   {"W", "0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1; 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0; "
                         "0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0; 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0; "
                         "0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0; 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0; "
                         "0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0; 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0; "
                         "0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0; 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0; "
                         "0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1; 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0"}});
  ASSERT_EQ(g.answer.outcome, Outcome::Solved) << g.answer.message;
  const auto fig = mfig_general_g_network(g.ctx);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(svg_has_text(fig->svg, "3: 1,000.003")) << fig->svg;
  EXPECT_TRUE(svg_has_text(fig->svg, "6: 1,000")) << fig->svg;
  const std::regex said(R"re(General G = ([^ ]+) against its expectation ([^ ]+) \(variance ([^,]+),)re");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(fig->caption, m, said)) << fig->caption;
  EXPECT_NE(m[1], m[2]);
  EXPECT_EQ(m[3], fig_answer_number_text(*engine_answer_number(g.answer, "VG")));
  EXPECT_NE(m[3], "0");

  // Local Gi past a dozen units: each node's label is its z-score alone, its value left to the caption.
  for (const std::size_t side : {3u, 4u}) {
    std::string y = "[";
    for (std::size_t k = 0; k < side * side; ++k) y += (k ? ", " : "") + std::to_string(10 + k * k);
    SolvedContext gi("orv_local_getis_ord_gi", {{"y", y + "]"}, {"W", grid_weights(side, side, false)},
                                                {"statistic", "gi_star"}});
    ASSERT_EQ(gi.answer.outcome, Outcome::Solved) << gi.answer.message;
    const auto hot = mfig_local_gi_network(gi.ctx);
    ASSERT_TRUE(hot);
    EXPECT_EQ(svg_has_text(hot->svg, "1: y=10, z=" + mfig_num6(figkit_value_numbers(gi.answer.values, "Zs")->front())),
              side == 3);
    EXPECT_EQ(has(hot->svg, ">1: z="), side == 4);
    EXPECT_EQ(has(hot->caption, "each node shows its value and the z-score"), side == 3);
  }
}

TEST(ModelFigureAutocorrelation, UnitsLinksAndHotSpots) {
  // Sizes and shapes: one unit, 25 units and a short row give nothing; a one-sided weight links the pair.
  SolvedContext g("orv_getis_ord_general_g", {{"y", "[10, 12, 11, 2, 3, 2]"}, {"W", k_w6}});
  ASSERT_EQ(g.answer.outcome, Outcome::Solved);
  struct Case {
    const char* y;
    const char* W;
    std::optional<std::size_t> links;
  };
  // n units, all 1, without links.
  const auto units = [](int n) {
    std::string y = "[1", W;
    for (int i = 1; i < n; ++i) y += ", 1";
    for (int i = 0; i < n; ++i) {
      W += i ? "; 0" : "0";
      for (int j = 1; j < n; ++j) W += ", 0";
    }
    return std::pair{y + "]", W};
  };
  const auto [y24, w24] = units(24);
  const auto [y25, w25] = units(25);
  const Case cases[] = {{"[1, 2, 3, 4]", "0, 1, 0, 0; 0, 0, 0, 0; 0, 0, 0, 0; 0, 0, 0, 0", 1}, {"[1]", "0", std::nullopt},
                        {"[1, 2, 3]", "0, 1, 0; 1, 0; 0, 1, 0", std::nullopt}, {y24.c_str(), w24.c_str(), 0}, {y25.c_str(), w25.c_str(), std::nullopt}};
  for (const Case& c : cases) {
    g.inputs = SolvedContext::texts({{"y", c.y}, {"W", c.W}});
    g.ctx.inputs = g.inputs;
    const auto fig = mfig_general_g_network(g.ctx);
    EXPECT_EQ(fig ? std::optional(test::fig_count(fig->svg, "<path class=\"kop-c4\"")) : std::nullopt, c.links) << c.y;
  }

  SolvedContext gi("orv_local_getis_ord_gi", {{"y", "[10, 12, 11, 2, 3, 2]"}, {"W", k_w6}, {"statistic", "gi_star"}});
  ASSERT_EQ(gi.answer.outcome, Outcome::Solved) << gi.answer.message;
  gi.set_value("Zs", *json_parse("[1.96, -1.96, 1.97, -1.97, 0, 0]"));
  const auto fig = mfig_local_gi_network(gi.ctx);
  ASSERT_TRUE(fig);
  const NetworkLayout ring = mfig_ring_layout(6, 520, 420, {260, 217}, 135);
  const std::string expected[] = {"kop-d4", "kop-d4", "kop-d", "kop-d3"};
  for (std::size_t i = 0; i < 4; ++i) {
    std::string at = "<circle class=\"" + expected[i];
    fig_fragment(at, "\" cx=\"{}\" cy=\"{}\" r=\"10\"", {ring.positions[i].x, ring.positions[i].y});
    EXPECT_TRUE(has(fig->svg, at)) << i;
  }
  EXPECT_TRUE(has(fig->caption, "Local Getis-Ord statistics (gi_star) on"));
  gi.inputs.pop_back();
  gi.ctx.inputs = gi.inputs;
  EXPECT_TRUE(has(mfig_local_gi_network(gi.ctx)->caption, "Local Getis-Ord statistics () on"));
}

TEST(ModelFigureAutocorrelation, JoinCountsRecount) {
  SolvedContext j("orv_join_counts", {{"y", "1, 1, 0, 0, 1, 0"},
                                      {"W", "0 1 1 0 0 0; 1 0 1 1 0 0; 1 1 0 0 1 0; 0 1 0 0 1 1; 0 0 1 1 0 1; 0 0 0 1 1 0"}});
  ASSERT_EQ(j.answer.outcome, Outcome::Solved) << j.answer.message;
  EXPECT_EQ(engine_answer_number(j.answer, "BB"), 1);
  EXPECT_EQ(engine_answer_number(j.answer, "BW"), 6);
  EXPECT_EQ(engine_answer_number(j.answer, "WW"), 1);
  const auto fig = mfig_join_counts_network(j.ctx);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(test::fig_renders(fig->svg));
  EXPECT_EQ(test::fig_count(fig->svg, ">BW</text>"), 6u);
  EXPECT_EQ(test::fig_count(fig->svg, "<circle class=\"kop-k\""), 6u);

  // 2, -1 and 1e-13 are black: the recount keeps BB 1, BW 6, WW 1.
  j.inputs[0].value = InputValue::text("2, -1, 0, 0, 1e-13, 0");
  const auto same = mfig_join_counts_network(j.ctx);
  ASSERT_TRUE(same);
  EXPECT_TRUE(svg_has_text(same->svg, "5: B"));
  EXPECT_TRUE(has(same->caption, "y = [2, -1, 0, 0, 0, 0]"));
  j.set_value("BB", Json(1.0000001));
  EXPECT_FALSE(mfig_join_counts_network(j.ctx));
}

// --- Detour map and maximal covering curve ---

TEST(ModelFigureNetworks, DetourLabels) {
  SolvedContext d("orv_detour_index", {{"coords", "0 0; 3 0; 3 4; 0 4; 5 5"}, {"edges", "0-1; 1-2; 2-3; 0-1"},
                                       {"origin", "0"}, {"destination", "2"}});
  ASSERT_EQ(d.answer.outcome, Outcome::Solved) << d.answer.message;
  const auto fig = mfig_detour_index(d.ctx);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(test::fig_renders(fig->svg));
  EXPECT_TRUE(svg_has_text(fig->svg, "2 destination"));
  EXPECT_TRUE(svg_has_text(fig->svg, "4"));  // touched by no edge
  EXPECT_EQ(test::fig_count(fig->svg, ">shortest route 7<"), 1u);

  d.set_si("destination", 0);
  const auto same = mfig_detour_index(d.ctx);
  ASSERT_TRUE(same);
  EXPECT_TRUE(svg_has_text(same->svg, "0 origin"));
  EXPECT_FALSE(has(same->svg, " destination<"));
  d.set_si("origin", 2.7);
  EXPECT_TRUE(svg_has_text(mfig_detour_index(d.ctx)->svg, "2 origin"));
  d.inputs[1].value = InputValue::text("0-1; 1-5");
  EXPECT_FALSE(mfig_detour_index(d.ctx));
}

// The edges of the shortest route (both, where two tie) are drawn in the accent, every other edge grey:
// a reader tells the route that makes the returned distance from the roads it does not take.
TEST(ModelFigureNetworks, DetourRouteStandsApart) {
  SolvedContext d("orv_detour_index", {{"coords", "0 0; 1 0; 1 1; 0 1; 3 3; 0 3"},
                                       {"edges", "0-1; 1-2; 2-3; 3-0; 2-4; 3-5; 5-4"},
                                       {"origin", "0"},
                                       {"destination", "4"}});
  ASSERT_EQ(d.answer.outcome, Outcome::Solved) << d.answer.message;
  const auto fig = mfig_detour_index(d.ctx);
  ASSERT_TRUE(fig);
  const auto count = [&](std::string_view cls) { return test::fig_count(fig->svg, "<path class=\"" + std::string(cls) + "\" d=\"M"); };
  EXPECT_EQ(count(k_line_colours.series(2)), 5u);  // 0-1, 1-2, 0-3, 3-2, 2-4
  EXPECT_EQ(count(k_line_colours.muted()), 2u);    // 3-5, 5-4
  EXPECT_NE(fig->caption.find("shortest route drawn in colour"), std::string::npos);
  EXPECT_EQ(fig->caption.find("drawn over a node"), std::string::npos);
  // The same network a million million times smaller: the route is still the route (an absolute slack put every
  // edge of so small a network on it).
  SolvedContext tiny("orv_detour_index", {{"coords", "0 0; 1e-12 0; 1e-12 1e-12; 0 1e-12; 3e-12 3e-12; 0 3e-12"},
                                          {"edges", "0-1; 1-2; 2-3; 3-0; 2-4; 3-5; 5-4"},
                                          {"origin", "0"},
                                          {"destination", "4"}});
  ASSERT_EQ(tiny.answer.outcome, Outcome::Solved) << tiny.answer.message;
  const auto small = mfig_detour_index(tiny.ctx);
  ASSERT_TRUE(small);
  EXPECT_EQ(test::fig_count(small->svg, "<path class=\"" + std::string(k_line_colours.muted()) + "\" d=\"M"), 2u);
  // An edge whose straight line runs over a node it does not join reads as a road through it: the caption
  // says it does not meet it there.
  SolvedContext over("orv_detour_index", {{"coords", "0 0; 4 0; 2 0; 2 3"},
                                          {"edges", "0-1; 0-3; 3-1; 2-3"},
                                          {"origin", "0"},
                                          {"destination", "2"}});
  ASSERT_EQ(over.answer.outcome, Outcome::Solved) << over.answer.message;
  const auto passing = mfig_detour_index(over.ctx);
  ASSERT_TRUE(passing);
  EXPECT_NE(passing->caption.find("(they do not meet it there): 0–1 over node 2."), std::string::npos)
      << passing->caption;
}

TEST(ModelFigureNetworks, MaximalCoveringRuns) {
  SolvedContext w("orv_maximal_covering_location",
                  {{"edges", "0-1 2; 1-2 3; 0-2 6; 2-3 1; 3-4 4; 4-5 2; 1-5 7"}, {"demand", "[10, 20, 15, 30, 5, 25]"},
                   {"candidates", "[0, 1, 2, 3, 4, 5]"}, {"p", "2"}, {"coverage", "3"}});
  ASSERT_EQ(w.answer.outcome, Outcome::Solved) << w.answer.message;
  const auto fig = mfig_maximal_covering_location(w.ctx);
  ASSERT_TRUE(fig);
  EXPECT_EQ(w.ctx.solves, 6u);
  EXPECT_TRUE(test::fig_renders(fig->svg));
  // A dot for each whole count of facilities, and no line sloping between two counts.
  EXPECT_EQ(svg_attr_numbers(fig->svg, "<circle class=\"kop-d\"", "cx").size(), 6u);
  EXPECT_EQ(fig->svg.find("<path class=\"kop-c\""), std::string::npos);
  // The curve rises from the marker on: its text sits below and right of it, off the curve.
  const double mx = svg_attr_numbers(fig->svg, "<circle class=\"kop-m\"", "cx").at(0);
  const double my = svg_attr_numbers(fig->svg, "<circle class=\"kop-m\"", "cy").at(0);
  const std::size_t end = fig->svg.find(">p = 2: 95</text>");
  ASSERT_NE(end, std::string::npos);
  const std::string_view mark = std::string_view(fig->svg).substr(fig->svg.rfind("<text", end));
  EXPECT_NEAR(svg_attr_numbers(mark, "<text", "x").at(0), mx + 10, 0.11);
  EXPECT_NEAR(svg_attr_numbers(mark, "<text", "y").at(0), my + 22, 0.11);

  std::string candidates = "[0";
  for (int i = 1; i < 20; ++i) candidates += ", " + std::to_string(i);
  SolvedContext many("orv_maximal_covering_location",
                     {{"edges", path_edges(20)}, {"demand", "[" + std::string(39, ' ') + "]"},
                      {"candidates", candidates + "]"}, {"p", "15"}, {"coverage", "1"}});
  many.inputs[1].value = InputValue::text("[1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1]");
  many.answer = engine_solve(model_get(), "orv_maximal_covering_location", many.inputs, std::nullopt);
  ASSERT_EQ(many.answer.outcome, Outcome::Solved) << many.answer.message;
  const auto curve = mfig_maximal_covering_location(many.ctx);
  ASSERT_TRUE(curve);
  EXPECT_EQ(many.ctx.solves, 12u);
  // The capability refuses p = 6 .. 12 (too many combinations): those runs only thin the curve.
  EXPECT_TRUE(has(curve->caption, "p = 1 to 5 facilities"));
  EXPECT_TRUE(svg_has_text(curve->svg, "15"));  // a tick of the x axis
  EXPECT_TRUE(has(curve->svg, ">p = 15: "));

  SolvedContext one("orv_maximal_covering_location",
                    {{"edges", "0-1 2"}, {"demand", "[1, 1]"}, {"candidates", "[0]"}, {"p", "1"}, {"coverage", "3"}});
  ASSERT_EQ(one.answer.outcome, Outcome::Solved) << one.answer.message;
  EXPECT_FALSE(mfig_maximal_covering_location(one.ctx));
  EXPECT_EQ(one.ctx.solves, 1u);
}

}  // namespace
}  // namespace telvar::model
