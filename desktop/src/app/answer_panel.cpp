/*
 * Draws the answer card with Dear ImGui and works out beforehand how much height its contents
 * need. app_answer_card paints the frame, then opens a fixed child for the heading row and, inside
 * it, a scrolling child for the body: a placeholder, a failure box or the solved values with their
 * notes. The height functions repeat the fonts, gaps and line texts of the drawing code, so a
 * change to one side has to be made on the other. What can be seen of the card's parts is added to
 * the caller's element list, the scroll position passes through ScrollKeep, and a click on Copy is
 * only reported, for the caller to act on.
 */
#include "app/answer_panel.h"

#include <fmt/format.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <optional>
#include <utility>

#include "app/line_breaks.h"
#include "app/panel_kit.h"
#include "base/num.h"
#include "base/readers_units.h"
#include "base/unicode.h"
#include "compute/answer_view.h"
#include "imgui_internal.h"
#include "theme/fonts.h"
#include "solve/outcome.h"

namespace telvar::desktop {

std::string_view search_outcome_heading(Outcome outcome) {
  switch (outcome) {
    case Outcome::Solved: return "Answer";
    case Outcome::NeedsInput: return "A value is missing";
    case Outcome::InvalidInput: return "An input cannot be used";
    case Outcome::OutOfScope: return "Outside this model";
    case Outcome::Ambiguous: return "More than one reading";
    case Outcome::UnrecognizedFormat: return "Not understood";
    case Outcome::InternalError: return "Not computed";
  }
  // Reached only by a value that is none of the enumerators. The switch has no default, so a
  // compiler can warn when a new outcome gets no heading.
  return "Not computed";
}

std::string app_group_digits(std::uint64_t n) { return num_group_commas(fmt::format("{}", n)); }

std::string app_answer_time_text(double elapsed_ms) {
  std::string number;
  // Fewer decimals are kept as the time grows: 0.456 reads "0.46 ms", 12.34 reads "12.3 ms" and
  // 250.4 reads "250 ms". The limits are tested before rounding, so 0.999 still takes the first
  // branch and reads "1.00 ms".
  if (elapsed_ms < 1) number = fmt::format("{:.2f}", elapsed_ms);
  else if (elapsed_ms < 100) number = fmt::format("{:.1f}", elapsed_ms);
  else number = fmt::format("{:.0f}", elapsed_ms);
  return fmt::format("{} on this computer", fmt::format("{} ms", number));
}

std::string app_answer_shown_unit(std::string_view unit) { return unicode::readers_units(unit); }

std::string app_answer_shown_value(std::string_view text) {
  constexpr std::size_t k_most_chars = 1500;
  // The limit counts characters, not bytes. A text of exactly 1500 comes back whole; a longer one
  // is cut at the byte offset of character 1500, so a multi-byte character is not split.
  if (unicode::utf8_count(text) <= k_most_chars) return std::string(text);
  std::string out(text.substr(0, unicode::utf8_offset(text, k_most_chars)));
  out += " \xE2\x80\xA6";
  return out;
}

bool app_answer_tall(float rectangle_height) {
  constexpr float k_tall_from = 170;
  // The limit itself counts as tall: 170 gives the tall layout, 169.9 the compact one.
  return rectangle_height >= k_tall_from;
}

// The count should be that of the shortened text, as both callers here pass it. Forty characters
// still get the large size, 30 in a tall card and 22 in a compact one; forty-one drop to 17 and
// 15.
float app_first_value_size(std::size_t shown_chars, bool tall) {
  constexpr std::size_t k_large_most = 40;
  constexpr float k_tall_large = 30, k_tall_small = 17, k_compact_large = 22, k_compact_small = 15;
  const bool large = shown_chars <= k_large_most;
  if (tall) return large ? k_tall_large : k_tall_small;
  return large ? k_compact_large : k_compact_small;
}

AnswerHeading app_answer_heading(const AnswerCardState& state) {
  const AnswerView* answer = state.answer;
  // The null test comes first because the later ones read the answer. The example test comes
  // before the solved one, so a solved example standing in for another question is not headed
  // "Answer".
  if (answer == nullptr) return {"Computing"};
  if (state.other_question && !state.edited) return {k_example_not_your_question};
  if (answer->solved) return {"Answer", true};
  return {search_outcome_heading(answer->outcome), false, true};
}

// --- The card ---

namespace {

// k_card_x and k_card_y also enter body_width and app_answer_least_height, so the measured sizes
// follow when the margins change.
constexpr float k_card_x = 18, k_card_y = 14, k_card_rounding = 14;
constexpr float k_heading_size = 15, k_note_size = 12, k_small = 12.5f;
constexpr float k_other_name_size = 13.5f, k_name_column_least = 70, k_name_column_share = 0.4f, k_name_gap = 8;
constexpr float k_notes_counted = 26, k_notes_gap = 4;
constexpr float k_after_heading = 4, k_first_name_size = 15;  // the gap under the heading; the first symbol's size
constexpr float k_message_box_y = 10, k_message_size = 15;     // an unsolved answer's message box

// The width that the card's scrolling body gives its lines, for a card `card_width` wide.
float body_width(float card_width) { return card_width - 2 * k_card_x - ImGui::GetStyle().ScrollbarSize; }

// The text is broken into lines first and then measured without a wrap width, so only those breaks
// count. The size must be the one the text is drawn with, or the height will not fit.
float wrapped_height(std::string_view text, float size, float width) {
  const FontAt at = ui_font(FontFamily::Proportional, size);
  const std::string lines = app_break_lines(text, width, at).text;
  return at.font->CalcTextSizeA(at.size, FLT_MAX, 0, lines.data(), lines.data() + lines.size()).y;
}

// Used both for measuring and for drawing, so that the two break the same text; the same holds for
// assumptions_line.
std::string note_line(std::string_view note) { return "Note: " + std::string(note); }

// Two assumptions "a" and "b" give "Assumes: a; b". An empty list would leave the bare label, so
// callers test for that first.
std::string assumptions_line(const AnswerView& answer) {
  std::string line = "Assumes: ";
  for (std::size_t i = 0; i < answer.assumptions.size(); ++i) line += (i > 0 ? "; " : "") + answer.assumptions[i];
  return line;
}



void wrapped_in(std::string_view text, float size, Colour colour, float wrap_width,
                FontFamily family = FontFamily::Proportional) {
  FontScope font(family, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  // Callers pass differences such as avail - 150, which go below zero in a narrow card; the floor
  // of 1 keeps the wrap width positive.
  app_wrapped_text(text, std::max(wrap_width, 1.0f));
  ImGui::PopStyleColor();
}

// One line cut at a word with "…" to `width`, whole under the pointer; left out when empty.
void cut_line(std::string_view text, float size, Colour colour, float width) {
  if (text.empty()) return;
  app_cut_label(text, FontFamily::Proportional, size, width, colour);
}

// The value and its unit, wrapped at `wrap_width`, with the exact text on hover.
void value_block(const ValueView& v, float value_size, std::string_view unit_gap, float unit_size, Colour text,
                 Colour muted, float wrap_width) {
  const std::string shown = app_answer_shown_value(v.text);
  // The group makes the value and its unit one item, so the hover test below covers both and a
  // following SameLine continues after the pair.
  ImGui::BeginGroup();
  wrapped_in(shown, value_size, text, wrap_width, FontFamily::Bold);
  if (!v.unit.empty()) {
    ImGui::SameLine(0, 0);
    app_label(std::string(unit_gap) + app_answer_shown_unit(v.unit), FontFamily::Proportional, unit_size, muted);
  }
  ImGui::EndGroup();
  // The raw text goes in as an argument and not as the format, since a percent sign in it would
  // otherwise be read as a format code.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", v.raw.c_str());
}

}  // namespace

float app_answer_notes_extra(const AnswerView& answer, float card_width) {
  // An unsolved answer draws only its message box, so it has no notes to make room for.
  if (!answer.solved) return 0;
  const float width = std::max(body_width(card_width), 1.0f);
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  float height = 0;
  // Mirrors answer_solved_body: a gap and the spacing after it, then the wrapped headline and its
  // spacing. A headline 15 high with a spacing of 4 adds 4 + 4 + 15 + 4 = 27.
  if (!answer.headline.empty()) height += k_notes_gap + spacing + wrapped_height(answer.headline, k_small, width) + spacing;
  for (const std::string& note : answer.notes) height += wrapped_height(note_line(note), k_small, width) + spacing;
  if (!answer.assumptions.empty()) height += wrapped_height(assumptions_line(answer), k_small, width) + spacing;
  // With a headline, k_notes_counted is taken off: 27 leaves 1, and a smaller sum stops at 0
  // instead of going negative. Without a headline nothing is taken off.
  return std::max(std::ceil(height - (answer.headline.empty() ? 0 : k_notes_counted)), 0.0f);
}

float app_answer_least_height(const AnswerView* answer) {
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  // The heading's line, the gap under it, and the margins; a glyph reaches a point below its line.
  const float frame = 2 * k_card_y + k_heading_size + spacing + k_after_heading + spacing + 1;
  if (answer == nullptr) return std::ceil(frame + text_style(TextStyle::Body).size);
  // Allows for a message of one line; a longer one scrolls. With a spacing of 4 the frame is 28 +
  // 15 + 4 + 4 + 4 + 1 = 56, so the result is 56 + 15 + 20 = 91.
  if (!answer->solved) return std::ceil(frame + k_message_size + 2 * k_message_box_y);
  // Sized as in the compact layout, since this is the least the card can do with. Without values
  // the symbol size or the button height decides.
  const float value = answer->values.empty()
                          ? 0
                          : app_first_value_size(unicode::utf8_count(app_answer_shown_value(answer->values[0].text)), false);
  return std::ceil(frame + std::max({value, k_first_name_size, app_outline_button_height()}));
}

namespace {

// The "Copy" button of the first value: whether it was clicked and where it stands.
struct CopyButton {
  bool clicked = false;
  // Stays empty until the button is drawn, which tells app_answer_card that there is no button to
  // record.
  std::optional<PageRect> rect;

