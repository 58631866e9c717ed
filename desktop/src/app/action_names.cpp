// --- Index ---
// Models and capabilities  action_name_normal, action_find_model, action_find_capability,
//                          action_match_capability_id, action_match_capability_title
// On screen                action_figure_titles, action_pick_on_screen, action_reading_on_screen,
//                          action_nav_row_visible
// Shared routines          action_open_page, action_show_input, action_set_needs_focus, action_step_figure,
//                          the message builders, action_alternative_names, action_collect_names
#include "app/action_names.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/app.h"
#include "base/unicode.h"

namespace telvar::desktop {

// --- Models and capabilities ---

std::string action_name_normal(std::string_view name) {
  // Only the ends are trimmed, so blanks inside a name still count: " Heat-Loss " becomes
  // "heat_loss", but "heat loss" stays a different name.
  std::string normal = unicode::lower(unicode::trim_white_space(name));
  // "-" is a single ASCII byte that never occurs inside a longer UTF-8 character, so replacing
  // byte by byte cannot damage other letters.
  std::replace(normal.begin(), normal.end(), '-', '_');
  return normal;
}

Result<std::string_view, std::string> action_find_model(std::string_view name) {
  const std::string normal = action_name_normal(name);
  // The id is compared as it is written, so a typed id matches here only while k_model_id is
  // itself in normal form.
  if (normal == k_model_id) return std::string_view(k_model_id);
  // The index may lack the model; then only the id is accepted, as there is no display name to
  // compare.
  const IndexModel* own = index_find_model(data_model_index(), k_model_id);
  if (own != nullptr && action_name_normal(own->display) == normal) return std::string_view(k_model_id);
  // The message echoes the name as typed, not its normal form, so that the user recognises it.
  return fmt::format("no model \"{}\" in this app", unicode::echo_cut(name));
}

// `normal` has to be the normal form of `typed`. Both tests run on one entry before the next is
// looked at, so an earlier entry equal only in normal form wins over a later one equal byte for
// byte.
const IndexCap* action_match_capability_id(std::string_view typed, std::string_view normal,
                                           std::span<const IndexCap> run) {
  for (const IndexCap& cap : run)
    if (cap.id == typed || action_name_normal(cap.id) == normal) return &cap;
  return nullptr;
}

// The pointer leads into the storage behind `run` and lasts only as long as that does.
const IndexCap* action_match_capability_title(std::string_view normal, std::span<const IndexCap> run) {
  for (const IndexCap& cap : run)
    if (action_name_normal(cap.title) == normal) return &cap;
  return nullptr;
}

// The result is a view of an id inside `index`, so the caller must keep that vector alive and
// unchanged while it uses the view.
Result<std::string_view, std::string> action_find_capability(const std::vector<IndexModel>& index,
                                                             std::string_view model_id, std::string_view name) {
  const IndexModel* model = index_find_model(index, model_id);
  if (model == nullptr) return std::string("this model has no index");
  const std::string normal = action_name_normal(name);
  // An id anywhere in the model wins over a title anywhere.
  for (const IndexTopic& topic : model->topics)
    if (const IndexCap* cap = action_match_capability_id(name, normal, topic.caps)) return std::string_view(cap->id);
  // Titles get their turn only after no topic had a matching id, which is why this is a second
  // loop and not a second test in the first one.
  for (const IndexTopic& topic : model->topics)
    if (const IndexCap* cap = action_match_capability_title(normal, topic.caps)) return std::string_view(cap->id);
  // Suggestions are drawn from the ids alone, never the titles, and are compared with the normal
  // form of what was typed.
  std::vector<std::string_view> ids;
  for (const IndexTopic& topic : model->topics)
    for (const IndexCap& cap : topic.caps) ids.push_back(cap.id);
  return fmt::format("no capability \"{}\" in {}{}", unicode::echo_cut(name), model->display,
                     action_did_you_mean(action_closest_names(normal, ids)));
}

Result<std::string_view, std::string> action_find_capability(std::string_view model_id, std::string_view name) {
  return action_find_capability(data_model_index(), model_id, name);
}

// --- On screen ---

Result<std::vector<std::string>, std::string> action_figure_titles(App& app) {
  const CapPage* page = app.cap_page();
  if (page == nullptr) return std::string("no capability is open");
  // Failing here means that a returned list has at least one title, so its size can serve as the
  // count in action_step_figure, which divides by it.
  if (page->figures.empty()) return std::string("there is no figure on screen");
  std::vector<std::string> titles;
  titles.reserve(page->figures.size());
  // The titles are copied, so the list stays valid if the page changes afterwards.
  for (const FigureView& figure : page->figures) titles.push_back(figure.figure.title);
  return titles;
}

Result<std::size_t, std::string> action_pick_on_screen(const ActionChoice& choice,
                                                       const std::vector<std::string>& titles) {
  if (const auto* number = std::get_if<std::uint64_t>(&choice)) {
    // With three titles, 3 gives position 2, while 0 and 4 fall through to the error. The lower
    // bound is tested before the subtraction, because 0 - 1 would wrap round to a huge unsigned
    // number.
    if (*number >= 1 && *number <= titles.size()) return static_cast<std::size_t>(*number - 1);
    return fmt::format("there is no number {}: {} on screen", *number, titles.size());
  }
  const std::string& words = std::get<std::string>(choice);
  // Unlike action_name_normal this neither trims nor touches "-". Words with blanks at their ends
  // therefore miss the whole-title pass, but can still match in the word pass below.
  const std::string wanted = unicode::lower(words);
  std::vector<std::string> lowered;
  lowered.reserve(titles.size());
  for (const std::string& title : titles) lowered.push_back(unicode::lower(title));
  // All titles are tried whole before any is tried by words, so "power" picks a title "Power" even
  // when "Power over time" stands before it.
  for (std::size_t i = 0; i < lowered.size(); ++i)
    if (lowered[i] == wanted) return i;
  // The parts are views into `wanted`, which must stay unchanged until the last search below.
  std::vector<std::string_view> parts;
  std::string_view rest = wanted;
  while (true) {
    rest = unicode::trim_white_space(rest);
    if (rest.empty()) break;
    std::size_t end = 0;
    // The blank test gets a copy of the position, so `end` stays at the end of the word. After the
    // trim the text starts with a non-blank, so each round takes at least one byte and the loop
    // ends.
    while (end < rest.size()) {
      std::size_t at = end;
      if (unicode::skip_white_space(rest, at)) break;
      ++end;
    }
    parts.push_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  // Words are looked for as plain pieces of the title, in any order: "loss heat" finds "Heat loss
  // of a wall", and so does "eat".
  for (std::size_t i = 0; i < lowered.size(); ++i) {
    const bool all = std::all_of(parts.begin(), parts.end(),
                                 [&](std::string_view part) { return lowered[i].find(part) != std::string::npos; });
    if (all) return i;
  }
  return fmt::format("nothing titled \"{}\" on screen", unicode::echo_cut(words));
}

const ReadAs* action_reading_on_screen(const App& app) {
  const auto* page_ptr = std::get_if<std::unique_ptr<CapPage>>(&app.page);
  if (page_ptr == nullptr || *page_ptr == nullptr || !app.reading_marker) return nullptr;
  const CapPage& page = **page_ptr;
  // A page without a model entry counts as belonging to this program's own model.
  const std::string_view model_id = page.model != nullptr ? page.model->id : std::string_view(k_model_id);
  // The marker names the page that was opened from a reading; once another page is open it no
  // longer matches, and the reading is not reported.
  if (app.reading_marker->first != model_id || app.reading_marker->second != page.key) return nullptr;
  const ReadAs* read = app.reading ? std::get_if<ReadAs>(&*app.reading) : nullptr;
  if (read == nullptr) return nullptr;
  const auto is_page = [&](const SearchHit& hit) { return hit.model_id == model_id && hit.key == page.key; };
  // The marker alone is not enough: the stored reading must also still contain this page, as its
  // hit or among its alternatives.
  if (is_page(read->hit) || std::any_of(read->alternatives.begin(), read->alternatives.end(), is_page)) return read;
  return nullptr;
}

bool action_nav_row_visible(const std::vector<NavEntry>& rows, std::string_view model_id, std::string_view cap_id) {
  const std::string open = fmt::format("{}/{}", model_id, cap_id);
  return std::any_of(rows.begin(), rows.end(), [&](const NavEntry& row) { return row.visible && row.target == open; });
}

// --- Shared routines ---

Result<CapPage*, std::string> action_open_page(App& app) {
  CapPage* page = app.cap_page();
  if (page == nullptr) return std::string("no capability is open (open one first)");
  return page;
}

void action_show_input(App& app, std::string_view symbol) {
  // The symbol is stored as a copy, so the caller's text need not outlive the call; a later
  // request replaces one still standing.
  if (CapPage* page = app.cap_page()) page->scroll_to_input = std::string(symbol);
}

std::optional<std::string> action_set_needs_focus(const std::optional<std::string>& input, bool element_on_screen,
                                                  const std::optional<std::string>& focused_text,
                                                  std::string_view step_text) {
  if (!input || element_on_screen) return std::nullopt;
  // Without this test, a step whose element stays out of sight would ask for the same scroll on
  // every call.
  if (focused_text && *focused_text == step_text) return std::nullopt;
  return input;
}

std::size_t action_step_figure(bool forward, std::size_t count, std::size_t position) {
  // Adding `count` before taking 1 off keeps the unsigned value from wrapping: back from position
  // 0 of 3 gives (0 + 3 - 1) % 3 = 2. A count of 0 would divide by zero.
  return forward ? (position + 1) % count : (position + count - 1) % count;
}

std::string action_choose_error(std::size_t hits, std::uint64_t index) {
  if (hits == 0) return "there are no search results (search first)";
  return fmt::format("there are {} search results, not {}", hits, index);
}

std::string action_closest_error(std::string_view message) { return fmt::format("closest capabilities: {}", message); }

std::string action_other_readings_error(std::string_view message) {
  return fmt::format("other readings: {}", message);
}

std::vector<std::string> action_alternative_names(const std::vector<SearchHit>& closest) {
  std::vector<std::string> names;
  names.reserve(closest.size());
  for (const SearchHit& hit : closest) names.push_back(hit.title);
  return names;
}

std::vector<std::string> action_collect_names(const std::vector<const SearchHit*>& others) {
  std::vector<std::string> names;
  names.reserve(others.size());
  // The pointers are followed without a test, so `others` must hold no null.
  for (const SearchHit* hit : others) names.push_back(hit->title);
  return names;
}

}  // namespace telvar::desktop
