// --- Index ---
// Layout and colours   app_chip_size, app_chip_colours, app_primary_button_colours, app_primary_button_shade,
//                      app_list_row_layout,
//                      app_elide_to_width, app_elide_at_word, app_cut_to_characters
// Widgets              chip, section heading, outline and primary buttons, close cross, list row,
//                      elided text
// Adaptations          app_animate_toward, app_style_no_animation, app_begin_combo,
//                      app_begin_modal / app_end_modal, app_spinner, app_paint_shadow, app_multiline_with_hint, app_scroll_into_view,
//                      app_wrap_before, app_inset_frame
#include "app/panel_kit.h"

#include <algorithm>
#include <cfloat>
#include <span>

#include "base/unicode.h"
#include "diagnostics/log.h"
#include "figures/text_width.h"
#include "imgui_internal.h"
#include "imgui_stdlib.h"
#include "window/frame_memo.h"
#include "theme/fonts.h"
#include "theme/theme.h"

namespace telvar::desktop {

// --- Layout and colours ---

ImVec2 app_chip_size(ImVec2 text_size) {
  // A line of text 20 points high makes 20 + 2 * 6 = 32 points; the chip takes that or
  // `k_chip_height`, whichever is larger, so a small label does not shrink it and a tall one keeps
  // its 6 points above and below.
  return ImVec2(text_size.x + 2 * k_chip_padding_x, std::max(k_chip_height, text_size.y + 2 * 6.0f));
}

ChipColours app_chip_colours(const Palette& p, bool selected) {
  // The selected label is a deeper (light) or paler (dark) accent than the brand's: the plain accent
  // reads at only 4.5 : 1 on the pink fill, and small text drawn smooth measures below that; this one
  // reads at 6.4 : 1 or more, as the muted text does on every fill.
  if (selected)
    return {p.dark ? rgb_hex(0xf57fab) : rgb_hex(0xa01148), p[PaletteColour::accent_soft],
            colour_faded(p[PaletteColour::accent], 0.5f)};
  return {p[PaletteColour::text], p[PaletteColour::raised], p[PaletteColour::border]};
}

// Both states keep their label and fill together here, so that a change of one colour can be
// weighed against the contrast with the other.
PrimaryColours app_primary_button_colours(const Palette& p, bool enabled) {
  if (enabled) return {rgb_hex(0xdf266d), rgba(255, 255, 255)};  // white reads on it at 4.5 : 1
  return {p[PaletteColour::accent_soft], colour_faded(p[PaletteColour::accent], 0.75f)};
}

// A black veil laid over the fill, not a fill of its own: alpha 40 of 255 darkens it by about 16
// %, alpha 18 by about 7 %.
Colour app_primary_button_shade(bool held) { return rgba(0, 0, 0, held ? 40 : 18); }

std::string app_section_heading_text(std::string_view text) { return app_capitals(text); }

// Capitals for everything but Greek characters, which are copied as written. In "mean μ of x" the
// run "mean " is raised when μ is met at byte 5, μ's two bytes are appended unchanged, and the
// tail from byte 7 is raised at the end: "MEAN μ OF X".
std::string app_capitals(std::string_view text) {
  const auto greek = [](char32_t c) { return (c >= 0x370 && c <= 0x3FF) || (c >= 0x1F00 && c <= 0x1FFF); };
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0, run = 0;  // run: where the text not yet copied starts
  while (pos < text.size()) {
    // `utf8_next` moves `pos` past the character, so its start is kept first: it ends the run
    // before it and begins the bytes to copy.
    const std::size_t at = pos;
    const char32_t c = unicode::utf8_next(text, pos);
    if (!greek(c)) continue;
    out += unicode::upper(text.substr(run, at - run));
    out.append(text.substr(at, pos - at));
    run = pos;
  }
  // The text after the last Greek character, or the whole text when there was none, has not been
  // copied yet.
  return out + unicode::upper(text.substr(run));
}

// Pure placement, apart from the drawing. The text starts 10 points in and gives up 18 of the
// width, which leaves 8 at the right: a row 200 wide has its text from 10 to 192. In a row
// narrower than 18 points `text_max_width` is negative; the eliding functions raise it to their
// own least width.
ListRowLayout app_list_row_layout(ImVec2 top_left, float width) {
  ListRowLayout row;
  row.min = top_left;
  row.max = ImVec2(top_left.x + width, top_left.y + k_list_row_height);
  row.bar_min = ImVec2(top_left.x, top_left.y + 6);
  row.bar_max = ImVec2(top_left.x + 3, top_left.y + 6 + 15);
  row.text_position = ImVec2(top_left.x + 10, top_left.y + k_list_row_height / 2 - 9);
  row.text_max_width = width - 18;
  return row;
}

namespace {

constexpr std::string_view k_ellipsis = "\xE2\x80\xA6";  // "…"

// Measured on one line: no width limit and no wrapping.
float text_width(const FontAt& at, std::string_view text) {
  return at.font->CalcTextSizeA(at.size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

}  // namespace

// Cuts between characters, wherever the room ends, unlike `app_elide_at_word`. A text that fits is
// returned without an ellipsis.
std::string app_elide_to_width(std::string_view text, float size, float max_width, bool bold) {
  const FontAt at = ui_font(bold ? FontFamily::Bold : FontFamily::Proportional, size);
  const float limit = std::max(max_width, 10.0f);
  if (text_width(at, text) <= limit) return std::string(text);
  // May be negative when the ellipsis alone is wider than the limit; the loop then stops at the
  // first character that has a width, and the result is the bare ellipsis.
  const float room = limit - text_width(at, k_ellipsis);
  // One pass over the characters, adding advances as the toolkit's own measuring does.
  const float scale = at.size / at.font->FontSize;
  const char* const end = text.data() + text.size();
  const char* cursor = text.data();
  float width = 0;
  // The cursor moves on only after a character has been found to fit, so the one that overflows is
  // left out. With 50 points of room and advances of 8, six characters (48) stay and the seventh
  // (56) ends the loop. A character decoded to no length still moves the cursor by a byte, so the
  // loop ends.
  while (cursor < end) {
    unsigned int c = 0;
    const int length = ImTextCharFromUtf8(&c, cursor, end);
    width += at.font->GetCharAdvance(static_cast<ImWchar>(c)) * scale;
    if (width > room) break;
    cursor += length > 0 ? length : 1;
  }
  std::string out(text.data(), cursor);
  out += k_ellipsis;
  return out;
}

std::string app_elide_at_word(std::string_view text, float size, float max_width, bool bold) {
  const FontAt at = ui_font(bold ? FontFamily::Bold : FontFamily::Proportional, size);
  const float limit = std::max(max_width, 10.0f);
  // Every visible row of the navigation list is cut in every frame: kept while it stays the same.
  struct Elided;
  // The key holds what the cut depends on: the text, the font (which carries `bold`), its size and
  // the limit. Anything more that the cut comes to depend on has to join the key, or a stale
  // string is returned.
  return frame_memo<Elided, std::string>({text, at.font, at.size, limit}, [&] {
    return fig_cut_at_word(
        text, limit, [&](std::string_view t) { return static_cast<double>(text_width(at, t)); }, FigCut::inside_a_word);
  });
}

// The same cut as `app_elide_at_word`, with the text measured in characters instead of points;
// `room` is therefore a count and needs no font.
std::string app_cut_to_characters(std::string_view text, std::size_t room) {
  return fig_cut_at_word(
      text, static_cast<double>(room), [](std::string_view t) { return static_cast<double>(unicode::utf8_count(t)); },
      FigCut::inside_a_word);
}

namespace {

// Splits at spaces alone, and a run of spaces yields no empty word. The words are views into
// `text`, which must outlive them.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    // For the last word `find` returns npos, which the minimum turns into the end of the text.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    words.push_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

// Puts single spaces between the words, whatever spacing the original text had.
std::string joined(std::span<const std::string_view> words) {
  std::string out;
  for (std::string_view w : words) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

// Words [from, to) followed by "…", with as many words as fit; empty when not even one does.
std::string words_cut(std::span<const std::string_view> words, std::string_view before,
                      const std::function<bool(std::string_view)>& fits) {
  // Grows the candidate a word at a time and stops at the first that does not fit. The ellipsis at
  // the end is dropped once the last word is in, since nothing is then left out there.
  std::string best;
  for (std::size_t n = 1; n <= words.size(); ++n) {
    const bool all = n == words.size();
    const std::string candidate = std::string(before) + joined(words.first(n)) + (all ? "" : std::string(k_ellipsis));
    if (!fits(candidate)) break;
    best = candidate;
  }
  return best;
}

}  // namespace

// Cuts the texts one by one, then finds different texts whose cuts came out the same and rebuilds
// those around the words in which they differ. Without `ends`, "mean of the first sample" and
// "mean of the second sample", both cut to "mean of…", differ in the word at index 3, so the first
// becomes "mean of… first sample" if that fits. The result has one string per text, in the same
// order. A text for which no such form is found stands whole, even where `fits` would refuse it.
std::vector<std::string> app_cut_apart(const std::vector<std::string_view>& texts,
                                       const std::function<std::string(std::string_view)>& cut,
                                       const std::function<bool(std::string_view)>& fits,
                                       const std::function<std::string(std::string_view)>& ends) {
  std::vector<std::string> out;
  for (std::string_view text : texts) out.push_back(cut(text));
  // Equal texts do not count as alike: no cut could tell them apart, and their equal results are
  // right.
  const auto alike = [&](std::size_t i) {
    for (std::size_t j = 0; j < out.size(); ++j)
      if (j != i && out[j] == out[i] && texts[j] != texts[i]) return true;
    return false;
  };
  // New forms go into a second list, because `alike` and the comparisons below read the first cuts
  // in `out`. Written straight into `out`, a new form would hide from the later texts of its group
  // that they had read the same.
  std::vector<std::string> again = out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!alike(i)) continue;
    const std::vector<std::string_view> words = words_of(texts[i]);
    // The first and the last word where it differs from the texts it reads alike with.
    std::size_t first = words.size(), last = 0;
    for (std::size_t j = 0; j < texts.size(); ++j) {
      if (j == i || out[j] != out[i] || texts[j] == texts[i]) continue;
      const std::vector<std::string_view> other = words_of(texts[j]);
      // The number of words the two texts share at the start, which is also the index of the first
      // word that differs. It equals `words.size()` when this text is the beginning of the other.
      std::size_t d = 0;
      while (d < words.size() && d < other.size() && words[d] == other[d]) ++d;
      // The same count from the end, comparing last word with last word.
      std::size_t e = 0;
      while (e < words.size() && e < other.size() && words[words.size() - 1 - e] == other[other.size() - 1 - e]) ++e;
      // Taken over the whole group: the earliest and the latest difference with any text it reads
      // alike with.
      first = std::min(first, d);
      // With 5 words and 1 shared at the end, the last word that differs is at 5 - 2 = 3. When the
      // whole text is the end of the other one, the minimum keeps the subtraction from running
      // below 0.
      last = std::max(last, words.size() - std::min(words.size(), e + 1));
    }
    std::string chosen;
    // The start and the end from the last word that differs.
    if (ends) {
      // A caller with its own way of shortening replaces the start-and-end form; its result still
      // has to pass the check for the differing word below.
      chosen = ends(texts[i]);
    } else if (last > 0 && last < words.size()) {
      // The end is kept whole from the last differing word, and the start gets as many words as
      // still fit.
      const std::string end = " " + joined(std::span(words).subspan(last));
      // Stops short of `last`, so that the ellipsis stands for at least one word left out.
      for (std::size_t n = 1; n < last; ++n) {
        const std::string candidate = joined(std::span(words).first(n)) + std::string(k_ellipsis) + end;
        if (!fits(candidate)) break;
        chosen = candidate;
      }
    }
    // A form that leaves out the first word that differs does not tell the texts apart ("…sr um)) varies").
    if (first < words.size() && chosen.find(words[first]) == std::string::npos) chosen.clear();
    // The first word and the words from the first that differs.
    if (chosen.empty() && first > 1 && first < words.size())
      chosen = words_cut(std::span(words).subspan(first), std::string(words[0]) + std::string(k_ellipsis) + " ", fits);
    // Without a usable form the full text is taken: being readable apart comes before fitting.
    again[i] = chosen.empty() ? std::string(texts[i]) : chosen;
  }
  out = std::move(again);
  // A second check, since the new forms can coincide too. `out` changes as the loop runs, so the
  // last text of a group may keep its short form once the others stand whole and differ from it.
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (alike(i)) out[i] = std::string(texts[i]);
  return out;
}

// The full text appears as a tooltip only when something was cut. The hover test refers to the
// last item, so it has to follow `app_label` directly.
void app_cut_label(std::string_view text, FontFamily family, float size, float width, Colour colour) {
  const std::string shown = app_elide_at_word(text, size, width, family == FontFamily::Bold);
  app_label(shown, family, size, colour);
  if (shown != text && ImGui::IsItemHovered())
    ImGui::SetTooltip("%.*s", static_cast<int>(text.size()), text.data());
}

// --- Widgets ---

namespace {

void pointing_hand_when_hovered(bool hovered) {
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

ImVec2 text_size(const FontAt& at, std::string_view text) {
  return at.font->CalcTextSizeA(at.size, FLT_MAX, 0, text.data(), text.data() + text.size());
}

void paint_text(ImDrawList& draw, const FontAt& at, ImVec2 position, Colour colour, std::string_view text) {
  draw.AddText(at.font, at.size, position, colour, text.data(), text.data() + text.size());
}

// Rounds to whole points, so that a label does not start at a fraction: a text 40 wide in a box
// from 0 to 101 has its exact start at 30.5 and is put at 31.
ImVec2 centred(ImVec2 min, ImVec2 max, ImVec2 size) {
  return ImVec2(IM_FLOOR(min.x + (max.x - min.x - size.x) / 2 + 0.5f),
                IM_FLOOR(min.y + (max.y - min.y - size.y) / 2 + 0.5f));
}

// Reads the toolkit's last item, so it must be called right after the widget, before another item
// takes that place.
UiResponse response_of_last_item(bool clicked) {
  return {ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), ImGui::IsItemHovered(), clicked};
}

}  // namespace

UiResponse app_chip_button(const Palette& palette, std::string_view text, bool selected) {
  const FontAt at = ui_font(FontFamily::Proportional, k_chip_text_size);
  const ImVec2 label = text_size(at, text);
  const ImVec2 size = app_chip_size(label);
  // The button's own name is the same for every chip; the text pushed here tells them apart. Two
  // chips with the same text in one ID scope would share an ID, so the caller must separate those.
  ImGui::PushID(text.data(), text.data() + text.size());
  // The invisible button reserves the space and takes the click; the look is then painted into the
  // rectangle it got. The list row and the primary button work the same way.
  const bool clicked = ImGui::InvisibleButton("chip", size);
  ImGui::PopID();
  UiResponse r = response_of_last_item(clicked);
  const ChipColours c = app_chip_colours(palette, selected);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const float pill = std::min(255.0f, size.y / 2);  // every corner fully rounded
  draw.AddRectFilled(r.min, r.max, c.fill, pill);
  draw.AddRect(r.min, r.max, c.outline, pill, 0, 1.0f);
  paint_text(draw, at, centred(r.min, r.max, label), c.text, text);
  pointing_hand_when_hovered(r.hovered);
  return r;
}

void app_section_heading(Colour colour, std::string_view text) {
  const std::string upper = app_section_heading_text(text);
  FontScope font(FontFamily::Bold, 11.5f);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(upper.data(), upper.data() + upper.size());
  ImGui::PopStyleColor();
}

// The cross is also the button's ID, so several crosses in one window need an ID scope each from
// the caller.
bool app_close_cross(Colour colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::PushStyleColor(ImGuiCol_Button, Colour{0});
  const bool clicked = ImGui::SmallButton(k_close_cross.data());
  ImGui::PopStyleColor(2);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Close");
  return clicked;
}

void app_label(std::string_view text, FontFamily family, float size, Colour colour) {
  FontScope font(family, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

namespace {
constexpr float k_outline_text = 13, k_outline_least = 28;
// Padding that brings the button to its least height: (28 - 13) / 2 = 7.5 points above and below
// the text. A style with more padding than that keeps its own, and the button grows.
float outline_padding_y() {
  return std::max(ImGui::GetStyle().FramePadding.y, (k_outline_least - k_outline_text) / 2);
}
}  // namespace

// For callers that reserve room before drawing the button: 13 + 2 * 7.5 = 28 points, or 33 with a
// style padding of 10. It agrees with the drawn button only while the same frame padding is in
// force.
float app_outline_button_height() { return k_outline_text + 2 * outline_padding_y(); }

bool app_outline_button(Colour border, Colour text_colour, std::string_view text) {
  FontScope font(FontFamily::Proportional, k_outline_text);
  ImGui::PushStyleColor(ImGuiCol_Text, text_colour);
  ImGui::PushStyleColor(ImGuiCol_Border, border);
  ImGui::PushStyleColor(ImGuiCol_Button, Colour{0});
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 8.0f);
  const float pad_y = outline_padding_y();
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, pad_y));
  // The toolkit's button wants a terminated string, which a view need not be.
  const std::string label(text);
  const bool clicked = ImGui::Button(label.c_str());
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(3);
  return clicked;
}

UiResponse app_primary_button(const Palette& palette, std::string_view label, ImVec2 min_size, bool enabled) {
  const FontAt at = ui_font(FontFamily::Bold, 14.5f);
  const ImVec2 text = text_size(at, label);
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  // `min_size` is a lower bound: a long label widens the button past it rather than being cut.
  const ImVec2 size(std::max(min_size.x, text.x + 2 * padding.x), std::max(min_size.y, text.y + 2 * padding.y));
  if (!enabled) {
    // A disabled widget that ignores clicks, drawn in its own colours rather than the toolkit's dimming.
    ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, 1.0f);
    ImGui::BeginDisabled();
  }
  ImGui::PushID(label.data(), label.data() + label.size());
  const bool pressed = ImGui::InvisibleButton("primary", size);
  ImGui::PopID();
  UiResponse r = response_of_last_item(pressed && enabled);
  if (!enabled) {
    // The toolkit reports a disabled item as not hovered unless asked this way; the caller can
    // then still respond to the pointer, for example with a tooltip.
    r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
  }
  const PrimaryColours c = app_primary_button_colours(palette, enabled);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(r.min, r.max, c.fill, 10.0f);
  // An enabled button answers the pointer: darker under it, darker still while held (a lighter fill
  // would take its white label below 4.5 : 1).
  if (enabled && r.hovered) draw.AddRectFilled(r.min, r.max, app_primary_button_shade(ImGui::IsItemActive()), 10.0f);
  paint_text(draw, at, centred(r.min, r.max, text), c.label, label);
  pointing_hand_when_hovered(r.hovered);
  return r;
}

