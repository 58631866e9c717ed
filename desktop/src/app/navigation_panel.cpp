// --- Index ---
// Plain steps         app_nav_search_step, app_model_capability_count, app_nav_overview_text,
//                     app_nav_topic_revealed
// The panel           app_navigation_panel
#include "app/navigation_panel.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/app.h"
#include "base/unicode.h"
#include "diagnostics/identity.h"
#include "imgui_internal.h"
#include "imgui_stdlib.h"
#include "search/capability_search.h"
#include "theme/fonts.h"

namespace telvar::desktop {

// The order matters: a changed text resets the highlight before the arrows are read, so typing and
// ↓ in one frame end on index 1. With 3 hits, ↓ on index 2 stays there, and with no hits Enter
// chooses nothing. `choose` counts from 1 while `selected` counts from 0, so Enter on index 2
// chooses 3.
NavSearchStep app_nav_search_step(std::size_t selected, std::size_t hit_count, const NavSearchKeys& keys) {
  NavSearchStep step;
  step.selected = keys.text_changed ? 0 : selected;
  if (keys.down && step.selected + 1 < hit_count) ++step.selected;
  if (keys.up && step.selected > 0) --step.selected;
  step.clear_search = keys.escape;
  if (keys.enter_left_field && step.selected < hit_count) step.choose = step.selected + 1;
  return step;
}

// Adds up list lengths without comparing ids, so a capability listed under two topics counts
// twice.
std::size_t app_model_capability_count(const IndexModel& model) {
  std::size_t n = 0;
  for (const IndexTopic& topic : model.topics) n += topic.caps.size();
  return n;
}

std::string app_nav_overview_text(const IndexModel& model) {
  return fmt::format("Overview \xC2\xB7 {} capabilities", app_model_capability_count(model));
}

// An empty capability id means there is no request, so it opens nothing, even for the right model.
bool app_nav_topic_revealed(std::string_view reveal_model, std::string_view reveal_capability,
                            std::string_view model_id, const IndexTopic& topic) {
  if (reveal_model != model_id || reveal_capability.empty()) return false;
  return std::any_of(topic.caps.begin(), topic.caps.end(),
                     [&](const IndexCap& cap) { return cap.id == reveal_capability; });
}

// --- The panel ---

namespace {

// KeyMap turns ImGui's key name into the backend's key index; a key the backend has not mapped has
// a negative one.
int key_index(ImGuiKey key) { return ImGui::GetIO().KeyMap[key]; }

// Repeat is off, so a held arrow moves the highlight by one row only. An unmapped key counts as
// not pressed.
bool pressed(ImGuiKey key) {
  const int index = key_index(key);
  return index >= 0 && ImGui::IsKeyPressed(index, false);
}

// A magnifier in the 16-point square at `at`.
void magnifier(ImVec2 at, Colour colour) {
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 centre(at.x + 8 - 1.5f, at.y + 8 - 1.5f);
  draw.AddCircle(centre, 5, colour, 0, 1.6f);
  draw.AddLine(ImVec2(centre.x + 3.6f, centre.y + 3.6f), ImVec2(centre.x + 7.0f, centre.y + 7.0f), colour, 1.8f);
}

// The framed search field; gives what happened in it this frame.
NavSearchKeys search_field(App& app, const Palette& p) {
  constexpr float k_margin_x = 10, k_margin_y = 2, k_icon = 16, k_icon_gap = 6;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  // The 6 is the vertical frame padding pushed for the input below; the two have to change
  // together, or the painted box no longer matches the field.
  const float field_height = ImGui::GetFontSize() + 2 * 6;
  const ImVec2 max(min.x + width, min.y + field_height + 2 * k_margin_y);
  draw.AddRectFilled(min, max, p[PaletteColour::raised], 10);
  draw.AddRect(min, max, p[PaletteColour::border], 10, 0, 1);
  magnifier(ImVec2(min.x + k_margin_x, min.y + k_margin_y + (field_height - k_icon) / 2), p[PaletteColour::faint]);
  app_record_visible(app.rects, "search_box", app_ui_rect(min, max));

  const float field_left = min.x + k_margin_x + k_icon + k_icon_gap;
  ImGui::SetCursorScreenPos(ImVec2(field_left, min.y + k_margin_y));
  // Has to be taken under the same id stack as the input below, with the same label, or it would
  // not match the field's id.
  const ImGuiID id = ImGui::GetID("##search");
  // Escape and Enter can end the editing inside the input call itself. The state from before the
  // call keeps such a key from being missed.
  const bool focused_before = ImGui::GetActiveID() == id;
  // A window that skips its items this frame (its first one) would drop the request unserved.
  if (app.focus_search && !ImGui::GetCurrentWindowRead()->SkipItems) {
    // Gives the focus to the next widget submitted, so no other widget may come between this and
    // the search input.
    ImGui::SetKeyboardFocusHere();
    app.focus_search = false;
  }
  // The input's own frame is made invisible, as the rounded box with the magnifier is already
  // painted behind it.
  ImGui::PushStyleColor(ImGuiCol_FrameBg, Colour{0});
  ImGui::PushStyleColor(ImGuiCol_TextDisabled, p[PaletteColour::faint]);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2, 6));
  ImGui::SetNextItemWidth(std::max(max.x - k_margin_x - field_left, 1.0f));
  NavSearchKeys keys;
  // The hint is a literal, so its view ends in a terminating zero.
  keys.text_changed = ImGui::InputTextWithHint("##search", k_search_hint.data(), &app.search_text);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(2);
  if (focused_before || ImGui::IsItemActive()) {
    keys.down = pressed(ImGuiKey_DownArrow);
    keys.up = pressed(ImGuiKey_UpArrow);
    keys.escape = pressed(ImGuiKey_Escape);
  }
  // Leaving the field by a click elsewhere also deactivates it, so Enter has to be pressed in the
  // same frame for this to count as a choice.
  keys.enter_left_field = ImGui::IsItemDeactivated() && (pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter));
  // The box reaches below the input, so the cursor is placed from the box's lower edge, with a gap
  // of 8, and not from the last item.
  ImGui::SetCursorScreenPos(ImVec2(min.x, max.y + 8));
  return keys;
}

