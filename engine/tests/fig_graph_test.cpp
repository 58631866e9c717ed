// The network figure on the toy model: edges from an input or an output, nodes on a circle or at given
// coordinates, filled, ringed and labelled nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "fig_contrast.h"
#include "fig_toy_model.h"
#include "figures/style.h"
#include "figures/values.h"

namespace telvar {
namespace {

using fig_test::toy_figure_of;
using fig_test::toy_figures;
using test::fig_count;

// The network capability with these inputs (JSON members) and outputs, clock off.
std::string net(const std::string& inputs, const std::string& outputs = R"({"count": 1})") {
  const Json out = Json(outputs);
  return R"({"key": "t_net", "clock": false, "inputs": {"out": )" + json_write(out) + ", " + inputs + "}}";
}

std::string chain(std::size_t edges) {
  std::string text;
  for (std::size_t i = 0; i < edges; ++i) text += (i ? ", n" : "n") + std::to_string(i) + "-n" + std::to_string(i + 1);
  return text;
}

TEST(FigGraph, Network) {
  struct Row {
    std::string request;
    const char* title;    // "" when there is no network figure
    const char* caption;  // what it holds before the inputs sentence
    std::vector<const char*> shown;
  };
  const Row rows[] = {
      {net(R"("edges": "A-B 4, B-C 2")"), "The network of edges (3 nodes, 2 edges)",
       "The 2 edges as given (weights written on them), drawn with the nodes on a circle.",
       {R"(<circle class="kop-d4" cx="300.0" cy="56.0" r="13"/>)", ">4</text>", ">2</text>",
        R"(<circle class="kop-d4" cx="418.0" cy="219.5" r="13"/>)", R"(cx="182.0" cy="219.5")"}},
      {net(R"("edges": "A-A")"), "The network of edges (1 nodes, 1 edges)",
       "The 1 edges as given, drawn with the nodes on a circle.", {R"(x1="300.0" y1="56.0" x2="300.0" y2="56.0")"}},
      {net(R"("edges": ")" + chain(61) + "\""), "", "", {}},
      {net(R"("edges": ")" + chain(32) + "\""), "", "", {}},  // 33 nodes
      {net(R"("edges": ")" + chain(31) + "\""), "The network of edges (32 nodes, 31 edges)", "", {R"(r="9")"}},
      {net(R"("edges": ")" + chain(15) + "\""), "The network of edges (16 nodes, 15 edges)", "", {R"(r="13")"}},
      {net(R"("edges": ")" + chain(16) + "\""), "The network of edges (17 nodes, 16 edges)", "", {R"(r="9")"}},
      {net(R"("edges": "0-1 1, 1-2 1", "coords": [[0, 0], [2, 0], [2, 1]])"), "The network of edges (3 nodes, 2 edges)",
       "The 2 edges as given (weights written on them), drawn at the given coordinates.",
       {R"(cx="199.1" cy="211.4")", R"(cx="400.9" cy="211.4")", R"(cx="400.9" cy="110.6")"}},
      // Three nodes on one place are drawn apart, and the caption says how far.
      {net(R"("edges": "0-1, 1-+2", "coords": [[3, 3], [3, 3], [3, 3]])"), "",
       "drawn at the given coordinates (nodes nearer than their discs moved apart, none by more than 28 pixels); an "
       "edge that would pass over a node it does not join is bent around it.",
       {R"(cx="300.0" cy="161.0")"}},
      {net(R"("edges": "0-1, 1-5", "coords": [[0, 0], [2, 0], [2, 1]])"), "", "drawn with the nodes on a circle.", {}},
      {net(R"("edges": "0-1, 1-2", "coords": [[0, 0, 1], [2, 0, 1], [2, 1, 1]])"), "",
       "drawn with the nodes on a circle.", {}},
      {net(R"("edges": "A-B, B-C", "via": "C")", R"({"count": 1, "farthest": "B", "cost": "A"})"), "",
       "drawn with the nodes on a circle. Filled: nodes named by the answer (B). Ringed: nodes named in the inputs (C).",
       {R"(<circle class="kop-k" cx="182.0" cy="219.5" r="18.0"/>)", R"(<circle class="kop-d" cx="418.0")"}},
      {net(R"("edges": "1-2, 2-3, 3-4, 4-5", "source": 3)", R"({"count": 4, "most_accessible": 3, "node": 3.0})"), "",
       "Filled: nodes named by the answer (3). Ringed: nodes named in the inputs (3).", {}},
      {net(R"("edges": "1-2, 2-3, 3-4, 4-5", "source": 3.0)"), "", "drawn with the nodes on a circle.", {}},
      {net(R"("edges": "A-B, B-C, C-D")", R"({"count": 3, "reachable": ["A", "C"]})"), "",
       "Filled: nodes named by the answer (A, C).", {}},
      {net(R"("edges": "A-B")", R"({"count": 1, "reachable": ["A", "B"]})"), "", "drawn with the nodes on a circle.",
       {}},
      {net(R"("edges": "A-B, B-C")", R"({"count": 2, "shimbel": [3, 5.5, 4]})"), "",
       "drawn with the nodes on a circle. Beside each node: its shimbel.", {">5.5</text>"}},
      {net(R"("edges": "0-1, 1-2")", R"({"count": 2, "order": [2, 0, 1]})"), "", "drawn with the nodes on a circle.",
       {}},
      // A name is cut only where it is wider than any four characters, inside its word.
      {net(R"("edges": "Paris-Rome, Rome-a<b, a<b-Amsterdam, Amsterdam-WWWW, WWWW-Node12")"), "", "",
       {">Paris</text>", ">Rome</text>", ">a&lt;b</text>", ">Amst\u2026</text>", ">WWWW</text>", ">Node12</text>"}},
      {R"({"key": "t_echo", "clock": false, "inputs": {"out": "{\"edges\": [[\"A\", \"B\"], [\"B\", 3]]}"}})",
       "The computed edges as a graph", "The 2 edges as given, drawn with the nodes on a circle.", {">3</text>"}},
      {R"({"key": "t_echo", "clock": false, "inputs": {"out": "{\"edges\": 4}"}})", "", "", {}},
      // Only an output declared as edges is drawn as one, whatever another output's name says.
      {R"({"key": "t_echo", "clock": false, "inputs": {"out": "{\"tree_edges\": [[\"A\", \"B\"]]}"}})", "", "", {}},
  };
  for (const Row& row : rows) {
    const std::vector<Figure> figures = toy_figures(row.request);
    const Figure* f = toy_figure_of(figures, "graph");
    if (!*row.title && !*row.caption) {
      EXPECT_TRUE(!f || !row.shown.empty()) << row.request;
      if (!f) continue;
    }
    ASSERT_TRUE(f) << row.request;
    fig_test::toy_expect_figure(*f, row.request, row.title, row.caption, row.shown);
  }
}