UiResponse ui_list_row(const Palette& palette, std::string_view text, ListRowLook look) {
  const bool selected = look == ListRowLook::selected;
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  // The toolkit's invisible button does not accept a width of 0, which a fully squeezed column
  // would give.
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ListRowLayout row = app_list_row_layout(top_left, width);
  ImGui::PushID(text.data(), text.data() + text.size());
  const bool clicked = ImGui::InvisibleButton("row", ImVec2(width, k_list_row_height));
  ImGui::PopID();
  UiResponse r = response_of_last_item(clicked);
  // A row scrolled out of sight skips measuring and painting, but its button above has already
  // taken its height, so the list's length and the scroll position stay right.
  if (ImGui::IsItemVisible()) {
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    if (selected) draw.AddRectFilled(row.min, row.max, palette[PaletteColour::accent_soft], 7.0f);
    else if (r.hovered) draw.AddRectFilled(row.min, row.max, palette[PaletteColour::hover], 7.0f);
    // Painted after the fill, since the draw list puts later shapes on top.
    if (selected) draw.AddRectFilled(row.bar_min, row.bar_max, palette[PaletteColour::accent], 2.0f);
    const Colour colour = look != ListRowLook::plain ? palette[PaletteColour::accent] : palette[PaletteColour::text];
    // A name cut at a word shows whole where the pointer rests on it.
    if (ui_paint_elided_text(row.text_position, text, k_list_row_text_size, colour, row.text_max_width, false) &&
        r.hovered)
      ImGui::SetTooltip("%.*s", static_cast<int>(text.size()), text.data());
  }
  pointing_hand_when_hovered(r.hovered);
  return r;
}

