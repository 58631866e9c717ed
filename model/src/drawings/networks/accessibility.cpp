// The network accessibility figure: the stated network on a ring, each node coloured, ringed and labelled
// by what the answer of its capability says about it, and a key row under the ring. Nothing is
// re-solved; the stated inputs and the returned outputs are read back.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "drawings/frame_marks.h"
#include "drawings/network_drawing.h"
#include "figures/style.h"
#include "network_figures.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

// Colours for the facilities of the closest-facility figure. Its nodes and its key row both index
// this array, so a position means the same facility in both.
constexpr std::array<std::string_view, 4> k_slot_classes = k_dot_colours.classes;

// A node's class: the answer's own nodes, a second role (an origin, a source), and the others.
const std::string k_answer_node{k_dot_colours.accent(0)};
const std::string k_second_node{k_dot_colours.accent(1)};
// Also the class a NodeMark starts with, so a node no branch touches is drawn as one of the
// others.
const std::string k_other_node{k_dot_colours.muted()};

// How one node is drawn. The branches fill it by position as {class, ring, label}, so the order of
// the fields matters.
struct NodeMark {
  std::string class_name = k_other_node;
  bool ring = false;
  std::string label;
};

// What one capability contributes to the figure. nodes holds one entry per ring node, which the
// drawing loop indexes without a check; keys owns the texts that the key row only views, so the
// Branch has to live until that row is written.
struct Branch {
  std::vector<NodeMark> nodes;
  std::vector<MfigKey> keys;
  std::string title;
  std::string caption;
};

using Values = std::optional<std::vector<double>>;

// Reads a list the model returned. ctx.answer is dereferenced unchecked here and in the branches,
// so it must be set before any of them runs.
Values output_list(const FigureContext& ctx, std::string_view name) {
  return figkit_value_numbers(ctx.answer->values, name);
}

bool contains(const std::vector<std::size_t>& list, std::size_t i) {
  return std::find(list.begin(), list.end(), i) != list.end();
}

// The starting state of each branch: muted, unringed, labelled with the bare node number. Service
// area keeps these labels, and the Huff branch keeps them for nodes that are neither origin nor
// store.
std::vector<NodeMark> plain_nodes(std::size_t n) {
  std::vector<NodeMark> nodes(n);
  for (std::size_t i = 0; i < n; ++i) nodes[i].label = std::to_string(i);
  return nodes;
}

// Marks the returned facilities over the stated demand. Demand is indexed by node, so its length
// must equal the node count taken from the edges: edges reaching node 5 give n = 6, and a demand
// list of 7 yields no figure.
std::optional<Branch> p_median(const FigureContext& ctx, std::size_t n) {
  const Values facility_values = output_list(ctx, "facilities");
  const Values demand = engine_ctx_input_vector(ctx, "demand");
  if (!facility_values || !demand || demand->size() != n) return std::nullopt;
  // One facility outside 0 .. n - 1 empties this whole result, and with it the figure, rather than
  // dropping that single facility.
  const auto facilities = mfig_node_indices(*facility_values, n);
  const auto p = mfig_answer_number(ctx, "p");
  const auto objective = engine_answer_number(*ctx.answer, "objective");
  const auto mean = engine_answer_number(*ctx.answer, "mean_distance");
  if (!facilities || !p || !objective || !mean) return std::nullopt;
  Branch b;
  b.nodes = plain_nodes(n);
  for (std::size_t i = 0; i < n; ++i) {
    const bool chosen = contains(*facilities, i);
    b.nodes[i] = {chosen ? k_answer_node : k_other_node, chosen,
                  std::to_string(i) + ": demand " + mfig_num4((*demand)[i])};
  }
  b.keys = {{k_answer_node, "chosen facilities (" + std::to_string(facilities->size()) + ")"},
            {k_other_node, "demand nodes"}};
  b.title = "p-median facility locations";
  b.caption = "The p-median solution (p = " + mfig_num6(*p) +
              ") on the stated network (edge lengths printed; a layout without meaning; demand at each node): the "
              "model places facilities at nodes " + mfig_number_list_text(*facility_values) +
              ", with total demand-weighted distance " + mfig_num6(*objective) + " (mean " + mfig_num6(*mean) + ").";
  return b;
}

