#include "text_width.h"

#include <cstddef>
#include <vector>

#include "base/unicode.h"
#include "figures/fig_font_widths.h"  // generated at build time from the font files
#include "style.h"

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

namespace {

struct TextClass {
  std::string_view name;
  FigFont font;
  bool bold;
};

constexpr TextClass k_text_classes[] = {
    {k_tick_text, k_tick_font, false},   {k_title_text, k_title_font, true},
    {k_mark_text, k_mark_font, true},    {k_bold_text, k_bold_font, true},
    {k_node_text, k_bold_font, true},    {k_legend_text, k_legend_font, false},
    {k_value_text, k_value_font, false}, {k_cell_text, {k_plain_font.size, FigFace::mono}, false},
};

// The first class of the attribute that sets a font.
const TextClass* text_class(std::string_view class_attribute) {
  while (!class_attribute.empty()) {
    const std::size_t blank = class_attribute.find(' ');
    const std::string_view name = class_attribute.substr(0, blank);
    for (const TextClass& known : k_text_classes)
      if (known.name == name) return &known;
    if (blank == std::string_view::npos) break;
    class_attribute.remove_prefix(blank + 1);
  }
  return nullptr;
}

}  // namespace

std::optional<FigFont> fig_class_font(std::string_view class_attribute) {
  const TextClass* known = text_class(class_attribute);
  if (known == nullptr) return std::nullopt;
  return known->font;
}

bool fig_class_bold(std::string_view class_attribute) {
  const TextClass* known = text_class(class_attribute);
  return known != nullptr && known->bold;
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

namespace {

constexpr std::string_view k_ellipsis = "\xE2\x80\xA6";  // "…"

// The longest start of the text, of at least one character, that fits with "…"; found by halving over
// the character boundaries. A text of one character stays whole.
std::string cut_inside(std::string_view text, double room, const std::function<double(std::string_view)>& width) {
  std::vector<std::size_t> ends;  // of each character
  for (std::size_t i = 1; i <= text.size(); ++i)
    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
  if (ends.size() < 2) return std::string(text);
  const auto cut = [&](std::size_t count) {
    return std::string(text.substr(0, ends[count - 1])) + std::string(k_ellipsis);
  };
  // The first count of characters, from two, whose cut does not fit.
  std::size_t low = 2, high = ends.size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (width(cut(mid)) <= room) low = mid + 1;
    else high = mid;
  }
  return cut(low - 1);
}

}  // namespace

std::string fig_cut_at_word(std::string_view text, double room, const std::function<double(std::string_view)>& width,
                            FigCut last) {
  if (width(text) <= room) return std::string(text);
  // A marked point's note, "A = v at B = w", gives up words of its first name first: its values and the
  // varied input's name are what tell such notes apart.
  if (const std::size_t named = text.find(" = ");
      named != std::string_view::npos && text.find(" at ", named) != std::string_view::npos) {
    const std::string_view values = text.substr(named);
    const std::string head = fig_cut_at_word(text.substr(0, named), room - width(values), width);
    if (head.size() < named && width(head + std::string(values)) <= room) return head + std::string(values);
  }
  // The ends of words, each with what a cut there keeps: no blank or joining mark before the "…".
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (text[i] == ' ' && text[i - 1] != ' ') ends.push_back(i);
  const auto kept = [&](std::size_t end) {
    std::string_view head = text.substr(0, end);
    while (!head.empty() && std::string_view(" ,;:([=").find(head.back()) != std::string_view::npos)
      head.remove_suffix(1);
    return head;
  };
  const auto open_bracket = [](std::string_view head) {
    int depth = 0;
    for (const char c : head)
      depth = c == '(' || c == '[' ? depth + 1 : (c == ')' || c == ']') && depth > 0 ? depth - 1 : depth;
    return depth > 0;
  };
  // Cuts grow wider with their ends: the first end whose cut does not fit, found by halving.
  std::size_t low = 0, high = ends.size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    const std::string_view head = kept(ends[mid]);
    if (head.empty() || width(std::string(head) + std::string(k_ellipsis)) <= room) low = mid + 1;
    else high = mid;
  }
  // The longest cut that fits; one that leaves no bracket open while it keeps half the room.
  std::optional<std::string> longest;
  for (std::size_t i = low; i-- > 0;) {
    const std::string_view head = kept(ends[i]);
    if (head.empty()) continue;
    std::string cut = std::string(head) + std::string(k_ellipsis);
    const double wide = width(cut);
    if (longest && wide * 2 < room) break;
    if (!open_bracket(head)) return cut;
    if (!longest) longest = std::move(cut);
  }
  if (longest) return *longest;
  // No word's end fits.
  if (last == FigCut::inside_a_word) return cut_inside(text, room, width);
  for (const std::size_t end : ends)
    if (const std::string_view head = kept(end); !head.empty()) return std::string(head) + std::string(k_ellipsis);
  return std::string(text);  // one word: nothing to cut it at
}

}  // namespace telvar