// Returns true when the text was cut, so that the caller can offer the whole of it. It paints
// without adding an item, so the last item is still the caller's.
bool ui_paint_elided_text(ImVec2 position, std::string_view text, float size, Colour colour, float max_width,
                          bool bold) {
  const std::string shown = app_elide_at_word(text, size, max_width, bold);
  paint_text(*ImGui::GetWindowDrawList(), ui_font(bold ? FontFamily::Bold : FontFamily::Proportional, size),
             position, colour, shown);
  return shown != text;
}

// --- Adaptations ---

float app_animate_toward(ImGuiID id, bool target, float seconds) {
  // The value lives between frames in the current window's storage under `id`, which must not
  // serve another stored value there. Real values lie in 0 to 1, so the default of -1 marks one
  // not seen before.
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  const float goal = target ? 1.0f : 0.0f;
  // A value seen for the first time starts where it is going: nothing slides in on the first frame.
  float* value = storage.GetFloatRef(id, -1.0f);
  if (*value < 0 || seconds <= 0 || !ui_look(*ImGui::GetCurrentContext()).in_use().animate) {
    *value = goal;
    return goal;
  }
  // A constant speed, whatever the frame rate: over 0.2 seconds, a frame of 1/60 second moves the
  // value by about 0.083, so the way from 0 to 1 takes about 12 frames. The minimum and maximum
  // below stop it at the goal.
  const float step = ImGui::GetIO().DeltaTime / seconds;
  *value = goal > *value ? std::min(goal, *value + step) : std::max(goal, *value - step);
  return *value;
}