// One row per hit; gives the number (from 1) of the row clicked, the last one when several were.
std::optional<std::size_t> result_rows(App& app, const Palette& p, const std::vector<SearchHit>& hits,
                                       const NavSearchKeys& keys) {
  constexpr float k_row = 46, k_text_x = 10, k_name_y = 6, k_place_y = 26;
  std::optional<std::size_t> clicked;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const SearchHit& hit = hits[i];
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const ImVec2 max(min.x + width, min.y + k_row);
    // All the buttons share the name "result"; the row's index keeps their ids apart.
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::InvisibleButton("result", ImVec2(width, k_row))) clicked = i + 1;
    ImGui::PopID();
    const bool hovered = ImGui::IsItemHovered();
    app_record_visible(app.rects, fmt::format("result:{}", i + 1), app_ui_rect(min, max));
    // The panel stores the stepped selection before it draws the rows, so an arrow key shows in
    // the frame it was pressed.
    const bool highlighted = i == app.search_selected;
    // Only the painting is skipped for a row scrolled out of view. Its button is still laid out,
    // which keeps the list's scroll height and the row numbers right.
    if (ImGui::IsItemVisible()) {
      ImDrawList& draw = *ImGui::GetWindowDrawList();
      if (highlighted) draw.AddRectFilled(min, max, p[PaletteColour::accent_soft], 8);
      else if (hovered) draw.AddRectFilled(min, max, p[PaletteColour::hover], 8);
      ui_paint_elided_text(ImVec2(min.x + k_text_x, min.y + k_name_y), hit.title, 14,
                           p[highlighted ? PaletteColour::accent : PaletteColour::text], width - 20, false);
      ui_paint_elided_text(ImVec2(min.x + k_text_x, min.y + k_place_y),
                           fmt::format("{} \xC2\xB7 {}", hit.model_display, hit.topic), 12, p[PaletteColour::faint],
                           width - 20, false);
    }
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // Scrolls only in the frame of an arrow key. Doing so in every frame would pull the list back
    // whenever the user scrolls the highlight out of view.
    if (highlighted && hits.size() > 1 && (keys.down || keys.up)) app_scroll_into_view(min, max);
  }
  return clicked;
}