// Labels each store with its probability, attractiveness and distance. These three lists run
// parallel to the store list, by position and not by node number: entry j belongs to node
// stores[j].
std::optional<Branch> huff(const FigureContext& ctx, std::size_t n) {
  const auto origin_value = mfig_answer_number(ctx, "origin");
  const Values store_values = engine_ctx_input_vector(ctx, "stores");
  const Values attractiveness = engine_ctx_input_vector(ctx, "attractiveness");
  const Values probabilities = output_list(ctx, "probabilities");
  const Values distances = output_list(ctx, "distances");
  if (!origin_value || !store_values || !attractiveness || !probabilities || !distances) return std::nullopt;
  const auto stores = mfig_node_indices(*store_values, n);
  const std::size_t origin = mfig_node_number(*origin_value);
  // The origin has to be on the ring because its node is written below; the service area branch
  // instead tolerates a source beyond it.
  if (!stores || origin >= n) return std::nullopt;
  const std::size_t k = stores->size();
  if (attractiveness->size() != k || probabilities->size() != k || distances->size() != k) return std::nullopt;
  const auto alpha = engine_si_find(ctx.answer->si, "alpha");
  const auto beta = engine_si_find(ctx.answer->si, "beta");
  if (!alpha || !beta) return std::nullopt;
  Branch b;
  b.nodes = plain_nodes(n);
  // Written before the stores, so a store at the origin replaces this mark. The ring must stay
  // false: the loop below takes a ringed node for a store already labelled and would skip that
  // store.
  b.nodes[origin] = {k_second_node, false, std::to_string(origin) + ": origin"};
  for (std::size_t j = 0; j < k; ++j) {
    // With stores {3, 5, 3}, j = 2 finds node 3 already ringed and leaves the values of j = 0 in
    // its label; the caption still prints the lists in full.
    const std::size_t s = (*stores)[j];
    if (b.nodes[s].ring) continue;  // a store listed twice keeps its first position's label
    b.nodes[s] = {k_answer_node, true,
                  std::to_string(s) + ": P = " + mfig_num6((*probabilities)[j]) + " (A " +
                      mfig_measure4((*attractiveness)[j]) + ", d " + mfig_measure4((*distances)[j]) + ")"};
  }
  b.keys = {{k_answer_node, "stores"}, {k_second_node, "shopper's origin"}};
  b.title = "Huff store-choice probabilities";
  b.caption = "Huff model on the stated network (edge lengths printed; a layout without meaning): a shopper at node " +
              std::to_string(origin) + " chooses among stores " + mfig_number_list_text(*store_values) +
              " with attractiveness " + mfig_number_list_text(*attractiveness) + " (α = " + mfig_num6(*alpha) +
              ", distance decay β = " + mfig_num6(*beta) + "). The model returns shortest-path distances " +
              mfig_number_list_text(*distances) + " and patronage probabilities " +
              mfig_number_list_text(*probabilities) + ".";
  return b;
}

// Colours nodes by membership in the returned reachable list. The cutoff is only printed and not
// compared with any distance here, and the count and farthest value are likewise quoted from the
// answer.
std::optional<Branch> service_area(const FigureContext& ctx, std::size_t n) {
  const auto source_value = mfig_answer_number(ctx, "source");
  const Values reachable_values = output_list(ctx, "reachable");
  if (!source_value || !reachable_values) return std::nullopt;
  const auto reachable = mfig_node_indices(*reachable_values, n);
  const auto cutoff = engine_si_find(ctx.answer->si, "cutoff");
  const auto count = engine_answer_number(*ctx.answer, "count");
  const auto farthest = engine_answer_number(*ctx.answer, "farthest");
  if (!reachable || !cutoff || !count || !farthest) return std::nullopt;
  // A source beyond the nodes highlights nothing; the caption still names it.
  const std::size_t source = mfig_node_number(*source_value);
  Branch b;
  b.nodes = plain_nodes(n);
  // The source is tested first, so it keeps its own colour even when the reachable list contains
  // it.
  for (std::size_t i = 0; i < n; ++i)
    b.nodes[i].class_name = i == source ? k_second_node : contains(*reachable, i) ? k_answer_node : k_other_node;
  // Without the bound, a source beyond the ring would write past the end of nodes.
  if (source < n) b.nodes[source].ring = true;
  b.keys = {{k_second_node, "source"}, {k_answer_node, "within " + mfig_num4(*cutoff)}, {k_other_node, "beyond"}};
  b.title = "Service area within a network cutoff";
  b.caption = "Service area from node " + std::to_string(source) + " with cutoff " + mfig_num6(*cutoff) +
              " on the stated network (edge lengths printed; a layout without meaning): the nodes the model returns "
              "as reachable (" + mfig_number_list_text(*reachable_values) + "; " + mfig_num6(*count) +
              " nodes, farthest at " + mfig_num6(*farthest) + ") are highlighted.";
  return b;
}

