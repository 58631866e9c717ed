// The ring of numbered nodes that the network figures draw on: the layout record with its placement,
// the stated edge list read back for drawing, an edge with its length label, a marked node with its
// label placed outwards, the key row under the ring, and the list steps that turn answers into node
// indices, key entries and texts.
//
// Helpers written elsewhere under other names are these: mfig_network_legend is mfig_network_node,
// mfig_facility_legend is mfig_facility_keys, mfig_legend_pairs is mfig_key_entries_view and
// mfig_highest_index is mfig_argmax.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "figures/plot_kit.h"
#include "plot_frame.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// A label's extent on the canvas, in pixels.
struct MfigBox {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// The canvas first, so that figkit_text_in_bounds writes into the layout itself.
struct NetworkLayout : FigCanvas {
  std::vector<MfigPoint> positions;  // one per node number, 0 .. n - 1
  MfigPoint centre;
  // The labels placed so far, so that a later one can move off them.
  std::vector<MfigBox> edge_labels;
  std::vector<MfigBox> node_labels;
  // The edges drawn so far (x1, y1, x2, y2) and the labels still to be written beside them.
  std::vector<std::array<double, 4>> edge_lines;
  // The node labels' leaders drawn so far (also among edge_lines): a later text across one reads as its node's.
  std::vector<std::array<double, 4>> leader_lines;
  std::vector<std::pair<std::size_t, std::string>> pending_edge_labels;  // edge index, text
};

// n nodes on a circle of radius r round the centre, node 0 at the top for an odd n and the ring turned
// clockwise by half a step for an even n (pixel y grows downwards).
NetworkLayout mfig_ring_layout(std::size_t n, double width, double height, MfigPoint centre, double radius);

struct MfigEdge {
  std::size_t a = 0;
  std::size_t b = 0;
  std::optional<double> length;
};

// The largest node number an edge may name.
inline constexpr std::size_t k_edge_node_max = 60;

// The stated "edges" in input order; nothing when absent, not an edge list, empty, or when a node text
// is not an unsigned decimal (optional "+", blanks round it) of at most 60.
std::optional<std::vector<MfigEdge>> mfig_parse_edges(const FigureContext& ctx);

// A line between two laid-out nodes; a non-empty label waits for mfig_network_edge_labels.
void mfig_network_edge(NetworkLayout& layout, std::size_t a, std::size_t b, std::string_view class_name,
                       std::string_view label);

// The waiting edge labels, once every edge is drawn: each in plain label text beside its edge (the node
// labels are bold, so that a weight never reads as a node's number; the engine's own network drawing
// writes its weights so too), clear of every edge, of the node discs and their rings, of node labels
// written before and of the labels before (figkit_beside_segment).
void mfig_network_edge_labels(NetworkLayout& layout);
// The waiting edge labels placed so, written only where every one lies off every line (a leader too),
// beside its own edge and nearer to it than to any other (on a crowded ring some would be struck through
// or sit far from their own edges, reading as others'); true when written. Either way none waits longer.
bool mfig_network_edge_labels_clear(NetworkLayout& layout);

// A node disc (ringed when asked) and its label outwards from the centre; a label with " (" goes on two
// lines, the second from "(" on. A label that would lie on a disc, an earlier label or an edge moves away
// from the centre line by line, else to the nearest free row above or below its disc, else inside the
// ring; one that ends up farther from its disc than its own height gets a leader (kop-ld) to it.
void mfig_network_node_marked(NetworkLayout& layout, std::size_t i, std::string_view class_name, bool ring,
                              std::string_view label);

// (class, label)
using MfigKeyView = std::pair<std::string_view, std::string_view>;
struct MfigKey {
  std::string class_name;
  std::string label;
};

// The key row along the bottom of the canvas, left to right.
void mfig_network_node(NetworkLayout& layout, std::span<const MfigKeyView> entries);

// Each value's integer part as a node index; nothing when one is negative, NaN or not below n.
std::optional<std::vector<std::size_t>> mfig_node_indices(std::span<const double> values, std::size_t n);

// The index of the largest of the first n values, the later one on ties or unordered comparisons;
// nothing for n = 0.
std::optional<std::size_t> mfig_argmax(std::size_t n, std::span<const double> values);

// "node {first + k} {6-digit value}" per value.
std::vector<std::string> mfig_node_value_texts(std::span<const double> values, std::size_t first);

// "served by facility {}" with class first + k of the four, for at most `most` facilities.
std::vector<MfigKey> mfig_facility_keys(std::span<const std::size_t> facilities,
                                        std::span<const std::string_view> classes, std::size_t first,
                                        std::size_t most);
std::vector<MfigKeyView> mfig_key_entries_view(std::span<const MfigKey> keys);

// A value read from an answer or an input as a node number: truncated, a negative value gives 0.
std::size_t mfig_node_number(double value);

// The texts joined with ", ".
std::string mfig_join_texts(std::span<const std::string> texts);

}  // namespace telvar::model
