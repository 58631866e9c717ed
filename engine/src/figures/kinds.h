// The engine's figure kinds that the planner calls in its fixed order, beside the bars it builds itself
// (choice_bars.h) and the bars and heat map of builders.h. A builder that cannot draw gives nothing.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document.h"
#include "plan_state.h"
#include "sweep.h"

namespace telvar {

struct FigBudget;

// How the answer changes along one varied number, from `count` re-solves.
std::optional<FigSketch> fig_build_curve(FigBudget& budget, const FigPlanState& plan, const SweepInput& sweep,
                                         std::size_t count);
// The answer for every assignment of a text input's true/false variables.
std::optional<FigSketch> fig_build_truth(FigBudget& budget, const FigPlanState& plan);
// Genotype figures, in order; the planner keeps them up to the first absent one.
std::vector<std::optional<FigSketch>> fig_build_punnett(FigBudget& budget, const FigPlanState& plan);

// A text input written as 1 to 8 pairs of one letter each ("AaBb"), trimmed.
struct FigGenotypeInput {
  std::string name;
  std::string text;
  std::vector<std::string> genes;  // the pairs as written
};
// The genotype inputs among the text inputs, in request order.
std::vector<FigGenotypeInput> fig_genotype_inputs(const FigPlanState& plan);
// The genes' letters in lower case, in order: "AaBb" and "aabB" both give "ab".
std::string fig_genotype_letters(std::span<const std::string> genes);
// "AA", the mixed genotype ("Aa", or the gene as written when its letters differ in order), "aa".
std::array<std::string, 3> fig_gene_genotypes(std::string_view gene);
// The genotype written with gene `index` replaced.
std::string fig_genotype_with_gene(std::span<const std::string> genes, std::size_t index,
                                   std::string_view replacement);
// The network of an edge-list or matrix input.
std::optional<FigSketch> fig_build_graph(const FigPlanState& plan);
// Points and vectors of the plane.
std::optional<FigSketch> fig_build_points(const FigPlanState& plan);

// A two-entry vector of the answer or of an input.
struct FigPlaneVector {
  std::string name;
  double x = 0.0;
  double y = 0.0;
  bool answer = false;
};
// The unit text of the vector's output (answer) or of its input's kind equals the reference.
bool fig_vector_unit_matches(const FigPlanState& plan, std::string_view reference, const FigPlaneVector& vector);
// Each number with 4 significant digits.
std::vector<std::string> fig_number_texts(std::span<const double> numbers);
// The complex outputs as points, traced along the first ranked input when there is one.
std::optional<FigSketch> fig_plan_complex_roots(FigBudget& budget, const FigPlanState& plan,
                                                const SweepInput* sweep);

// One complex output as the user's inputs give it, and the line one output takes while an input varies.
struct FigComplexPoint {
  std::string name;
  double re = 0.0;
  double im = 0.0;
};
struct FigRootTrace {
  std::string name;
  std::vector<std::pair<double, double>> points;  // (re, im) in increasing order of the varied input
};
// The complex plane at equal scale: the traces as lines, the points marked and named, the unit circle
// dashed when asked. The body of the roots figure.
std::string fig_build_roots(std::span<const FigRootTrace> traces, std::span<const FigComplexPoint> points,
                            bool unit_circle, std::string_view headline);
// A list output drawn as a series.
std::optional<FigSketch> fig_build_series(const FigPlanState& plan);
// The text answer over a grid of two varied numbers.
std::optional<FigSketch> fig_build_grid2(FigBudget& budget, const FigPlanState& plan, const SweepInput& a,
                                         const SweepInput& b);
// `count` evenly spaced elements of the list, its first and last among them; the list itself when it is
// no longer than that.
std::vector<double> fig_pick_evenly(std::span<const double> list, std::size_t count);
// The answer for growing prefixes of a text input.
std::optional<FigSketch> fig_build_prefix_series(FigBudget& budget, const FigPlanState& plan);

// A text input of 3 to 400 letters and blanks.
struct FigTextInput {
  std::string name;
  std::string text;
  std::u32string characters;
};
// The first `most` text inputs, in request order.
std::vector<FigTextInput> fig_next_text_input(const FigPlanState& plan, std::size_t most);
// `count` lengths spread over 1 .. n, rising from 1 to n; every length when count >= n; n alone for 0 or 1.
std::vector<std::size_t> fig_spread_lengths(std::size_t n, std::size_t count);
// The last characters of each prefix of that length, cut to 6.
std::vector<std::string> fig_prefix_labels(std::u32string_view characters, std::span<const std::size_t> lengths);

}  // namespace telvar
