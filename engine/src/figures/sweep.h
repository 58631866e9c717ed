// The numbers of a request that a figure may vary (a whole number input, one entry of a vector or matrix
// input, or a number written inside a text), ranked by how much changing them moves the answer, and what
// every figure over one of them shares: its range, its samples and their solve order, the request with
// the number replaced, and its names.
//
// --- Sweep inputs ---
// --- Ranking ---
// --- Range and changed inputs ---
// --- Samples and names ---
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "solve/request.h"
#include "values.h"

namespace telvar {

struct FigBudget;
struct FigInputInfo;
struct FigPlanState;

// --- Sweep inputs ---

struct SweepInput {
  std::optional<std::size_t> entry;  // the varied entry of a vector, or of a matrix counted row by row
  std::optional<double> minimum;
  std::optional<double> maximum;
  std::optional<double> step;         // 0.5 or 1 when the input moves in such steps
  std::optional<std::size_t> width;   // columns of a matrix input
  std::string name;                   // the input's name as the request writes it
  std::string typed_unit;             // the unit written after the number
  std::string label;
  std::string unit;
  std::vector<double> numbers;        // every entry of the vector or matrix, row by row
  std::vector<FigValueRef> watched;   // the outputs a figure over this input draws
  std::optional<std::string> text;    // the whole text when the number is written inside it
  std::pair<std::size_t, std::size_t> span{0, 0};  // where the number's digits lie in that text
  std::optional<std::string> text_output;          // a short-text answer value that answers to this input
  std::optional<std::vector<double>> allowed_values;
  // For a coordinate of a location, the lowest and highest of that coordinate over the request's data.
  std::optional<std::pair<double, double>> data_extent;
  double value = 0.0;  // the user's value
  bool whole_number = false;
  bool symmetric = false;
  bool positive = false;
  bool step_out = false;
  bool by_node = false;  // a vector over the nodes numbered from 0: its entry k is node k
  bool near_equal = false;  // the data extent is that of a vector's nearly equal entries
};

// --- Ranking ---

// The ranked candidates, best first; their probing solves are spent from the budget.
std::vector<SweepInput> fig_rank_sweep_inputs(const FigPlanState& plan, FigBudget& budget);

// The candidates before probing: number and integer inputs first, then entries of vectors and numbers in
// texts, matrix entries only when there is nothing else; at most 10, none whose value names a node.
std::vector<SweepInput> fig_sweep_candidates(const FigPlanState& plan);

// --- Range and changed inputs ---

// (low, high) around the sweep's value, low < high for a finite value and bounds. A coordinate of a
// location spans its data's extent and the value, with a tenth of that span beside each end.
std::pair<double, double> fig_sweep_range(const SweepInput& sweep);

// A copy of the inputs in which every entry of the sweep's name holds `value` as text: in place of the
// number in its text, as the changed vector or matrix, as a whole number, or in shortest float form with
// the typed unit after it.
std::vector<NamedInput> fig_vary_input_value(std::span<const NamedInput> inputs, const SweepInput& sweep,
                                             double value);

// False for a number or vector input whose whole value is written like one of the node names.
bool fig_sweep_keep(std::span<const std::string> node_names, std::span<const FigInputInfo> infos,
                    const SweepInput& sweep);

// --- Samples and names ---

// Samples inside the range (or the allowed values), ascending outside the allowed values, always with the
// user's own value among them.
std::vector<double> fig_sweep_samples(const SweepInput& sweep, std::size_t count);
// `count` evenly spaced samples from low to high, with the user's own value among them.
std::vector<double> fig_sweep_samples_between(const SweepInput& sweep, std::size_t count, double low, double high);
// Both ends first, then ever finer midpoints, breadth first: an early stop leaves the range covered.
std::vector<std::size_t> fig_bisection_order(std::size_t n);
// "d", "v[2]", "M[2,3]" or "the number in t".
std::string fig_sweep_name(const SweepInput& sweep);
// The varied input as a sentence names it: fig_sweep_name for a plain symbol, the label mid-sentence (its
// entry included, its bracketed note left out) for an identifier with a declared meaning.
std::string fig_sweep_reader_name(const SweepInput& sweep);
// The capitalised label with its unit in brackets.
std::string fig_axis_label(const SweepInput& sweep);

}  // namespace telvar
