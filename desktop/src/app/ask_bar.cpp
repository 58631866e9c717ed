/*
 * Takes a typed question from keys to a drawn card, in ImGui's immediate mode. app_ask_keys
 * changes the ask text and history cursor without touching ImGui, and app_ask_bar draws the box
 * over the text and cursor handed to it by reference. Enter is reported in a return value and a
 * click in a caller's flag; neither starts the reading here. Sizes build outwards, from line count
 * to box, row and card, so the card is painted last.
 */
#include "app/ask_bar.h"

#include <algorithm>
#include <cmath>

#include "app/panel_kit.h"
#include "base/unicode.h"
#include "theme/fonts.h"

namespace telvar::desktop {

AskKeysDone app_ask_keys(const AskKeys& keys, std::string& ask_text, const std::vector<std::string>& history,
                         std::optional<std::size_t>& cursor) {
  AskKeysDone done;
  if (keys.enter && !keys.shift && !keys.ctrl) {
    done.took_enter = true;
    // Set for a blank text too; app_ask_submittable makes that test separately.
    done.submitted = true;
  }
  // Once a recalled question holds a line break, ↑ is no longer taken, while ↓ still steps because
  // it does not check this.
  const bool one_line = ask_text.find('\n') == std::string::npos;
  if (keys.up && !keys.ctrl && one_line && !history.empty() && (ask_text.empty() || cursor)) {
    done.took_up = true;
    // With three questions, repeated ↑ gives 2, 1, 0, 0. A set cursor must already be a valid
    // index, as the lookup below is unchecked.
    cursor = cursor ? (*cursor > 0 ? *cursor - 1 : 0) : history.size() - 1;
    ask_text = history[*cursor];
  }
  if (keys.down && !keys.ctrl && cursor) {
    done.took_down = true;
    if (*cursor + 1 < history.size()) {
      cursor = *cursor + 1;
      ask_text = history[*cursor];
    } else {
      cursor.reset();
      ask_text.clear();
    }
  }
  return done;
}

bool app_ask_submittable(std::string_view ask_text) { return !unicode::trim_white_space(ask_text).empty(); }

std::string app_ask_hint(std::string_view example, bool narrow, float row_width) {
  constexpr float k_row_less = 108, k_char_width = 7.4f;
  constexpr double k_prefix_chars = 18, k_least_chars = 20;
  std::string shown(example);
  if (narrow) {
    // An estimate from a fixed character width, not a measurement: a row of 720 gives 82
    // characters, less 18 leaves 64; a row of 300 leaves 7, raised to 20.
    const double fit = std::floor(std::max(row_width - k_row_less, 0.0f) / k_char_width);
    const auto most = static_cast<std::size_t>(std::max(std::max(fit - k_prefix_chars, 0.0), k_least_chars));
    // At the end of a word, as every cut text: cut inside "0.12" the example would read "0.1".
    if (unicode::utf8_count(example) > most) shown = app_cut_to_characters(example, most + 1);
  }
  return "Ask in words, e.g. " + shown;
}

float app_ask_margin(float width) {
  constexpr float k_column_most = 1040, k_grid = 32;
  const float margin = std::max((width - std::min(width, k_column_most)) / 2, 0.0f);
  // Rounds to 1/32 of a point: a width of 1100.1 gives 30.05, placed at 30.0625.
  return std::round(margin * k_grid) / k_grid;
}

namespace {

constexpr const char* k_ask_box_label = "##ask_box";
constexpr float k_button_width = 96, k_button_height = 42, k_button_gap = 12;
constexpr float k_box_text_size = 15.5f, k_box_margin_y = 4, k_box_scroll_most = 132;
constexpr float k_card_left = 16, k_card_right = 10, k_card_y = 10, k_card_rounding = 16;
constexpr float k_hint_size = 12;

}  // namespace

void app_ask_bar(const Palette& palette, AskBarLook look, std::string_view example, AskBarState state, ImGuiID& box_id,
                 ElementList& elements) {
  const bool narrow = look.narrow, reading_busy = look.reading_busy;
  const float W = ImGui::GetContentRegionAvail().x;
  // Must keep the same limit as app_ask_margin, or the card is no longer centred.
  const float column = std::min(W, 1040.0f);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + app_ask_margin(W));
  ImGui::BeginGroup();

