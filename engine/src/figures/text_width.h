// The width of figure text as the renderer will lay it out. Figures are drawn with DejaVu Sans (book and
// bold) and DejaVu Sans Mono; their advance widths are read from the font files at build time, so a
// layout knows how far a text runs without loading a font. The engine's figures and the model's measure
// with this one routine.
#pragma once

#include <cstdint>
#include <optional>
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

// The advance width of the UTF-8 text in `font`, without kerning (which only narrows). A character the
// faces lack counts as one em; bytes that are not UTF-8 count as the replacement character.
double fig_text_width(std::string_view text, FigFont font);

// The same for the font of a class attribute; the plain font when the class sets none.
double fig_class_text_width(std::string_view text, std::string_view class_attribute);

}  // namespace telvar
