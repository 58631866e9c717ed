/*
 * Finds the bytes and the file name of a font that is built into the program. The arrays are only
 * declared here, and the byte lookup wraps an array and its size in a span without copying. Both
 * lookups are plain switches without shared state, so they can be called in any order and from any
 * thread. A new font needs a declaration here and a case in both switches.
 */
#include "theme/embedded_fonts.h"

#include <cstddef>

// Defined by the sources that the build generates from the font files.
namespace telvar::embedded {
// Declares an array and its size from one name: font_dejavu_sans gives font_dejavu_sans and
// font_dejavu_sans_size. Both names must match the generated definitions, or the program does not
// link.
#define TELVAR_EMBEDDED(name)                \
  extern const unsigned char name[];         \
  extern const std::size_t name##_size;
TELVAR_EMBEDDED(font_liberation_sans_regular)
TELVAR_EMBEDDED(font_liberation_sans_bold)
TELVAR_EMBEDDED(font_noto_sans_mono_regular)
TELVAR_EMBEDDED(font_dejavu_sans)
TELVAR_EMBEDDED(font_dejavu_sans_bold)
TELVAR_EMBEDDED(font_dejavu_sans_mono)
TELVAR_EMBEDDED(font_dejavu_serif)
TELVAR_EMBEDDED(font_dejavu_serif_italic)
TELVAR_EMBEDDED(font_dejavu_serif_bold)
#undef TELVAR_EMBEDDED
}  // namespace telvar::embedded

namespace telvar::desktop {

std::span<const unsigned char> embedded_font_bytes(EmbeddedFont font) {
  namespace e = telvar::embedded;
  // There is no default case, so a compiler that checks switches over enums can point out a font
  // that was forgotten here.
  switch (font) {
    case EmbeddedFont::LiberationSans: return {e::font_liberation_sans_regular, e::font_liberation_sans_regular_size};
    case EmbeddedFont::LiberationSansBold: return {e::font_liberation_sans_bold, e::font_liberation_sans_bold_size};
    case EmbeddedFont::NotoSansMono: return {e::font_noto_sans_mono_regular, e::font_noto_sans_mono_regular_size};
    case EmbeddedFont::DejaVuSans: return {e::font_dejavu_sans, e::font_dejavu_sans_size};
    case EmbeddedFont::DejaVuSansBold: return {e::font_dejavu_sans_bold, e::font_dejavu_sans_bold_size};
    case EmbeddedFont::DejaVuSansMono: return {e::font_dejavu_sans_mono, e::font_dejavu_sans_mono_size};
    case EmbeddedFont::DejaVuSerif: return {e::font_dejavu_serif, e::font_dejavu_serif_size};
    case EmbeddedFont::DejaVuSerifItalic: return {e::font_dejavu_serif_italic, e::font_dejavu_serif_italic_size};
    case EmbeddedFont::DejaVuSerifBold: return {e::font_dejavu_serif_bold, e::font_dejavu_serif_bold_size};
  }
  // Reached only with a value that is none of the enumerators; the caller then gets an empty span.
  return {};
}

// The figure fonts are written to disk under these names in one folder, so the names must differ
// from each other, or one face would replace another.
std::string_view embedded_font_file_name(EmbeddedFont font) {
  switch (font) {
    case EmbeddedFont::LiberationSans: return "LiberationSans-Regular.ttf";
    case EmbeddedFont::LiberationSansBold: return "LiberationSans-Bold.ttf";
    case EmbeddedFont::NotoSansMono: return "NotoSansMono-Regular.ttf";
    case EmbeddedFont::DejaVuSans: return "DejaVuSans.ttf";
    case EmbeddedFont::DejaVuSansBold: return "DejaVuSans-Bold.ttf";
    case EmbeddedFont::DejaVuSansMono: return "DejaVuSansMono.ttf";
    case EmbeddedFont::DejaVuSerif: return "DejaVuSerif.ttf";
    case EmbeddedFont::DejaVuSerifItalic: return "DejaVuSerif-Italic.ttf";
    case EmbeddedFont::DejaVuSerifBold: return "DejaVuSerif-Bold.ttf";
  }
  // As with the bytes, a value outside the enumerators gives an empty result.
  return {};
}

}  // namespace telvar::desktop
