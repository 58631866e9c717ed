// The font files carried inside the program, built in from Debian's font packages, so the window and
// the figures look the same on every computer and never read the fonts installed on it.
#pragma once

#include <span>
#include <string_view>

namespace telvar::desktop {

enum class EmbeddedFont {
  LiberationSans,
  LiberationSansBold,
  NotoSansMono,
  DejaVuSans,
  DejaVuSansBold,
  DejaVuSansMono,
  DejaVuSerif,
  DejaVuSerifItalic,
  DejaVuSerifBold,
};

inline constexpr EmbeddedFont k_embedded_fonts[] = {
    EmbeddedFont::LiberationSans, EmbeddedFont::LiberationSansBold, EmbeddedFont::NotoSansMono,
    EmbeddedFont::DejaVuSans,     EmbeddedFont::DejaVuSansBold,     EmbeddedFont::DejaVuSansMono,
    EmbeddedFont::DejaVuSerif,    EmbeddedFont::DejaVuSerifItalic,  EmbeddedFont::DejaVuSerifBold,
};

// The whole TrueType file; static storage, valid for the life of the process.
std::span<const unsigned char> embedded_font_bytes(EmbeddedFont font);

// A file name for the font, e.g. "DejaVuSans-Bold.ttf".
std::string_view embedded_font_file_name(EmbeddedFont font);

}  // namespace telvar::desktop
