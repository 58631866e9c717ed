/*
 * Turns a question read as a capability into the text and widgets that explain it on the page, and
 * reports a click for the caller to act on. Small functions without drawing decide the wording,
 * whether the message shows and whether chips fit; the drawing function calls them row by row:
 * question, reading, message, other readings. Choices count from 1 in the order of the other
 * readings, whether they come from a chip or from the menu. Element recording reads the toolkit's
 * last item, so it has to follow the drawing of that item directly.
 */
#include "app/reading_area.h"

#include <fmt/format.h>

#include "app/app.h"
#include "app/line_breaks.h"
#include "app/panel_kit.h"
#include "base/unicode.h"
#include "imgui_internal.h"
#include "theme/fonts.h"
#include "compute/answer_view.h"

namespace telvar::desktop {

std::vector<std::string> app_reading_value_lines(const std::vector<ReadValue>& values) {
  std::vector<std::string> lines;
  lines.reserve(values.size());
  for (const ReadValue& v : values) {
    const std::string value = app_trim_point_zero(v.value);
    lines.push_back(v.unit.empty() ? fmt::format("{} = {}", v.name, value)
                                   : fmt::format("{} = {} {}", v.name, value, v.unit));
  }
  return lines;
}

bool app_reading_open_outcome(std::optional<Outcome> outcome) {
  // A reading without an outcome counts as open, so the optional is tested before it is
  // dereferenced.
  return !outcome || *outcome == Outcome::NeedsInput || *outcome == Outcome::Ambiguous;
}

std::string_view app_reading_label(const ReadAs& reading, bool own_page) {
  const bool open_outcome = app_reading_open_outcome(reading.outcome);
  return open_outcome && own_page && !reading.answered ? "Closest match" : "Read as";
}

std::string app_reading_values_text(const ReadAs& reading, bool own_page) {
  // Tested before the values, so a page the person switched to says "(your choice)" even when the
  // reading placed none.
  if (!own_page) return "(your choice)";
  if (reading.values.empty()) return {};
  // Two values give, for example, "with a = 2 m, b = 3". The joined view refers to a temporary
  // vector, which lives until the end of this statement; storing the view for later use would
  // leave it dangling.
  std::string text = fmt::format("with {}", fmt::join(app_reading_value_lines(reading.values), ", "));
  // The numbers the question's lettered nodes became, so the answer's node numbers can be read back.
  if (!reading.node_numbering.empty()) text += fmt::format(" (nodes {})", reading.node_numbering);
  return text;
}

bool app_reading_message_shown(const ReadAs& reading, const ReadingPage& page) {
  if (!page.own_page || reading.answered || reading.message.empty()) return false;
  // Values the question wrote that went nowhere are named even beside an answer from the others.
  if (!reading.unplaced.empty()) return true;
  const AnswerView* answer = page.answer;
  // Both conditions count: an answer solved from the worked example says nothing about the
  // person's question, so the message stays.
  if (answer != nullptr && answer->solved && page.own_values) return false;
  const bool shown_by_answer = answer != nullptr && !answer->solved &&
                               unicode::trim_white_space(answer->message) == unicode::trim_white_space(reading.message);
  return !shown_by_answer;
}

std::string app_reading_chip_label(const SearchHit& hit, std::string_view page_model_id) {
  if (hit.model_id == page_model_id) return hit.title;
  return fmt::format("{} \xC2\xB7 {}", hit.title, hit.model_display);
}

bool app_reading_chips_fit(float area_width, const std::vector<std::string>& labels) {
  // Labels of 20 and 30 characters are estimated at 7 * 50 + 2 * 34 = 418 points: an area 600 wide
  // offers 480 and takes chips, one 500 wide offers 380 and gets the menu.
  constexpr float k_room_less = 120, k_char_width = 7, k_chip_extra = 34;
  float estimate = 0;
  for (const std::string& label : labels)
    estimate += k_char_width * static_cast<float>(unicode::utf8_count(label)) + k_chip_extra;
  return area_width - k_room_less >= estimate;
}

std::string app_reading_menu_text(std::size_t count) { return fmt::format("{} more \xE2\x96\xBE", count); }

// --- The area ---

std::optional<std::size_t> app_more_menu(const Palette& palette, const std::vector<std::string>& labels,
                                         const std::function<void()>& after_button) {
  std::optional<std::size_t> picked;
  // This text is the button's label and also the popup's id, so OpenPopup and BeginPopup must be
  // given the same string. It contains the count, so a change in the number of labels makes it a
  // different popup.
  const std::string menu = app_reading_menu_text(labels.size());
  {
    FontScope font(FontFamily::Proportional, 13);
    ImGui::PushStyleColor(ImGuiCol_Text, palette[PaletteColour::accent]);
    if (ImGui::SmallButton(menu.c_str())) ImGui::OpenPopup(menu.c_str());
    ImGui::PopStyleColor();
  }
  // Runs on every frame, clicked or not, and before the popup adds items that would replace the
  // button as the last item.
  after_button();
  ImGui::SetNextWindowSizeConstraints(ImVec2(520, 0), ImVec2(FLT_MAX, FLT_MAX));
  if (ImGui::BeginPopup(menu.c_str())) {
    for (std::size_t n = 0; n < labels.size(); ++n) {
      // The index in the id keeps two entries with the same label apart.
      ImGui::PushID(static_cast<int>(n));
      if (ImGui::Selectable(labels[n].c_str())) {
        picked = n;
        ImGui::CloseCurrentPopup();
      }
      ImGui::PopID();
    }
    ImGui::EndPopup();
  }
  return picked;
}

namespace {

constexpr float k_small = 12.5f;


// Records the part of the last item that lies in the visible area, and nothing when no part of it
// does.
void record(ElementList& elements, std::string name) {
  if (auto seen = app_visible_part({ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}, app_visible_area()))
    elements.emplace_back(std::move(name), *seen);
}

}  // namespace

ReadingAreaDone app_reading_area(const Palette& palette, std::string_view question, const Reading& read,
                                 const ReadingPage& page, ElementList& elements) {
  const bool own_page = page.own_page;
  ReadingAreaDone done;
  const ReadAs* read_as = std::get_if<ReadAs>(&read);
  // Leaves before any style is pushed; after this point the function runs through to the matching
  // PopStyleVar.
  if (read_as == nullptr) return done;
  const ReadAs& reading = *read_as;
  const float area_width = ImGui::GetContentRegionAvail().x;
  const float body = text_style(TextStyle::Body).size;
  const Colour faint = palette[PaletteColour::faint], muted = palette[PaletteColour::muted];
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 4));

  // Question row.
  app_label("Your question", FontFamily::Proportional, k_small, faint);
  ImGui::SameLine();
  const float box_width = std::max(ImGui::GetContentRegionAvail().x - 34, 40.0f);
  {
    FontScope font(FontFamily::Proportional, body);  // the toolkit has no italic face of the body family
    const std::string shown = app_elide_at_word(question, body, box_width, false);
    ImGui::PushStyleColor(ImGuiCol_Text, palette[PaletteColour::text]);
    ImGui::TextUnformatted(shown.c_str());
    ImGui::PopStyleColor();
  }
  // The view need not end in a null character, hence the explicit length; passing the question as
  // an argument also keeps a "%" in it from being read as a format.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%.*s", static_cast<int>(question.size()), question.data());
  ImGui::SameLine(std::max(area_width - 24, ImGui::GetCursorPosX()));
  if (app_close_cross(muted)) done.close = true;

  // The other readings: chips on a row of their own, or the menu (always when folded).
  const std::vector<const SearchHit*> others = app_other_readings(read, page.model_id, page.key);
  std::vector<std::string> labels;
  for (const SearchHit* hit : others) labels.push_back(app_reading_chip_label(*hit, page.model_id));
  const std::string menu = app_reading_menu_text(labels.size());
  // Used at the end of the reading row or after "Other readings", not both in one frame. The
  // picked index counts from 0, the reported choice from 1.
  const auto menu_button = [&] {
    if (const auto picked = app_more_menu(palette, labels, [&] { record(elements, "readings_menu"); }))
      done.choice = *picked + 1;
  };
  const bool menu_in_row = page.folded && !labels.empty();
  // Measured before the row is drawn, because the title and the values must leave this room free.
  // With text 60 wide, frame padding 4 and item spacing 8 it is 60 + 8 + 16 = 84; in an area 600
  // wide the button then starts at 524 and ends at 592, one spacing short of the edge.
  const float menu_room =
      menu_in_row ? ui_text_extent(ui_font(FontFamily::Proportional, 13), menu) + 2 * ImGui::GetStyle().FramePadding.x +
                        2 * ImGui::GetStyle().ItemSpacing.x
                  : 0.0f;

  // Reading row.
  app_label(app_reading_label(reading, own_page), FontFamily::Proportional, k_small, faint);
  ImGui::SameLine();
  // A title longer than the rest of the line ends at a word with "…" inside the frame; hovering shows it whole.
  app_cut_label(page.title, FontFamily::Bold, body, ImGui::GetContentRegionAvail().x - menu_room,
                palette[PaletteColour::accent]);
  const std::string values = app_reading_values_text(reading, own_page);
  // Values beside a title that leaves them less than this start a line of their own.
  constexpr float k_values_least = 240;
  if (!values.empty()) {
    ImGui::SameLine();
    const float rest = ImGui::GetContentRegionAvail().x - menu_room;
    if (page.folded) {
      app_cut_label(values, FontFamily::Proportional, k_small, std::max(rest, 0.0f), muted);
    } else {
      // NewLine undoes the SameLine above, so the values start below the title and wrap over the
      // area's width.
      if (rest < k_values_least) ImGui::NewLine();
      FontScope font(FontFamily::Proportional, k_small);
      ImGui::PushStyleColor(ImGuiCol_Text, muted);
      ImGui::PushTextWrapPos(area_width);
      app_wrapped_text(values);
      ImGui::PopTextWrapPos();
      ImGui::PopStyleColor();
    }
  }
  if (menu_in_row) {
    ImGui::SameLine(std::max(area_width - menu_room + ImGui::GetStyle().ItemSpacing.x, ImGui::GetCursorPosX()));
    menu_button();
  }

  // Message.
  if (app_reading_message_shown(reading, page)) {
    ImGui::PushStyleColor(ImGuiCol_Text, palette[PaletteColour::red]);
    if (page.folded) {
      app_cut_label(reading.message, FontFamily::Proportional, body, area_width, palette[PaletteColour::red]);
    } else {
      app_wrapped_text(reading.message);
    }
    ImGui::PopStyleColor();
    record(elements, "reading_message");
  }

  if (!labels.empty() && !menu_in_row) {
    app_label("Other readings", FontFamily::Proportional, k_small, faint);
    if (app_reading_chips_fit(area_width, labels)) {
      for (std::size_t n = 0; n < labels.size(); ++n) {
        // Text 100 wide asks for 124 points with the padding on both sides. The first chip is
        // tested too, so it can share the line of the "Other readings" label.
        app_wrap_before(ui_text_extent(ui_font(FontFamily::Proportional, k_chip_text_size), labels[n]) +
                    2 * k_chip_padding_x);
        if (app_chip_button(palette, labels[n], false).clicked) done.choice = n + 1;
        // The recorded number equals the choice a click on this chip reports.
        record(elements, fmt::format("reading:{}", n + 1));
      }
    } else {
      ImGui::SameLine();
      menu_button();
    }
  }
  ImGui::PopStyleVar();
  return done;
}

}  // namespace telvar::desktop
