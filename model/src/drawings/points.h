// Point inputs and maps: the stated points of a point-pattern capability, the equal-aspect map frame
// (one data unit as long across as up), the dashed circle around a centre, an arrow between two points,
// and the texts of centres found with one point left out.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plot_frame.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// The inputs "x" and "y": finite, of equal length, 1 to 200 points.
struct PointSet {
  std::vector<double> x;
  std::vector<double> y;
};
std::optional<PointSet> mfig_input_points(const FigureContext& ctx);

// The points fill at most 1/1.24 of the plot's width and 1/1.3 of its height, centred; nothing when
// either list has no finite value.
std::optional<PlotFrame> mfig_map_frame(std::span<const double> xs, std::span<const double> ys);

// A dashed circle of data radius r (scaled with the x axis) in the slot's line class, kept among the
// frame's strokes for the labels placed after it; nothing, and no legend entry, for a centre that cannot
// be drawn or a radius that is not positive and finite.
void mfig_circle(PlotFrame& frame, double cx, double cy, double r, std::size_t slot, std::string_view label);

// A line from (x1, y1) to the base of a 9 x 9 px head in the slot's dot class whose tip stops `gap` pixels
// short of (x2, y2); no legend entry, and kept among the frame's strokes for the labels placed after it.
// Nothing for points that cannot be drawn or lie less than 1 px apart.
void mfig_arrow(PlotFrame& frame, double x1, double y1, double x2, double y2, std::size_t slot, double gap);

// (xs[i], ys[i]) over the shorter list; values that are not finite stay (drawing skips them).
std::vector<MfigPoint> mfig_points_from_xy(std::span<const double> xs, std::span<const double> ys);

// The centre and standard distance the model returns with one point left out.
struct LeaveOneOutCentre {
  double x = 0.0;
  double y = 0.0;
  double sd = 0.0;
};
// "without point 1: (2.667, 2), standard distance 2.357", one per centre, numbered from 1.
std::vector<std::string> mfig_leave_one_out_label(std::span<const LeaveOneOutCentre> centres);

}  // namespace telvar::model