  void draw(const Palette& palette) {
    // The button call stands on the left of the "or" so that it runs each time; the other way
    // round, an earlier click would keep the button from being drawn.
    clicked = app_outline_button(palette[PaletteColour::border], palette[PaletteColour::muted], "Copy") || clicked;
    // ImGui reports the rectangle of the last item, so this has to follow the button directly.
    rect = PageRect{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Copy every digit");
  }
};

// Header row: the state's dot and words, "worked example", and the spinner or the time it took.
void answer_heading_row(const Palette& palette, const AnswerCardState& state, const PageRect& inner,
                        ImDrawList& draw) {
  const Colour text = palette[PaletteColour::text], muted = palette[PaletteColour::muted],
               faint = palette[PaletteColour::faint];
  const AnswerView* answer = state.answer;
  const AnswerHeading heading = app_answer_heading(state);
  // The example state is recognised by its heading text alone, so app_answer_heading must go on
  // using the same constant.
  const bool example_mark = heading.text == k_example_not_your_question;
  const Colour heading_colour = heading.solved ? palette[PaletteColour::green]
                                : heading.failed ? palette[PaletteColour::red]
                                : example_mark   ? text
                                                 : muted;
  {
    // The bold heading font is set here only so that the line height that centres the dot is that
    // of the label after it.
    FontScope font(FontFamily::Bold, k_heading_size);
    const float line = ImGui::GetTextLineHeight();
    const ImVec2 dot = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(10, line));
    const ImVec2 centre(dot.x + 5, dot.y + line / 2);
    // The worked example in place of a question gets a hollow ring, never the solved dot.
    if (example_mark) draw.AddCircle(centre, 4.0f, muted, 0, 1.5f);
    else draw.AddCircleFilled(centre, 4.5f, heading_colour);
    ImGui::SameLine();
  }
  app_label(heading.text, FontFamily::Bold, k_heading_size, heading_colour);
  if (!state.edited && !example_mark) {
    ImGui::SameLine();
    app_label("worked example", FontFamily::Proportional, k_note_size, faint);
  }
  // A running computation takes the right end of the row, so the time of an earlier answer is not
  // shown beside the spinner.
  if (state.computing) {
    ImGui::SameLine(inner.width() - k_note_size);
    app_spinner(k_note_size / 2, muted);
  } else if (answer != nullptr && answer->solved && answer->elapsed_ms && !state.automated) {
    const std::string time = app_answer_time_text(*answer->elapsed_ms);
    const float width = ui_text_extent(ui_font(FontFamily::Proportional, k_note_size), time);
    // Right-aligns the time. When the text is wider than the row the offset becomes 0, which
    // SameLine takes as "directly after the previous item".
    ImGui::SameLine(std::max(inner.width() - width, 0.0f));
    app_label(time, FontFamily::Proportional, k_note_size, faint);
  }
  ImGui::Dummy(ImVec2(0, k_after_heading));
}

// Why the request was not solved, in a soft red box the width of the card.
void answer_failure_box(const Palette& palette, const std::string& message, float avail) {
  constexpr float k_box_x = 14, k_box_y = k_message_box_y, k_box_rounding = 10;
  ImDrawList& body_draw = *ImGui::GetWindowDrawList();
  // The box can only be sized once the text has been laid out, yet must lie behind it. So the text
  // goes into channel 1 first, the fill into channel 0 afterwards, and the merge puts channel 0
  // underneath.
  body_draw.ChannelsSplit(2);
  body_draw.ChannelsSetCurrent(1);
  const ImVec2 box_min = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(box_min.x + k_box_x, box_min.y + k_box_y));
  wrapped_in(message, k_message_size, palette[PaletteColour::text], avail - 2 * k_box_x);
  // The lower edge comes from the item just drawn, so nothing else may be submitted between the
  // message and this line.
  const ImVec2 box_max(box_min.x + avail, ImGui::GetItemRectMax().y + k_box_y);
  body_draw.ChannelsSetCurrent(0);
  body_draw.AddRectFilled(box_min, box_max, palette[PaletteColour::red_soft], k_box_rounding);
  body_draw.ChannelsMerge();
  ImGui::SetCursorScreenPos(ImVec2(box_min.x, box_max.y));
  // Moving the cursor alone does not extend the content; this empty item does, so the scrolling
  // area includes the box's lower margin.
  ImGui::Dummy(ImVec2(avail, 0));
}

// The first value large (on its own line in a tall card), with its symbol, meaning and Copy button.
void answer_first_value(const Palette& palette, const ValueView& v, bool tall, bool more, float avail,
                        CopyButton& copy) {
  const Colour text = palette[PaletteColour::text], muted = palette[PaletteColour::muted],
               accent = palette[PaletteColour::accent];
  const float size = app_first_value_size(unicode::utf8_count(app_answer_shown_value(v.text)), tall);
  if (tall) {
    app_label(v.name, FontFamily::Monospace, 14, accent);
    // The symbol keeps its own line when no meaning follows it (one that only repeats it is left out).
    if (!v.meaning.empty()) {
      ImGui::SameLine();
      cut_line(v.meaning, 13, muted, ImGui::GetContentRegionAvail().x);
    }
    // The unit is drawn at 62% of the value's size, 18.6 beside 30. Wrapping at avail - 70 leaves
    // a gap of 10 before the Copy button, which starts at avail - 60.
    value_block(v, size, "  ", size * 0.62f, text, muted, avail - 70);
    ImGui::SameLine(std::max(avail - 60, 0.0f));
    copy.draw(palette);
    if (more) {
      ImGui::Dummy(ImVec2(0, 6));
      ImGui::Separator();
    }
  } else {
    app_label(v.name, FontFamily::Monospace, k_first_name_size, accent);
    ImGui::SameLine();
    value_block(v, size, "  ", 15, text, muted, avail - 150);
    ImGui::SameLine();
    // The meaning gets what is left between the value and the button, but at least 10 points, so a
    // long value does not give it a negative width.
    cut_line(v.meaning, k_small, muted, std::max(avail - 60 - ImGui::GetCursorPosX(), 10.0f));
    ImGui::SameLine(std::max(avail - 60, 0.0f));
    copy.draw(palette);
  }
}

// A solved answer: its values, method, notes and assumptions.
void answer_solved_body(const Palette& palette, const AnswerView& answer, bool tall, float avail,
                        ElementList& elements, CopyButton& copy) {
  const Colour text = palette[PaletteColour::text], muted = palette[PaletteColour::muted],
               faint = palette[PaletteColour::faint], accent = palette[PaletteColour::accent];
  float name_column = k_name_column_least;
  // Starts at 1 because the first value has a layout of its own and does not use the name column.
  for (std::size_t i = 1; i < answer.values.size(); ++i)
    name_column = std::max(name_column, ui_text_extent(ui_font(FontFamily::Proportional, k_other_name_size),
                                                       answer.values[i].name) + k_name_gap);
  // The column grows with the longest name up to 40% of the width, but never below 70. At a width
  // of 300, a name needing 158 is held to 120; at 100, the share of 40 gives way to 70.
  name_column = std::min(name_column, std::max(avail * k_name_column_share, k_name_column_least));
  for (std::size_t i = 0; i < answer.values.size(); ++i) {
    const ValueView& v = answer.values[i];
    // The index keeps the ids of widgets in different values apart, even when two values have the
    // same name.
    ImGui::PushID(static_cast<int>(i));
    if (i == 0) {
      answer_first_value(palette, v, tall, answer.values.size() > 1, avail, copy);
    } else {
      // A symbol is one word: it is cut with "…" when even the widened column cannot hold it, never wrapped.
      const ImVec2 box = ImGui::GetCursorScreenPos();
      // Each row reserves the same width whatever its name's length, so the values line up. The
      // hover test and the rectangle below refer to this item.
      ImGui::Dummy(ImVec2(name_column, 20));
      ui_paint_elided_text(box, v.name, k_other_name_size, accent, name_column - k_name_gap, false);
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", v.name.c_str());
      if (auto seen = app_visible_part({ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}, app_visible_area()))
        elements.emplace_back("answer_name:" + v.name, *seen);
      ImGui::SameLine();
      value_block(v, 15.5f, " ", 13.5f, text, muted, std::max(avail / 2, 120.0f));
      ImGui::SameLine();
      cut_line(v.meaning, k_small, faint, std::max(ImGui::GetContentRegionAvail().x, 10.0f));
    }
    ImGui::PopID();
  }
  if (!answer.headline.empty()) {
    // The same 4 as k_notes_gap, which app_answer_notes_extra counts for this gap.
    ImGui::Dummy(ImVec2(0, 4));
    wrapped_in(answer.headline, k_small, faint, avail);
    if (auto seen = app_visible_part({ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}, app_visible_area()))
      elements.emplace_back("answer_method", *seen);
  }
  // A note on this answer's own values reads before the page's standing conditions, in the text colour.
  for (const std::string& note : answer.notes) wrapped_in(note_line(note), k_small, text, avail);
  if (!answer.assumptions.empty()) wrapped_in(assumptions_line(answer), k_small, faint, avail);
}

}  // namespace

// Returns true when Copy was clicked during this call. `scroll` may be null; `planned_height`,
// when given, chooses between the tall and the compact layout in place of the drawn height, so a
// card drawn 120 high but planned at 180 uses the tall one.
bool app_answer_card(const Palette& palette, const PageRect& rect, const AnswerCardState& state,
                     ElementList& elements, ScrollKeep* scroll, std::optional<float> planned_height) {
  if (auto seen = app_visible_part(rect, app_visible_area())) elements.emplace_back("answer", *seen);
  // This list belongs to the window that is open before the children. The frame and the heading's
  // dot are painted into it, and the children have no background that could cover them.
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(rect.min, rect.max, palette[PaletteColour::card], k_card_rounding);
  draw.AddRect(rect.min, rect.max, palette[PaletteColour::border], k_card_rounding, 0, 1.0f);
  const PageRect inner{ImVec2(rect.min.x + k_card_x, rect.min.y + k_card_y),
                       ImVec2(rect.max.x - k_card_x, rect.max.y - k_card_y)};
  // Leaves before any child is opened, so each BeginChild still meets its EndChild. It also
  // matters because ImGui reads a child size of zero or less as "fill the remaining space".
  // `scroll` is left untouched here.
  if (!(inner.width() > 0 && inner.height() > 0)) return false;
  const AnswerView* answer = state.answer;

  ImGui::SetCursorScreenPos(inner.min);
  ImGui::BeginChild("answer_card", ImVec2(inner.width(), inner.height()), false,
                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar);
  answer_heading_row(palette, state, inner, draw);

  // Body, in the scrolling area "answer".
  CopyButton copy;
  // A size of zero takes all the room below the heading row, so the heading stays in place while
  // the body scrolls.
  ImGui::BeginChild("answer", ImVec2(0, 0), false, ImGuiWindowFlags_NoBackground);
  // `to` is not cleared here, so a request is applied again on each call until the caller removes
  // it.
  if (scroll != nullptr && scroll->to) ImGui::SetScrollY(*scroll->to);
  // Taken while the scrolling child is current; after the EndChild calls the visible area would be
  // that of another window.
  const PageRect scroll_clip = app_visible_area();
  const float avail = ImGui::GetContentRegionAvail().x;
  if (answer == nullptr)
    app_label("The answer appears here.", FontFamily::Proportional, text_style(TextStyle::Body).size,
              palette[PaletteColour::faint]);
  else if (!answer->solved)
    answer_failure_box(palette, answer->message, avail);
  else
    answer_solved_body(palette, *answer, app_answer_tall(planned_height.value_or(rect.height())), avail, elements,
                       copy);
  if (scroll != nullptr) {
    // The position and the needed height have to be read before EndChild, while the body is still
    // the current window.
    scroll->offset = ImGui::GetScrollY();
    scroll->needed = app_card_needed_height(rect.min.y, k_card_y);
  }
  ImGui::EndChild();
  ImGui::EndChild();
  if (copy.rect) {
    // The button is cut twice, first to the scrolling area and then to the card less one point on
    // each side for its border. A button scrolled out of sight is not recorded at all.
    const PageRect card_less{ImVec2(rect.min.x + 1, rect.min.y + 1), ImVec2(rect.max.x - 1, rect.max.y - 1)};
    if (auto seen = app_visible_part(*copy.rect, scroll_clip))
      if (auto kept = app_visible_part(*seen, card_less)) elements.emplace_back("copy_button", *kept);
  }
  return copy.clicked;
}

}  // namespace telvar::desktop
