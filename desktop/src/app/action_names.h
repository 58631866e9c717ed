// Names as actions give them: a model by its id or display name, a capability by its id or title, an
// input by its symbol, a figure or another reading by its number or words of its title. These turn such
// names into what they mean on the open page, or say in one line why nothing matches. Also the small
// routines the interface actions share.
//
// --- Models and capabilities ---
// --- On screen ---
// --- Inputs ---
// --- Shared routines ---
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/action.h"
#include "app/closest_names.h"
#include "base/result.h"
#include "data/model_index.h"

namespace telvar::desktop {

struct App;
struct CapPage;
struct InputField;
struct NavEntry;
struct ReadAs;
struct SearchHit;

// --- Models and capabilities ---

// A name as the actions compare it: trimmed, lower-cased (full Unicode) and with every "-" read as "_".
std::string action_name_normal(std::string_view name);

// This program's model id when the name is its id or display name; only this model is ever matched.
Result<std::string_view, std::string> action_find_model(std::string_view name);

// The index id of the capability the name gives in the model (a view into the index): an id match
// anywhere beats a title match, and within each kind the first in index order wins.
Result<std::string_view, std::string> action_find_capability(std::string_view model_id, std::string_view name);
Result<std::string_view, std::string> action_find_capability(const std::vector<IndexModel>& index,
                                                             std::string_view model_id, std::string_view name);

// The first entry of `run` whose id equals `typed` byte for byte or whose id's normal form is `normal`.
const IndexCap* action_match_capability_id(std::string_view typed, std::string_view normal,
                                           std::span<const IndexCap> run);
// The first entry of `run` whose title's normal form is `normal`.
const IndexCap* action_match_capability_title(std::string_view normal, std::span<const IndexCap> run);

// --- On screen ---

// The titles of the open capability page's figures in page order.
Result<std::vector<std::string>, std::string> action_figure_titles(App& app);

// A position (from 0) among titles in screen order: a number counts from 1; words match a whole title
// lower-cased, else the first title that holds every word.
Result<std::size_t, std::string> action_pick_on_screen(const ActionChoice& choice,
                                                       const std::vector<std::string>& titles);

// The current reading when the open capability page was opened from it and is its own capability or
// one of its alternatives; nullptr otherwise.
const ReadAs* action_reading_on_screen(const App& app);

// Whether a visible navigation row opens "{model}/{capability}".
bool action_nav_row_visible(const std::vector<NavEntry>& rows, std::string_view model_id, std::string_view cap_id);

// --- Inputs ---

// The field whose symbol is `symbol` exactly, else the one field equal to it ignoring ASCII case; none
// when two fields match only ignoring case.
InputField* action_find_input(std::vector<InputField>& fields, std::string_view symbol);
const InputField* action_find_input_ci(const std::vector<InputField>& fields, std::string_view symbol);
// The same, never the field that is the page's target.
InputField* action_find_settable_input(std::vector<InputField>& fields, const std::optional<std::string>& target,
                                       std::string_view symbol);
// The allowed text equal to `text` ignoring ASCII case, as the list writes it.
const std::string* action_find_choice(const std::vector<std::string>& allowed, std::string_view text);

// --- Shared routines ---

// The open capability page, or "no capability is open (open one first)".
Result<CapPage*, std::string> action_open_page(App& app);

// Asks the inputs panel of a capability page to bring the input into view; other pages ignore it.
void action_show_input(App& app, std::string_view symbol);

// The input a set step must first bring into view while a recording runs: the page's input that the
// step names, given back only when the step's element is not on screen and this step is not the one
// for which an input was last brought into view; a set step so scrolls at most once.
std::optional<std::string> action_set_needs_focus(const std::optional<std::string>& input, bool element_on_screen,
                                                  const std::optional<std::string>& focused_text,
                                                  std::string_view step_text);

// (p + 1) mod n forward, (p + n - 1) mod n back; n is at least 1.
std::size_t action_step_figure(bool forward, std::size_t count, std::size_t position);

std::string action_choose_error(std::size_t hits, std::uint64_t index);
std::string action_closest_error(std::string_view message);
std::string action_other_readings_error(std::string_view message);

// The titles of the banner's closest capabilities, and of the other readings, in order.
std::vector<std::string> action_alternative_names(const std::vector<SearchHit>& closest);
std::vector<std::string> action_collect_names(const std::vector<const SearchHit*>& others);

}  // namespace telvar::desktop
