// The window's description of itself as one JSON object: the program, the window, the page on show,
// the search box, the navigation, the ask box, the page's own content, whether the window is idle and
// where every named screen region lies. Control programs read it, so its keys, their order and their
// literal values are a fixed format; the sentence reader reads the same state from the App itself. It
// is built as a JSON value; the caller chooses the layout it is written in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

struct ImGuiContext;

namespace telvar::desktop {

struct App;
struct CapPage;
struct InputField;
struct SearchHit;

// The snapshot of the App as the last frame left it, with the context's screen and pixels per point.
// It never fails: what it does not find is written as null, "" or [].
Json action_state_snapshot(const App& app, ImGuiContext& context);

// The snapshot as a report line prints it: the texts that repeat what was typed (the search and ask
// boxes, the question read, the inputs' values) cut as every echoed input is, so that a huge input
// never makes a huge line. A state file takes the snapshot whole.
Json action_state_echo_cut(Json snapshot);

// The tab a capability page shows where its layout shows tabs ("inputs", "figures", "explanation").
std::optional<std::string_view> action_state_tab(const App& app, const CapPage& page);

// A list of texts as a JSON list.
Json action_state_texts_json(const std::vector<std::string>& texts);

// One hit of a list: {"index" (position + 1), "name", "model", "topic", "open"}.
Json action_state_hit_json(const SearchHit& hit, std::size_t position);

// The next listed input field from `at` on, skipping the field that is the page's target, as
// {"symbol", "meaning", "value", "unit", "unit_default", "type", "optional", "choices"}; `at` moves past
// it. Nothing when the list is used up.
std::optional<Json> action_state_field_json(std::vector<InputField>::const_iterator& at,
                                            std::vector<InputField>::const_iterator end,
                                            const std::optional<std::string>& target);

}  // namespace telvar::desktop
