#include "text_width.h"

#include <cstddef>

#include "base/unicode.h"
#include "figures/fig_font_widths.h"  // generated at build time from the font files

namespace telvar {

namespace {

// The advance of `c` in the face, in font units; 0 when the face has no glyph for it.
unsigned advance_of(char32_t c, std::size_t face) {
  std::size_t offset = 0;
  for (const auto& [first, end] : fig_font_data::k_ranges) {
    if (c >= first && c < end) return fig_font_data::k_advances[face][offset + (c - first)];
    offset += end - first;
  }
  return 0;
}

bool has_glyph(char32_t c, std::size_t face) { return c == 0x20 || advance_of(c, face) != 0; }

constexpr std::size_t k_mono = static_cast<std::size_t>(FigFace::mono);

unsigned em(std::size_t face) { return fig_font_data::k_units_per_em[face]; }

}  // namespace

std::optional<FigFont> fig_class_font(std::string_view class_attribute) {
  while (!class_attribute.empty()) {
    const std::size_t blank = class_attribute.find(' ');
    const std::string_view name = class_attribute.substr(0, blank);
    if (name == "kop-t") return k_tick_font;
    if (name == "kop-l") return k_title_font;
    if (name == "kop-mt") return k_mark_font;
    if (name == "kop-bt" || name == "kop-nt") return k_bold_font;
    if (name == "kop-lt") return k_legend_font;
    if (name == "kop-vt") return k_value_font;
    if (name == "kop-ht") return FigFont{k_plain_font.size, FigFace::mono};
    if (blank == std::string_view::npos) break;
    class_attribute.remove_prefix(blank + 1);
  }
  return std::nullopt;
}

double fig_text_width(std::string_view text, FigFont font) {
  const std::size_t face = static_cast<std::size_t>(font.face);
  std::uint64_t units = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // Plain ASCII is most of every figure's text: no decoding, no range search.
    if (lead >= 0x20 && lead < 0x7f) {
      units += fig_font_data::k_advances[face][lead - 0x20];
      ++at;
      continue;
    }
    const char32_t c = unicode::utf8_next(text, at);
    // A character the face lacks is drawn from the other family of the set when it has it.
    const std::size_t other = face == k_mono ? 0 : k_mono;
    if (has_glyph(c, face)) units += advance_of(c, face);
    else if (has_glyph(c, other)) units += advance_of(c, other) * em(face) / em(other);
    else if (c >= 0x20) units += em(face);
  }
  return static_cast<double>(units) * font.size / em(face);
}

double fig_class_text_width(std::string_view text, std::string_view class_attribute) {
  return fig_text_width(text, fig_class_font(class_attribute).value_or(k_plain_font));
}

}  // namespace telvar