// Joins the stated facilities to two returned lists that hold one entry per node, hence the check
// of both lengths against n before the loop indexes them.
std::optional<Branch> closest_facility(const FigureContext& ctx, std::size_t n) {
  const Values facility_values = engine_ctx_input_vector(ctx, "facilities");
  const Values nearest = output_list(ctx, "nearest");
  const Values distance = output_list(ctx, "distance");
  if (!facility_values || !nearest || !distance || nearest->size() != n || distance->size() != n)
    return std::nullopt;
  const auto facilities = mfig_node_indices(*facility_values, n);
  const auto mean = engine_answer_number(*ctx.answer, "mean_distance");
  if (!facilities || !mean) return std::nullopt;
  Branch b;
  b.nodes = plain_nodes(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t slot = 0;  // a nearest node that is no facility keeps slot 0
    // Finds the position of the node's nearest facility, the first one if it is listed twice. The
    // comparison is exact, so a fractional nearest value matches no facility.
    for (std::size_t j = 0; j < facilities->size(); ++j)
      if (static_cast<double>((*facilities)[j]) == (*nearest)[i]) {
        // Four colours are reused in turn: with facilities {2, 5, 7, 9, 11}, a node nearest to 11
        // has j = 4 and slot 0, the colour of facility 2. The number in its label tells the two
        // apart.
        slot = j % 4;
        break;
      }
    // Being a facility decides the ring and the label text, while the colour still follows the
    // node's own nearest entry.
    const bool facility = contains(*facilities, i);
    b.nodes[i] = {std::string(k_slot_classes[slot]), facility,
                  facility ? std::to_string(i) + " facility"
                           : std::to_string(i) + ": → " + mfig_num6((*nearest)[i]) + ", " + mfig_num4((*distance)[i])};
  }
  // Starting at class 0 and stopping after four entries keeps the key in step with j % 4 above; a
  // fifth facility has a colour on the ring but no key entry.
  b.keys = mfig_facility_keys(*facilities, k_slot_classes, 0, 4);
  b.title = "Each node's closest facility";
  b.caption = "The stated network (edge lengths printed; a layout without meaning) with facilities at nodes " +
              mfig_number_list_text(*facility_values) +
              ": each node is coloured by the nearest facility the model returns and labelled with it and the "
              "shortest-path distance; mean distance " + mfig_num6(*mean) + ".";
  return b;
}

// Gravity accessibility and the two-step floating catchment: the value of each node, the highest marked.
std::optional<Branch> accessibility(const FigureContext& ctx, std::size_t n, bool two_step) {
  const Values values = output_list(ctx, "accessibility");
  if (!values || values->size() != n) return std::nullopt;
  // Stays empty for gravity accessibility, so no node is ringed there; only the two-step form
  // reads supply nodes.
  std::vector<std::size_t> supply;
  if (two_step) {
    const Values supply_values = engine_ctx_input_vector(ctx, "supply_nodes");
    if (!supply_values) return std::nullopt;
    const auto indices = mfig_node_indices(*supply_values, n);
    if (!indices) return std::nullopt;
    supply = *indices;
  }
  // Every node that shares the highest value is marked: one of two equal nodes marked alone reads as the
  // only highest.
  const double top = (*values)[*mfig_argmax(n, *values)];
  std::vector<std::size_t> highest;
  // The tolerance is relative, to absorb rounding: with a top of 5, values within 5e-12 of it
  // count as equal. With a top of 0 the tolerance is 0 and only exact zeros match.
  for (std::size_t i = 0; i < n; ++i)
    if (std::fabs((*values)[i] - top) <= 1e-12 * std::fabs(top)) highest.push_back(i);
  std::string best = std::to_string(highest.front());
  // Joins as in a sentence: {1, 4, 6} starts as "1", gains ", 4" at k = 1 and " and 6" at k = 2,
  // where k + 1 equals the size.
  for (std::size_t k = 1; k < highest.size(); ++k)
    best += (k + 1 == highest.size() ? " and " : ", ") + std::to_string(highest[k]);
  const std::string at = (highest.size() > 1 ? "nodes " : "node ") + best;
  Branch b;
  b.nodes = plain_nodes(n);
  // Colour shows the highest value and the ring shows supply, independently, so a supply node can
  // carry both marks.
  for (std::size_t i = 0; i < n; ++i)
    b.nodes[i] = {contains(highest, i) ? k_answer_node : k_other_node, contains(supply, i),
                  std::to_string(i) + ": " + mfig_num6((*values)[i])};
  b.keys = {{k_answer_node, "highest: " + at}};
  const std::string listed = mfig_join_texts(mfig_node_value_texts(*values, 0));
  if (two_step) {
    b.title = "Two-step floating catchment accessibility";
    b.caption = "The stated network (edge lengths printed; a layout without meaning; supply nodes ringed) with each "
                "node labelled by the accessibility (supply per person) the model returns: " + listed +
                "; highest at " + at + ".";
  } else {
    b.title = "Gravity accessibility of each node";
    b.caption = "The stated network (edge lengths printed; a layout without meaning) with each node labelled by the "
                "gravity accessibility the model returns: " + listed + "; highest at " + at + ".";
  }
  return b;
}