void app_style_no_animation(ImGuiContext& context) {
  UiLook& look = ui_look_edit(context);
  // Both looks are changed, so that a switch between light and dark does not bring the animations
  // back.
  look.light.animate = false;
  look.dark_style.animate = false;
  context.IO.ConfigInputTextCursorBlink = false;
}

bool app_begin_combo(const char* label, const char* preview) {
  // Applies to the next window begun, which is the combo's list: at least as wide as the box, free
  // to grow wider for long entries, and scrolling beyond `combo_height`.
  ImGui::SetNextWindowSizeConstraints(ImVec2(ImGui::CalcItemWidth(), 0), ImVec2(FLT_MAX, Spacing{}.combo_height));
  return ImGui::BeginCombo(label, preview);
}

namespace {

// The frame that app_begin_modal opened, so that app_end_modal can close its styles.
struct OpenModal {
  bool shown = false;
};
// One flag per thread, so begin and end calls must come in pairs, one pair after the other. A pair
// nested inside another would clear the flag, and the outer `app_end_modal` would return without
// closing its popup.
thread_local OpenModal t_modal;

}  // namespace

bool app_begin_modal(const char* id, const ModalFrame& frame) {
  // The backdrop is drawn when the frame is rendered, from the style then in force: set, not pushed.
  ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg] = ImGui::ColorConvertU32ToFloat4(frame.backdrop);
  // Calling this in each frame is enough to show the modal; a frame that finds it closed opens it.
  if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
  // The toolkit fades the backdrop in over a sixth of a second of wall time; without animations it is
  // at its full shade at once.
  ImGuiContext& g = *ImGui::GetCurrentContext();
  if (!ui_look(g).in_use().animate) g.DimBgRatio = 1.0f;
  ImGui::PushStyleColor(ImGuiCol_PopupBg, frame.fill);
  ImGui::PushStyleColor(ImGuiCol_Border, frame.border);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, frame.rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(frame.padding, frame.padding));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  // Set in every frame with the pivot at the middle, so the modal stays centred while its size
  // follows its contents.
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  t_modal.shown = ImGui::BeginPopupModal(id, nullptr,
                                         ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                             ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  // Popped whether or not the modal is shown, and before its contents: the window took these
  // values when it began, and the widgets inside draw with the ordinary style. `app_end_modal`
  // therefore has only the popup to close.
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  return t_modal.shown;
}