// A row outside the visible area is still entered, with `visible` false and its uncut rectangle; a
// visible one gets only the part on screen. `open` is 1 for an open section, 0 for a closed one
// and 2 for rows that do not fold.
void nav_entry(App& app, std::string label, std::string_view kind, std::optional<std::string> target, ImVec2 min,
               ImVec2 max, bool current, std::uint8_t open) {
  NavEntry entry;
  entry.label = std::move(label);
  entry.kind = kind;
  entry.target = std::move(target);
  const PageRect whole{min, max};
  const std::optional<PageRect> seen = app_visible_part(whole, app_visible_area());
  entry.visible = seen.has_value();
  entry.rect = app_ui_rect(seen.value_or(whole));
  entry.current = current;
  entry.open = open;
  app.rects.nav_entries.push_back(std::move(entry));
}

// The overview row and a section per topic; gives the Open that a click noted.
std::optional<act::Open> model_tree(App& app, const Palette& p) {
  const std::optional<std::string> reveal_model = app.open_model;
  // The request is taken out even if the model is not found or no topic holds the capability. It
  // therefore forces a section open in one frame only, and the user can close it afterwards.
  // `open_model` stays set.
  const std::optional<std::string> reveal = std::exchange(app.open_capability, std::nullopt);
  std::string_view current_model, current_cap;
  if (const CapPage* page = app.cap_page()) {
    // A page without a model is taken to belong to k_model_id, the model this tree shows, so its
    // row can still be marked as selected.
    current_model = page->model != nullptr ? page->model->id : std::string_view(k_model_id);
    current_cap = page->key;
  }
  const IndexModel* model = index_find_model(data_model_index(), k_model_id);
  if (model == nullptr) return std::nullopt;
  std::optional<act::Open> noted;

  const std::string overview = app_nav_overview_text(*model);
  // Rows only note their click, and a later one in the same frame replaces an earlier one, so at
  // most one Open leaves this function.
  if (ui_list_row(p, overview, ListRowLook::accent).clicked) noted = act::Open{model->id, std::nullopt};
  nav_entry(app, overview, "overview", model->id, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), false, 2);

  for (const IndexTopic& topic : model->topics) {
    if (reveal && app_nav_topic_revealed(reveal_model.value_or(""), *reveal, model->id, topic))
      ImGui::SetNextItemOpen(true);
    ImGui::PushStyleColor(ImGuiCol_Text, p[PaletteColour::muted]);
    // The name is cut to the room left of the scroll bar; the node keeps the whole name as its id.
    const std::string shown = app_elide_at_word(
        topic.name, ImGui::GetFontSize(), ImGui::GetContentRegionAvail().x - ImGui::GetTreeNodeToLabelSpacing(), false);
    // ImGui takes the id from "###" onward, so a resize that cuts the name elsewhere does not lose
    // the section's open state.
    const bool open = ImGui::TreeNodeEx(fmt::format("{}###{}", shown, topic.name).c_str(),
                                        ImGuiTreeNodeFlags_SpanAvailWidth);
    ImGui::PopStyleColor();
    if (shown != topic.name && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", topic.name.c_str());
    // Kept before the capability rows are drawn, as each of them becomes the last item. The
    // topic's own entry is added after the rows, so in the list it follows its capabilities.
    const ImVec2 header_min = ImGui::GetItemRectMin(), header_max = ImGui::GetItemRectMax();
    if (open) {
      for (const IndexCap& cap : topic.caps) {
        const bool selected = current_model == model->id && current_cap == cap.id;
        const UiResponse row = ui_list_row(p, cap.title, selected ? ListRowLook::selected : ListRowLook::plain);
        if (row.clicked) noted = act::Open{model->id, cap.id};
        nav_entry(app, cap.title, "capability", fmt::format("{}/{}", model->id, cap.id), row.min, row.max, selected,
                  2);
        // Centres the revealed row once, in the frame that took the request; later frames leave
        // the scroll position to the user.
        if (selected && reveal) ImGui::SetScrollHereY(0.5f);
      }
      ImGui::TreePop();
    }
    nav_entry(app, topic.name, "topic", std::nullopt, header_min, header_max, false, open ? 1 : 0);
  }
  return noted;
}

