/*
 * Lays out and draws a capability's input form in ImGui and writes the user's edits straight into
 * the `CapSpec` it is given. The functions up to the card's own section work out which inputs get
 * a row, the widths and the texts from the form alone, without touching ImGui. `app_inputs_card`
 * then draws the header, the Find row and the scrolling rows in that order, passing each shown
 * field to `input_row`. Both report through one `InputsCardDone`: computing and resetting are only
 * flagged here and left to the caller. The visible part of what is drawn goes into the element
 * list under fixed names.
 */
#include "app/inputs_panel.h"

#include <algorithm>
#include <utility>

#include "app/panel_kit.h"
#include "base/readers_units.h"
#include "data/capability_spec.h"
#include "imgui_internal.h"
#include "imgui_stdlib.h"
#include "theme/fonts.h"

namespace telvar::desktop {

namespace {

// Stands for an empty `value` in an optional input: it is shown as a hint, an entry and a preview,
// but `app_choice_value` turns it back into empty text before anything is stored.
constexpr std::string_view k_default_entry = "default";

}  // namespace

// Gives positions rather than copies, so that the card can edit `spec.inputs` in place and use the
// position as a stable widget ID. A form without a target shows every input.
std::vector<std::size_t> app_shown_inputs(const CapSpec& spec) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < spec.inputs.size(); ++i)
    if (!spec.target || spec.inputs[i].symbol != *spec.target) shown.push_back(i);
  return shown;
}

std::size_t app_input_columns(float rows_width) {
  constexpr float k_two_columns_from = 820;
  return rows_width < k_two_columns_from ? 1 : 2;
}

// A row of 400 points gives a cell of 168. The limits take over below about 229 points (96) and
// above about 595 (250).
float app_input_label_width(float row_width) {
  constexpr float k_share = 0.42f, k_least = 96, k_most = 250;
  return std::clamp(row_width * k_share, k_least, k_most);
}

bool app_input_has_unit_box(const InputField& field) { return !data_input_unitless(field); }

// What the label cell, the gaps and the unit box leave. A row of 400 with a unit box gives 400 -
// 168 - 16 - 80 = 136, without one 216. A row of 200 would leave 8 and gets 50, so its widgets
// then reach beyond the row's width; `input_row` reports that in its rectangle.
float app_input_value_width(float row_width, bool unit_box) {
  constexpr float k_gaps = 16, k_unit_box = 80, k_least = 50;  // the unit box is 74 wide with a 6-point gap
  return std::max(row_width - app_input_label_width(row_width) - k_gaps - (unit_box ? k_unit_box : 0), k_least);
}

// The meaning as a reader writes its unit ("W/(m² sr µm)", not the data's "W/(m^2 sr um)").
std::string app_input_label_text(const InputField& field) {
  const std::string meaning = unicode::readers_units(field.meaning);
  return field.required ? meaning : meaning + " (optional)";
}

std::string app_input_hover_text(const InputField& field) {
  return field.symbol + ": " + app_input_label_text(field);
}

// A vector or matrix shows how to write it even when it is optional, so there the word "default"
// does not appear in the box.
std::string_view app_input_hint(const InputField& field) {
  if (field.type == "vector") return "e.g. 1, 2, 3";
  if (field.type == "matrix") return "e.g. [[1, 2], [3, 4]]";
  return field.required ? "" : k_default_entry;
}

bool app_input_is_drop_down(const InputField& field) { return field.type == "choice" || field.type == "boolean"; }

std::vector<std::string> app_choice_entries(const InputField& field) {
  std::vector<std::string> entries;
  if (!field.required) entries.emplace_back(k_default_entry);
  if (field.type == "boolean") {
    entries.emplace_back("true");
    entries.emplace_back("false");
  } else {
    entries.insert(entries.end(), field.choices.begin(), field.choices.end());
  }
  return entries;
}

// The view may point into `field.value`, so it holds only until that value changes; `input_row`
// copies it before opening the drop-down that can change it.
std::string_view app_choice_preview(const InputField& field) {
  if (!field.value.empty()) return field.value;
  return field.required ? "choose" : k_default_entry;
}

// The word is special only for an optional input: a required choice that happens to be spelt
// "default" is stored as it stands.
std::string app_choice_value(const InputField& field, std::string_view entry) {
  if (!field.required && entry == k_default_entry) return {};
  return std::string(entry);
}

