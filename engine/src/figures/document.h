// The figure records and the one SVG document frame around every figure body: the style sheet (from
// style.h), element ids, escaping, the caption sentences, stacking of panels and the cutting of labels.
//
// --- Records ---
// --- Document ---
// --- Records from sketches ---
// --- Caption texts ---
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "solve/request.h"

namespace telvar {

struct FigureContext;
struct FigSheetColours;

// --- Records ---

// What a figure's document is written from (the arguments of fig_svg_document), units as a reader writes
// them; kept so that the document can be written again for the card a window draws it on
// (fig_card_document).
struct FigDocumentParts {
  std::string id;
  std::string title;
  std::string caption;
  std::string body;
  double height = 340;
};

// One finished figure; `svg` is a complete document, `title` and `caption` are not escaped.
struct Figure {
  std::string slug;
  std::string kind;
  std::string title;
  std::string svg;
  std::string caption;
  FigDocumentParts parts = {};
};

// What an answer-figure builder yields: the body may hold "CLIPID" for its clip path.
struct FigSketch {
  std::string title;
  std::string body;
  std::string caption;
  double height = 340;  // panels stacked by figkit_stack_panels take 340 each
};

// --- Document ---

// "&", "<", ">" and the double quote; the apostrophe stays (every attribute is double-quoted).
std::string fig_xml_escape(std::string_view text);
void fig_xml_escape_to(std::string& out, std::string_view text);

// The words of a drawn text (what a <text> element holds) escaped, each hyphen that opens a number
// ("-0.4", "x = -2", not "0-1", "y-2" or "1e-5") written as the minus sign U+2212: at figure sizes the
// hyphen is a dot of a pixel or two and reads as no sign at all; and units as a reader writes them
// (unicode::readers_units: m², not the program's m^2; µm, not the typed "um"). Every writer of a body's
// texts writes them so, once; attributes, the title and the caption keep their hyphens.
void fig_text_content_to(std::string& out, std::string_view text);

// The document 520 wide and `height` high (rounded, halves away from zero); "CLIPID" in the body becomes
// the id followed by "-k"; the numbers of the body's positions and sizes are held where a reader can draw
// them (fig_hold_numbers).
std::string fig_svg_document(std::string_view id, std::string_view title, std::string_view caption,
                             std::string_view body, double height);
// The same with the style sheet in `colours`.
std::string fig_svg_document(std::string_view id, std::string_view title, std::string_view caption,
                             std::string_view body, double height, const FigSheetColours& colours);

// Appends the pattern with each "{}" replaced by the next number written with one decimal, the form of
// every coordinate, each "{:.0}" by the next written whole, the form of the plot frame's edges ("NaN" or
// "inf" when not finite), and each "{c}" by the next class name, so that a mark's class is written by
// its name in style.h. A number missing from the list is written as 0, a class as nothing.
void fig_fragment(std::string& out, std::string_view pattern, std::initializer_list<double> coords,
                  std::initializer_list<std::string_view> classes = {});

// The capability key with every "_" made "-", as ids and slugs carry it.
std::string fig_hyphen_key(std::string_view key);

// --- Records from sketches ---

// The most figures one answer shows: the model's own first, then the engine's.
inline constexpr std::size_t k_model_figures_max = 4;
inline constexpr std::size_t k_engine_figures_max = 4;
inline constexpr std::size_t k_answer_figures_max = k_model_figures_max + k_engine_figures_max;

// Whether every attribute of the body is free of "NaN" and "inf", which fig_fragment writes for a number
// that is not finite.
bool fig_body_finite(std::string_view body);

// Appends answer figure n (counting from 1) unless the sketch is absent, four figures are there already,
// or its body places a mark at a position that is not finite: a figure that cannot be drawn is left out.
// Its title and caption, as every figure's, take units as a reader writes them (unicode::readers_units).
void fig_push(std::string_view inputs_sentence, std::string_view key, std::vector<Figure>& figures,
              std::string_view kind, std::optional<FigSketch> sketch);

// One model figure: the caption gains the answer's value in SI units (unless it shows it already) and the
// inputs sentence.
Figure figkit_model_figure(const FigureContext& context, std::string_view kind, std::string_view title,
                           std::string_view caption, std::string_view body, double height);

// Panels stacked top to bottom, 340 each, each with its own clip id; the body and its height.
std::pair<std::string, double> figkit_stack_panels(std::span<const std::string> panels);

// --- Caption texts ---

// " Your inputs: a = 1, b = x." over the first eight inputs; empty without inputs.
std::string fig_input_list_text(std::span<const NamedInput> inputs);
// An integer, a float's repr, a text, a JSON boolean or string; nothing for other JSON values.
std::optional<std::string> fig_input_value_text(const InputValue& value);

// At most n characters (Unicode scalar values): the first n - 3 or fewer, and "...". The cut falls between
// words and before a bracket it would leave open while that keeps at least half of them; trailing white
// space and ",;:(" go.
std::string fig_cut_text(std::string_view text, std::size_t n);
// At most n characters (n at least 2): ".." and the last n - 2.
std::string fig_cut_text_head(std::string_view text, std::size_t n);
// A label put into a figure's title: whole, for the viewer cuts the title by the room it is drawn in; only
// one too long for any room (more than 200 characters) is cut here, at a word, with "…".
std::string fig_title_part(std::string_view text);

// The items with the separator between them.
std::string fig_join(std::span<const std::string> items, std::string_view separator);

}  // namespace telvar