// Reports the modal's rectangle and whether the user asked to close it; acting on `close_asked` is
// left to the caller. It may be called after a begin that returned false and then gives the
// default result, because the toolkit allows `EndPopup` only after a successful begin.
ModalResult app_end_modal() {
  ModalResult result;
  if (!t_modal.shown) return result;
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  result.min = window->Pos;
  result.max = ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const bool inside = mouse.x >= result.min.x && mouse.x < result.max.x && mouse.y >= result.min.y &&
                      mouse.y < result.max.y;
  // A popup opened from inside the modal, such as a combo's list, lies above it in the stack. A
  // click or Escape meant for that popup must not close the modal as well.
  const bool on_top = !g.OpenPopupStack.empty() && g.OpenPopupStack.back().Window == window;
  if (on_top && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !inside) result.close_asked = true;
  // The false turns key repeat off, so holding Escape counts once.
  if (on_top && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) result.close_asked = true;
  ImGui::EndPopup();
  t_modal.shown = false;
  return result;
}

void app_spinner(float radius, Colour colour) {
  constexpr float k_turns_per_second = 1.2f, k_arc = 1.5f * IM_PI, k_stroke = 2.0f;
  constexpr int k_segments = 24;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(2 * radius, 2 * radius));
  if (!ImGui::IsItemVisible()) return;
  // The angle comes straight from the clock, so nothing is stored and spinners turn in step: 1.2
  // turns a second, one in about 0.83 seconds. It moves only as frames are drawn, and asks for
  // none itself.
  const float start = static_cast<float>(ImGui::GetTime()) * k_turns_per_second * 2 * IM_PI;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  // The stroke lies half on each side of its path; the smaller radius keeps its outer edge inside
  // the square reserved above.
  draw.PathArcTo(ImVec2(at.x + radius, at.y + radius), radius - k_stroke / 2, start, start + k_arc, k_segments);
  draw.PathStroke(colour, 0, k_stroke);
}

