/*
 * Finds free places for text on a figure built around the centre (cx, cy) and writes it there. The
 * room keeps what is already taken as boxes, rings about the centre and line segments, and each
 * candidate label box is tested against all three. A label that is written adds its own box, and
 * its leader if it has one, so the order of calls decides who gets the space. Marks and lines must
 * therefore be recorded before the labels that should avoid them.
 */
#include "drawings/polar_room.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "drawings/plot_frame.h"
#include "figures/document.h"
#include "figures/style.h"
#include "figures/text_width.h"

namespace telvar::model {

// Each segment's ends must lie strictly on opposite sides of the other's line. (0,0)-(4,4) and
// (0,4)-(4,0) give products of 16 and -16, so they cross; segments that only touch, share an end
// or are collinear do not.
bool mfig_segments_cross(const std::array<double, 4>& a, const std::array<double, 4>& b) {
  const auto side = [](double x1, double y1, double x2, double y2, double x, double y) {
    return (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1);
  };
  const double d1 = side(a[0], a[1], a[2], a[3], b[0], b[1]), d2 = side(a[0], a[1], a[2], a[3], b[2], b[3]);
  const double d3 = side(b[0], b[1], b[2], b[3], a[0], a[1]), d4 = side(b[0], b[1], b[2], b[3], a[2], a[3]);
  return d1 * d2 < 0 && d3 * d4 < 0;
}

// Here y is the text's baseline: the box reaches 0.76 of the font size above it and 0.24 below, so
// it is exactly one font size high.
std::array<double, 4> MfigPolarRoom::box_of(double x, double y, std::string_view anchor, std::string_view text) {
  const double w = fig_text_width(text, k_legend_font);
  const double left = anchor == "end" ? x - w : anchor == "middle" ? x - w / 2 : x;
  return {left, y - 0.76 * k_legend_font.size, left + w, y + 0.24 * k_legend_font.size};
}

// A ring meets the box when its radius lies between the box's nearest and farthest distance from
// the centre, widened by 2 px each way. With nearest 10 and farthest 30, a radius of 20 blocks the
// box and one of 8 does not.
bool MfigPolarRoom::ring_through(double r, const std::array<double, 4>& b) const {
  const double dx = std::max({b[0] - cx, 0.0, cx - b[2]});
  const double dy = std::max({b[1] - cy, 0.0, cy - b[3]});
  const double fx = std::max(std::fabs(b[0] - cx), std::fabs(b[2] - cx));
  const double fy = std::max(std::fabs(b[1] - cy), std::fabs(b[3] - cy));
  return std::hypot(dx, dy) - 2 < r && r < std::hypot(fx, fy) + 2;
}

bool MfigPolarRoom::free(const std::array<double, 4>& b) const {
  if (b[0] < 4 || b[2] > width - 4 || b[1] < 4 || b[3] > height - 4) return false;
  const auto apart = [&](const std::array<double, 4>& o) {
    return b[2] + 2 <= o[0] || o[2] + 2 <= b[0] || b[3] + 2 <= o[1] || o[3] + 2 <= b[1];
  };
  return std::all_of(boxes.begin(), boxes.end(), apart) &&
         std::none_of(rings.begin(), rings.end(), [&](double r) { return ring_through(r, b); }) &&
         std::none_of(segments.begin(), segments.end(),
                      [&](const auto& s) { return fig_segment_crosses(s, b[0] - 1, b[1] - 1, b[2] + 1, b[3] + 1); });
}

// These texts are written without a test for room, so call this before placing labels that must
// keep off them.
void MfigPolarRoom::headline(FigCanvas& canvas, std::string_view bold, std::string_view value,
                             std::string_view reading) {
  figkit_text_in_bounds(canvas, 16, 22, "start", k_bold_text, bold);
  figkit_text_in_bounds(canvas, 16, 40, "start", k_value_text, value);
  figkit_text_in_bounds(canvas, width - 16, 22, "end", k_legend_text, reading);
  boxes.push_back({16, 22 - 11, 16 + fig_text_width(bold, k_bold_font), 22 + 4});
  boxes.push_back({16, 40 - 11, 16 + fig_text_width(value, k_value_font), 40 + 4});
  boxes.push_back({width - 16 - fig_text_width(reading, k_legend_font), 22 - 11, width - 16, 22 + 4});
}

// The order of places is the order of preference; when none is free, nothing is drawn or recorded.
bool MfigPolarRoom::write(FigCanvas& canvas, std::span<const std::array<double, 2>> places, std::string_view anchor,
                          std::string_view text) {
  for (const auto& [x, y] : places) {
    const std::array<double, 4> b = box_of(x, y, anchor, text);
    if (!free(b)) continue;
    figkit_text_in_bounds(canvas, x, y, anchor, k_legend_text, text);
    boxes.push_back(b);
    return true;
  }
  return false;
}

std::optional<double> MfigPolarRoom::write_near(FigCanvas& canvas, double px, double py, double r,
                                               std::string_view text, double within) {
  const double w = fig_text_width(text, k_legend_font);
  // A box that holds the mark's centre counts as the mark's own and must not block the leader that
  // starts there.
  const auto own = [&](const std::array<double, 4>& b) { return b[0] <= px && px <= b[2] && b[1] <= py && py <= b[3]; };
  const auto inside = [&](const std::array<double, 4>& b) {
    return std::hypot(std::max(std::fabs(b[0] - cx), std::fabs(b[2] - cx)),
                      std::max(std::fabs(b[1] - cy), std::fabs(b[3] - cy))) < within;
  };
  std::vector<std::pair<double, std::array<double, 2>>> places;
  for (const auto& place : mfig_places_round(px, py, r, w, k_legend_font.size, 150)) {
    const std::array<double, 4> b = box_of(place[0], place[1], "middle", text);
    const double gap = std::hypot(std::clamp(px, b[0], b[2]) - px, std::clamp(py, b[1], b[3]) - py);
    // Leaving the circle of radius `within` costs 40 px: a label inside with a gap of 30 beats one
    // outside with a gap of 5, which costs 45.
    places.push_back({gap + (inside(b) ? 0 : 40), place});
  }
  // A stable sort keeps the bearing preference of mfig_places_round among equal costs.
  std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [cost, place] : places) {
    const auto [x, y] = place;
    const std::array<double, 4> b = box_of(x, y, "middle", text);
    if (!free(b)) continue;
    const std::optional<std::array<double, 4>> leader = mfig_leader_to(px, py, r, b);
    // A leader over another text, mark or line would pair the name with the wrong point.
    if (leader &&
        (std::any_of(boxes.begin(), boxes.end(),
                     [&](const auto& o) { return !own(o) && fig_segment_crosses(*leader, o[0], o[1], o[2], o[3]); }) ||
         std::any_of(segments.begin(), segments.end(), [&](const auto& s) { return mfig_segments_cross(*leader, s); })))
      continue;
    figkit_text_in_bounds(canvas, x, y, "middle", k_legend_text, text);
    boxes.push_back(b);
    if (leader) {
      fig_fragment(canvas.body, "<line class=\"{c}\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>",
                   {(*leader)[0], (*leader)[1], (*leader)[2], (*leader)[3]}, {k_leader_class});
      segments.push_back(*leader);
    }
    // The cost includes any 40 px penalty, so it is not always the plain gap.
    return cost;
  }
  return std::nullopt;
}

