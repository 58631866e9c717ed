// The figures of a solved answer: the engine's typed figures made FigureImages, and each figure drawn into
// straight RGBA pixels off the interface thread. The engine writes a figure's document for the card it is
// shown on (fig_card_document); here are the card's colours, the least text size at the drawing's scale
// and the figure fonts' own measure of text.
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
#include "figures/card_document.h"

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
  std::string svg;  // the document as the engine wrote it
  std::shared_ptr<const FigureBitmap> bitmap;  // none when drawing failed
  std::string kind;  // the figure's kind word, as the state snapshot names it
  std::optional<FigureNotDrawn> not_drawn;  // why there is no bitmap
  std::shared_ptr<const FigDocumentParts> parts;  // what the document is written from, to be drawn again
};

// --- The card's colours ---

// The figures' sheet in the colours of the light or the dark card.
FigSheetColours compute_card_colours(bool dark);

// --- Drawing ---

// Points this thread's text layout at the embedded faces of `fonts` (one font map per set and thread).
// False, with nothing to be laid out, when the memory for the threads pango starts to match a new look of
// a text is not there: glib ends the program when one of them cannot start.
bool compute_use_svg_fonts(const SvgOptions& fonts);

// The width of a text as the figure fonts lay it out through this thread's text layout (pointed at them by
// compute_use_svg_fonts), in units of the document: the measure a figure's texts are fitted to their room by.
FigMeasure compute_figure_measure();

// The text layout pointed at `fonts` as compute_use_svg_fonts does, or why not.
Result<std::monostate, FigureNotDrawn> compute_text_layout_ready(const SvgOptions& fonts);

// A cairo picture of `width` x `height` pixels, or why cairo made none (memory refused for it, or a size
// it refuses, with the size).
Result<cairo_surface_t*, FigureNotDrawn> compute_picture_surface(std::uint32_t width, std::uint32_t height);

// The SVG document drawn as it is at `scale` (each side from 1 to 4096 pixels); or why not: an empty text
// or one that does not read as an SVG document, or memory the system refused at any point of the drawing.
Result<FigureBitmap, FigureNotDrawn> compute_draw_svg(std::string_view svg, float scale);

// The figure's document written for the light or dark card and drawn at `scale`: no text smaller than
// `least_text` pixels when that is above 0, texts fitted to their room, underscores that show; or why not,
// as compute_draw_svg says.
Result<FigureBitmap, FigureNotDrawn> compute_draw_figure(const FigDocumentParts& parts, bool dark, float scale,
                                                         float least_text = 0);

// --- Figures of an answer ---

// The engine's figures made images, each drawn on its card at `scale`.
std::vector<FigureImage> compute_figures_drawn(std::vector<Figure> figures, bool dark, float scale);

// The figures of a solved request, asked of the engine on this thread right after the solve.
std::vector<FigureImage> compute_figures(const ModelEntry& entry, std::string_view request, bool dark, float scale);

}  // namespace telvar::desktop
