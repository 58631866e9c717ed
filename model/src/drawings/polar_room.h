// The free room of a polar plot (a sky plot, a compass): what its texts keep off — the texts written so
// far, drawn segments and the rings round the centre — and the writing of a text at the first free place
// of a few, or at the nearest round its mark with a leader.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "figures/plot_kit.h"

namespace telvar::model {

struct MfigPolarRoom {
  double cx = 0, cy = 0, width = 0, height = 0;
  std::vector<std::array<double, 4>> boxes;     // left, top, right, bottom
  std::vector<std::array<double, 4>> segments;  // x1, y1, x2, y2
  std::vector<double> rings;                    // radii round (cx, cy)

  // The box of a text in the legend font written at (x, y) with the anchor.
  static std::array<double, 4> box_of(double x, double y, std::string_view anchor, std::string_view text);
  // Whether a ring of radius r runs through the box (its radius lies between the box's nearest and
  // farthest distances from the centre, 2 px of slack).
  bool ring_through(double r, const std::array<double, 4>& b) const;
  // Inside the canvas by 4 px, 2 px off every kept box, and crossed by no ring or segment.
  bool free(const std::array<double, 4>& b) const;
  // Writes the plot's headline (bold at the top left, the value under it, a legend-font reading at the
  // top right) and keeps their boxes.
  void headline(FigCanvas& canvas, std::string_view bold, std::string_view value, std::string_view reading);
  // Writes the text (class kop-lt) at the first free place and keeps its box; false (nothing written)
  // when none is.
  bool write(FigCanvas& canvas, std::span<const std::array<double, 2>> places, std::string_view anchor,
             std::string_view text);
  // Writes the text (class kop-lt, centred) at the nearest free place round a mark of radius r at (px, py)
  // whose leader would cross no kept box but the mark's own, nor a segment; one farther from the mark than
  // its own height gets a leader (kop-ld, kept as a segment). A place not wholly within `within` of the
  // centre counts as 40 px farther (a name stays inside the plot, off the texts round it, where it can
  // nearly as well). The place's distance so counted; nothing (nothing written) when none is free.
  std::optional<double> write_near(FigCanvas& canvas, double px, double py, double r, std::string_view text,
                                   double within);
};

// Whether two segments (x1, y1, x2, y2) cross at a point inside both (touching ends and collinear runs do
// not count).
bool mfig_segments_cross(const std::array<double, 4>& a, const std::array<double, 4>& b);

// Places (baselines of a centred text w wide in a font of that size) round a mark of radius r at (px, py),
// nearest first: sixteen bearings on rings 4 px apart from just off the mark out to `reach` px.
std::vector<std::array<double, 2>> mfig_places_round(double px, double py, double r, double w, double size,
                                                     double reach);

}  // namespace telvar::model
