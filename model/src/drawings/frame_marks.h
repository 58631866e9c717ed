// Marks and lookups that builders share on a plot frame: a dashed reference line across the plot, a
// series as a line with dots, a label at a data point kept on the canvas, and the readers of a number or
// a text by name from the answer and the stated inputs.
//
// Helpers written elsewhere under other names are these: mfig_guide_hline is mfig_reference_line,
// mfig_point_texts is mfig_pair_texts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plot_frame.h"
#include "solve/answer.h"

namespace telvar {
struct FigureContext;
}

namespace telvar::model {

// A dashed kop-c4 line across the plot at y (the frame's bounds included), its label above it (below
// near the top) at the start or the end; nothing outside the y range.
void mfig_reference_line(PlotFrame& frame, double y, std::string_view label, bool at_start);
// That label alone, for a line drawn before the dots: where mfig_reference_line puts it unless a dot or a
// text lies under it, else at the other end, else on the other side of the line at either end, else a row
// to three farther below it at either end.
void mfig_reference_label(PlotFrame& frame, double y, std::string_view label, bool at_start);

// The line, and dots without a legend entry when there are at most 60 points.
void mfig_line_with_dots(PlotFrame& frame, std::span<const MfigPoint> points, std::size_t slot,
                         std::string_view label);

// "p = 1: 250.5" per pair, 6-digit texts.
std::vector<std::string> mfig_pair_texts(std::span<const MfigPoint> pairs);

// The first finite SI value of that name, else the stated input as a finite number or an integer.
std::optional<double> mfig_answer_number(const FigureContext& ctx, std::string_view name);

// A text at a data point moved by (dx, dy) pixels. When that place is not free (inside the plot, off the
// drawn lines and the texts placed before): the first free one of the other side (-dx, the anchor
// turned), the other height (20 px further up or down), beside the point for a text centred on it, or
// either height moved aside by the text's own width (the asked one also up or down by its height); when
// none is, where asked, shifted whole into 4 .. 516 across and 54 .. 292 down. A text that ends up farther
// from its point than its own height gets a leader (kop-ld) to it; but where another text or a kept mark
// lies there, nowhere. A place whose leader would cross another text, mark or leader is not free; when none
// of these places is free of lines, a free place farther out (mfig_text_near) comes before one on a line. False, nothing written, for an empty
// text, a point that cannot be drawn or a text with no room: the caller names it elsewhere (the caption).
bool mfig_text_at(PlotFrame& frame, double x, double y, double dx, double dy, std::string_view anchor,
                  std::string_view class_name, std::string_view text);

// Two paths closer than this everywhere, in pixels, draw as one line (a line is 2.4 to 2.6 wide).
inline constexpr double k_same_path_px = 2.0;

// How far apart two drawn paths come at most on the plot, in pixels: the largest distance from a point of
// either to the nearest segment of the other. Points that cannot be drawn are skipped; nothing when either
// path has no drawn segment.
std::optional<double> mfig_paths_apart_px(const PlotFrame& frame, std::span<const MfigPoint> a,
                                          std::span<const MfigPoint> b);

// The caption's sentence for the numbered marks left without their number for want of room: " Units 34,
// 35 and 36 are not numbered in the picture: no room by their dots." with `what` = "Units" (" Unit 26 is not
// numbered in the picture: no room by its dot." for one); empty when none.
std::string mfig_unnumbered_note(std::span<const std::size_t> numbers, std::string_view what);

// A text by a mark of radius r at the data point (x, y): at the nearest of the places round it
// (mfig_places_round, out to `reach` px) inside the plot, 2 px off the drawn lines, the texts and the kept
// marks, whose leader would cross no other text, kept mark or leader; past its own height a leader (kop-ld, kept among the strokes and
// the leaders) joins them.
// False, nothing written, when no place is free or the point cannot be drawn.
bool mfig_text_near(PlotFrame& frame, double x, double y, double r, std::string_view class_name,
                    std::string_view text, double reach = 120);

// Whether a leader from the mark at the pixel (px, py) crosses another text or kept mark (not one over
// that pixel) or another leader: it would pair a text with the wrong point.
bool mfig_leader_crosses(const PlotFrame& frame, const std::array<double, 4>& leader, double px, double py);

// Equal texts when ASCII letters are compared without regard to case (other bytes exactly).
bool mfig_equal_ascii_case(std::string_view a, std::string_view b);

// "yes"/"no" (as the answer reads a flag), a finite number's 6-digit text or a string; nothing for other values.
std::optional<std::string> mfig_input_text(std::span<const AnswerValue> values, std::string_view name);

}  // namespace telvar::model
