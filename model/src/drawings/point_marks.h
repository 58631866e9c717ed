// Marks and texts the point-pattern and shape figures share beside the arrow (points.h): the rotated
// standard deviational ellipse, the centre of an answer of the mean-centre capability and the caption
// phrases around it, number texts for captions, the kept vertices of a simplified line and the two
// coordinate columns of a coordinate matrix.
//
// Helpers written elsewhere under other names are these: mfig_answer_mean_center is
// mfig_answer_mean_centre, mfig_unweighted_centre_phrase is mfig_unweighted_centre_text, mfig_area_phrase
// is mfig_in_area_text, mfig_number_texts_joined is mfig_number_join, mfig_points_at_indices is
// mfig_kept_points, mfig_matrix_column is mfig_first_column and mfig_second_column.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plot_frame.h"
#include "solve/answer.h"

namespace telvar::model {

// A kop-c ellipse with semi-axis rx along `angle` (degrees counterclockwise from the x axis) and ry across
// it, both scaled by the x axis (true to shape on a map frame), and the legend entry "standard deviational
// ellipse". Nothing, and no entry, for a centre or angle that is not finite, a semi-axis not above 0 or a
// centre a logarithmic x axis cannot take.
void mfig_ellipse(PlotFrame& frame, double cx, double cy, double rx, double ry, double angle);

// The outputs mean_x and mean_y of an answer of orv_mean_center_standard_distance; the answer is released
// either way.
std::optional<MfigPoint> mfig_answer_mean_centre(std::optional<Answer> answer);

// " (the unweighted centre, from the model's mean-centre capability, is (x, y))", 6-digit texts.
std::string mfig_unweighted_centre_text(double x, double y);
// " in area 100", a 6-digit text.
std::string mfig_in_area_text(double area);

// One 6-digit text per value.
std::vector<std::string> mfig_number_texts(std::span<const double> values);
// Those texts joined by ", ", without brackets.
std::string mfig_number_join(std::span<const double> values);

// (xs[i], ys[i]) for each index with its fraction dropped (negative or NaN as 0), in the list's order;
// nothing when an index lies beyond the vertices.
std::optional<std::vector<MfigPoint>> mfig_kept_points(std::span<const double> xs, std::span<const double> ys,
                                                       std::span<const double> indices);

// The first (x) and second (y) number of every row; NaN for a row too short to hold it.
std::vector<double> mfig_first_column(std::span<const std::vector<double>> matrix);
std::vector<double> mfig_second_column(std::span<const std::vector<double>> matrix);

}  // namespace telvar::model
