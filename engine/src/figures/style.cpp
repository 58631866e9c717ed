#include "style.h"

#include "text_width.h"

#include <optional>
#include <string>

// --- Style sheet ---

namespace telvar {

namespace {

// The sheet with "$" and a letter for each colour a card may change (FigSheetColours).
constexpr std::string_view k_style_sheet =
    ".kop-g{stroke:#$G55;stroke-width:1}"
    ".kop-f{fill:none;stroke:#$G}"
    ".kop-t{fill:#$T;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:14px}"
    ".kop-l{fill:#$L;font-size:15px;font-weight:600}"
    ".kop-c{fill:none;stroke:#e0306f;stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round}"
    ".kop-c2,.kop-c3,.kop-c4{fill:none;stroke-width:2.4;stroke-linejoin:round;stroke-linecap:round}"
    ".kop-c2{stroke:#18a874}"
    ".kop-c3{stroke:#7a5cf0}"
    ".kop-c4{stroke:#$G;stroke-width:1.8}"
    ".kop-m{fill:#18a874;stroke:#$G;stroke-width:1}"
    ".kop-mt{fill:#$V;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:15px;font-weight:600}"
    ".kop-d{fill:#e0306f}"
    ".kop-d2{fill:#18a874}"
    ".kop-d3{fill:#7a5cf0}"
    ".kop-d4{fill:#$G}"
    ".kop-b{fill:#e0306f99}"
    ".kop-b2{fill:#18a87499}"
    ".kop-b3{fill:#7a5cf099}"
    ".kop-b4{fill:#$G73}"
    ".kop-s{fill:#e0306f40}"
    ".kop-s2{fill:#18a87440}"
    ".kop-s3{fill:#7a5cf040}"
    ".kop-s4{fill:#$G40}"
    ".kop-bt{fill:#$L;font-size:13px;font-weight:600}"
    ".kop-lt{fill:#$L;font-size:13px}"
    ".kop-nt{fill:#000000;font-size:13px;font-weight:600}"
    ".kop-ld{stroke:#$G;stroke-width:1}"
    ".kop-k{fill:none;stroke:#$G;stroke-width:2;stroke-linejoin:round;stroke-linecap:round}"
    ".kop-kd{fill:#$G}"
    ".kop-ka{fill:#$G24}"
    // The card's colour: a value written over lines keeps its plate opaque.
    ".kop-vp{fill:#$P}"
    // Black and white nodes of a binary map, black and white in either theme, ringed to show on both cards.
    ".kop-jb{fill:#26242e;stroke:#$G;stroke-width:1.5}"
    ".kop-jw{fill:#ffffff;stroke:#$G;stroke-width:1.5}"
    ".kop-vt{fill:#$V;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:13px}"
    ".kop-hp{fill:#e0306f}"
    ".kop-hn{fill:#7a5cf0}"
    ".kop-ht{fill:#$L;font-family:ui-monospace,Menlo,Consolas,monospace}"
    ".kop-hv{fill:#$S}";

// The rule the class opens on its own (".name{…}", without its braces), or nothing. Found without building
// the text ".name{": clang cannot keep a std::string in a constant expression.
constexpr std::string_view own_rule(std::string_view name) {
  std::size_t at = k_style_sheet.find(name);
  while (at != std::string_view::npos &&
         !(at > 0 && k_style_sheet[at - 1] == '.' && k_style_sheet.substr(at + name.size(), 1) == "{"))
    at = k_style_sheet.find(name, at + 1);
  if (at == std::string_view::npos || name.empty()) return {};
  at += name.size() + 1;
  return k_style_sheet.substr(at, k_style_sheet.find('}', at) - at);
}

// Every class of the family opens a rule of its own, so that a renamed class cannot lose its colour.
constexpr bool has_own_rules(const FigColourClasses& family) {
  for (const std::string_view name : family.classes)
    if (own_rule(name).empty()) return false;
  return true;
}

static_assert(has_own_rules(k_line_colours) && has_own_rules(k_dot_colours) && has_own_rules(k_bar_colours) &&
              has_own_rules(k_band_colours));

// The text classes draw in the fonts their layouts measure with: the size, and bold for a weight of 600.
constexpr bool draws_in(std::string_view name, FigFont font) {
  const std::string_view rule = own_rule(name);
  if (rule.empty()) return false;
  const std::size_t size_at = rule.find("font-size:");
  double size = 0;
  for (std::size_t i = size_at + 10; size_at != std::string_view::npos && rule[i] >= '0' && rule[i] <= '9'; ++i)
    size = size * 10 + (rule[i] - '0');
  const bool bold = rule.find("font-weight:600") != std::string_view::npos;
  const bool mono = rule.find("monospace") != std::string_view::npos;
  return size == font.size && mono == (font.face == FigFace::mono) && (bold == (font.face == FigFace::sans_bold) || mono);
}

static_assert(draws_in(k_tick_text, k_tick_font) && draws_in(k_title_text, k_title_font) &&
              draws_in(k_mark_text, k_mark_font) && draws_in(k_bold_text, k_bold_font) &&
              draws_in(k_node_text, k_bold_font) && draws_in(k_legend_text, k_legend_font) &&
              draws_in(k_value_text, k_value_font));

}  // namespace

namespace {

// A text of the sheet with its colours written in.
std::string with_colours(std::string_view text, const FigSheetColours& colours) {
  std::string sheet;
  sheet.reserve(text.size() + 64);
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '$' || at + 1 == text.size()) {
      sheet += text[at];
      continue;
    }
    switch (text[++at]) {
      case 'T': sheet += colours.tick_text; break;
      case 'L': sheet += colours.label_text; break;
      case 'G': sheet += colours.grey; break;
      case 'V': sheet += colours.value_text; break;
      case 'S': sheet += colours.shade_text; break;
      case 'P': sheet += colours.plate; break;
      default: break;
    }
  }
  return sheet;
}

}  // namespace

std::string fig_style_sheet(const FigSheetColours& colours) { return with_colours(k_style_sheet, colours); }

std::string_view fig_style_sheet() {
  static const std::string sheet = fig_style_sheet(k_sheet_colours);
  return sheet;
}

std::optional<std::string> fig_class_fill(std::string_view class_attribute, const FigSheetColours& colours) {
  constexpr std::string_view k_fill = "fill:";
  std::string_view fill;
  std::size_t latest = 0;
  while (!class_attribute.empty()) {
    const std::size_t blank = class_attribute.find(' ');
    const std::string_view rule = own_rule(class_attribute.substr(0, blank));
    const std::size_t at = rule.starts_with(k_fill) ? 0 : rule.find(";fill:");
    // Where the rule stands in the sheet, taken only of a rule found there.
    const std::size_t from = rule.empty() ? 0 : static_cast<std::size_t>(rule.data() - k_style_sheet.data());
    if (at != std::string_view::npos && !rule.empty() && from >= latest) {
      const std::size_t start = at == 0 ? k_fill.size() : at + 1 + k_fill.size();
      fill = rule.substr(start, rule.find(';', start) - start);
      latest = from;
    }
    if (blank == std::string_view::npos) break;
    class_attribute.remove_prefix(blank + 1);
  }
  if (fill.empty() || fill == "none") return std::nullopt;
  return with_colours(fill, colours);
}

std::string fig_on_shade(std::string_view text_class) {
  std::string classes(text_class);
  classes += ' ';
  classes += k_cell_value_text;
  return classes;
}

}  // namespace telvar
