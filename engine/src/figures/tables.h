// Tables of numbers drawn as figure bodies: the heat map of a matrix, the truth table of one to four
// variables and the Karnaugh grid of five or six.
//
// --- Heat map ---
// --- Truth tables ---
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "charts.h"

namespace telvar {

// --- Heat map ---

// A JSON array of 1 to 40 rows of equal length (1 to 40), every entry a finite number.
std::optional<std::vector<std::vector<double>>> fig_value_as_matrix(const Json& value);

// One square cell per entry, shaded by size and sign; entries written in tables of at most 144 cells;
// non-finite entries as empty frames. The table has at least one row and a non-empty first row.
std::string fig_build_heatmap(std::span<const std::vector<double>> rows, std::span<const std::string> row_labels,
                              std::span<const std::string> column_labels, std::string_view note);

// --- Truth tables ---
// Truth-table row r assigns the binary digits of r to the variables, the first variable most significant.

// One row per assignment of 1 to 4 variables, one value column per series; the ring row framed.
std::string fig_truth_table_body(std::span<const std::string> variables, std::span<const FigBarSeries> columns,
                                 bool ring, std::size_t ring_row, std::string_view headline);

// The values of 5 or 6 variables as a Karnaugh grid in Gray-code order; the ring row's cell framed.
std::string fig_truth_grid(std::span<const std::string> variables, std::span<const std::optional<double>> values,
                           bool ring, std::size_t ring_row, std::string_view headline);

}  // namespace telvar
