/*
 * Finds free places for labels on a polar figure and writes them there. A candidate text becomes
 * an estimated pixel box, which is tested against the canvas margin, the boxes already taken, the
 * rings and the segments, and the first place that passes is used. Each text written here leaves
 * its box behind, so the order of calls decides who gets a contested spot: the headline goes in
 * untested and later labels keep off it. Rings and segments are only read here, so they must be
 * filled before the labels that should avoid them.
 */
#include "figures/polar_room.h"

#include <algorithm>
#include <cmath>

#include "figures/text_width.h"

namespace telvar::model {

std::array<double, 4> MfigPolarRoom::box_of(double x, double y, std::string_view anchor, std::string_view text) {
  const double w = fig_text_width(text, k_legend_font);
  const double left = anchor == "end" ? x - w : anchor == "middle" ? x - w / 2 : x;
  return {left, y - 0.76 * k_legend_font.size, left + w, y + 0.24 * k_legend_font.size};
}

// The ring meets the box when r lies between the distances from the centre to the box's nearest
// and farthest points, widened by 2 px. With the centre at (0, 0) and the box {30, 40, 60, 80}
// these are 50 and 100, so radii between 48 and 102 count as hits.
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

void MfigPolarRoom::headline(FigCanvas& canvas, std::string_view bold, std::string_view value,
                             std::string_view reading) {
  figkit_text_in_bounds(canvas, 16, 22, "start", "kop-bt", bold);
  figkit_text_in_bounds(canvas, 16, 40, "start", "kop-vt", value);
  figkit_text_in_bounds(canvas, width - 16, 22, "end", "kop-lt", reading);
  boxes.push_back({16, 22 - 11, 16 + fig_text_width(bold, k_bold_font), 22 + 4});
  boxes.push_back({16, 40 - 11, 16 + fig_text_width(value, k_value_font), 40 + 4});
  boxes.push_back({width - 16 - fig_text_width(reading, k_legend_font), 22 - 11, width - 16, 22 + 4});
}

// The places are in order of preference; when none is free nothing is drawn or recorded, and the
// result is false.
bool MfigPolarRoom::write(FigCanvas& canvas, std::span<const std::array<double, 2>> places, std::string_view anchor,
                          std::string_view text) {
  for (const auto& [x, y] : places) {
    const std::array<double, 4> b = box_of(x, y, anchor, text);
    if (!free(b)) continue;
    figkit_text_in_bounds(canvas, x, y, anchor, "kop-lt", text);
    boxes.push_back(b);
    return true;
  }
  return false;
}

}  // namespace telvar::model