// Node numbers stand out from the disc under them (4.5:1 or more, filled or not), and an output of node
// numbers is no height: it gets no bars and no series.
TEST(FigGraph, NodeNumbersReadableAndIdentifiersNotDrawnAsHeights) {
  const std::string_view sheet = fig_style_sheet();
  const std::vector<Figure> figures =
      toy_figures(net(R"("edges": "0-1 2, 1-2 3, 2-3 1, 3-4 4")", R"({"count": 5, "nearest": [0, 0, 3, 3, 3]})"));
  const Figure* f = toy_figure_of(figures, "graph");
  ASSERT_TRUE(f);
  const std::regex node(R"re(<circle class="(kop-d\d?)"[^>]*/><text class="([a-z-]+)")re");
  int nodes = 0;
  for (std::sregex_iterator m(f->svg.begin(), f->svg.end(), node), end; m != end; ++m, ++nodes) {
    EXPECT_GE(test::fig_class_contrast(sheet, (*m)[1].str(), (*m)[2].str()), 4.5) << (*m)[1] << " " << (*m)[2];
  }
  EXPECT_EQ(nodes, 5);
  for (const char* disc : {"kop-d", "kop-d4"})  // a filled node and another
    EXPECT_GE(test::fig_class_contrast(sheet, disc, "kop-nt"), 4.5) << disc;
  for (const Figure& figure : figures) {
    EXPECT_NE(figure.kind, "bars") << figure.title;
    EXPECT_NE(figure.kind, "series") << figure.title;
  }
}

