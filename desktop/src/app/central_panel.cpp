// --- Index ---
// Records            record_all
// Not-read banner    not_read_banner
// Panels             draw_figures_area, the tab rows
// Capability page    capability_page
// The panel          app_central_panel
#include "app/central_panel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/answer_panel.h"
#include "app/explanation_panel.h"
#include "app/figures_panel.h"
#include "app/inputs_panel.h"
#include "app/line_breaks.h"
#include "app/model_page.h"
#include "app/page_geometry.h"
#include "app/reading_area.h"
#include "data/catalog.h"
#include "data/model_index.h"
#include "imgui_internal.h"
#include "theme/fonts.h"

namespace telvar::desktop {

namespace {

constexpr float k_small = 12.5f;

// --- Records ---

void record_all(App& app, const ElementList& elements) {
  app_record_elements(app.rects, elements, app_ui_rect(app_visible_area()));
}

// A frameless "✕" at the right end of a row `row_width` points wide; true when clicked.
bool close_button(const Palette& palette, float row_width) {
  const float width = ImGui::CalcTextSize(k_close_cross.data(), k_close_cross.data() + k_close_cross.size()).x +
                      2 * ImGui::GetStyle().FramePadding.x;
  ImGui::SameLine(std::max(row_width - width, 0.0f));
  return app_close_cross(palette[PaletteColour::muted]);
}

// --- Not-read banner ---

// Folded, the message takes one line and the closing line is left out. The fold is remembered for
// `fold_width`, the page's width with its scroll bar's room counted.
void not_read_banner(App& app, const Palette& palette, bool folded, float fold_width) {
  const NotReadBanner& banner = *app.not_read;  // changed only by actions, after the frame
  const CapPage* page = app.cap_page();
  const float body = text_style(TextStyle::Body).size;
  bool close = false;
  std::optional<std::size_t> choice;
  ImGui::PushID("not_read");
  const InsetFrame frame{palette[PaletteColour::red_soft], colour_faded(palette[PaletteColour::red], 0.35f), 12,
                         ImVec2(16, 12)};
  const auto [min, max] = app_inset_frame(frame, [&] {
    const float inner = ImGui::GetContentRegionAvail().x;
    app_label("This question was not read", FontFamily::Bold, 15, palette[PaletteColour::red]);
    close = close_button(palette, inner);
    // The proportional family has no italic face; the question keeps the regular one.
    app_label(app_elide_at_word(app.read_question, body, inner, false), FontFamily::Proportional, body,
              palette[PaletteColour::muted]);
    {
      FontScope font(FontFamily::Proportional, body);
      ImGui::PushStyleColor(ImGuiCol_Text, palette[PaletteColour::text]);
      if (folded) {
        app_cut_label(banner.message, FontFamily::Proportional, body, inner, palette[PaletteColour::text]);
      } else {
        app_wrapped_text(banner.message);
      }
      ImGui::PopStyleColor();
    }
    if (banner.closest.empty()) return;
    ImGui::Dummy(ImVec2(0, 2));
    app_label("Closest capabilities:", FontFamily::Proportional, k_small, palette[PaletteColour::muted]);
    const FontAt chip_font = ui_font(FontFamily::Proportional, k_chip_text_size);
    // Folded, the chips keep to the label's row, the first cut to fit, and the rest go to a menu.
    const std::size_t count = banner.closest.size();
    const float menu_room = ui_text_extent(ui_font(FontFamily::Proportional, 13), app_reading_menu_text(count)) +
                            2 * ImGui::GetStyle().FramePadding.x + ImGui::GetStyle().ItemSpacing.x;
    std::size_t n = 0;
    for (; n < count; ++n) {
      const SearchHit& hit = banner.closest[n];
      const bool selected = page != nullptr && page->model != nullptr && page->model->id == hit.model_id &&
                            page->key == hit.key;
      const float width = ui_text_extent(chip_font, hit.title) + 2 * k_chip_padding_x;
      std::string title = hit.title;
      if (folded) {
        ImGui::SameLine();
        const float room = ImGui::GetContentRegionAvail().x - (n + 1 < count ? menu_room : 0);
        if (n > 0 && width > room) break;
        title = app_elide_at_word(hit.title, k_chip_text_size, room - 2 * k_chip_padding_x, true);
      } else {
        app_wrap_before(width);
      }
      ImGui::PushID(static_cast<int>(n));
      const UiResponse chip = app_chip_button(palette, title, selected);
      ImGui::PopID();
      app_record_visible(app.rects, fmt::format("closest:{}", n + 1), app_ui_rect(chip.min, chip.max));
      if (chip.clicked) choice = n + 1;
    }
    if (n < count) {
      std::vector<std::string> rest;
      for (std::size_t m = n; m < count; ++m) rest.push_back(banner.closest[m].title);
      ImGui::SameLine();
      constexpr float k_menu_line = 15;  // the menu button's height at its 13-point text
      ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (k_chip_height - k_menu_line) / 2);
      const std::optional<std::size_t> picked = app_more_menu(palette, rest, [&] {
        app_record_visible(app.rects, "closest_menu", app_ui_rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
      });
      if (picked) choice = n + *picked + 1;
    }
    if (!folded)
      app_label("The first one is open below with its worked example: edit the inputs, the answer follows.",
                FontFamily::Proportional, 12, palette[PaletteColour::faint]);
  });
  ImGui::PopID();
  app_record_visible(app.rects, "not_read", app_ui_rect(min, max));
  ImGui::Dummy(ImVec2(0, 10));
  if (!folded && app.not_read_fold.note(fold_width, max.y - min.y + 10)) app.redraw.request();
  if (close) app.actions.push_back(act::CloseReading{});
  if (choice) app.actions.push_back(act::Reading{ActionChoice{std::uint64_t{*choice}}});
}

// --- Panels ---

// The figures panel in its place on the page.
void draw_figures_area(App& app, const Palette& palette, UiRect rect, CapPage& page, PanelEvents& events) {
  const float needed = page.figures_needed;
  app_figures_panel(palette, rect, page, app_figure_drawing(app), app.rects, events);
  if (std::abs(needed - page.figures_needed) > 0.5f) app.redraw.request_after(0);
}

struct TabChip {
  std::string text;
  std::string_view name;  // recorded as "tab:{}"
  ActionTab tab;
  bool selected;
};

// A row of tab chips from the row's top left, centred in its height.
void tab_row(App& app, const Palette& palette, const PageRect& row, const std::vector<TabChip>& chips,
             PanelEvents& events) {
  ImGui::SetCursorScreenPos(
      ImVec2(row.min.x, row.min.y + std::max(row.height() - k_chip_height, 0.0f) / 2));
  for (std::size_t i = 0; i < chips.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    ImGui::PushID(chips[i].name.data(), chips[i].name.data() + chips[i].name.size());
    const UiResponse chip = app_chip_button(palette, chips[i].text, chips[i].selected);
    ImGui::PopID();
    app_record_visible(app.rects, fmt::format("tab:{}", chips[i].name), app_ui_rect(chip.min, chip.max));
    if (chip.clicked) events.actions.push_back(act::Tab{chips[i].tab});
  }
}

// --- Capability page ---

// Whether the App's reading concerns this page: the marker names it, and the reading was read as it
// or lists it among its alternatives.
bool reading_applies(const App& app, const ReadAs* read, std::string_view model_id, std::string_view key) {
  if (read == nullptr || !app.reading_marker) return false;
  const auto& [marker_model, marker_key] = *app.reading_marker;
  if (marker_model != model_id || marker_key != key) return false;
  const auto names = [&](const SearchHit& hit) { return hit.model_id == marker_model && hit.key == key; };
  return names(read->hit) || std::any_of(read->alternatives.begin(), read->alternatives.end(), names);
}

std::string model_display(std::string_view model_id) {
  if (const IndexModel* model = index_find_model(data_model_index(), model_id)) return model->display;
  return std::string(model_id);
}

float answer_least(const CapPage& page) { return app_answer_least_height(page.answer ? &*page.answer : nullptr); }

float inputs_least(const CapPage& page, float width) {
  return app_inputs_card_least(page.spec, app_inputs_column_width(width), ImGui::GetStyle().ItemSpacing.y);
}

// The least height of the page's cards (answer and inputs) in a page `width` points wide.
float cards_least(const CapPage& page, float width) {
  return app_page_cards_least(width, answer_least(page), inputs_least(page, width));
}

// Header: model and topic, title, purpose (left out while a reading is shown on a short page).
void page_heading(App& app, const Palette& palette, const CapPage& page, std::string_view model_id, float width,
                  bool with_purpose) {
  const float body = text_style(TextStyle::Body).size;
  app_section_heading(palette[PaletteColour::faint], fmt::format("{} \xC2\xB7 {}", model_display(model_id), page.topic));
  const PageRect kicker{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
  app_cut_label(page.title, FontFamily::Bold, 23, width, palette[PaletteColour::text]);
  app_record_visible(app.rects, "capability_name",
                     app_ui_rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  PageRect heading = app_rect_union(kicker, {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
  if (with_purpose && page.cap_data != nullptr && !page.cap_data->purpose.empty()) {
    // As the explanation writes it: "R²" and "P₁", not the data's "R^2" and "P_1".
    const std::string& purpose = page.purpose_read.empty() ? page.cap_data->purpose : page.purpose_read;
    app_label(app_elide_at_word(purpose, body, width, false), FontFamily::Proportional, body,
              palette[PaletteColour::muted]);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", purpose.c_str());
    heading = app_rect_union(heading, {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
  }
  app_record_visible(app.rects, "page_heading", app_ui_rect(heading));
  ImGui::Dummy(ImVec2(0, 6));
}

// How the question was read: folded when, drawn whole, it would leave the cards less than their least.
void reading_block(App& app, const Palette& palette, CapPage& page, const ReadAs& read, std::string_view model_id,
                   float bottom, float fold_width, float least, PanelEvents& events) {
  const bool own = app_page_is(page, read.hit.model_id, read.hit.key);
  const bool folded = page.reading_fold.folded(fold_width, bottom - ImGui::GetCursorScreenPos().y, least);
  ElementList elements;
  ReadingAreaDone done;
  const InsetFrame frame{palette[PaletteColour::card], palette[PaletteColour::border], 12, ImVec2(16, 8)};
  const auto [min, max] = app_inset_frame(frame, [&] {
    const ReadingPage shown{.model_id = model_id,
                            .key = page.key,
                            .title = page.title,
                            .answer = page.answer ? &*page.answer : nullptr,
                            .own_values = page.edited,
                            .folded = folded,
                            .own_page = own};
    done = app_reading_area(palette, app.read_question, *app.reading, shown, elements);
  });
  record_all(app, elements);
  app_record_visible(app.rects, "reading", app_ui_rect(min, max));
  ImGui::Dummy(ImVec2(0, 10));
  if (!folded && page.reading_fold.note(fold_width, max.y - min.y + 10)) app.redraw.request();
  if (done.close) events.actions.push_back(act::CloseReading{});
  if (done.choice) events.actions.push_back(act::Reading{ActionChoice{std::uint64_t{*done.choice}}});
}

// The four panels' places below the cursor; `planned_answer` is the answer card's height before it is
// fitted to what its contents took in the last frame.
PagePlan page_plan(const CapPage& page, float x0, float x1, float bottom, float least, float& planned_answer) {
  PageArea area;
  area.x0 = x0;
  area.x1 = x1;
  area.top = ImGui::GetCursorScreenPos().y;
  // Short of even that, the cards keep their least and the page scrolls.
  area.bottom = std::max(bottom, area.top + least);
  area.estimate = app_answer_estimate(page.answer ? &*page.answer : nullptr);
  area.figures = page.figures.size();
  if (!page.figures.empty()) area.first_figure = ImVec2(page.figures.front().size[0], page.figures.front().size[1]);
  area.tab = page.tab;
  area.right_tab = page.right_tab;
  area.inputs_least = inputs_least(page, x1 - x0);
  area.answer_least = answer_least(page);
  PagePlan plan = app_page_plan(area);
  // The estimate counts one line for the method; a longer one widens the card's share, as far as it goes.
  if (page.answer) {
    const float extra = app_answer_notes_extra(*page.answer, plan.answer.width());
    if (extra > 0) {
      area.estimate += extra;
      plan = app_page_plan(area);
    }
  }
  planned_answer = plan.answer.height();
  // Past the estimate, the card takes the height its contents took in the last frame.
  plan = app_page_plan_fitted(area, page.answer_needed);
  app_plan_fit_figures(plan, page.figures_needed);
  return plan;
}

// The answer card, the tab row, the inputs, figures and explanation where the plan puts them.
void page_cards(App& app, const Palette& palette, CapPage& page, const PagePlan& plan, float planned_answer,
                bool applies, const std::optional<std::string>& focus, PanelEvents& events) {
  ElementList elements;
  {
    ScrollKeep keep{app_scroll_area(app, "answer")};
    // Until the person edits or computes, a page opened for a question it could not take shows the
    // worked example, which is no answer to that question.
    const bool other_question = (app.not_read.has_value() || applies) && !page.person_computed;
    const AnswerCardState state{page.answer ? &*page.answer : nullptr, page.computing, page.edited, app.automated,
                                other_question};
    if (app_answer_card(palette, plan.answer, state, elements, &keep, planned_answer))
      events.actions.push_back(act::CopyAnswer{});
    app_remember_scroll(app, "answer", keep.offset);
    // A card whose contents changed height is laid out again in the next frame.
    if (std::abs(keep.needed - page.answer_needed) > 0.5f) app.redraw.request_after(0);
    page.answer_needed = keep.needed;
  }
  const std::string figures_chip = fmt::format("Figures ({})", page.figures.size());
  if (plan.tab_row && plan.layout == PageLayout::Narrow) {
    tab_row(app, palette, *plan.tab_row,
            {{"Inputs", "inputs", ActionTab::Inputs, page.tab != 1 && page.tab != 2},
             {figures_chip, "figures", ActionTab::Figures, page.tab == 1},
             {"What this means", "explanation", ActionTab::Explanation, page.tab == 2}},
            events);
  } else if (plan.tab_row) {
    tab_row(app, palette, *plan.tab_row,
            {{figures_chip, "figures", ActionTab::Figures, page.right_tab == 0},
             {"What this means", "explanation", ActionTab::Explanation, page.right_tab == 1}},
            events);
  }
  if (plan.inputs) {
    ScrollKeep keep{app_scroll_area(app, "inputs")};
    const InputsCardDone done =
        app_inputs_card(palette, *plan.inputs, page.spec, focus, page.scroll_to_input, elements, &keep);
    app_remember_scroll(app, "inputs", keep.offset);
    events.edited = events.edited || done.edited;
    if (done.reset) events.actions.push_back(act::Reset{});
    for (int i = 0; i < done.computes; ++i) events.actions.push_back(act::Compute{});
  }
  record_all(app, elements);
  if (plan.figures) draw_figures_area(app, palette, app_ui_rect(*plan.figures), page, events);
  if (plan.explanation) app_explanation_panel(app, palette, app_ui_rect(*plan.explanation), page);
}

void capability_page(App& app, const Palette& palette, CapPage& page, float x0, float x1, float bottom,
                     bool banner_folded, float fold_width) {
  PanelEvents events;
  const ReadAs* read = app.reading ? std::get_if<ReadAs>(&*app.reading) : nullptr;
  const std::optional<std::string> focus = std::exchange(app.focus_input, std::nullopt);
  const std::string_view model_id = page.model != nullptr ? page.model->id : std::string_view(k_model_id);
  const float page_height = bottom - ImGui::GetCursorScreenPos().y;
  const float width = x1 - x0;

  const bool applies = reading_applies(app, read, model_id, page.key);
  constexpr float k_purpose_with_reading = 760;
  page_heading(app, palette, page, model_id, width, (!applies || page_height > k_purpose_with_reading) && !banner_folded);
  const float least = cards_least(page, width);
  if (applies) reading_block(app, palette, page, *read, model_id, bottom, fold_width, least, events);
  float planned_answer = 0;
  const PagePlan plan = page_plan(page, x0, x1, bottom, least, planned_answer);
  app.rects.layout_name = app_layout_name(plan.layout);
  page_cards(app, palette, page, plan, planned_answer, applies, focus, events);

  if (events.edited) {
    page.edited = true;
    app.edit_time = Clock::now();
    app.redraw.request_after(std::chrono::duration<double>(k_recompute_delay).count());
  }
  for (Action& action : events.actions) app.actions.push_back(std::move(action));
}

}  // namespace

// --- The panel ---

void app_central_panel(App& app, const Palette& palette) {
  // The page itself scrolls when the window is too small for its cards; a scroll step that names a
  // region not on screen moves the page (see the Scroll action), so that what lies below the fold can
  // be shown. The page is remembered as a scroll area only while it has somewhere to scroll.
  app.page_scrolled.reset();
  if (app.scroll_request && app.scroll_request->region == k_page_scroll) app.page_scrolled = app.scroll_request;
  if (const std::optional<float> offset = app_scroll_area(app, k_page_scroll)) ImGui::SetScrollY(*offset);
  struct RememberPage {
    App& app;
    ~RememberPage() {
      if (ImGui::GetScrollMaxY() > 0) app_remember_scroll(app, k_page_scroll, ImGui::GetScrollY());
    }
  } remember_page{app};
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const ImVec2 room = ImGui::GetContentRegionAvail();
  const float x0 = start.x, x1 = start.x + room.x, bottom = start.y + room.y;
  // A banner drawn whole can make the page scroll, and the scroll bar then narrows the page: a fold
  // remembered for the narrower width would be forgotten, the banner drawn whole again, the bar gone,
  // and so round. The banners remember the page's width with the bar's room counted.
  const float fold_width = room.x + ImGui::GetCurrentWindow()->ScrollbarSizes.x;

  // The banner folds when, drawn whole, it would leave the page's header and cards less than their least.
  constexpr float k_header_least = 64;
  CapPage* page = app.cap_page();
  const bool folded = app.not_read && page != nullptr &&
                      app.not_read_fold.folded(fold_width, room.y, k_header_least + cards_least(*page, room.x));
  if (app.not_read) not_read_banner(app, palette, folded, fold_width);

  if (page != nullptr) {
    capability_page(app, palette, *page, x0, x1, bottom, folded, fold_width);
    return;
  }
  const auto* model_page = std::get_if<ModelPage>(&app.page);
  const std::string model_id(model_page != nullptr ? model_page->model_id : std::string_view(k_model_id));
  const PageRect area{ImVec2(x0, ImGui::GetCursorScreenPos().y), ImVec2(x1, bottom)};
  ElementList elements;
  ScrollKeep keep{app_scroll_area(app, "model")};
  const std::optional<std::string> clicked = app_model_page(palette, model_id, area, elements, &keep);
  app_remember_scroll(app, "model", keep.offset);
  record_all(app, elements);
  if (clicked) app.actions.push_back(act::Open{model_id, *clicked});
}

}  // namespace telvar::desktop
