// The width of figure text as the renderer will lay it out. Figures are drawn with DejaVu Sans (book and
// bold) and DejaVu Sans Mono; their advance widths are read from the font files at build time, so a
// layout knows how far a text runs without loading a font. The engine's figures and the model's measure
// with this one routine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace telvar {

enum class FigFace : std::uint8_t { sans, sans_bold, mono };

struct FigFont {
  double size = 12;  // SVG units
  FigFace face = FigFace::sans;
};

// The fonts of the style sheet's text classes (a weight of 600 draws with the bold face; the mono face
// has no bold of its own and is emboldened at the same advances).
inline constexpr FigFont k_tick_font{14, FigFace::mono};        // kop-t: axis ticks
inline constexpr FigFont k_title_font{15, FigFace::sans_bold};  // kop-l: axis titles
inline constexpr FigFont k_mark_font{15, FigFace::mono};        // kop-mt: marked values, top notes
inline constexpr FigFont k_bold_font{13, FigFace::sans_bold};   // kop-bt and kop-nt: labels
inline constexpr FigFont k_legend_font{13, FigFace::sans};      // kop-lt: legends, keys
inline constexpr FigFont k_value_font{13, FigFace::mono};       // kop-vt: values
inline constexpr FigFont k_plain_font{12, FigFace::sans};       // text without a class

// The font of a class attribute ("kop-bt kop-hv"): its first class that sets one; none when no class does.
std::optional<FigFont> fig_class_font(std::string_view class_attribute);
// Whether that class is drawn at the weight of 600: the bold face's classes, and the marked values, whose
// mono face the renderer emboldens. A measure that lays the text out itself asks for the same weight.
bool fig_class_bold(std::string_view class_attribute);

// The advance width of the UTF-8 text in `font`, without kerning (which only narrows). A character the
// faces lack counts as one em; bytes that are not UTF-8 count as the replacement character.
double fig_text_width(std::string_view text, FigFont font);

// The same for the font of a class attribute; the plain font when the class sets none.
double fig_class_text_width(std::string_view text, std::string_view class_attribute);

// --- Cutting a text to its room ---

// What a cut may do when not even the first word fits with "…".
enum class FigCut : std::uint8_t {
  at_words,       // keep the first word and "…"; a text of one word stays whole (a number cut short would
                  // read as another number)
  inside_a_word,  // keep as many characters of it as fit, at least one, and "…"
};

// The text whole when `width` gives it no more than `room`, else cut at the end of a word (no blank or
// ",;:([=" left before the "…"): the longest such cut that fits, one that leaves no bracket open while it
// keeps half the room. A marked point's note ("A = v at B = w") is cut in its first name while its values
// and the varied input's name fit. When no word's end fits, `last` decides. Each caller measures with
// its own fonts: the figures with fig_text_width, the window with its toolkit's. Cuts are found by
// halving, so a long text costs few measures.
std::string fig_cut_at_word(std::string_view text, double room, const std::function<double(std::string_view)>& width,
                            FigCut last = FigCut::at_words);

}  // namespace telvar