// An edge never runs over the disc of a node it does not join (it would read as two edges meeting there):
// one whose straight line would is bent around it, and the caption says so.
TEST(FigGraph, EdgesPassNoNodeTheyDoNotJoin) {
  const char* const cases[] = {
      // 1 lies on the line 0-2; 2-3 and 0-3 cross no node.
      R"("edges": "0-2, 0-1, 2-3, 0-3", "coords": [[0, 0], [1, 0.02], [2, 0], [1, 2]])",
      // A spread of twelve where 8-11 runs through 0 and 0-4 over 1 and 9.
      R"("edges": "0-1, 0-2, 2-3, 0-4, 3-5, 1-6, 5-7, 7-8, 2-9, 2-10, 8-11, 0-10, 7-9, 6-11, 2-5, 2-7", )"
      R"("coords": [[6.2, 4.7], [7.4, 2.5], [8.0, 5.4], [9.4, 5.7], [7.4, 0.1], [9.2, 2.2], [0.3, 2.8], )"
      R"([4.7, 9.2], [9.4, 7.7], [6.5, 1.6], [9.0, 8.0], [1.1, 1.4]])",
  };
  for (const char* inputs : cases) {
    const std::vector<Figure> figures = toy_figures(net(inputs));
    const Figure* f = toy_figure_of(figures, "graph");
    ASSERT_TRUE(f) << inputs;
    std::vector<std::array<double, 3>> discs;  // x, y, r
    const std::regex disc(R"re(<circle class="kop-d\d?" cx="([-\d.]+)" cy="([-\d.]+)" r="([\d.]+)")re");
    for (std::sregex_iterator m(f->svg.begin(), f->svg.end(), disc), end; m != end; ++m)
      discs.push_back({std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3])});
    // Each edge as its end points and, for a curve, its control point.
    std::vector<std::array<double, 6>> edges;
    const std::regex line(R"re(<line class="kop-k" x1="([-\d.]+)" y1="([-\d.]+)" x2="([-\d.]+)" y2="([-\d.]+)")re");
    for (std::sregex_iterator m(f->svg.begin(), f->svg.end(), line), end; m != end; ++m) {
      const double x1 = std::stod((*m)[1]), y1 = std::stod((*m)[2]), x2 = std::stod((*m)[3]), y2 = std::stod((*m)[4]);
      edges.push_back({x1, y1, (x1 + x2) / 2, (y1 + y2) / 2, x2, y2});
    }
    const std::regex curve(R"re(<path class="kop-k" d="M([-\d.]+),([-\d.]+) Q([-\d.]+),([-\d.]+) ([-\d.]+),([-\d.]+)")re");
    std::size_t bent = 0;
    for (std::sregex_iterator m(f->svg.begin(), f->svg.end(), curve), end; m != end; ++m, ++bent)
      edges.push_back({std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3]), std::stod((*m)[4]),
                       std::stod((*m)[5]), std::stod((*m)[6])});
    EXPECT_GT(bent, 0u) << inputs;
    EXPECT_EQ(bent > 0, f->caption.find("is bent around it") != std::string::npos) << f->caption;
    EXPECT_EQ(f->caption.find("runs straight over a node"), std::string::npos) << f->caption;
    for (const auto& e : edges) {
      for (const auto& d : discs) {
        const bool joined = std::hypot(e[0] - d[0], e[1] - d[1]) < 0.2 || std::hypot(e[4] - d[0], e[5] - d[1]) < 0.2;
        if (joined) continue;
        for (int i = 0; i <= 100; ++i) {
          const double t = i / 100.0, u = 1 - t;
          const double x = u * u * e[0] + 2 * u * t * e[2] + t * t * e[4], y = u * u * e[1] + 2 * u * t * e[3] + t * t * e[5];
          ASSERT_GT(std::hypot(x - d[0], y - d[1]), d[2]) << inputs << ": edge from " << e[0] << "," << e[1];
        }
      }
    }
  }
}

