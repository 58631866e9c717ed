// What the intent reader sees on screen, read once per sentence from the window's own state and changed
// after each clause by the actions the clause planned, so that later clauses of the same sentence see
// the page they will act on. Also the answer a phrase reader gives for one clause.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/action.h"
#include "base/json.h"
#include "data/capability_spec.h"

namespace telvar::desktop {

struct CapData;

struct IntentField {
  std::string symbol;
  std::string meaning;
  std::string value;
  std::string unit;
  std::string type;
  std::vector<std::string> choices;
  bool has_unit = false;
  // The keys of the meaning's words, split once when the field is read: every reader matches words
  // against them.
  std::vector<std::string> meaning_keys;
  bool optional = false;  // left empty, its default holds
};

struct IntentAnswerValue {
  std::string symbol;
  std::string meaning;
  std::string value;
  std::string unit;
};

struct IntentSearchResult {
  std::string name;
  std::string open;
};

struct IntentScreen {
  std::string view;                                // "model", "capability" or "home"
  std::optional<std::string> model_id;
  std::optional<std::string> capability_open;      // "model/capability"
  std::string capability_name;
  std::vector<IntentField> fields;
  // A copy of the open page's form, as the window holds it: a planned set is applied to it as the window
  // applies it, and the page is solved from it. None on a page this program's model does not define.
  std::optional<CapSpec> form;
  bool find_shown = false;
  std::string answer_state;
  std::vector<IntentAnswerValue> answer_values;
  std::string answer_message;
  std::vector<std::string> figure_titles;
  bool figures_stale = false;                      // the answer no longer matches the inputs
  bool figures_one_at_a_time = false;
  std::optional<std::uint64_t> current_figure;
  std::optional<std::uint64_t> enlarged_figure;    // counted from 1
  bool about_open = false;
  std::string search_text;
  std::vector<IntentSearchResult> search_results;
  std::vector<std::string> other_readings;
  std::vector<std::string> closest;
  bool banner_shown = false;
  std::optional<std::string> explanation_text;
  std::vector<std::string> regions;
  bool regions_stale = false;                      // the page changed, so `regions` may be wrong
  std::string app_version;
  std::vector<std::string> path_names;
  bool dark = true;
  bool tab_shown = false;
  std::string tab;                                 // "inputs", "figures" or "explanation" when tabs show
  std::string tab_named;                           // the tab an earlier clause of the sentence went to
  std::optional<std::string> last_set_input;       // the symbol of the last planned Set
};

// A phrase reader's answer for one clause: not its clause, the actions (maybe none) with an optional
// reply, or a message that fails the whole sentence.
struct IntentNotMine {};
struct IntentActions {
  std::vector<Action> actions;
  std::optional<std::string> reply;
};
struct IntentMessage {
  std::string text;
};
using IntentAnswer = std::variant<IntentNotMine, IntentActions, IntentMessage>;

// An answer of one action and no reply, and one of a reply alone.
IntentAnswer intent_one_action(Action action);
IntentAnswer intent_reply(std::string text);

// Null as "", a string as itself, any other value as its compact JSON.
std::string intent_value_text(const Json& value);
// (text of "name", text of "open") of each element of an array; nothing for any other value.
std::vector<IntentSearchResult> intent_name_open_pairs(const Json& value);
// The record as a saved snapshot shows it (a missing key reads as null), for reading sentences against
// snapshots saved by scripts; it holds no form.
IntentScreen intent_screen_from_snapshot(const Json& snapshot);
// The record as the window shows a capability page right after opening it, with the worked example's
// inputs when this program's model defines the capability.
void intent_screen_open(IntentScreen& screen, std::string_view model, std::string_view capability);
// The part of opening that a known form fills: its fields without the target, its find flag and name.
void intent_screen_show_form(IntentScreen& screen, const CapSpec& form, std::string_view name);
// The inputs of a form as the window shows them (the target left out), written as the snapshot writes them.
std::vector<IntentField> intent_form_fields(const CapSpec& form);
// The record with the search box holding `text` and the pages it lists.
void intent_screen_search(IntentScreen& screen, std::string_view text);
// The record after a set of one input: on a form, as the window sets it (a set the window refuses
// changes nothing); else the value and unit as planned.
void intent_screen_set(IntentScreen& screen, const act::Set& set);

// This program's catalog entry of a capability, when the model is this program's model.
const CapData* intent_catalog_entry(std::string_view model, std::string_view capability);

}  // namespace telvar::desktop