std::vector<std::array<double, 2>> mfig_places_round(double px, double py, double r, double w, double size,
                                                     double reach) {
  // Beside, above and below first, then the diagonals, then the bearings between.
  constexpr double k_bearings[] = {0, 180, 90, 270, 45, 135, 315, 225, 22.5, 157.5, 337.5, 202.5, 67.5, 112.5, 292.5, 247.5};
  std::vector<std::array<double, 2>> places;
  // The list is empty when r + 3 exceeds reach.
  for (double d = r + 3; d <= reach; d += 4)
    for (const double bearing : k_bearings) {
      // The sine is negated because y grows downwards, so bearing 90 is above the mark.
      const double c = std::cos(bearing * std::numbers::pi / 180), s = -std::sin(bearing * std::numbers::pi / 180);
      // The box's near side (or corner) d from the mark's centre along the bearing.
      const double cx = px + c * d + std::clamp(c / 0.5, -1.0, 1.0) * w / 2;
      // From a sine of 0.5 the box shifts by its full half height, below that in proportion.
      const double cy = py + s * d + std::clamp(s / 0.5, -1.0, 1.0) * size / 2;
      // Turns the box's middle into the baseline box_of expects: 0.76 - 0.26 leaves half the size
      // above the middle.
      places.push_back({cx, cy + 0.26 * size});
    }
  return places;
}

}  // namespace telvar::model
