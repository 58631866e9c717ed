// The navigation side panel: a search field over either the search results or the model tree with its
// topic sections. Its clicks and keys queue actions; the keys of the field as a plain step on the
// highlighted result, the overview row's text and which topic sections a reveal request opens are plain
// functions below.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "data/model_index.h"

namespace telvar::desktop {

struct App;
struct Palette;

// Fills the navigation panel in the current drawing area: records "search_box", "result:{}" and a
// navigation entry per row of the tree; takes the reveal request when the tree is drawn.
void app_navigation_panel(App& app, const Palette& palette);

inline constexpr std::string_view k_search_hint = "Search this model   Ctrl+K";
inline constexpr std::string_view k_nothing_matches = "Nothing matches. Try fewer or shorter words.";
// The most results the panel lists; choosing result n counts in the same list.
inline constexpr std::size_t k_search_results_most = 60;
// Points at the top of the scrolled list over which a row cut by the list's edge fades out.
inline constexpr float k_nav_top_fade = 12;

// The search field in this frame: whether its text changed, the keys pressed while it had the focus
// (each counted once), and whether it lost the focus with Enter pressed.
struct NavSearchKeys {
  bool text_changed = false;
  bool down = false, up = false, escape = false;
  bool enter_left_field = false;
};

// What the frame queues from the field: an emptied search, or the choice of a result (from 1).
struct NavSearchStep {
  std::size_t selected = 0;
  bool clear_search = false;
  std::optional<std::size_t> choose;
};

// A changed text puts the highlight on the first result; ↓ then ↑ move it within the hits; Escape
// empties the search; Enter that ends editing chooses the highlighted result when there is one.
NavSearchStep app_nav_search_step(std::size_t selected, std::size_t hit_count, const NavSearchKeys& keys);

// The sum of the capabilities of the model's topics.
std::size_t app_model_capability_count(const IndexModel& model);

// "Overview · {} capabilities".
std::string app_nav_overview_text(const IndexModel& model);

// Whether a reveal request (model id and capability id) opens this topic's section in this frame:
// only the topic that holds the revealed capability of this model.
bool app_nav_topic_revealed(std::string_view reveal_model, std::string_view reveal_capability,
                            std::string_view model_id, const IndexTopic& topic);

}  // namespace telvar::desktop
