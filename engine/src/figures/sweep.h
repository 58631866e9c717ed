// The numbers of a request that a figure may vary (a whole number input, one entry of a vector or matrix
// input, or a number written inside a text), ranked by how much changing them moves the answer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "values.h"

namespace telvar {

struct FigBudget;
struct FigPlanState;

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
  double value = 0.0;  // the user's value
  bool whole_number = false;
  bool symmetric = false;
  bool positive = false;
  bool step_out = false;
};

// The ranked candidates, best first; their probing solves are spent from the budget.
std::vector<SweepInput> fig_rank_sweep_inputs(const FigPlanState& plan, FigBudget& budget);

}  // namespace telvar