// Over the list's top edge while it is scrolled: a row cut there fades into the panel below the search
// box instead of showing as a sliver under it.
void top_fade(ImGuiWindow& list, const Palette& p) {
  const ImRect clip = list.InnerClipRect;
  const Colour solid = p[PaletteColour::panel];
  // The same colour with its alpha at zero, so the gradient changes only in opacity. Fading to a
  // transparent black would tint the middle of the strip dark.
  const Colour clear = solid & ~IM_COL32_A_MASK;
  list.DrawList->AddRectFilledMultiColor(clip.Min, ImVec2(clip.Max.x, clip.Min.y + k_nav_top_fade), solid, solid,
                                         clear, clear);
}

}  // namespace

// The field runs first, so the search uses the text as edited in this frame and the highlight is
// stepped against the hits that belong to it. Clicks and keys are queued on `actions` and not
// carried out here, so the text, the hits and the tree stay consistent until the frame is drawn.
void app_navigation_panel(App& app, const Palette& palette) {
  const NavSearchKeys keys = search_field(app, palette);
  const std::vector<SearchHit> hits = search_capabilities(app.search_text, k_search_results_most);
  const NavSearchStep step = app_nav_search_step(app.search_selected, hits.size(), keys);
  app.search_selected = step.selected;
  if (step.clear_search) app.actions.push_back(act::Search{""});
  if (step.choose) app.actions.push_back(act::Choose{step.choose.value()});

  // Kept at 1 or more because BeginChild reads zero or a negative size as relative to the room
  // left.
  const ImVec2 area(std::max(ImGui::GetContentRegionAvail().x, 1.0f), std::max(ImGui::GetContentRegionAvail().y, 1.0f));
  const std::optional<float> offset = app_scroll_area(app, "navigation");
  ImGui::BeginChild("navigation", area, false, ImGuiWindowFlags_NoBackground);
  if (offset) ImGui::SetScrollY(*offset);
  ImGuiWindow* list = ImGui::GetCurrentWindow();
  // Leaves 4 points free at the right of the rows. ImGui sets both rectangles again when the
  // window begins, so the cuts do not add up over frames; both are needed because widgets spanning
  // the width and the available-room query read different ones.
  list->WorkRect.Max.x -= 4;
  list->ContentRegionRect.Max.x -= 4;
  // A text of blanks alone shows the tree and not the "nothing matches" line. The trimming serves
  // this test only; the search gets the text as typed.
  if (!unicode::trim_white_space(app.search_text).empty()) {
    if (hits.empty()) {
      app_label(k_nothing_matches, FontFamily::Proportional, text_style(TextStyle::Body).size,
                palette[PaletteColour::muted]);
    } else if (const std::optional<std::size_t> clicked = result_rows(app, palette, hits, keys)) {
      app.actions.push_back(act::Choose{*clicked});
    }
  } else if (std::optional<act::Open> open = model_tree(app, palette)) {
    app.actions.push_back(std::move(*open));
  }
  // Comes after the rows, as later drawing lies on top. At scroll 0 no row is cut, so nothing is
  // faded.
  if (ImGui::GetScrollY() > 0) top_fade(*list, palette);
  // Has to stand before EndChild, after which the scroll value would be that of the surrounding
  // window.
  app_remember_scroll(app, "navigation", ImGui::GetScrollY());
  ImGui::EndChild();
}

}  // namespace telvar::desktop