  // The card is painted under its contents once their size is known.
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.ChannelsSplit(2);
  draw.ChannelsSetCurrent(1);
  const ImVec2 card_min = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(card_min.x + k_card_left, card_min.y + k_card_y));
  const float A = column - k_card_left - k_card_right;
  const float text_width = A - k_button_width - k_button_gap;

  const float line = k_box_text_size;
  std::size_t lines = 1;
  for (char c : state.ask_text) lines += c == '\n';
  // Only line breaks count, not wrapped lines. One line in a wide window gets two rows, 2 * 15.5 +
  // 8 = 39, centred in the button's 42; eight lines reach the cap of 132 exactly.
  const float rows = std::max<float>(narrow ? 1 : 2, static_cast<float>(lines));
  const float box_height = std::min(rows * line + 2 * k_box_margin_y, k_box_scroll_most);
  const float row_height = std::max(box_height, k_button_height);

  const ImVec2 row_min = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(row_min.x, row_min.y + (row_height - box_height) / 2));
  {
    FontScope font(FontFamily::Proportional, k_box_text_size);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, k_box_margin_y));
    box_id = ImGui::GetID(k_ask_box_label);
    if (state.focus_ask) {
      // Focus goes to the next widget submitted, so nothing may come between this and the box.
      ImGui::SetKeyboardFocusHere();
      state.focus_ask = false;
    }
    const std::string hint = app_ask_hint(example, narrow, A);
    std::optional<PageRect> hint_rect;
    // After an edit the text is no longer the recalled question, so ↑ does nothing more until the
    // box is empty.
    if (app_multiline_with_hint(k_ask_box_label, state.ask_text, hint, palette[PaletteColour::faint],
                                ImVec2(text_width, box_height), &hint_rect))
      state.history_cursor.reset();
    ImGui::PopStyleVar();
    if (hint_rect) elements.emplace_back("ask_hint", *hint_rect);
  }
  ImGui::SetCursorScreenPos(
      ImVec2(row_min.x + text_width + k_button_gap, row_min.y + (row_height - k_button_height) / 2));
  const bool enabled = app_ask_submittable(state.ask_text);
  const UiResponse ask = app_primary_button(palette, reading_busy ? "Reading" : "Ask",
                                            ImVec2(k_button_width, k_button_height), enabled);
  if (enabled && ask.hovered) ImGui::SetTooltip("Enter");
  if (ask.clicked) state.submitted = true;
  elements.emplace_back("ask_button", PageRect{ask.min, ask.max});

  const ImVec2 card_max(card_min.x + column, row_min.y + row_height + k_card_y);
  draw.ChannelsSetCurrent(0);
  const Colour shadow = rgba(0, 0, 0, palette.dark ? 90 : 18);
  app_paint_shadow(card_min, card_max, k_card_rounding, 4, 16, shadow);
  draw.AddRectFilled(card_min, card_max, palette[PaletteColour::card], k_card_rounding);
  if (look.box_focused) draw.AddRect(card_min, card_max, colour_faded(palette[PaletteColour::accent], 0.8f), k_card_rounding, 0, 1.5f);
  else draw.AddRect(card_min, card_max, palette[PaletteColour::border], k_card_rounding, 0, 1.0f);
  draw.ChannelsMerge();
  elements.emplace_back("ask_box", PageRect{card_min, card_max});
  ImGui::SetCursorScreenPos(ImVec2(card_min.x, card_max.y));
  // Moving the cursor does not by itself enlarge an ImGui group; this item of no height makes the
  // group take in the whole card.
  ImGui::Dummy(ImVec2(column, 0));

  // A narrow window gains this line only while a question is read, so the bar grows taller then.
  if (!narrow || reading_busy) {
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::Dummy(ImVec2(6, 0));
    ImGui::SameLine(0, 0);
    FontScope font(FontFamily::Proportional, k_hint_size);
    if (reading_busy) {
      app_spinner(k_hint_size / 2, palette[PaletteColour::muted]);
      ImGui::SameLine();
      ImGui::PushStyleColor(ImGuiCol_Text, palette[PaletteColour::muted]);
      ImGui::TextUnformatted(k_ask_reading_line.data(), k_ask_reading_line.data() + k_ask_reading_line.size());
    } else {
      ImGui::PushStyleColor(ImGuiCol_Text, palette[PaletteColour::faint]);
      ImGui::TextUnformatted(k_ask_key_hint.data(), k_ask_key_hint.data() + k_ask_key_hint.size());
    }
    ImGui::PopStyleColor();
  }
  ImGui::EndGroup();
}

}  // namespace telvar::desktop