std::string app_find_entry_text(const InputField& field) { return field.symbol + "   " + field.meaning; }

// Empty while no target is set; a target that matches no input shows as its bare symbol.
std::string app_find_preview(const CapSpec& spec) {
  if (!spec.target) return {};
  for (const InputField& field : spec.inputs)
    if (field.symbol == *spec.target) return app_find_entry_text(field);
  return *spec.target;
}

// --- The card ---

namespace {

constexpr float k_card_x = 18, k_card_y = 14, k_card_rounding = 14;
constexpr float k_label_height = 32, k_item_gap = 6, k_unit_box = 58, k_find_most = 420, k_hint_room = 420;
constexpr float k_header_height = 32;                    // the Compute button's
constexpr float k_after_header = 4, k_after_find = 2, k_after_line = 2;
constexpr float k_rows_inset = 6;                        // the rows end this far inside the scrolling area

}  // namespace

// Adds up the same items and gaps that `app_inputs_card` lays out, so a change to the header, the
// Find row or the rows there must be made here too. With 3 shown inputs, no relation, a card 900
// wide and a gap of 8, the rows are 858 wide and make 2 lines: 80 for margins and header plus 2 *
// 50 gives 180. It reads ImGui's current font sizes, so it needs a live context.
float app_inputs_card_least(const CapSpec& spec, float card_width, float line_gap) {
  constexpr std::size_t k_least_lines = 2;
  const std::size_t shown = app_shown_inputs(spec).size();
  const std::size_t columns = app_input_columns(card_width - 2 * k_card_x - k_rows_inset);
  // Division rounded up: 3 inputs in 2 columns make (3 + 1) / 2 = 2 lines, 1 input makes 1.
  const std::size_t lines = std::min((shown + columns - 1) / columns, k_least_lines);
  float height = 2 * k_card_y + k_header_height + line_gap + k_after_header + line_gap;
  if (spec.relation) height += ImGui::GetFrameHeight() + line_gap + k_after_find + line_gap;
  if (shown == 0) return height + ImGui::GetTextLineHeight();
  // A line of rows: the tallest of its rows, the space after it and the gap to the next.
  return height + static_cast<float>(lines) * (k_label_height + line_gap + k_after_line + line_gap);
}

namespace {

// Without key repeat, so that holding Enter down counts once.
bool enter_pressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false); }

// One input's row; gives its rectangle.
PageRect input_row(const Palette& p, std::size_t position, InputField& field, const std::optional<std::string>& focus,
                   InputsCardDone& done) {
  const float width = ImGui::GetContentRegionAvail().x;
  const float label_width = app_input_label_width(width);
  const bool unit_box = app_input_has_unit_box(field);
  const float value_width = app_input_value_width(width, unit_box);
  const ImVec2 row_min = ImGui::GetCursorScreenPos();
  // Each row uses the same widget names, such as "##value", so the IDs must tell rows apart.
  // `position` is the place in the form, not among the shown rows: a new target hides one row
  // without shifting the IDs of the others.
  ImGui::PushID(static_cast<int>(position));
  ImGui::PushID(field.symbol.c_str());

  // Label cell.
  ImGui::BeginChild("label", ImVec2(label_width, k_label_height), false,
                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoInputs);
  const float text_top = (k_label_height - 15) / 2;
  ImGui::SetCursorPosY(text_top);
  app_label(field.symbol, FontFamily::Monospace, 13.5f, p[PaletteColour::accent]);
  ImGui::SameLine();
  const std::string text = app_input_label_text(field);
  app_label(app_elide_at_word(text, 12.5f, ImGui::GetContentRegionAvail().x, false), FontFamily::Proportional, 12.5f,
            p[PaletteColour::muted]);
  ImGui::EndChild();
  // After `EndChild` the last item is the whole label cell, so the tooltip covers all of it and
  // gives the text in full where the cell had to shorten it.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", app_input_hover_text(field).c_str());
  ImGui::SameLine(0, k_item_gap);

  // Value widget.
  if (app_input_is_drop_down(field)) {
    // Compared after the drop-down, so that picking the entry already chosen does not count as an
    // edit.
    const std::string before = field.value;
    const std::string preview(app_choice_preview(field));
    ImGui::SetNextItemWidth(value_width);  // its arrow inside the column, like the text boxes' right edge
    if (app_begin_combo("##value", preview.c_str())) {
      for (const std::string& entry : app_choice_entries(field)) {
        const std::string value = app_choice_value(field, entry);
        // For an optional input with an empty value this marks the "default" entry, whose value is
        // empty too.
        if (ImGui::Selectable(entry.c_str(), value == field.value)) field.value = value;
      }
      ImGui::EndCombo();
    }
    if (field.value != before) done.edited = true;
  } else {
    const std::string hint(app_input_hint(field));
    // Must come right before the text box, as it acts on the next widget. `focus` is only read, so
    // the request repeats in every frame in which the caller still passes it.
    if (focus && *focus == field.symbol) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(value_width);
    if (app_input_with_hint("##value", hint.c_str(), field.value)) done.edited = true;
    // Leaving the box by a click elsewhere or by Tab also deactivates it; only Enter asks for a
    // compute.
    if (ImGui::IsItemDeactivated() && enter_pressed()) ++done.computes;
  }

  // Unit box.
  if (unit_box) {
    ImGui::SameLine(0, k_item_gap);
    ImGui::SetNextItemWidth(k_unit_box);
    // ImGui draws a text box's hint in this colour; here the hint is the SI unit, seen while the
    // unit is empty.
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, p[PaletteColour::muted]);
    if (app_input_with_hint("##unit", field.si_unit.c_str(), field.unit)) done.edited = true;
    ImGui::PopStyleColor();
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("Unit (any unit of the same kind, e.g. %s)", field.si_unit.c_str());
  }
  ImGui::PopID();
  ImGui::PopID();
  // The row reaches as far as its last widget does, so that one standing out of the column shows.
  return {row_min, ImVec2(std::max(row_min.x + width, ImGui::GetItemRectMax().x),
                          std::max(ImGui::GetItemRectMax().y, row_min.y + k_label_height))};
}

}  // namespace