// Marks the one node that the answer names as most accessible. It is not recomputed from the
// values, so another node with an equal sum stays muted.
std::optional<Branch> shimbel(const FigureContext& ctx, std::size_t n) {
  const Values values = output_list(ctx, "shimbel");
  const auto most_value = engine_answer_number(*ctx.answer, "most_accessible");
  const auto total = engine_answer_number(*ctx.answer, "total");
  if (!values || values->size() != n || !most_value || !total) return std::nullopt;
  // A node beyond the ring highlights nothing; the key and the caption still name it.
  const std::size_t most = mfig_node_number(*most_value);
  Branch b;
  b.nodes = plain_nodes(n);
  for (std::size_t i = 0; i < n; ++i)
    b.nodes[i] = {i == most ? k_answer_node : k_other_node, false,
                  std::to_string(i) + ": Σd = " + mfig_num4((*values)[i])};
  b.keys = {{k_answer_node, "most accessible: node " + std::to_string(most)}};
  b.title = "Shimbel accessibility of each node";
  b.caption = "The Shimbel index of each node of the stated network (edge lengths printed; a layout without meaning): "
              "the sum of shortest-path distances to all other nodes, as returned: " +
              mfig_join_texts(mfig_node_value_texts(*values, 0)) + " (total " + mfig_num6(*total) +
              "); the smallest sum, node " + std::to_string(most) + ", is the most accessible.";
  return b;
}

// Picks the reader by capability key. An unmatched key falls through to shimbel, which yields
// nothing unless the answer has that branch's outputs, so a new capability needs its own line
// above the last return.
std::optional<Branch> branch(const FigureContext& ctx, std::size_t n) {
  if (ctx.key == "orv_p_median") return p_median(ctx, n);
  if (ctx.key == "orv_huff_model") return huff(ctx, n);
  if (ctx.key == "orv_service_area") return service_area(ctx, n);
  if (ctx.key == "orv_closest_facility") return closest_facility(ctx, n);
  if (ctx.key == "orv_gravity_accessibility") return accessibility(ctx, n, false);
  if (ctx.key == "orv_two_step_floating_catchment") return accessibility(ctx, n, true);
  return shimbel(ctx, n);
}

}  // namespace

// Builds the figure in two stages: the edges fix the node count and the branch turns the answer
// into marks and texts, then the layout collects the drawing. Any input a branch lacks ends the
// work before drawing starts.
std::optional<Figure> mfig_network_accessibility(FigureContext& ctx) {
  const auto edges = mfig_parse_edges(ctx);
  if (!edges) return std::nullopt;
  std::size_t n = 0;
  // The node count is one more than the largest number any edge names: edges 0-1 and 1-4 give n =
  // 5, and nodes 2 and 3 get a place on the ring although no edge touches them.
  for (const MfigEdge& e : *edges) n = std::max({n, e.a + 1, e.b + 1});
  // Stricter than the edge parser, which accepts node numbers up to 60: an edge naming node 24
  // makes n = 25 and gives no figure.
  if (n > 24) return std::nullopt;
  const std::optional<Branch> b = branch(ctx, n);
  if (!b) return std::nullopt;

  // A ring of many nodes packs its labels in rows over the highest discs and under the lowest: the canvas
  // grows both ways for them, so that none is pushed over the key row, onto a neighbour's label or onto
  // an edge inside the ring.
  const double height = n > 16 ? 540 : 430;
  // With radius 140 the small canvas leaves 82 pixels above the ring's circle and 68 below; past
  // 16 nodes this becomes 112 and 148, the lower part also holding the key row.
  NetworkLayout layout = mfig_ring_layout(n, k_canvas_width, height, {260, n > 16 ? 252.0 : 222.0}, 140);
  // An edge without a stated length passes an empty label, so the line is drawn and no text waits
  // for it.
  for (const MfigEdge& e : *edges)
    mfig_network_edge(layout, e.a, e.b, k_line_colours.muted(), e.length ? mfig_num4(*e.length) : "");
  // Has to follow the whole edge loop, since labels are placed clear of every line, and precede
  // the nodes, whose labels then move off the edge labels already recorded in the layout.
  mfig_network_edge_labels(layout);
  for (std::size_t i = 0; i < n; ++i)
    mfig_network_node_marked(layout, i, b->nodes[i].class_name, b->nodes[i].ring, b->nodes[i].label);
  // Writes the key row, not a node. The entries are views into b->keys, which b keeps alive
  // through this call.
  mfig_network_node(layout, mfig_key_entries_view(b->keys));
  // The body is handed over last, once every drawing call has added to it, with the same height
  // the layout was made for.
  return figkit_model_figure(ctx, "network", b->title, b->caption, layout.body, height);
}

}  // namespace telvar::model