// Where no bend clears the nodes (an edge across a column of nodes that spans the picture), the edge stays
// straight and the caption names it rather than promising every such edge is bent.
TEST(FigGraph, AnEdgeNoBendClearsIsNamed) {
  // Node 0 and 1 at the ends of a line that a column of nodes crosses from edge to edge of the picture.
  std::string edges = "0-1", coords = "[0, 0], [10, 0]";
  for (int k = 0; k < 17; ++k) {
    coords += ", [5, " + std::to_string(k - 8) + "]";
    if (k > 0) edges += ", " + std::to_string(k + 1) + "-" + std::to_string(k + 2);
  }
  const std::vector<Figure> figures = toy_figures(net(R"("edges": ")" + edges + R"(", "coords": [)" + coords + "]"));
  const Figure* f = toy_figure_of(figures, "graph");
  ASSERT_TRUE(f);
  EXPECT_NE(f->caption.find("runs straight over a node it does not join and does not meet it there (0–1)"),
            std::string::npos)
      << f->caption;
}

TEST(FigGraph, SixtyEdgesDrawnWithoutWeightsPastThirty) {
  std::string weighted;
  for (int i = 0; i < 31; ++i) weighted += (i ? ", " : "") + std::string("a-b ") + std::to_string(i + 1);
  const Figure* f = nullptr;
  const std::vector<Figure> figures = toy_figures(net(R"("edges": ")" + weighted + "\""));
  f = toy_figure_of(figures, "graph");
  ASSERT_TRUE(f);
  EXPECT_EQ(fig_count(f->svg, "class=\"kop-vt\""), 0u);
  // Past thirty the weights are left off, and the caption says so rather than promising them.
  EXPECT_EQ(fig_count(f->svg, "class=\"kop-lt\""), 0u);
  EXPECT_NE(f->caption.find("(their weights left off: too many to read)"), std::string::npos);

  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += (i ? ", " : "") + std::string("a-b");
  const std::vector<Figure> many = toy_figures(net(R"("edges": ")" + sixty + "\""));
  f = toy_figure_of(many, "graph");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "The network of edges (2 nodes, 60 edges)");
}

// An input rings nodes only when what it means names nodes: a count or a distance that equals a node's
// number is no node.
TEST(TruthNetworkRings, OnlyInputsThatNameNodesAreRinged) {
  struct Meaning {
    const char* meaning;
    bool names_nodes;
  };
  const Meaning meanings[] = {
      {"facility node", true},
      {"candidate facility nodes", true},
      {"nodes with a service site", true},
      {"origin node", true},
      {"source", true},
      {"target vertex", true},
      {"sources of the flow", true},
      {"number of facilities", false},
      {"number of facilities to open", false},
      {"coverage distance (network distance <= coverage counts)", false},
      {"demand at nodes 0 .. n-1", false},
      {"maximum network distance or travel time", false},
      {"distance-decay parameter", false},
      {"", false},
  };
  for (const Meaning& m : meanings) EXPECT_EQ(fig_meaning_names_nodes(m.meaning), m.names_nodes) << m.meaning;

  // "hops" means a number of hops: 3 is no node even though node 3 exists; "source" (no meaning, its
  // symbol names a source) and "via" (a via node) are.
  const std::vector<Figure> counted = toy_figures(net(R"("edges": "1-2, 2-3, 3-4, 4-5", "hops": 3)"));
  const Figure* f = toy_figure_of(counted, "graph");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->caption.find("Ringed"), std::string::npos) << f->caption;
  EXPECT_EQ(fig_count(f->svg, "r=\"18.0\""), 0u);
  const std::vector<Figure> named = toy_figures(net(R"("edges": "1-2, 2-3, 3-4, 4-5", "hops": 2, "source": 3, "via": "5")"));
  f = toy_figure_of(named, "graph");
  ASSERT_TRUE(f);
  EXPECT_NE(f->caption.find("Ringed: nodes named in the inputs (3, 5)."), std::string::npos) << f->caption;
  EXPECT_EQ(fig_count(f->svg, "r=\"18.0\""), 2u);
}

}  // namespace
}  // namespace telvar