void app_paint_shadow(ImVec2 min, ImVec2 max, float rounding, float offset, float blur, Colour colour) {
  // Stacked rings of growing size stand in for a blur, which the draw list cannot do: the alpha adds up
  // toward the card and fades out over the blur.
  constexpr int k_rings = 8;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const Colour ring = colour_faded(colour, 1.0f / k_rings);
  for (int i = k_rings; i >= 1; --i) {
    // With a blur of 16 the rings reach from 8 points beyond the card (i = 8) down to 1 point (i =
    // 1). Where all eight overlap the alpha is near the full colour's, and at the edge a single
    // ring is left. The shadow must be painted before the card, which would otherwise lie under
    // it.
    const float grow = blur * static_cast<float>(i) / k_rings / 2;
    draw.AddRectFilled(ImVec2(min.x - grow, min.y - grow + offset), ImVec2(max.x + grow, max.y + grow + offset), ring,
                       rounding + grow);
  }
}

namespace {

// A text that the caller replaced while the box is being edited (a recalled question, a box emptied by
// asking): the toolkit edits its own copy, so the copy is rewritten from the callback.
struct TextReload {
  std::string text;
  bool pending = false;
};

int reload_text(ImGuiInputTextCallbackData* data) {
  auto* reload = static_cast<TextReload*>(data->UserData);
  // The callback runs in each frame the box is edited; `pending` makes the replacement happen
  // once, so that what is typed afterwards stays.
  if (data->EventFlag != ImGuiInputTextFlags_CallbackAlways || !reload->pending) return 0;
  data->DeleteChars(0, data->BufTextLen);
  data->InsertChars(0, reload->text.data(), reload->text.data() + reload->text.size());
  reload->pending = false;
  return 0;
}

// Runs the toolkit's box `box` through `input(callback, user_data)`. When the box is being edited while
// its text was replaced from outside since the last frame, the replacement is loaded into the toolkit's
// copy, and the box counts as changed only when the edit then differs from it.
template <class Input>
bool edit_reloading(ImGuiID box, std::string& text, Input&& input) {
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  // Derived from the box's ID, so that the stored hash has a key of its own beside other values.
  const ImGuiID seen_key = ImHashStr("text seen", 0, box);
  TextReload reload;
  // The toolkit has a state for the box only around its editing; otherwise it reads `text` afresh
  // and needs no reload. The hash left by the previous frame shows whether the text was changed in
  // between.
  if (ImGui::GetInputTextState(box) != nullptr &&
      storage.GetInt(seen_key, 0) != static_cast<int>(ImHashData(text.data(), text.size()))) {
    reload.text = text;
    reload.pending = true;
  }
  // Kept aside because the callback clears `pending` during the call below.
  const bool reloading = reload.pending;
  bool changed = input(reload_text, &reload);
  // The toolkit would report the reload itself as an edit. Compared with the replacement, only
  // what the user typed in this same frame counts.
  if (reloading) changed = text != reload.text;
  // Taken after the box has run, so that the user's own typing is not mistaken for an outside
  // replacement in the next frame.
  storage.SetInt(seen_key, static_cast<int>(ImHashData(text.data(), text.size())));
  return changed;
}

}  // namespace

