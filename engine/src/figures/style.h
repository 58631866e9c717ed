// The look every figure shares, named once: the plot frame on the canvas, the colour classes of the
// marks, and the style sheet that gives the classes their colours. Figure code, the engine's and the
// model's, draws with these names and never writes the frame's numbers or a class list out itself.
//
// --- Plot frame ---
// --- Colour classes ---
// --- Mark and text classes ---
// --- Style sheet ---
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace telvar {

// --- Plot frame ---

// The plot area of the 520 x 340 canvas, in SVG units: x runs from `left` to `right`, y from `bottom` up
// to `top` (SVG's y grows downwards). Axes map onto it; the grid, the frame rectangle and the clip path
// of the plotted marks follow it. Written into the SVG text as whole numbers.
struct FigPlotFrame {
  double left;
  double right;
  double top;
  double bottom;

  constexpr double width() const { return right - left; }
  constexpr double height() const { return bottom - top; }
  constexpr double centre_x() const { return (left + right) / 2; }
  constexpr double centre_y() const { return (top + bottom) / 2; }
};

inline constexpr FigPlotFrame k_plot_frame{96, 504, 44, 278};

// --- Colour classes ---

// The four classes of one kind of mark: three accent colours (rose, green, violet), then a muted grey
// that also draws references and what is not highlighted. Series i takes `series(i)`, the four in turn;
// `accent(i)` skips the grey.
struct FigColourClasses {
  std::array<std::string_view, 4> classes;

  constexpr std::string_view series(std::size_t i) const { return classes[i % classes.size()]; }
  constexpr std::string_view accent(std::size_t i) const { return classes[i % (classes.size() - 1)]; }
  constexpr std::string_view muted() const { return classes.back(); }
};

inline constexpr FigColourClasses k_line_colours{{"kop-c", "kop-c2", "kop-c3", "kop-c4"}};  // curves, outlines
inline constexpr FigColourClasses k_dot_colours{{"kop-d", "kop-d2", "kop-d3", "kop-d4"}};   // filled dots
inline constexpr FigColourClasses k_bar_colours{{"kop-b", "kop-b2", "kop-b3", "kop-b4"}};   // bars, cells, keys
inline constexpr FigColourClasses k_band_colours{{"kop-s", "kop-s2", "kop-s3", "kop-s4"}};  // pale bands

// --- Mark and text classes ---

inline constexpr std::string_view k_grid_class = "kop-g";            // grid lines
inline constexpr std::string_view k_frame_class = "kop-f";           // frames, empty cells
inline constexpr std::string_view k_marker_class = "kop-m";          // marker rings
inline constexpr std::string_view k_leader_class = "kop-ld";         // a label's leader to its far mark
inline constexpr std::string_view k_outline_class = "kop-k";         // plain outlines and edges
inline constexpr std::string_view k_key_dot_class = "kop-kd";        // a key's grey dot
inline constexpr std::string_view k_key_plate_class = "kop-ka";      // a legend's plate
inline constexpr std::string_view k_value_plate_class = "kop-vp";    // an opaque plate in the card's colour
inline constexpr std::string_view k_black_node_class = "kop-jb";     // a binary map's black node
inline constexpr std::string_view k_white_node_class = "kop-jw";     // a binary map's white node
inline constexpr std::string_view k_heat_positive_class = "kop-hp";  // a heat map's cell of a value >= 0
inline constexpr std::string_view k_heat_negative_class = "kop-hn";  // a heat map's cell of a value < 0

// Text classes, each drawn in the font that text_width.h measures it with.
inline constexpr std::string_view k_tick_text = "kop-t";         // axis ticks
inline constexpr std::string_view k_title_text = "kop-l";        // axis titles
inline constexpr std::string_view k_mark_text = "kop-mt";        // the marked answer's note
inline constexpr std::string_view k_bold_text = "kop-bt";        // bold labels
inline constexpr std::string_view k_node_text = "kop-nt";        // numbers inside node discs
inline constexpr std::string_view k_legend_text = "kop-lt";      // legends and plain labels
inline constexpr std::string_view k_value_text = "kop-vt";       // values written beside their marks
inline constexpr std::string_view k_cell_text = "kop-ht";        // a heat map's values
inline constexpr std::string_view k_cell_value_text = "kop-hv";  // a text on a strong shade, after its class

// The text class followed by k_cell_value_text ("kop-lt kop-hv"): its font, in a grey dark enough to read
// on the strongest shade of a cell or a surface.
std::string fig_on_shade(std::string_view text_class);

// --- Style sheet ---

// The colours of the sheet that the card a figure is shown on may change, as six hex digits: the greys of
// the ticks, of the titles and labels, and of lines, frames and muted marks; the green of marked and
// written values; the text on a strong shade; a value's opaque plate, the card's own colour.
struct FigSheetColours {
  std::string_view tick_text;
  std::string_view label_text;
  std::string_view grey;
  std::string_view value_text;
  std::string_view shade_text;
  std::string_view plate;
};

// The colours every document is written with, for a white card.
inline constexpr FigSheetColours k_sheet_colours{"85828f", "7f7c8a", "8a8794", "18a874", "19171f", "ffffff"};

// The 38 rules of `kop-` classes every document carries, in `colours`; each colour class above has its own.
std::string fig_style_sheet(const FigSheetColours& colours);
// The same in k_sheet_colours, as every document carries it.
std::string_view fig_style_sheet();
// The fill the sheet in `colours` gives an element of the class attribute ("kop-lt kop-hv"): the rule of
// its classes that comes last in the sheet wins, as in the renderer's cascade; none when no class sets a
// fill or it is "none".
std::optional<std::string> fig_class_fill(std::string_view class_attribute, const FigSheetColours& colours);

}  // namespace telvar
