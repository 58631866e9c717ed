// The figures of a solved answer: the engine's figures reply read into FigureImages, and each figure's
// SVG text drawn into straight RGBA pixels off the interface thread. The engine writes the numbers of a
// figure held where they can be drawn and its minus signs as such; here the document's style sheet is
// given the colours of the card it is shown on.
//
// --- Images ---
// --- The card's colours ---
// --- Drawing ---
// --- Figures of an answer ---
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "compute/figure_request.h"

typedef struct _cairo_surface cairo_surface_t;

namespace telvar {
struct Model;
}

namespace telvar::desktop {

struct ModelEntry;
struct SvgOptions;

// --- Images ---

struct FigureBitmap {
  std::vector<std::uint8_t> rgba;  // R, G, B, A straight colour, rows top to bottom
  float size[2] = {0, 0};          // the document's own width and height
  std::uint32_t width = 0;         // pixels, 1 to 4096
  std::uint32_t height = 0;
};

// Why a picture was not drawn, as its reader is told; `memory_refused` when the system refused memory for
// it, which another run may well not meet, so a step that takes the picture is not done.
struct FigureNotDrawn {
  std::string reason;
  bool memory_refused = false;
};
// The reason as a message: a refusal of memory names its kind, as every refused allocation does.
std::string compute_not_drawn_message(const FigureNotDrawn& why);

struct FigureImage {
  std::string slug;
  std::string title;
  std::string caption;
  std::string svg;  // as the reply gave it, to be drawn again at other sizes
  std::shared_ptr<const FigureBitmap> bitmap;  // none when drawing failed
  std::string kind;  // the figure's kind word, as the state snapshot names it
  std::optional<FigureNotDrawn> not_drawn;  // why there is no bitmap
};

// --- The card's colours ---

// The text the reader is given: the figures' style sheet (fig_style_sheet) in the colours of the light or
// the dark card.
std::string compute_card_svg(std::string_view svg, bool dark);

// --- Readable text sizes ---

// Every font size of the text (style rules and attributes) raised to at least `least` units. When the
// tick labels grow so, each axis keeps only every k-th of them, k the least that keeps them apart: a
// small figure shows fewer ticks rather than smaller ones. Tick labels ended before an axis grow only
// as far as the turned axis title to their left leaves room (all of one axis alike, never below their
// own size), for they would run into it.
std::string compute_least_text_size(std::string_view svg, double least);

// --- Drawing ---

// Points this thread's text layout at the embedded faces of `fonts` (one font map per set and thread).
// False, with nothing to be laid out, when the memory for the threads pango starts to match a new look of
// a text is not there: glib ends the program when one of them cannot start.
bool compute_use_svg_fonts(const SvgOptions& fonts);

// Texts that the figure fonts lay out wider than their room on the canvas (at their own size, else their
// class's font's, never below `least`), cut at a word by fig_cut_at_word; a centred one first moves
// sideways when that is enough. Texts turned other than up an axis, and texts of several pieces, stay as
// they are.
std::string compute_fit_texts(std::string_view svg, double least = 0);

// Every "_" of a drawn text traced with a thin stroke of the text's own colour (its fill attribute, else
// the fill its classes take in the figures' sheet on the light or dark card): the figure fonts draw it as
// a hairline below the baseline that falls between two pixel rows and nearly vanishes, most of all on the
// dark card, and a symbol such as gi_star must keep it. Texts whose colour cannot be found are left as
// they are.
std::string compute_visible_underscores(std::string_view svg, bool dark = false);

// The text layout pointed at `fonts` as compute_use_svg_fonts does, or why not.
Result<std::monostate, FigureNotDrawn> compute_text_layout_ready(const SvgOptions& fonts);

// A cairo picture of `width` x `height` pixels, or why cairo made none (memory refused for it, or a size
// it refuses, with the size).
Result<cairo_surface_t*, FigureNotDrawn> compute_picture_surface(std::uint32_t width, std::uint32_t height);

// The SVG text on its card drawn at `scale` (each side from 1 to 4096 pixels), no text smaller than
// `least_text` pixels when that is above 0; or why not: an empty text or one that does not read as an SVG
// document, or memory the system refused at any point of the drawing.
Result<FigureBitmap, FigureNotDrawn> compute_draw_figure(std::string_view svg, bool dark, float scale,
                                                         float least_text = 0);

// --- Figures of an answer ---

// A figures reply (a JSON array of {"slug", "kind", "title", "svg", "caption"}) read and drawn; a reply
// that is not an array gives no figures.
std::vector<FigureImage> compute_figures_read(std::string_view reply, bool dark, float scale);

// The figures of a solved request, asked of the engine on this thread right after the solve.
std::vector<FigureImage> compute_figures(const ModelEntry& entry, std::string_view request, bool dark, float scale);

}  // namespace telvar::desktop