bool app_input_with_hint(const char* id, const char* hint, std::string& text) {
  // The ID is formed from the same name in the same ID scope as the toolkit's own, so that the
  // state looked up is this box's.
  return edit_reloading(ImGui::GetID(id), text, [&](ImGuiInputTextCallback callback, void* data) {
    return ImGui::InputTextWithHint(id, hint, &text, ImGuiInputTextFlags_CallbackAlways, callback, data);
  });
}

bool app_multiline_with_hint(const char* id, std::string& text, std::string_view hint, Colour hint_colour,
                             ImVec2 size, std::optional<PageRect>* hint_rect) {
  // Noted before the box is drawn, which moves the cursor; the hint is placed from here.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::PushStyleColor(ImGuiCol_FrameBg, Colour{0});
  const bool changed = edit_reloading(ImGui::GetID(id), text, [&](ImGuiInputTextCallback callback, void* data) {
    return ImGui::InputTextMultiline(
        id, &text, size, ImGuiInputTextFlags_NoHorizontalScroll | ImGuiInputTextFlags_CallbackAlways, callback, data);
  });
  ImGui::PopStyleColor();
  // Cleared first, so that the caller does not keep a rectangle from an earlier frame when no hint
  // is drawn.
  if (hint_rect != nullptr) hint_rect->reset();
  if (text.empty() && !hint.empty()) {
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const ImVec2 origin(at.x + padding.x, at.y + padding.y);
    // `size` is taken as real points here, so the toolkit's zero or negative sizes for "fill the
    // rest" do not suit this box. The wrap width stays at 1 or more because 0 would mean no
    // wrapping.
    const float wrap = std::max(size.x - 2 * padding.x, 1.0f), room = size.y - 2 * padding.y;
    ImFont* font = ImGui::GetFont();
    const float font_size = ImGui::GetFontSize();
    std::string shown(hint);
    float wrap_at = wrap;
    ImVec2 extent = font->CalcTextSizeA(font_size, FLT_MAX, wrap, shown.data(), shown.data() + shown.size());
    // A hint too tall for the box when wrapped is reduced to one elided line, drawn without
    // wrapping. The half point absorbs rounding, so that a hint which just fits stays whole.
    if (extent.y > room + 0.5f) {
      shown = app_elide_to_width(hint, font_size, wrap, false);
      wrap_at = 0;
      extent = font->CalcTextSizeA(font_size, FLT_MAX, 0, shown.data(), shown.data() + shown.size());
    }
    const ImVec4 clip(at.x, at.y, at.x + size.x, at.y + size.y);
    ImGui::GetWindowDrawList()->AddText(font, font_size, origin, hint_colour, shown.data(), shown.data() + shown.size(),
                                        wrap_at, &clip);
    if (hint_rect != nullptr) *hint_rect = PageRect{origin, ImVec2(origin.x + extent.x, origin.y + extent.y)};
  }
  return changed;
}

