// The engine's figure kinds that the planner calls in its fixed order, beside the bars it builds itself
// (choice_bars.h) and the bars and heat map of builders.h. A builder that cannot draw gives nothing.
#pragma once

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
// The network of an edge-list or matrix input.
std::optional<FigSketch> fig_build_graph(const FigPlanState& plan);
// Points and vectors of the plane.
std::optional<FigSketch> fig_build_points(const FigPlanState& plan);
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

}  // namespace telvar
