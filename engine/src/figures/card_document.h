// A figure's document written for the card a window draws it on: the sheet in the card's colours, no text
// below the least size the drawing's scale allows (ticks thinned instead), texts fitted to their room by the
// window's own measure of its fonts, and underscores traced so that they show. The window keeps a figure's
// parts and has its document written here for each card and size it draws; the steps read the document
// just written, in the forms the engine's own writers give its texts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "document.h"
#include "style.h"
#include "text_width.h"

namespace telvar {

// The width of a text as the window's fonts lay it out, in units of the document, at the font's size and
// at the weight of 600 when `bold`.
using FigMeasure = std::function<double(std::string_view text, const FigFont& font, bool bold)>;

struct FigCardOptions {
  FigSheetColours colours = k_sheet_colours;  // the card's
  double least_text = 0;                      // in units of the document; 0 leaves every size as built
  FigMeasure measure = {};                    // none: no text is fitted
  bool visible_underscores = false;
};

// The document written from the parts (as fig_svg_document writes it) for the card the options describe.
std::string fig_card_document(const FigDocumentParts& parts, const FigCardOptions& options);

// --- The steps, each over a whole document ---

// Every font size of the text (style rules and attributes) raised to at least `least` units. When the
// tick labels grow so, each axis keeps only every k-th of them, k the least that keeps them apart: a
// small figure shows fewer ticks rather than smaller ones. Tick labels ended before an axis grow only
// as far as the turned axis title to their left leaves room (all of one axis alike, never below their
// own size), for they would run into it.
std::string fig_least_text_size(std::string_view svg, double least);

// Texts that `measure` lays out wider than their room on the canvas (at their own size, else their class's
// font's, never below `least`), cut at a word by fig_cut_at_word; a centred one first moves sideways when
// that is enough. Texts turned other than up an axis, and texts of several pieces, stay as they are.
std::string fig_fit_texts(std::string_view svg, const FigMeasure& measure, double least = 0);

// Every "_" of a drawn text traced with a thin stroke of the text's own colour (its fill attribute, else
// the fill its classes take in the sheet in `colours`): the figure fonts draw it as a hairline below the
// baseline that falls between two pixel rows and nearly vanishes, most of all on the dark card, and a
// symbol such as gi_star must keep it. Texts whose colour cannot be found are left as they are.
std::string fig_visible_underscores(std::string_view svg, const FigSheetColours& colours);

}  // namespace telvar