void app_scroll_into_view(ImVec2 min, ImVec2 max) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImRect visible = window->InnerClipRect;
  // Only the vertical extent is compared, so something cut off at the side does not cause
  // scrolling, and a rectangle already in view leaves the user's scroll position alone.
  if (min.y >= visible.Min.y && max.y <= visible.Max.y) return;
  ImGui::ScrollToRect(window, ImRect(min, max));
}

void app_wrap_before(float item_width) {
  // Moves up beside the previous item first, because only from there does the available width tell
  // what is left of the line; the new line undoes that when the next item would not fit.
  ImGui::SameLine();
  if (ImGui::GetContentRegionAvail().x < item_width) ImGui::NewLine();
}

// Draws a background around contents whose height is known only once they are drawn. They go to
// the upper channel and the frame to the lower one afterwards, so that the merge puts it beneath.
// The toolkit does not nest such splits on one draw list, so `body` must not draw another inset
// frame in the same window.
std::pair<ImVec2, ImVec2> app_inset_frame(const InsetFrame& frame, const std::function<void()>& body) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImDrawList& draw = *window->DrawList;
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  const float right = window->WorkRect.Max.x;
  draw.ChannelsSplit(2);
  draw.ChannelsSetCurrent(1);
  // The contents' right edge, which wrapped texts and the available width follow, moves in too.
  const float saved_work = window->WorkRect.Max.x, saved_content = window->ContentRegionRect.Max.x;
  window->WorkRect.Max.x -= frame.margin.x;
  window->ContentRegionRect.Max.x -= frame.margin.x;
  ImGui::SetCursorScreenPos(ImVec2(top_left.x + frame.margin.x, top_left.y + frame.margin.y));
  // The group makes the body's later lines start at the inset edge too, and yields the rectangle
  // from which the bottom is read.
  ImGui::BeginGroup();
  body();
  ImGui::EndGroup();
  const float bottom = ImGui::GetItemRectMax().y + frame.margin.y;
  // Put back before anything follows, or the rest of the window would stay narrower by the margin.
  window->WorkRect.Max.x = saved_work;
  window->ContentRegionRect.Max.x = saved_content;
  const ImVec2 bottom_right(right, bottom);
  draw.ChannelsSetCurrent(0);
  draw.AddRectFilled(top_left, bottom_right, frame.fill, frame.rounding);
  if (frame.stroke) draw.AddRect(top_left, bottom_right, *frame.stroke, frame.rounding, 0, 1.0f);
  draw.ChannelsMerge();
  // Returns to the left edge under the frame; the empty item of full width makes the layout count
  // the bottom margin and the frame's right edge.
  ImGui::SetCursorScreenPos(ImVec2(top_left.x, bottom));
  ImGui::Dummy(ImVec2(right - top_left.x, 0));
  return {top_left, bottom_right};
}

}  // namespace telvar::desktop

namespace telvar::desktop {

// --- Window services ---

RedrawHandle::RedrawHandle(Wake wake) : link_(std::make_shared<Link>()) { link_->wake = std::move(wake); }

// The lock is held while `wake` runs, so once `switch_off` returns no call is under way and none
// will follow. `wake` must not come back into this handle, since the mutex cannot be taken twice
// by one thread.
void RedrawHandle::request_after(double seconds) const {
  if (!link_) return;
  std::lock_guard<std::mutex> hold(link_->lock);
  if (link_->wake) link_->wake(seconds);
}

void RedrawHandle::switch_off() const {
  if (!link_) return;
  std::lock_guard<std::mutex> hold(link_->lock);
  // Empties the callback but keeps the link, so that whoever still shares it can go on asking for
  // redraws, to no effect.
  link_->wake = nullptr;
}

UiTexture app_texture_from_rgba(std::string name, const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                std::uint32_t height) {
  // Starting from `std::size_t` keeps the product out of 32 bits, where 32768 x 32768 x 4 would
  // wrap to 0.
  if (rgba.size() != std::size_t{width} * height * 4 || width == 0 || height == 0)
    app_panic("texture pixels number width x height x 4");
  return window_texture_new(std::move(name), rgba.data(), width, height);
}

// The copy supplies the terminator that the toolkit needs; a text with a zero byte inside is cut
// there.
void app_set_clipboard(std::string_view text) { ImGui::SetClipboardText(std::string(text).c_str()); }

}  // namespace telvar::desktop