InputsCardDone app_inputs_card(const Palette& palette, const PageRect& rect, CapSpec& spec,
                               const std::optional<std::string>& focus, std::optional<std::string>& scroll_to_input,
                               ElementList& elements, ScrollKeep* scroll) {
  InputsCardDone done;
  if (auto seen = app_visible_part(rect, app_visible_area())) elements.emplace_back("inputs", *seen);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(rect.min, rect.max, palette[PaletteColour::card], k_card_rounding);
  draw.AddRect(rect.min, rect.max, palette[PaletteColour::border], k_card_rounding, 0, 1.0f);
  const ImVec2 inner(rect.width() - 2 * k_card_x, rect.height() - 2 * k_card_y);
  // Written as a negation so that a NaN size also stops here. A pending `scroll_to_input` is not
  // yet taken at this point and waits for a frame with room.
  if (!(inner.x > 0 && inner.y > 0)) return done;
  const float body = text_style(TextStyle::Body).size;
  ImGui::SetCursorScreenPos(ImVec2(rect.min.x + k_card_x, rect.min.y + k_card_y));
  ImGui::BeginChild("inputs_card", inner, false, ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar);

  // Header row: title, hint, and from the right Compute and Reset.
  const PageRect header_clip = app_visible_area();
  app_label("Inputs", FontFamily::Bold, 15, palette[PaletteColour::text]);
  // The cursor is already on the next line, so the available width is the whole inner width; less
  // the title, it is the room for the hint and the buttons, which need 64 + 6 + 96 = 166.
  const float after_title = ImGui::GetContentRegionAvail().x - ImGui::GetItemRectSize().x;
  if (after_title > k_hint_room) {
    ImGui::SameLine();
    app_label("the answer follows every change", FontFamily::Proportional, 12, palette[PaletteColour::faint]);
  }
  constexpr float k_compute_width = 96, k_compute_height = k_header_height, k_reset_width = 64;
  // An inner width of 400 puts Reset at 234. At 166 or less the offset is 0, which `SameLine`
  // reads as "right after the previous item".
  ImGui::SameLine(std::max(inner.x - k_compute_width - k_item_gap - k_reset_width, 0.0f));
  if (app_outline_button(palette[PaletteColour::border], palette[PaletteColour::muted], "Reset")) done.reset = true;
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Back to the worked example");
  // Kept now, because the next widget replaces ImGui's last item.
  const PageRect reset{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
  ImGui::SameLine(0, k_item_gap);
  const UiResponse compute =
      app_primary_button(palette, "Compute", ImVec2(k_compute_width, k_compute_height), true);
  if (compute.hovered) ImGui::SetTooltip("Ctrl+Enter");
  if (compute.clicked) ++done.computes;
  if (auto seen = app_visible_part({compute.min, compute.max}, header_clip))
    elements.emplace_back("compute_button", *seen);
  if (auto seen = app_visible_part(reset, header_clip)) elements.emplace_back("reset_button", *seen);
  ImGui::Dummy(ImVec2(0, k_after_header));

  // The Find row of a relation.
  if (spec.relation) {
    const std::optional<std::string> before = spec.target;
    app_label("Find", FontFamily::Proportional, body, palette[PaletteColour::muted]);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(std::min(ImGui::GetContentRegionAvail().x - 4, k_find_most));
    const std::string preview = app_find_preview(spec);
    if (app_begin_combo("##find", preview.c_str())) {
      for (const InputField& field : spec.inputs) {
        const bool selected = spec.target && *spec.target == field.symbol;
        // Takes effect in this same frame: the shown rows are worked out further down, so the new
        // target's row is already gone and the old one's is back.
        if (ImGui::Selectable(app_find_entry_text(field).c_str(), selected) && !selected) spec.target = field.symbol;
      }
      ImGui::EndCombo();
    }
    if (auto seen = app_visible_part({ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}, header_clip))
      elements.emplace_back("find", *seen);
    if (spec.target != before) done.edited = true;
    ImGui::Dummy(ImVec2(0, k_after_find));
  }
  // Taken whether or not a row matches, so a request for an unknown or hidden input lapses after
  // this frame.
  const std::optional<std::string> scroll_to = std::exchange(scroll_to_input, std::nullopt);

  // The rows, in the scrolling area "inputs".
  ImGui::BeginChild("inputs", ImVec2(0, 0), false, ImGuiWindowFlags_NoBackground);
  // ImGui applies this when the area next begins, so the offset stored below is still the one this
  // frame was drawn with. `to` is not cleared here.
  if (scroll != nullptr && scroll->to) ImGui::SetScrollY(*scroll->to);
  const PageRect card_less{ImVec2(rect.min.x + 1, rect.min.y + 1), ImVec2(rect.max.x - 1, rect.max.y - 1)};
  const std::vector<std::size_t> shown = app_shown_inputs(spec);
  if (shown.empty()) {
    app_label(k_no_inputs_line, FontFamily::Proportional, body, palette[PaletteColour::faint]);
  } else {
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x - k_rows_inset);
    const float rows_width = ImGui::GetContentRegionAvail().x - k_rows_inset;
    const std::size_t columns = app_input_columns(rows_width);
    if (columns > 1) ImGui::Columns(static_cast<int>(columns), "rows", false);
    for (std::size_t n = 0; n < shown.size(); ++n) {
      InputField& field = spec.inputs[shown[n]];
      const PageRect row = input_row(palette, shown[n], field, focus, done);
      if (scroll_to && *scroll_to == field.symbol) app_scroll_into_view(row.min, row.max);
      // Cut to the scrolled rows' height and to the card: a widget out of its column stays in the record.
      const PageRect rows_clip = app_visible_area();
      const PageRect tall{ImVec2(card_less.min.x, rows_clip.min.y), ImVec2(card_less.max.x, rows_clip.max.y)};
      if (auto seen = app_visible_part(row, tall))
        if (auto kept = app_visible_part(*seen, card_less)) elements.emplace_back("input:" + field.symbol, *kept);
      ImGui::Dummy(ImVec2(0, k_after_line));
      // Fills line by line: four inputs stand as 1 2 above 3 4, in form order.
      if (columns > 1) ImGui::NextColumn();
    }
    if (columns > 1) ImGui::Columns(1);
    ImGui::PopItemWidth();
  }
  if (scroll != nullptr) scroll->offset = ImGui::GetScrollY();
  // Scrolling the rows on a page that itself scrolls (a small window) brings them into view too.
  if (scroll != nullptr && scroll->to) {
    // The current window is still the rows' own area, so this must stay before its `EndChild`.
    ImGuiWindow* rows = ImGui::GetCurrentWindow();
    ImGui::ScrollToRect(rows->ParentWindow, rows->Rect());
  }
  ImGui::EndChild();
  ImGui::EndChild();
  return done;
}

}  // namespace telvar::desktop
