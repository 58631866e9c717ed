/*
 * Draws one model's page: a header card, then a card with a scrolling area where the topics stand
 * in columns. app_model_page finds the model, paints into the current window and gives back the id
 * of the capability clicked in this frame, so acting on the click is left to the caller.
 * Rectangles reach `elements` through record, which cuts them to what is on screen. The number of
 * columns is worked out anew in each frame from the room inside the scrolling area.
 */
#include "app/model_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/navigation_panel.h"
#include "app/panel_kit.h"
#include "imgui_internal.h"
#include "theme/fonts.h"

namespace telvar::desktop {

std::string app_model_counts_line(const IndexModel& model) {
  return fmt::format("{} capabilities in {} topics \xC2\xB7 version {}", app_model_capability_count(model),
                     model.topics.size(), model.version);
}

// A width of 1000 gives (1000 - 6) / 340 = 2.92, so 2 columns; 686 is the first width with 2. A
// width that is not finite gives 1, because NaN would pass through the clamp and has no defined
// conversion to an integer.
std::size_t app_model_page_columns(float width) {
  constexpr float k_scroll_bar = 6, k_column = 340;
  constexpr double k_most = 3;
  const double fit = std::floor((width - k_scroll_bar) / k_column);
  return static_cast<std::size_t>(std::clamp(std::isfinite(fit) ? fit : 1.0, 1.0, k_most));
}

namespace {

constexpr float k_card_x = 18, k_card_y = 14, k_card_rounding = 14, k_header_height = 122, k_card_gap = 14;


void paint_card(const Palette& p, const PageRect& r) {
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(r.min, r.max, p[PaletteColour::card], k_card_rounding);
  draw.AddRect(r.min, r.max, p[PaletteColour::border], k_card_rounding, 0, 1.0f);
}

// A rectangle with no visible part adds no element. The visible area is that of the window being
// filled, so capability rows are cut by the scrolling child and the cards by the window around it.
void record(ElementList& elements, std::string name, const PageRect& r) {
  if (auto seen = app_visible_part(r, app_visible_area())) elements.emplace_back(std::move(name), *seen);
}


}  // namespace

std::optional<std::string> app_model_page(const Palette& palette, std::string_view model_id, const PageRect& area,
                                          ElementList& elements, ScrollKeep* scroll) {
  const IndexModel* model = index_find_model(data_model_index(), model_id);
  if (model == nullptr) return std::nullopt;
  const float body = text_style(TextStyle::Body).size;

  const PageRect header{area.min, ImVec2(area.max.x, area.min.y + k_header_height)};
  paint_card(palette, header);
  ImGui::SetCursorScreenPos(ImVec2(header.min.x + k_card_x, header.min.y + k_card_y));
  ImGui::BeginGroup();
  app_section_heading(palette[PaletteColour::faint], model->field);
  // Read before the next label is drawn, since ImGui keeps only the last item's rectangle.
  const PageRect kicker{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
  app_label(model->display, FontFamily::Bold, 26, palette[PaletteColour::text]);
  const float inner = header.width() - 2 * k_card_x;
  app_label(app_elide_at_word(model->summary, body, inner, false), FontFamily::Proportional, body,
        palette[PaletteColour::muted]);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", model->summary.c_str());
  app_label(app_model_counts_line(*model), FontFamily::Proportional, 12.5f, palette[PaletteColour::accent]);
  const PageRect heading = app_rect_union(kicker, {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
  ImGui::EndGroup();
  record(elements, "model_header", header);

  const PageRect topics{ImVec2(area.min.x, header.max.y + k_card_gap), area.max};
  paint_card(palette, topics);
  record(elements, "model", topics);
  record(elements, "page_heading", heading);
  const ImVec2 scroll_size(topics.width() - 2 * k_card_x, topics.height() - 2 * k_card_y);
  // Must come before BeginChild, which takes a size of zero or below as "the room that is left".
  // The negated test also stops NaN.
  if (!(scroll_size.x > 0 && scroll_size.y > 0)) return std::nullopt;
  std::optional<std::string> clicked;
  ImGui::SetCursorScreenPos(ImVec2(topics.min.x + k_card_x, topics.min.y + k_card_y));
  // The model's id goes into the child's id, so ImGui keeps a separate scroll position for each
  // model.
  ImGui::PushID(model->id.c_str());
  ImGui::BeginChild("model", scroll_size, false, ImGuiWindowFlags_NoBackground);
  // ImGui applies this when the child next begins, so the offset stored at the end of this frame
  // is still the one before the request.
  if (scroll != nullptr && scroll->to) ImGui::SetScrollY(*scroll->to);
  const std::size_t columns = app_model_page_columns(ImGui::GetContentRegionAvail().x);
  constexpr float k_topic_x = 14, k_topic_y = 10, k_topic_rounding = 10, k_topic_gap = 6;
  // Topic i stands in column i mod columns: each column is filled top to bottom in its turn.
  if (columns > 1) ImGui::Columns(static_cast<int>(columns), "topics", false);
  for (std::size_t c = 0; c < columns; ++c) {
    for (std::size_t i = c; i < model->topics.size(); i += columns) {
      const IndexTopic& topic = model->topics[i];
      ImDrawList& draw = *ImGui::GetWindowDrawList();
      const ImVec2 card_min = ImGui::GetCursorScreenPos();
      const float width = ImGui::GetContentRegionAvail().x;
      // The card's height is known only once its rows are laid out. The rows go to channel 1 and
      // the background is painted afterwards on channel 0, which the merge puts underneath.
      draw.ChannelsSplit(2);
      draw.ChannelsSetCurrent(1);
      ImGui::SetCursorScreenPos(ImVec2(card_min.x + k_topic_x, card_min.y + k_topic_y));
      ImGui::PushID(static_cast<int>(i));
      ImGui::BeginGroup();
      app_label(topic.name, FontFamily::Bold, 14.5f, palette[PaletteColour::text]);
      ImGui::Dummy(ImVec2(0, 2));
      for (const IndexCap& cap : topic.caps) {
        ImGui::PushItemWidth(width - 2 * k_topic_x);
        const UiResponse row = ui_list_row(palette, cap.title, ListRowLook::plain);
        ImGui::PopItemWidth();
        record(elements, "capability:" + cap.id, {row.min, row.max});
        if (row.clicked) clicked = cap.id;
      }
      ImGui::EndGroup();
      ImGui::PopID();
      // After EndGroup the last item is the whole group, so its bottom is that of the lowest row.
      const ImVec2 card_max(card_min.x + width, ImGui::GetItemRectMax().y + k_topic_y);
      draw.ChannelsSetCurrent(0);
      draw.AddRectFilled(card_min, card_max, palette[PaletteColour::raised], k_topic_rounding);
      draw.ChannelsMerge();
      ImGui::SetCursorScreenPos(ImVec2(card_min.x, card_max.y));
      ImGui::Dummy(ImVec2(width, k_topic_gap));
    }
    if (columns > 1) ImGui::NextColumn();
  }
  if (columns > 1) ImGui::Columns(1);
  if (scroll != nullptr) scroll->offset = ImGui::GetScrollY();
  ImGui::EndChild();
  ImGui::PopID();
  return clicked;
}

}  // namespace telvar::desktop
